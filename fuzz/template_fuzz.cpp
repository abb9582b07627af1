// Feeds arbitrary text to the object-template reader with every class of the game registered,
// then builds the tree under an inactive holder (every field, reference and nested template read,
// no Awake), writes it back as JSON and as debug text, copies it through the field lists and
// destroys it. Nested {"template": ...} entries find one fixed part, or nothing. Nothing may
// crash or trip a sanitizer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "Programme/Core/Controller/GameClasses.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/templates/ObjectTemplate.h"
#include "engine/templates/Templates.h"

namespace {

using namespace Engine;

struct Setup {
  std::unique_ptr<World> world;
  GameObject* holder = nullptr;
  std::shared_ptr<const ObjectTemplate> part;
};

Setup& TheSetup() {
  static Setup* setup = [] {
    Log::SetConsoleEnabled(false);
    Log::SetDiagnosticsEnabled(false);
    Game::RegisterAllClasses();
    auto* s = new Setup();
    s->world = std::make_unique<World>();
    s->world->SetActiveScene(s->world->CreateScene("Fuzz"));
    s->holder = s->world->CreateGameObject("Holder");
    s->holder->SetActive(false);
    s->part = ObjectTemplate::Parse(
        R"({"name": "Part", "transform": {"position": [0, 1, 0]},
            "components": [{"type": "Engine.BoxCollider", "fields": {"size": [1, 2, 1]}}],
            "children": [{"name": "Tip"}]})",
        "Fuzz/Part");
    return s;
  }();
  return *setup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Setup& s = TheSetup();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto resolver = [&s](std::string_view address) -> std::shared_ptr<const ObjectTemplate> {
    return address == "Fuzz/Part" ? s.part : nullptr;
  };
  auto tmpl = ObjectTemplate::Parse(text, "Fuzz/Input", resolver);
  if (!tmpl) return 0;
  (void)tmpl->ToJson().ToString();
  if (tmpl->isScene()) return 0;  // scene roots are made active: parsing is what is fuzzed here

  GameObject* made = Templates::Instantiate(*tmpl, s.holder->transform());
  if (made) {
    (void)Templates::ToJson(*made).ToString();
    (void)Templates::DebugString(*made);
    (void)Templates::FromObject(*made);
    Engine::Instantiate(made, s.holder->transform());
  }
  for (int i = s.holder->transform()->childCount() - 1; i >= 0; --i)
    s.world->Destroy(s.holder->transform()->GetChild(i)->gameObject());
  s.world->Tick(1.0f / 60.0f);
  return 0;
}
