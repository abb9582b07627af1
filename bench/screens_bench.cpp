// Each game screen opened from its template on the shipped sample account, headless on a
// 1080 x 1920 screen: the screen manager makes the view from its template, sets it up with no
// parameter (a screen that needs one opens as it does without), and runs its first frame (layout
// and draw lists). Pages open through Show, the bars as static views, the rest as pop-ups. Reports
// for each screen the median of the warm opens (open_ms), the first, cold open (first_ms: the
// template read and decoded) and the frame of the screen root alone (idle_ms, inside open_ms).
// Target: 5 ms or less each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "GeneralModule/View/ViewCore/ViewIdentifier.h"
#include "Programme/Core/Controller/GameClasses.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/Data/UserData.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/World.h"
#include "engine/io/DataPaths.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/json/JSONNode.h"
#include "engine/localization/Localization.h"
#include "engine/render/Screen.h"

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

enum class Kind { Page, Static, Popup };

std::string ReadContent(const std::string& relative) {
  std::ifstream in(std::filesystem::path(KORVANE_SOURCE_CONTENT) / relative);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The screen root and the sample account in a world of their own.
struct ScreenRig {
  std::filesystem::path dir;
  std::unique_ptr<Engine::World> world;
  bool ok = false;

  ScreenRig() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-screens-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir = pattern;
    Engine::Singletons::ResetAll();
    Engine::PlayerPrefs::ResetForTests();
    Engine::DataPaths::SetPersistentDataPath(dir);
    Engine::Assets::SetContentRoot(KORVANE_SOURCE_CONTENT);
    world = std::make_unique<Engine::World>();
    Game::RegisterAllClasses();
    Engine::Screen::SetSize(1080, 1920);
    if (!RavikCommon::ResourcesController::Create("UI/ScreenRoot")) return;
    if (!Engine::Localization::LoadLanguageJson("en", ReadContent("i2/en.json")) ||
        !Engine::Localization::SetLanguageCode("en"))
      return;
    Game::InstallRuntimeAccountSource();
    Engine::JSONNode payload = Engine::JSONNode::Parse(ReadContent("payload/SignInPayload.json"));
    payload["setting"] = Engine::JSONNode::Parse(ReadContent("server/settings.json"))["setting"];
    payload["equipmentSetting"] = Engine::JSONNode::Parse(ReadContent("server/equipment.json"));
    payload["characterSetting"] = Engine::JSONNode::Parse(ReadContent("server/characters.json"));
    Game::RuntimeData& data = Game::RuntimeData::GetInstance();
    data.SetupOverrideDatabase("Game.RuntimeDB_Project");
    data._userData = Data::UserData::FromJson(payload["user"]);
    if (!data._userData) return;
    data.LoadLoginJson(payload);
    ok = data.setting != nullptr;
  }
  ~ScreenRig() {
    world.reset();
    Engine::Singletons::ResetAll();
    Engine::PlayerPrefs::ResetForTests();
    Engine::DataPaths::ResetForTests();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Tick(1.0f / 60.0f);
  }
};

// The screens not opened here: the screen cover belongs to the screen manager, the battle view
// needs a battle (bench/battle_bench.cpp shows it over one).
bool Measured(int id) { return id != ViewIdentifier::ScreenCover_View && id != ViewIdentifier::GamePlay_View; }

Kind KindOf(int id) {
  switch (id) {
    case ViewIdentifier::Landing_View:
    case ViewIdentifier::Home_View:
    case ViewIdentifier::Inventory_View:
    case ViewIdentifier::Equip_View:
    case ViewIdentifier::Character_View:
    case ViewIdentifier::StageCatalog_View:
    case ViewIdentifier::Shop_View:
    case ViewIdentifier::Gacha_View:
    case ViewIdentifier::Shop_View_Korvane:
      return Kind::Page;
    case ViewIdentifier::PlayerInfo_View:
    case ViewIdentifier::NavigationBar_View:
      return Kind::Static;
    default:
      return Kind::Popup;
  }
}

// Opens the screen and runs its first frames; true when it stands open (a function of its own
// for profilers).
[[gnu::noinline]] bool OpenScreen(ScreenRig& rig, int id, Kind kind) {
  switch (kind) {
    case Kind::Page:
      ViewController::Show(id, {}, false, false, true);
      rig.Frames(2);  // a page is set up at once and shown the frame after
      return ViewController::CurrentViewId() == id;
    case Kind::Static:
      ViewController::ShowStaticView(id);
      rig.Frames(2);
      return ViewController::IsStaticViewExist(id);
    case Kind::Popup: {
      RavikCommon::View* view = ViewController::ShowPopupView(id, {}, false);
      rig.Frames(2);
      return view != nullptr;
    }
  }
  return false;
}

[[gnu::noinline]] void Close(ScreenRig& rig, int id, Kind kind) {
  switch (kind) {
    case Kind::Page:
      // Without a page change to no page, which unloads the unused templates: the next open
      // finds its templates loaded, as a page opened again in the game does.
      ViewController::ForceClearAllView();
      break;
    case Kind::Static:
      ViewController::CloseStaticView(id);
      break;
    case Kind::Popup:
      ViewController::CloseAllPopUpView();
      break;
  }
  rig.Frames(120);  // dismiss animations and destruction
}

void BM_ScreenOpen(benchmark::State& state, int id) {
  Engine::Log::SetConsoleEnabled(std::getenv("KORVANE_BENCH_LOG") != nullptr);
  ScreenRig rig;  // a world of its own for each screen
  if (!rig.ok) {
    Engine::Log::SetConsoleEnabled(true);
    state.SkipWithError("the sample account did not set up");
    return;
  }
  const Kind kind = KindOf(id);
  const double idle = [&] {
    const auto t0 = Clock::now();
    rig.Frames(60);
    return Ms(Clock::now() - t0).count() / 30.0;  // per two frames, as an open runs
  }();
  std::vector<double> opens;
  double first = -1;
  bool opened = true;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    opened = OpenScreen(rig, id, kind) && opened;
    const double ms = Ms(Clock::now() - t0).count();
    state.SetIterationTime(ms / 1000.0);
    if (first < 0) first = ms;
    else opens.push_back(ms);
    Close(rig, id, kind);
  }
  Engine::Log::SetConsoleEnabled(true);
  std::sort(opens.begin(), opens.end());
  state.counters["open_ms"] = opens.empty() ? first : opens[opens.size() / 2];
  state.counters["first_ms"] = first;
  state.counters["idle_ms"] = idle;
  state.counters["opened"] = opened ? 1 : 0;
}

const bool registered = [] {
  for (const RavikCommon::ViewRegistration& r : RavikCommon::ViewRegistrations()) {
    const int id = r.info.ViewID();
    if (!Measured(id)) continue;
    const std::string name = "BM_ScreenOpen/" + std::to_string(id) + "/" + r.info.ViewAssetPath();
    benchmark::RegisterBenchmark(name.c_str(), BM_ScreenOpen, id)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(11);
  }
  return true;
}();

}  // namespace
