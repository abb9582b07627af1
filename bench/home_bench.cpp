// The home page at rest on the sample account: its chapter texts, reward bar, hint line, event
// icon and both bars. A frame where nothing changes builds no mesh, lays nothing out and
// allocates nothing.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Controller/GameClasses.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/Data/MissionData.h"
#include "Programme/Data/MissionRecordData.h"
#include "Programme/Data/UserData.h"
#include "Programme/UI/Mission/HomeRewardPanel.h"
#include "Programme/ViewController/Home/HomeHintPanel.h"
#include "Programme/ViewController/Home/Home_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/json/JSONNode.h"
#include "engine/localization/Localization.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "tests/alloc/AllocationCounter.h"

namespace {

// Brings the home page up from its prefabs, language terms and sign-in data, lets it settle, then
// times World::Tick alone. Read supplies the JSON texts, their parsed trees fill the RuntimeData
// singleton, and only then are the views created. The canvas and allocation counters already hold
// the cost of setup, so they are sampled after the settling ticks and reported as differences. The
// order matters: content root first, account data before the views, baselines last.
std::string Read(const std::string& relative) {
  std::ifstream in(Engine::Assets::ContentRoot() / relative);
  std::stringstream text;
  // A file that did not open inserts nothing, so the caller gets an empty string and no error from
  // here.
  text << in.rdbuf();
  return text.str();
}

// Google Benchmark may call this function several times while it settles on an iteration count, so
// the whole setup has to be repeatable.
void BM_UnchangedHomeFrame(benchmark::State& state) {
  Engine::Log::SetDiagnosticsEnabled(false);
  {
    // Scoped so that the world and the page are torn down before diagnostics are switched back on.
    Engine::World w;
#ifdef KORVANE_SOURCE_CONTENT
    Engine::Assets::SetContentRoot(KORVANE_SOURCE_CONTENT);
#endif
    Game::RegisterAllClasses();
    Engine::Screen::SetSize(1080, 1920);
    Engine::GameObject* root = RavikCommon::ResourcesController::Create("UI/ScreenRoot");
    if (!root || !Engine::Localization::LoadLanguageJson("en", Read("i2/en.json")) ||
        !Engine::Localization::SetLanguageCode("en")) {
      state.SkipWithError("the screen root or the terms did not load");
      return;
    }
    Game::InstallRuntimeAccountSource();
    Engine::JSONNode payload = Engine::JSONNode::Parse(Read("payload/SignInPayload.json"));
    // The settings file replaces the payload's own block, which has to happen before LoadLoginJson
    // reads the payload.
    payload["setting"] = Engine::JSONNode::Parse(Read("server/settings.json"))["setting"];
    Game::RuntimeData& data = Game::RuntimeData::GetInstance();
    data.SetupOverrideDatabase("Game.RuntimeDB_Project");
    data._userData = Data::UserData::FromJson(payload["user"]);
    data.LoadLoginJson(payload);

    RavikCommon::ResourcesController::Create("PlayerInfo_View", root->transform()->Find("StaticLayer"));
    RavikCommon::ResourcesController::Create("NavigationBar_View", root->transform()->Find("StaticLayer"));
    Engine::GameObject* go = RavikCommon::ResourcesController::Create("Home_View", root->transform()->Find("ViewLayer"));
    auto* home = go ? go->GetComponent<Game::Home_View>() : nullptr;
    // Both members are dereferenced below, so a page without them ends here as a skipped run.
    if (!home || !home->homeRewardPanel || !home->eventNaviIconRoot) {
      state.SkipWithError("the home page did not load");
      return;
    }
    Engine::JSONNode missions = Engine::JSONNode::Parse(Read("server/missions.json"));
    for (const Engine::JSONNode& m : missions.AsArray().Children())
      if (m["id"].Value() == "Home")
        home->homeRewardPanel->Setup(Data::MissionData::DecodeFromJson(m),
                                     Data::MissionRecordData::DecodeFromJson(Engine::JSONNode::Object()), "CarPark", false);
    RavikCommon::ResourcesController::Create("UI/Event/EventNaviIcon_Frost", home->eventNaviIconRoot.get());
    if (auto* hint = go->GetComponentInChildren<Game::HomeHintPanel>(true)) hint->UpdateNewContent();
    // Two simulated seconds, so that work left over from loading is done before the baselines are
    // read.
    for (int i = 0; i < 120; ++i) w.Tick(1.0f / 60);

    auto* canvas = root->GetComponent<Engine::Canvas>();
    const int builds = canvas->meshBuilds(), layouts = canvas->layoutRebuilds();
    const long allocations = Korvane::Testing::AllocationCount();
    for (auto _ : state) w.Tick(1.0f / 60);
    // A total over the whole run, not an average: a single rebuild in any measured frame shows as
    // 1.
    state.counters["meshBuilds"] = canvas->meshBuilds() - builds;    // stays 0
    state.counters["layouts"] = canvas->layoutRebuilds() - layouts;  // stays 0
    // kAvgIterations divides by the iteration count: 600 allocations over 300 frames read as 2.
    state.counters["allocsPerFrame"] = benchmark::Counter(
        static_cast<double>(Korvane::Testing::AllocationCount() - allocations), benchmark::Counter::kAvgIterations);
  }
  Engine::Log::SetDiagnosticsEnabled(true);
}
BENCHMARK(BM_UnchangedHomeFrame);

}  // namespace
