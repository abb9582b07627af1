/*
 * Plays one scripted battle in fixed steps of a sixtieth of a second and returns its outcome, a
 * text report and counts of what was seen on the way. The script's JSON is checked first and
 * turned into gestures, picks and revives. Plain touches are queued ahead in the scripted input
 * source by frame, while gestures that need the live battle wait in a sorted list that the frame
 * loop works through. During the loop the flow host answers pop-ups from the script and raises the
 * flag that ends the run, and a watcher reads the battle's state after each tick. Singletons and
 * player preferences are shared by the whole process and reset at both ends of a run, so two runs
 * must not overlap in one process.
 */
#include "apps/korvane/HeadlessRun.h"
#include "apps/korvane/SignIn.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <map>
#include <set>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "GeneralModule/Scripts/Core/GameBase.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Controller/AudioController_FMod.h"
#include "Programme/Core/Controller/GameClasses.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/ViewController/Battle/GamePlayViewHost.h"
#include "Programme/ViewController/Battle/GameResultViews.h"
#include "Programme/ViewController/Battle/PickAbility_View.h"
#ifndef KORVANE_SHIPPING
#include "Programme/Debug/DevelopmentTools.h"
#endif
#include "Programme/Data/GamePlayResultData.h"
#include "Programme/Data/RuntimeAbilityData.h"
#include "Programme/Data/TheaterData.h"
#include "Programme/Data/UserData.h"
#include "Programme/GamePlay/Scripts/ActionEvents/ActionEvent_Guard.h"
#include "Programme/GamePlay/Scripts/BattleObjectControl/StageObjects.h"
#include "Programme/GamePlay/Scripts/Character/Control/NPCControl_Project.h"
#include "Programme/GamePlay/Scripts/Character/CharacterMappingProject.h"
#include "Programme/GamePlay/Scripts/Character/Control/SupporterControl.h"
#include "Programme/GamePlay/Scripts/Character/EnemyWorldSpaceUI.h"
#include "Programme/GamePlay/Scripts/OpaqueDither/OpaqueDither.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "combat/GamePlay/Scripts/Presentation/MPSoul.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleFlowHost.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleRecord.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/RuntimeAbilitySystem.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GamePlayEventHandlerBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystemSetup.h"
#include "combat/GamePlay/Scripts/Presentation/PopText.h"
#include "combat/GamePlay/Scripts/VFX/VFXEntities.h"
#include "combat/Input/InputController.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Data/SkillData.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffEntry.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/IBuffEventListener.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ContentFile.h"
#include "engine/audio/AudioBank.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/io/DataPaths.h"
#include "engine/io/PlayerPrefs.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "engine/localization/Localization.h"
#include "engine/math/Random.h"
#include "engine/render/Screen.h"
#include "engine/services/Analytics.h"
#include "engine/services/RemoteConfig.h"

namespace Korvane::App {

namespace {

using Ravik::GamePlay::BattleFlowHost;
using Ravik::GamePlay::BattleRecord;
using Ravik::GamePlay::GamePlaySystem;
using Ravik::GamePlay::GamePlaySystem_Project;
using Ravik::InputSystem::InputController;

// FrameOf multiplies by the same rate as a literal 60, so the two have to change together or
// scripted times drift from simulated time.
constexpr float kStep = 1.0f / 60.0f;

// A missing key counts as success and leaves `out` at the default it came with. Only a value that
// is present and unusable fails, and then `error` names the gesture and the key.
bool ReadNumber(const nlohmann::json& entry, const char* key, double& out, bool nonNegative, std::string& error,
                size_t index) {
  auto it = entry.find(key);
  if (it == entry.end()) return true;
  if (!it->is_number() || !std::isfinite(it->get<double>()) || (nonNegative && it->get<double>() < 0)) {
    error = "gesture " + std::to_string(index) + ": \"" + key + "\" must be a " +
            (nonNegative ? "non-negative " : "") + "finite number";
    return false;
  }
  out = it->get<double>();
  return true;
}

// The value is compared as a long long before it is narrowed, so a number too large for int is
// refused rather than wrapped. A missing key keeps the default, and 2.0 is refused because JSON
// reads it as a floating-point number.
bool ReadInt(const nlohmann::json& entry, const char* key, int& out, int lo, int hi, std::string& error,
             size_t index) {
  auto it = entry.find(key);
  if (it == entry.end()) return true;
  if (!it->is_number_integer() || it->get<long long>() < lo || it->get<long long>() > hi) {
    error = "gesture " + std::to_string(index) + ": \"" + key + "\" must be an integer in " + std::to_string(lo) +
            ".." + std::to_string(hi);
    return false;
  }
  out = static_cast<int>(it->get<long long>());
  return true;
}

// The game flow's stand-in around the battle: covers wait their time on the real clock, the
// pick and revive offers are answered from the script, reports go to the game server through
// `link` (offline the record stays stored), and the way back to the menus ends the run.
class HeadlessHost : public Game::GamePlayViewHost<BattleFlowHost> {
 public:
  // Borrowed from the run's options and read without a null test when a pick or revive is offered,
  // so it must be set before the battle starts.
  const InputScript* script = nullptr;
  BattleServerLink* link = nullptr;
  // Each offer uses up one script entry, and the counters go on past the end of the lists, where
  // the default answers apply.
  size_t nextPick = 0, nextRevive = 0;
  bool backToMenus = false;
  // Only `won` decides the outcome text: a run that reaches the menus without a recorded win is
  // reported as a defeat.
  bool won = false, lost = false;
  std::vector<std::string> reportBodies;
  std::vector<std::string> picked;
  // The answers below fetch each pop-up straight after the base class call that shows it, so it
  // has to be open by then.
  HeadlessHost() { openPopupsAtOnce = true; }

  void FadeInLoadingCover(float wait, Action onFadedIn) override {
    Record("FadeInLoadingCover");
    After(wait, std::move(onFadedIn));
  }
  void FadeOutLoadingCover(float wait, Action onFadedOut) override {
    Record("FadeOutLoadingCover");
    After(wait, std::move(onFadedOut));
  }
  void FadeInOutLoadingCover(float wait, Action onFadedIn, Action onFadedOut) override {
    Record("FadeInOutLoadingCover");
    // Both callbacks run back to back after a single wait, so no simulated time passes between the
    // covered and the uncovered state.
    After(wait, [in = std::move(onFadedIn), out = std::move(onFadedOut)] {
      Run(in);
      Run(out);
    });
  }
  void FadeInOutCover(float wait, Action onFadedIn, Action onFadedOut) override {
    Record("FadeInOutCover");
    After(wait, [in = std::move(onFadedIn), out = std::move(onFadedOut)] {
      Run(in);
      Run(out);
    });
  }
  void FadeInLandmarkCover(float wait, Action onFadedIn) override {
    Record("FadeInLandmarkCover");
    After(wait, std::move(onFadedIn));
  }
  void ShowVictoryCover(float wait, Action onComplete) override {
    Record("ShowVictoryCover");
    After(wait, std::move(onComplete));
  }
  // The spots' music goes to the game's player, as the game controller plays it.
  void PlayBattleBGM() override {
    Record("PlayBattleBGM");
    Game::GameController::PlayBattleBGM();
  }
  void PlayBossBGM() override {
    Record("PlayBossBGM");
    Game::GameController::PlayBossBGM();
  }

  // The scripts play on through a battlefield's load (no loading cover takes the touches
  // here): the view's touch area stays on, the requests are recorded.
  void StartLoadScene() override { BattleFlowHost::StartLoadScene(); }
  void DisableControlArea() override { BattleFlowHost::DisableControlArea(); }
  void BackGameMenu() override {
    Record("BackGameMenu");
    // Only a flag is raised here. The frame loop tests it before the next frame, so the current
    // tick still finishes.
    backToMenus = true;
  }
  void SetLastBattleWin(bool value) override {
    BattleFlowHost::SetLastBattleWin(value);
    (value ? won : lost) = true;
  }
  void SendBattleReport(const BattleRecord& record, std::function<void(ResultPtr)> onComplete) override {
    Record("SendBattleReport");
    // The encoded body is kept before the link is tried, so the result lists the reports of an
    // offline run too. Without a link the completion gets a null result at once and the flow can
    // go on.
    reportBodies.push_back(BattleRecord::EncodeToJson(record).ToString());
    if (link)
      link->Report(record, std::move(onComplete));
    else if (onComplete)
      onComplete(nullptr);
  }
  // The pick, revive and defeat pop-ups are the game's own; the script answers through their
  // widgets in the frame they open (the battle is paused meanwhile, so no time passes).
  void ShowRollRuntimeAbility(Ravik::GamePlay::RuntimeAbilitySystem& system, AbilityPicked onPicked) override {
    // When the script has no picks left, the first offer is taken. The index is fitted to the real
    // number of offers further down, once the view is known.
    size_t index = nextPick < script->picks.size() ? static_cast<size_t>(script->picks[nextPick]) : 0;
    ++nextPick;
    // Wraps the battle's own callback so that the choice is noted whichever way the view delivers
    // it. An ability without a key is noted by its id, and a null choice is passed on without a
    // note.
    auto note = [this, onPicked = std::move(onPicked)](const Data::RuntimeAbilityData* choice) {
      if (choice) picked.push_back(choice->key.empty() ? std::to_string(choice->id) : choice->key);
      if (onPicked) onPicked(choice);
    };
    GamePlayViewHost::ShowRollRuntimeAbility(system, note);
    auto* view = RavikCommon::ViewController::GetPopupView<Game::PickAbility_View>(
        RavikCommon::ViewIdentifier(Game::PickAbility_View::kViewId));
    // A view that is absent, already closing or empty gets no click, and this guard also keeps the
    // size minus one below from wrapping round on an empty list.
    if (!view || view->isClosing() || view->runtimeAbilityDataList.empty()) return;
    // A pick past the end falls back to the last offer: with two abilities offered, a scripted 2
    // becomes 1.
    index = std::min(index, view->runtimeAbilityDataList.size() - 1);
    // The unit's click has to come before the confirm button's, because the confirmation acts on
    // the selection.
    if (index < view->unitList.size() && view->unitList[index] && view->unitList[index]->button)
      view->unitList[index]->button->InvokeClick();
    if (view->confirmButton) view->confirmButton->InvokeClick();
  }
  void ShowDefeatReviveView(DefeatReviveParam param) override {
    // Offers beyond the script's list are declined.
    const bool revive = nextRevive < script->revives.size() && script->revives[nextRevive];
    ++nextRevive;
    GamePlayViewHost::ShowDefeatReviveView(std::move(param));
    auto* view = RavikCommon::ViewController::GetPopupView<Game::GameDefeatRevive_View>(
        RavikCommon::ViewIdentifier(Game::GameDefeatRevive_View::kViewId));
    if (!view || view->isClosing()) return;
    // The exit button is the fallback: if a revive is scripted but neither revive button is shown,
    // the offer is given up and the run does not hang on an open pop-up.
    RavikCommon::ButtonEx* button = view->exitButton.get();
    if (revive) {
      // The advert button is tried before the gem button, and one that is inactive is passed over.
      for (RavikCommon::ButtonEx* b : {view->reviveAdsButton.get(), view->reviveGemsButton.get()})
        if (b && b->gameObject()->activeInHierarchy()) {
          button = b;
          break;
        }
    }
    if (button) button->InvokeClick();
  }
  void ShowGameVictoryResult(ResultPtr result, const std::string& theaterID, const BattleRecord* record,
                             Action onComplete) override {
    GamePlayViewHost::ShowGameVictoryResult(std::move(result), theaterID, record, std::move(onComplete));
    auto* view = RavikCommon::ViewController::GetPopupView<Game::GameVictory_View>(
        RavikCommon::ViewIdentifier(Game::GameVictory_View::kViewId));
    // The confirm click follows in the same frame, so the victory screen does not hold the run.
    if (view && !view->isClosing() && view->confirmButton) view->confirmButton->InvokeClick();
  }
  void ShowDefeatView(DefeatParam param) override {
    GamePlayViewHost::ShowDefeatView(std::move(param));
    auto* view = RavikCommon::ViewController::GetPopupView<Game::GameDefeat_View>(
        RavikCommon::ViewIdentifier(Game::GameDefeat_View::kViewId));
    if (!view || view->isClosing()) return;
    // When the exit button is missing or hidden there is nothing to click, so the view's own
    // confirmation is called and the flow still moves on.
    if (view->exitButton && view->exitButton->gameObject()->activeInHierarchy())
      view->exitButton->InvokeClick();
    else
      view->ConfirmDefeat();
  }
  // Whole seconds of the run's own clock: no wall clock.
  long long NowSeconds() const override { return static_cast<long long>(Engine::Time::unscaledTime()); }

  // Shared by all the covers. A positive wait goes through the coroutine receiver, and any other
  // runs the action before this call returns, so callers must be ready for the callback to run
  // inside their own call.
  static void After(float wait, Action action) {
    // Written as "not greater than zero" so that a NaN wait also runs at once, as zero and
    // negative waits do.
    if (!(wait > 0)) {
      Run(action);
      return;
    }
    RavikCommon::CoroutineReceiver::Register([action = std::move(action)] { Run(action); }, wait, true);
  }
};

// `ok` tells whether the file could be opened, which keeps an empty file (empty text, `ok` true)
// apart from a missing one.
std::string ReadFile(const std::filesystem::path& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  return ok ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

}  // namespace

// create_directory reports true only for a folder it has just made, so a name already taken leads
// to another try. The process id in the name keeps runs of different processes apart. After 102
// tries the last name is returned as it stands, and RunHeadlessBattle calls create_directories on
// whatever it gets.
std::filesystem::path FreshDataFolder() {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0;; ++attempt) {
    auto candidate = base / ("korvane-run-" + std::to_string(::getpid()) + "-" + std::to_string(rd() % 1000000));
    std::error_code ec;
    if (std::filesystem::create_directory(candidate, ec) || attempt > 100) return candidate;
  }
}

namespace {

// Rounds to the nearest frame: 0.5 s is frame 30, while 0.008 s (0.48 of a frame) becomes 0.
// Callers that need a gesture to last some time therefore set their own minimum.
int FrameOf(double seconds) { return static_cast<int>(std::lround(seconds * 60.0)); }

}  // namespace

// Splits the script in two: touches at the screen centre are written into `source` at fixed
// frames, and the rest is returned as actions for PlayGestureAction. The actions point into
// `script.gestures`, so the script must outlive the schedule and its list must not change
// meanwhile.
GestureSchedule ScheduleGestures(const InputScript& script, Engine::ScriptedInputSource& source, int screenWidth,
                                 int screenHeight, int firstFrame) {
  GestureSchedule schedule;
  const Engine::Vector2 centre{screenWidth * 0.5f, screenHeight * 0.5f};
  // Distances are fractions of the diagonal, which makes a script independent of the screen's
  // shape. On a 1080 by 1920 screen the diagonal is about 2203 pixels, so a distance of 0.1 is
  // about 220 pixels.
  const float diagonal = std::sqrt(float(screenWidth * screenWidth + screenHeight * screenHeight));
  int id = 0;
  for (const ScriptedGesture& g : script.gestures) {
    const int start = firstFrame + FrameOf(g.at);
    const float rad = static_cast<float>(g.angle) * 3.14159265f / 180.0f;
    // Sine goes to x and cosine to y, so 0 degrees is (0, 1), straight up, and 90 degrees is (1,
    // 0), to the right.
    const Engine::Vector2 dir{std::sin(rad), std::cos(rad)};  // clockwise from screen up
    const Engine::Vector2 end = centre + dir * (static_cast<float>(g.distance) * diagonal);
    // Finger ids run from 0 to 7 in turn, so gestures that overlap in time get separate fingers
    // unless they are eight entries apart. Entries that end up as actions use up a number too.
    const int touch = id++ % 8;
    // A widget's place is known only once the battle view is up, so these gestures are put off
    // until their frame. A swipe stays a centre gesture even when it names a target.
    if (!g.target.empty() && g.kind != ScriptedGesture::Kind::Swipe) {
      schedule.actions.emplace_back(start, &g);
      continue;
    }
    switch (g.kind) {
      case ScriptedGesture::Kind::Tap:
        source.At(start).Tap(touch, centre);
        break;
      case ScriptedGesture::Kind::Hold:
        source.At(start).TouchDown(touch, centre);
        // At least one frame lies between the two events, because a hold shorter than half a frame
        // would otherwise put the touch and its release on the same frame.
        source.At(start + std::max(1, FrameOf(g.time))).TouchUp(touch, centre);
        break;
      case ScriptedGesture::Kind::Drag: {
        // Two frames are the least that leave room for a touch, one move and a later release. A
        // drag of 1 s has 60 frames: it travels during frames 1 to 12 and lets go at frame 60.
        const int frames = std::max(2, FrameOf(g.time));
        source.At(start).TouchDown(touch, centre);
        // Reaches the far point over the first fifth, then holds it there.
        const int reach = std::max(1, frames / 5);
        // Moves in equal steps, and the last one has f equal to `reach`, so the finger lands
        // exactly on the far point.
        for (int f = 1; f <= reach; ++f) source.At(start + f).TouchMove(touch, centre + (end - centre) * (float(f) / reach));
        source.At(start + frames).TouchUp(touch, end);
        break;
      }
      case ScriptedGesture::Kind::Swipe:
        // The whole distance is crossed in a single frame whatever the scripted time, which sets a
        // swipe apart from a short drag.
        source.At(start).TouchDown(touch, centre);
        source.At(start + 1).TouchMove(touch, end);
        source.At(start + 2).TouchUp(touch, end);
        break;
      case ScriptedGesture::Kind::Skill:
      case ScriptedGesture::Kind::Switch:
        // Skills and switches act on the battle itself, so they can't be written into the input
        // source ahead of time.
        schedule.actions.emplace_back(start, &g);
        break;
    }
  }
  // The frame loop walks the list with one index and stops at the first later entry, so the frames
  // must ascend. The stable sort keeps the script's order for actions that share a frame.
  std::stable_sort(schedule.actions.begin(), schedule.actions.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return schedule;
}

namespace {

// The centre of a widget of the battle view in screen pixels; nullopt when the view or the
// widget is not there or not shown.
std::optional<Engine::Vector2> WidgetCentre(const std::string& path) {
  Game::GamePlay_View* view = Game::GamePlay_View::Instance();
  Engine::Transform* t = view ? view->transform()->Find(path) : nullptr;
  // The cast passes null through, so a missing view, an unknown path and a transform without a
  // rectangle all end in the one test below.
  auto* rt = dynamic_cast<Engine::RectTransform*>(t);
  if (!rt || !rt->gameObject()->activeInHierarchy()) return std::nullopt;
  const Engine::Rect r = rt->rect();
  // The rectangle is in the widget's local space, so its middle depends on the pivot: x of -50
  // with a width of 100 gives a local centre of 0. Only then is the point taken out of local
  // space.
  const Engine::Vector3 p = rt->TransformPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f, 0});
  return Engine::Vector2{p.x, p.y};
}

}  // namespace

// Plays one gesture at a point found just now, so it is queued relative to the source's current
// poll and not to the scripted time. Holds and drags keep their shape, and every other kind
// becomes a tap.
void PlayTouchGesture(const ScriptedGesture& g, Engine::Vector2 at, Engine::ScriptedInputSource& source, int screenWidth,
                      int screenHeight) {
  const int start = source.polls();
  constexpr int touch = 9;  // apart from the screen gestures' fingers
  const float diagonal = std::sqrt(float(screenWidth * screenWidth + screenHeight * screenHeight));
  switch (g.kind) {
    case ScriptedGesture::Kind::Hold:
      source.At(start).TouchDown(touch, at);
      source.At(start + std::max(1, FrameOf(g.time))).TouchUp(touch, at);
      break;
    case ScriptedGesture::Kind::Drag: {
      const float rad = static_cast<float>(g.angle) * 3.14159265f / 180.0f;
      const Engine::Vector2 end = at + Engine::Vector2{std::sin(rad), std::cos(rad)} * (static_cast<float>(g.distance) * diagonal);
      const int frames = std::max(2, FrameOf(g.time));
      // The same travel rule as in ScheduleGestures: a fifth of the frames to get there, then
      // still until the release. A drag therefore feels the same on a widget as at the screen
      // centre.
      const int reach = std::max(1, frames / 5);
      source.At(start).TouchDown(touch, at);
      for (int f = 1; f <= reach; ++f) source.At(start + f).TouchMove(touch, at + (end - at) * (float(f) / reach));
      source.At(start + frames).TouchUp(touch, end);
      break;
    }
    default:
      source.At(start).Tap(touch, at);
      break;
  }
}

namespace {

// A gesture on a widget of the battle view, played from the next poll of the source.
void PlayOnWidget(const ScriptedGesture& g, Engine::ScriptedInputSource& source, int screenWidth, int screenHeight) {
  // Slots count from 1 in the script and from 0 in the view, so slot 1 presses
  // "SkillSlot0/SkillControlButton". For a skill the target text only chooses this road; the path
  // comes from the slot.
  const std::string path = g.kind == ScriptedGesture::Kind::Skill
                               ? "SkillSlot" + std::to_string(g.slot - 1) + "/SkillControlButton"
                               : g.target;
  const std::optional<Engine::Vector2> at = WidgetCentre(path);
  // A widget that is absent or hidden costs a warning and the gesture, and the run goes on. The
  // gesture is not tried again later.
  if (!at) {
    Engine::Log::Warning("Input script: no widget \"" + path + "\" in the battle view");
    return;
  }
  PlayTouchGesture(g, *at, source, screenWidth, screenHeight);
}

}  // namespace

// Carries out one put-off action at its frame. A target sends it through a touch on the battle
// view, a skill without one is sent as input events, and what is left is a switch of character.
void PlayGestureAction(const ScriptedGesture& g, GamePlaySystem_Project& run, InputController* input,
                       Engine::ScriptedInputSource& source, int screenWidth, int screenHeight) {
  using namespace Ravik::InputSystem;
  if (!g.target.empty()) {
    PlayOnWidget(g, source, screenWidth, screenHeight);
    return;
  }
  if (g.kind == ScriptedGesture::Kind::Skill) {
    // Slot 1 maps to Skill1 itself and slot 4 to three values further on, so the four skill
    // functions must stay consecutive in the enum.
    const auto function = static_cast<InputFunction>(static_cast<int>(InputFunction::Skill1) + g.slot - 1);
    // With the battle view up the character on stage hears no input controller of its own: the
    // press reaches it as the function's Down and Up, as a function button sends them.
    if (Game::GamePlay_View::Instance()) {
      // A character of another control type, or none on stage, fails the cast and gets no direct
      // press.
      if (auto* c = dynamic_cast<Ravik::GamePlay::CharacterControl*>(run.character.get())) {
        c->TriggerInputEvent(MakeConfiguration(function, TriggerType::Down), {});
        c->TriggerInputEvent(MakeConfiguration(function, TriggerType::Up), {});
      }
      if (input) {
        // The input controller gets the pair as well, for whatever else is registered with it.
        input->FireEvent(MakeConfiguration(function, TriggerType::Down), {});
        input->FireEvent(MakeConfiguration(function, TriggerType::Up), {});
      }
      return;
    }
    if (input) {
      // Without the battle view this is the only road: the frame loop's `follow` has registered
      // the character with the input controller.
      input->FireEvent(MakeConfiguration(function, TriggerType::Down), {});
      input->FireEvent(MakeConfiguration(function, TriggerType::Up), {});
    }
    return;
  }
  const auto* setting = run.gameSetting.get();
  // Members count from 1 in the order of the setting's team. A number beyond the team is ignored,
  // as is a switch when no setting is there.
  if (!setting || g.member < 1 || g.member > static_cast<int>(setting->characterIDList.size())) return;
  const int characterID = setting->characterIDList[g.member - 1];
  // The setting knows character ids while the battle keys its players by instance id, so the match
  // goes through each player's character data, and the first match is switched in.
  for (const auto& [instanceID, player] : run.playerDict)
    if (player && player->characterData && player->characterData->id == characterID) {
      run.ChangePlayerCharacter(instanceID);
      return;
    }
}

namespace {

// Counts the roads the run takes, from what the battle shows frame by frame, from the buffs the
// enemies are given (a listener on each enemy's buffs), from the players' guards, from the hits
// and heals the battle reports, and from the sounds the headless audio backend is asked to start.
class RoadWatch : public Ravik::GamePlay::BuffSystem::IBuffEventListener,
                  public Ravik::GamePlay::IGamePlayEventListener {
 public:
  // The map belongs to the caller and must outlive the watch. Sounds recorded before now are
  // dropped, so that set-up sounds are not counted in the first frame.
  explicit RoadWatch(std::map<std::string, int>& roads) : roads_(roads) {
    if (auto* headless = Engine::Audio::AudioSystem::Get().headless()) headless->Clear();
  }
  // The watch is destroyed after the battle has been killed and ticked once more, so each
  // reference is tested first: whatever still lives must lose its listener, because those hold a
  // pointer to this object.
  ~RoadWatch() override {
    for (auto& buffs : heard_)
      if (buffs) buffs->RemoveEventListener(this);
    for (auto& [guard, token] : guards_)
      if (guard) guard->allGuardEvent.RemoveListener(token);
    if (run_) run_->UnRegisterEventListener(this);
    if (handler_) handler_->OnResolveHealInfoEvent -= healToken_;
  }
  // The battle's listener lists hold the address of this very object, which a copy would not
  // share.
  RoadWatch(const RoadWatch&) = delete;
  RoadWatch& operator=(const RoadWatch&) = delete;

  void OnBuffAdded(Ravik::GamePlay::BuffSystem::BuffEntry* entry) override {
    // A finisher holds its victim in "Finishing".
    Ravik::GamePlay::CharacterBase* victim = entry ? entry->Character() : nullptr;
    if (victim && entry->key == "Finishing" && victim->characterData && victim->characterData->key == "Warden")
      ++roads_["finisherWarden"];
    // A buff area's buff, given to a player standing in it (areas are scenery of the battlefield,
    // the player's parent).
    Engine::Transform* field = victim ? victim->transform()->parent() : nullptr;
    if (field && victim->entityParty == Ravik::GamePlay::EntityParty::Player)
      for (auto* area : field->gameObject()->GetComponentsInChildren<Ravik::GamePlay::BuffArea>()) {
        auto* box = area->GetComponent<Engine::Collider>();
        if (area->buffKey != entry->key || !box) continue;
        Engine::Bounds reach = box->bounds();
        reach.Expand(2.0f);  // the trigger meets the player's body, a unit round her centre
        if (reach.Contains(victim->transform()->position())) ++roads_["buffArea"];
      }
  }
  // A hit reported after the event handler played its number: every hit that is not parried
  // into immunity ("hit"), those without a hit box of their own ("weakHit") and the supporter's
  // ("supporterHit").
  void OnResolveDamageInfo(Ravik::GamePlay::DamageInfo* d) override {
    // Both conditions are needed to leave a hit out: zero damage without immunity still counts,
    // and so does a hit with immunity that does some damage.
    if (!d || (d->damage == 0 && d->immunityLevel > 0)) return;
    ++roads_["hit"];
    if (d->isWeakEvent) ++roads_["weakHit"];
    if (dynamic_cast<Ravik::GamePlay::SupporterControl*>(d->attacker.get())) ++roads_["supporterHit"];
  }

  void OnBuffRemoved(Ravik::GamePlay::BuffSystem::BuffEntry*) override {}
  void OnBuffStacked(Ravik::GamePlay::BuffSystem::BuffEntry*) override {}
  void OnBuffUnStacked(Ravik::GamePlay::BuffSystem::BuffEntry*) override {}

  // Expected once after each world tick while the battle system lives. Most counts compare this
  // frame with the last, so calling it twice for one tick, or leaving frames out, would change
  // them.
  void Step(GamePlaySystem_Project& run) {
    // The listeners on the run are added on the first call only. The heal token is kept because
    // the destructor needs it to unsubscribe.
    if (!run_) {
      run_ = &run;
      run.RegisterEventListener(this);
      if ((handler_ = run.eventHandler()))
        healToken_ = handler_->OnResolveHealInfoEvent += [this](Ravik::GamePlay::HealInfo*) { ++roads_["heal"]; };
    }
    // Must come first, since it advances the frame number that the tests for newly shown effects
    // rely on.
    Shows(run);
    // A deflect: a player's guard reacting to the hit its guard buff caught.
    for (const auto& [id, player] : run.playerDict) {
      // insert reports true only for an id not yet in the set, so each player's guards get one
      // listener however long she stays in the battle. The search takes in inactive objects, so
      // the guards of a player waiting off stage are found too.
      if (!player || !seenPlayers_.insert(id).second) continue;
      for (Ravik::GamePlay::ActionEvent_Guard* guard :
           player->gameObject()->GetComponentsInChildren<Ravik::GamePlay::ActionEvent_Guard>(true))
        guards_.emplace_back(guard, guard->allGuardEvent.AddListener([this] { ++roads_["deflect"]; }));
    }
    for (const auto* dict : {&run.enemyDict, &run.playerDict})
      for (const auto& [id, character] : *dict) {
        auto* buffs = character ? character->BuffControl() : nullptr;
        // Looked through every frame because enemies arrive during the battle; the search of
        // `heard_` keeps a buff control from getting the listener twice. Buffs given before this
        // first meeting are not heard.
        if (!buffs || std::find(heard_.begin(), heard_.end(), buffs) != heard_.end()) continue;
        buffs->AddEventListener(this);
        heard_.emplace_back(buffs);
      }
    // Souls flown from the dead, the targeted enemy's bar parts and kill icon, dithered scenery.
    Engine::World& world = run.gameObject()->world();
    // What is found by walking the world or the battlefield is found again only when the
    // hierarchy changed.
    Engine::GameObject* field = run.battleField() ? run.battleField()->gameObject() : nullptr;
    // Walking the whole world every frame would be slow. The cached manager pointers are plain
    // ones, so they depend on this refresh after every change of the hierarchy.
    if (world.hierarchyVersion() != hierarchySeen_ || field != fieldSeen_) {
      hierarchySeen_ = world.hierarchyVersion();
      fieldSeen_ = field;
      world.FindObjectsOfType(soulManagers_, true);
    }
    // (A soul in the list that was not there a frame before is a new one: souls come from a pool.)
    souls_.swap(soulsBefore_);
    souls_.clear();
    for (auto* manager : soulManagers_) {
      if (!manager->isActiveAndEnabled() || manager->IsDestroyPending()) continue;
      for (const auto& soul : manager->mpSoulList)
        if (soul) souls_.push_back(soul->GetInstanceID());
    }
    // binary_search below needs sorted ids, and removing duplicates keeps a soul listed by two
    // managers from counting twice.
    std::sort(souls_.begin(), souls_.end());
    souls_.erase(std::unique(souls_.begin(), souls_.end()), souls_.end());
    for (int id : souls_)
      if (!std::binary_search(soulsBefore_.begin(), soulsBefore_.end(), id)) ++roads_["mpSoul"];
    for (const auto& [id, enemy] : run.enemyDict) {
      auto* npc = dynamic_cast<Ravik::GamePlay::NPCControl_ProjectBase*>(enemy.get());
      if (!npc || enemy->IsDead()) continue;
      Engine::GameObject* hpPart = npc->hpBar ? npc->hpBar->ForegroundParent() : nullptr;
      // The insertion stands last in the condition, so an enemy is marked only when its bar is
      // really showing. Each enemy adds one at most, however often it is targeted.
      if (hpPart && hpPart->activeInHierarchy() && shownHP_.insert(id).second) ++roads_["targetHPBar"];
      auto* duel = dynamic_cast<Ravik::GamePlay::NPCControl_Duelkin*>(npc);
      if (!duel) continue;
      // Counted once per enemy on the same principle: the insertion is reached only when the part
      // is active.
      if (duel->postureBar && duel->postureBar->foreground && duel->postureBar->foreground->gameObject()->activeInHierarchy() &&
          shownPosture_.insert(id).second)
        ++roads_["postureMarks"];
      if (duel->targetIndicator && duel->targetIndicator->canKillIcon &&
          duel->targetIndicator->canKillIcon->activeInHierarchy() && shownKill_.insert(id).second)
        ++roads_["killIcon"];
    }
    // Dithered scenery: the enabled dither components on the battlefield with some alpha gone.
    bool dithered = false;
    auto onField = [field](const Engine::Component* c) { return field && c->transform()->IsChildOf(field->transform()); };
    for (auto* object : Ravik::GamePlay::EnabledDithers::objects()) dithered |= object->alpha < 1 && onField(object);
    for (auto* object : Ravik::GamePlay::EnabledDithers::autoDithers()) dithered |= object->alpha < 1 && onField(object);
    // Counts the change from no dithering to some, so scenery that stays faded for 100 frames adds
    // one, and a second object fading meanwhile adds nothing.
    if (dithered && !wasDithered_) ++roads_["dither"];
    wasDithered_ = dithered;
    StageObjects(field);
    const int stage = run.StageID_WhenSetup();
    if (stage != lastStage_) {
      // The first stage is not reached by a portal, hence the test for 0. Stage ids seen as 0, 5,
      // 5, 7 give one portal.
      if (lastStage_ != 0) ++roads_["portal"];
      lastStage_ = stage;
    }
    Ravik::GamePlay::CharacterBase* c = run.character.get();
    Ravik::GamePlay::SkillControlBase* skill = c ? c->GetLastSkillControl() : nullptr;
    const bool on = skill && skill->skillOn;
    // A skill counts when it turns on, or when another one takes over without an off frame between
    // them. One that stays on for 30 frames counts once.
    if (on && (!wasOn_ || skill != lastSkill_) && skill->skillData) {
      const auto& tags = skill->skillData->tagList;
      if (std::find(tags.begin(), tags.end(), "Dash") != tags.end()) ++roads_["dash"];
      if (skill->skillData->mpCost > 0) ++roads_["mpSkill"];
    }
    wasOn_ = on;
    lastSkill_ = skill;
    if (run.currentStageIndex == 2)
      for (const auto& [id, enemy] : run.enemyDict) {
        if (!enemy || enemy->IsDead() || seen_.contains(id)) continue;
        auto* buffs = enemy->BuffControl();
        auto* entry = buffs ? buffs->GetBuffEntry("StageBuff") : nullptr;
        // Marked as seen whether or not the buff is right, so each enemy is judged only on the
        // first frame it is met alive in this stage. Stacks gained later do not count.
        seen_.insert(id);
        if (entry && entry->stackCount == 2) ++roads_["stageBuff2"];
      }
  }

 private:
  // What reached the player this frame: damage and heal numbers ("damageNumber", "healNumber")
  // step dust and the on-stage and off-stage effects of a switch ("stepDust", "onStageFX",
  // "offStageFX") newly played under the battle's space root, and the step sounds
  // and the battle and boss music the audio backend was asked to start ("stepSound",
  // "battleMusic", "bossMusic").
  void Shows(GamePlaySystem_Project& run) {
    using namespace Ravik::GamePlay;
    // Effects are stamped with this number, and one carrying the previous number was on show in
    // the last frame.
    ++frame_;
    if (Engine::Transform* root = run.spaceRoot())
      for (int i = 0; i < root->childCount(); ++i) {
        Engine::GameObject* go = root->GetChild(i)->gameObject();
        if (!go->activeSelf()) continue;
        // A new play: an instance that was not shown the frame before, or whose animation or
        // life started again.
        auto fresh = [this](Seen& seen, float progress, bool restarts) {
          // An effect stamped 10 and met again at 11 is the same play; met again at 14 it is a new
          // one. The restart flag catches a pooled object that was reused without a frame out of
          // sight.
          const bool isNew = seen.frame != frame_ - 1 || restarts;
          seen = {frame_, progress};
          return isNew;
        };
        if (auto* text = go->GetComponent<GamePlayPopText>()) {
          // A tween's elapsed time only grows within one play, so a smaller value than last time
          // means the number was started again. The comparison uses the stored value before
          // `fresh` overwrites it.
          const float elapsed = text->tween.Elapsed();
          Seen& seen = shown_[go->GetInstanceID()];
          if (fresh(seen, elapsed, elapsed < seen.progress))
            ++roads_[dynamic_cast<HealText*>(text) ? "healNumber" : "damageNumber"];
        } else if (auto* fx = go->GetComponent<ParticleVFXEntity>()) {
          static constexpr std::pair<std::string_view, const char*> kinds[] = {
              {"FX_StepDust", "stepDust"}, {"FX_OnStage", "onStageFX"}, {"FX_OffStage", "offStageFX"}};
          for (const auto& [prefix, road] : kinds) {
            if (!go->name().starts_with(prefix)) continue;
            Seen& seen = shown_[go->GetInstanceID()];
            // While an effect is not emitting its stamp is left alone and goes stale, so its next
            // emission counts as a new play.
            const bool emitting = fx->isPlaying && (!fx->particle || fx->particle->isPlaying());
            // Here the progress is the life left, which falls during a play, so a rise marks the
            // restart: the opposite test to that of the numbers.
            if (emitting && fresh(seen, fx->lifeTime, fx->lifeTime > seen.progress)) ++roads_[road];
          }
        }
      }
    SupporterEffects(run);
    auto* headless = Engine::Audio::AudioSystem::Get().headless();
    // When there is no headless backend to ask, the three sound counts simply stay missing from
    // the result.
    if (!headless) return;
    for (const Engine::Audio::AudioCall& call : headless->calls()) {
      if (call.kind != Engine::Audio::AudioCall::Kind::Start || !call.event) continue;
      const std::string& path = call.event->path;
      if (path.starts_with("event:/Footstep/")) ++roads_["stepSound"];
      else if (path == Game::GameController::BattleBGMEvent) ++roads_["battleMusic"];
      else if (path == Game::GameController::BossBGMEvent) ++roads_["bossMusic"];
    }
    // The list is emptied after reading, because a call left in it would be counted again in the
    // next frame.
    headless->Clear();
  }

  // The battlefield's hit stage objects: an area block shown with its wall ("areaBlock"), a
  // chest falling ("dropChest") and gone to the player ("dropChestCollected"), a character
  // bounced off a rebounding wall ("rebound"). The objects are gathered once per battlefield.
  void StageObjects(Engine::GameObject* field) {
    using namespace Ravik::GamePlay;
    // A new battlefield brings new objects, so the lists are rebuilt, and the listeners on its
    // walls are added only at this moment, once for each wall.
    if (field != field_.get()) {
      field_ = field;
      blocks_.clear();
      chests_.clear();
      if (field) {
        for (auto* block : field->GetComponentsInChildren<AreaBlock>(true)) blocks_.push_back({block, false});
        // Each chest is stored with its starting position, since leaving that position is how its
        // fall is noticed.
        for (auto* chest : field->GetComponentsInChildren<DropChest>(true))
          chests_.push_back({chest, chest->transform()->position(), false});
        for (auto* wall : field->GetComponentsInChildren<ReboundingBlock>(true))
          wall->onReboundEvent.AddListener([this] { ++roads_["rebound"]; });
      }
    }
    for (auto& [block, shown] : blocks_) {
      // A block counts each time it goes from hidden to shown, and one without a renderer is not
      // taken as shown.
      const bool now = block && block->gameObject()->activeInHierarchy() && block->meshRenderer;
      if (now && !shown) ++roads_["areaBlock"];
      shown = now;
    }
    for (auto& [chest, from, moved] : chests_) {
      // An empty reference means the chest is gone. It was collected only if it had moved before;
      // a chest that vanishes untouched, for example with its battlefield, adds nothing.
      if (!chest) {
        if (moved) ++roads_["dropChestCollected"];
        moved = false;
        continue;
      }
      if (!moved && chest->transform()->position() != from) {
        moved = true;
        ++roads_["dropChest"];
      }
    }
    // Entries are removed after the loop, because erasing inside it would invalidate the
    // iteration.
    std::erase_if(chests_, [](const auto& c) { return !std::get<0>(c); });
  }

  // A supporter's entry and exit effect ("supporterFX"), emitting, and whether it stands at the
  // supporter ("supporterFXAtSupporter"). Looked for only while a supporter is out.
  void SupporterEffects(GamePlaySystem_Project& run) {
    bool out = false;
    for (const auto& [id, supporter] : run.supporterDict) out |= supporter && supporter->gameObject()->activeSelf();
    // The search below walks the world on each call, so it is skipped in the many frames without
    // an active supporter.
    if (!out) return;
    // (The effect's container takes no updates; its particle system does.)
    for (auto* ps : run.gameObject()->world().FindObjectsOfType<Engine::ParticleSystem>()) {
      auto* fx = ps->GetComponent<Ravik::GamePlay::EffectContainer>();
      if (!fx) continue;
      Seen& seen = shown_[fx->gameObject()->GetInstanceID()];
      // A particle system's time running backwards means a restart, which is how a reused effect
      // is told from one still playing.
      const bool isNew = seen.frame != frame_ - 1 || ps->time() < seen.progress;
      seen = {frame_, ps->time()};
      if (!ps->isPlaying() || !isNew) continue;
      ++roads_["supporterFX"];
      // Seen a frame after it was placed: by then the supporter may have turned to its skill's
      // target, which swings its centre about its root; the effect stands within its body (the
      // agent's 0.4 radius) at its centre's height.
      for (const auto& [id, supporter] : run.supporterDict) {
        const Engine::Transform* centre = supporter ? supporter->CenterRoot() : nullptr;
        if (!centre) continue;
        const Engine::Vector3 at = fx->transform()->position(), root = supporter->transform()->position();
        // Height is set to zero on both points so that only the distance on the ground is
        // measured. Height is then compared separately with the supporter's centre.
        const float across = Engine::Vector3::Distance({at.x, 0, at.z}, {root.x, 0, root.z});
        if (across < 0.4f && std::abs(at.y - centre->position().y) < 0.05f) ++roads_["supporterFXAtSupporter"];
      }
    }
  }


  std::map<std::string, int>& roads_;
  // Compared with the current battlefield to decide when the stage object lists need rebuilding.
  Engine::Ref<Engine::GameObject> field_;
  std::vector<std::pair<Engine::Ref<Ravik::GamePlay::AreaBlock>, bool>> blocks_;
  std::vector<std::tuple<Engine::Ref<Ravik::GamePlay::DropChest>, Engine::Vector3, bool>> chests_;
  Engine::Ref<GamePlaySystem_Project> run_;
  Engine::Ref<Ravik::GamePlay::GamePlayEventHandlerBase> handler_;
  Engine::Event<Ravik::GamePlay::HealInfo*>::Token healToken_ = 0;
  struct Seen {
    // Starts at -2 because frame numbers begin at 1 and the test looks for the previous one: with
    // 0 as the default, an effect met in the very first frame would pass for an old one.
    int frame = -2;
    float progress = 0;  // a number's elapsed time, a dust's life left
  };
  int frame_ = 0;
  // Keyed by instance id. Numbers, dust and supporter effects share the map, which works as the
  // ids belong to different game objects.
  std::map<int, Seen> shown_;
  int lastStage_ = 0;
  bool wasOn_ = false;
  // Compared but never followed, so it does no harm if the skill it points to no longer exists.
  const Ravik::GamePlay::SkillControlBase* lastSkill_ = nullptr;
  // Enemies already judged for their stage buff.
  std::set<int> seen_;
  std::set<int> shownHP_, shownPosture_, shownKill_;
  std::vector<int> souls_, soulsBefore_;  // sorted instance ids of this frame's and the last
  // Set to the largest value so that the first step is practically sure to differ and do the
  // search.
  unsigned hierarchySeen_ = ~0u;
  // Kept only to notice a change of battlefield, and not used to reach the object.
  Engine::GameObject* fieldSeen_ = nullptr;
  std::vector<Ravik::GamePlay::MPSoulManager*> soulManagers_;
  bool wasDithered_ = false;
  std::vector<Engine::Ref<Ravik::GamePlay::BuffSystem::BuffControlBase>> heard_;
  std::set<int> seenPlayers_;
  std::vector<std::pair<Engine::Ref<Ravik::GamePlay::ActionEvent_Guard>, Engine::EventList::Token>> guards_;
};

// The run's team and supporters, as the game flow sets a battle up, from the shipped setting;
// false when it does not hold a team of known shape.
bool ReadRunSetting(const Engine::JSONNode& root, GamePlaySystem_Project::Setting_Project& setting) {
  // A team is required, while supporters may be absent. On a false return the setting may already
  // be partly filled, so the caller must not start a battle with it.
  if (!root.IsObject() || !root["characterIDList"].IsArray() || root["characterIDList"].Count() == 0) return false;
  setting.characterIDList.clear();
  for (const Engine::JSONNode& id : root["characterIDList"].Children()) {
    if (!id.IsNumber()) return false;
    setting.characterIDList.push_back(id.AsInt());
  }
  for (const Engine::JSONNode& entry : root["supporterDataList"].Children()) {
    if (!entry["characterID"].IsNumber() || !entry["skillID"].IsNumber()) return false;
    setting.supporterDataList.push_back({entry["characterID"].AsInt(), entry["skillID"].AsInt()});
  }
  return true;
}

// The values go through a C variable argument list, so each must match its format: %zu for a
// size_t, and no std::string objects. Text beyond 255 characters is cut off.
std::string Line(const char* format, auto... values) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

}  // namespace

// Stops at the first problem and returns nothing, with one line of explanation in `error`. The
// lists may all be left out, so "{}" is a valid script that touches nothing, takes the first pick
// of each offer and declines revives.
std::optional<InputScript> ParseInputScript(std::string_view text, std::string& error) {
  // The last argument turns exceptions off, so broken text comes back as a discarded value and is
  // handled as an ordinary error.
  nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    error = "the input script is not valid JSON";
    return std::nullopt;
  }
  if (!root.is_object()) {
    error = "the input script must be a JSON object with \"gestures\"";
    return std::nullopt;
  }
  InputScript script;
  const nlohmann::json gestures = root.value("gestures", nlohmann::json::array());
  if (!gestures.is_array()) {
    error = "\"gestures\" must be a list";
    return std::nullopt;
  }
  static const std::pair<const char*, ScriptedGesture::Kind> kKinds[] = {
      {"tap", ScriptedGesture::Kind::Tap},     {"hold", ScriptedGesture::Kind::Hold},
      {"drag", ScriptedGesture::Kind::Drag},   {"swipe", ScriptedGesture::Kind::Swipe},
      {"skill", ScriptedGesture::Kind::Skill}, {"switch", ScriptedGesture::Kind::Switch}};
  for (size_t i = 0; i < gestures.size(); ++i) {
    const nlohmann::json& entry = gestures[i];
    // The presence of "at" is tested here because ReadNumber accepts a missing key; its type is
    // left to ReadNumber.
    if (!entry.is_object() || !entry.contains("gesture") || !entry["gesture"].is_string() || !entry.contains("at")) {
      error = "gesture " + std::to_string(i) + ": needs \"gesture\" (a name) and \"at\" (seconds)";
      return std::nullopt;
    }
    ScriptedGesture g;
    const std::string name = entry["gesture"].get<std::string>();
    auto kind = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& k) { return name == k.first; });
    if (kind == std::end(kKinds)) {
      // The unknown name is cut to 32 characters, which keeps the error line short whatever the
      // script holds.
      error = "gesture " + std::to_string(i) + ": unknown gesture \"" + (name.size() > 32 ? name.substr(0, 32) : name) + "\"";
      return std::nullopt;
    }
    g.kind = kind->second;
    // The calls are joined by "or" and stop at the first failure, so `error` describes the first
    // bad field. Fields left out keep the defaults of ScriptedGesture.
    if (!ReadNumber(entry, "at", g.at, true, error, i) || !ReadNumber(entry, "time", g.time, true, error, i) ||
        !ReadNumber(entry, "angle", g.angle, false, error, i) ||
        !ReadNumber(entry, "distance", g.distance, true, error, i) || !ReadInt(entry, "slot", g.slot, 1, 4, error, i) ||
        !ReadInt(entry, "member", g.member, 1, 8, error, i))
      return std::nullopt;
    // Runs after the reads, since ReadNumber sets no upper bound. Limited times keep the frame
    // numbers small, and a distance of 1 is the whole screen diagonal.
    if (g.at > kRunTimeLimit || g.time > kRunTimeLimit || g.distance > 1) {
      error = "gesture " + std::to_string(i) + ": times past the run's limit or a distance over 1";
      return std::nullopt;
    }
    if (auto target = entry.find("target"); target != entry.end()) {
      if (!target->is_string() || target->get<std::string>().empty() || target->get<std::string>().size() > 200) {
        error = "gesture " + std::to_string(i) + ": \"target\" must be a widget path";
        return std::nullopt;
      }
      g.target = target->get<std::string>();
    }
    // Brings the angle within one turn while keeping its sign: 450 becomes 90 and -90 stays -90,
    // which the sine and cosine handle equally well.
    g.angle = std::fmod(g.angle, 360.0);
    script.gestures.push_back(g);
  }
  const nlohmann::json picks = root.value("picks", nlohmann::json::array());
  const nlohmann::json revives = root.value("revives", nlohmann::json::array());
  if (!picks.is_array() || !revives.is_array()) {
    error = "\"picks\" and \"revives\" must be lists";
    return std::nullopt;
  }
  for (const auto& p : picks) {
    // Being in range here does not mean that so many abilities are offered, so the host fits the
    // index again when the view opens.
    if (!p.is_number_integer() || p.get<long long>() < 0 || p.get<long long>() > 2) {
      error = "\"picks\" holds offer indices 0..2";
      return std::nullopt;
    }
    script.picks.push_back(static_cast<int>(p.get<long long>()));
  }
  for (const auto& r : revives) {
    if (!r.is_boolean()) {
      error = "\"revives\" holds true (revive) or false (give up the offer)";
      return std::nullopt;
    }
    script.revives.push_back(r.get<bool>());
  }
  return script;
}

// Sets up, plays and takes down one battle. Set-up steps don't throw: a failure sets the exit
// code, and each later step tests that code or the object it needs, so a failed run skips the
// battle but still goes through the clean-up.
RunResult RunHeadlessBattle(const RunOptions& options) {
  RunResult result;
  // Clears what an earlier run in this process may have left, before anything new is created.
  Engine::Singletons::ResetAll();
  Engine::PlayerPrefs::ResetForTests();
  // Only a folder made here is deleted at the end; one given by the caller stays, with its
  // contents.
  const bool temporary = options.dataDir.empty();
  const std::filesystem::path dataDir = temporary ? FreshDataFolder() : std::filesystem::path(options.dataDir);
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  Engine::DataPaths::SetPersistentDataPath(dataDir);

  {
    // A fixed start time: nothing of the run reads the wall clock.
    Engine::World world(Engine::WorldOptions{.fixedDeltaTime = kStep, .startUnixTime = 0.0});
    // Heard sound plays on the wall clock, so the run keeps pace with it.
    bool paced = options.frontEnd && options.frontEnd->KeepsWallClock();
    if (options.frontEnd) options.frontEnd->Attach(world);
    if (options.playSound) {
      std::string why;
      // A missing sound device is not an error: the run continues with a warning and without
      // pacing for sound.
      if (auto sdl = Engine::Audio::SdlAudioBackend::Open({}, why)) {
        Engine::Audio::AudioSystem::Get().SetBackend(std::move(sdl));
        paced = true;
      } else {
        Engine::Log::Warning("No sound: " + why + "; the run plays on headless");
      }
    }
    // The first scene's sound player, which the battle's sounds and music go through: heard on
    // SDL, recorded by the headless backend otherwise.
    Engine::GameObject::Create("AudioController")->AddComponent<Game::AudioController_FMod>();
    // The zero point for pacing. It lies before the set-up, so the first frames may already be due
    // and then run without sleeping until they catch up.
    const auto wallStart = std::chrono::steady_clock::now();
    // Seeded before the content and the battle are created, so that their random draws follow from
    // the seed too.
    Engine::Random::InitState(options.seed);
    Engine::Screen::SetSize(options.screenWidth, options.screenHeight);
    Game::RegisterAllClasses();
    // The shipped languages, English first, as the game loads them at start-up.
    Engine::Localization::LoadDefaultLanguages();
    // The sample account plays on a device that has shown its one-off notes (a pause for a
    // first-time note would hold the scripted battle).
    Game::TutorialManager::SetChangeCharacterTutorialCompleted(true);
    auto& runtime = Game::RuntimeData::GetInstance();
    // Records a failure without leaving the function. A second call would replace the first
    // message, which is why later steps test the exit code first.
    auto fail = [&](const std::string& why) {
      result.exitCode = 1;
      result.error = "korvane: " + why + "\n";
    };
    // A caller that supplies its own check takes over this step, and when the check fails only the
    // exit code is set here.
    if (!options.checkContent)
      runtime.SetupOverrideDatabase("Game.RuntimeDB_Project");
    else if (!options.checkContent())
      result.exitCode = 1;
    Game::InstallRuntimeAccountSource();
    Engine::Analytics::Initialize({{}, false});
    Engine::RemoteConfig::Initialize();

    // The sign-in the game would get from its server, shipped with the content.
    bool ok = false;
    const std::string payloadText = ReadFile(Engine::Assets::ContentRoot() / "payload/SignInPayload.json", ok);
    Engine::JSONNode payload;
    // Left empty on purpose: after a failed content check the payload is not judged, and the
    // earlier failure stands.
    if (result.exitCode != 0) {
    } else if (!ok || !Engine::JSONNode::TryParse(payloadText, payload) || !payload.IsObject()) {
      fail("the sign-in payload content/payload/SignInPayload.json did not load");
    } else {
      Data::UserDataPtr user = Data::UserData::FromJson(payload["user"]);
      if (user) Game::RuntimeData::UpdateUserData(user);
      Game::RuntimeData::LoadLoginJson(payload);
      // The theater list, as the theater-list request fills it.
      const std::string theaters = ReadFile(Engine::Assets::ContentRoot() / "tables/TheaterList.json", ok);
      Engine::JSONNode list;
      // A missing or unreadable list is passed over here and shows up just below, when the sample
      // theater can't be found.
      if (ok && Engine::JSONNode::TryParse(theaters, list))
        for (const Engine::JSONNode& element : list["theaterList"].Children())
          if (Data::TheaterDataPtr theater = Data::TheaterData::DecodeFromJson(element.ToString()))
            runtime.theaterDict.TryAdd(theater->id, theater);
    }
    Data::TheaterDataPtr theater;
    if (result.exitCode == 0 && !runtime.theaterDict.TryGetValue("Sample_1", theater))
      fail("the sample theater \"Sample_1\" is not in content/tables/TheaterList.json");

    // Joined on the game server before the battle's objects exist; offline it is played all the same.
    BattleServerLink link(world, options.serverUrl, static_cast<std::uint64_t>(options.seed));
    std::optional<std::string> battleID;
    // `theater` may be followed here because an exit code of 0 means that the lookup above
    // succeeded.
    if (result.exitCode == 0) battleID = link.Join(payloadText, theater->id);

    auto host = std::make_shared<HeadlessHost>();
    host->script = &options.script;
    // The host keeps a plain pointer. The link is declared earlier and therefore outlives the
    // local host, and the global host is cleared before this block ends.
    host->link = &link;
    BattleFlowHost::Set(host);
    GamePlaySystem_Project* run = nullptr;
    if (result.exitCode == 0) {
      auto* rig = RavikCommon::ResourcesController::CreateResourceInfoWithType<Ravik::GamePlay::GamePlaySystemSetup,
                                                                               GamePlaySystem_Project>(
          RavikCommon::ResourceIdentifier::GamePlaySystem);
      run = rig ? dynamic_cast<GamePlaySystem_Project*>(rig->gpSystem.get()) : nullptr;
      if (!run) fail("the battle system template (resource 2) did not load");
    }

    Engine::ScriptedInputSource* source = nullptr;
    InputController* input = nullptr;
    GestureSchedule schedule;
    if (run) {
      auto& inputSystem = Engine::InputSystem::Install(world);
      auto scripted = std::make_unique<Engine::ScriptedInputSource>();
      // Ownership moves to the input system below, so this plain pointer is kept for the gestures
      // that are queued during the battle.
      source = scripted.get();
      std::unique_ptr<Engine::InputSource> devices = options.frontEnd ? options.frontEnd->TakeInputSource() : nullptr;
      // With a front end, real devices and the script feed the same input system, so a person can
      // join in while the script plays.
      if (devices)
        inputSystem.SetSource(std::make_unique<Engine::MergedInputSource>(std::move(scripted), std::move(devices)));
      else
        inputSystem.SetSource(std::move(scripted));
      input = RavikCommon::ResourcesController::Create<InputController>("Input/InputController", nullptr);
      // The schedule keeps pointers into the caller's options, which stay unchanged for the whole
      // call.
      if (!input) fail("the input controller template \"Input/InputController\" did not load");
      else schedule = ScheduleGestures(options.script, *source, options.screenWidth, options.screenHeight);
    }

    auto setting = std::make_shared<GamePlaySystem_Project::Setting_Project>();
    if (run && input) {
      const std::string text = ReadFile(Engine::Assets::ContentRoot() / "payload/RunSetting.json", ok);
      Engine::JSONNode root;
      if (!ok || !Engine::JSONNode::TryParse(text, root) || !ReadRunSetting(root, *setting))
        fail("the run setting content/payload/RunSetting.json did not load");
    }
    if (run && input && result.exitCode == 0) {
      setting->theaterID = theater->id;
      // Offline the id comes from the seed, so seed 7 gives "Headless-7" on every run and the
      // reports can be compared.
      setting->battleID = battleID ? *battleID : "Headless-" + std::to_string(options.seed);
      std::vector<GamePlaySystem::StagePtr> stages;
      for (const auto& stage : theater->StageDataList()) stages.push_back(stage);
      // The screen manager with the battle view, as the game flow shows it once the battle is set up.
      // The scene root beside it: its per-second tick drives the battle view's clock.
      if (Engine::GameObject* screens = RavikCommon::ResourcesController::Create("UI/ScreenRoot"))
        screens->AddComponent<Game::GameBase>();
#ifndef KORVANE_SHIPPING
      // A development build's debug toggle (drawn by the window's debug GUI).
      Engine::GameObject::Create("DebugTools")->AddComponent<Game::ToggleDebugGameObject>();
#endif
      // The callback opens the battle view once the set-up is done, with each player's default
      // skill, or 0 where a player has no rig.
      run->Setup(setting, std::move(stages), [run] {
        Game::GamePlayViewParameter param;
        for (const auto& [instanceID, player] : run->playerDict)
          if (player) param.characterSkillMap[instanceID] = {player->rig ? player->rig->defaultSkillID : 0};
        param.supportList = run->GameSetting() ? run->GameSetting()->supporterDataList : decltype(param.supportList){};
        RavikCommon::ViewController::Show(RavikCommon::ViewIdentifier::GamePlay_View, std::any(std::move(param)));
      });

      // Until the battle view is up (its touch area then hands gestures to the character on
      // stage), the character on stage hears the input controller itself.
      Engine::Ref<Ravik::GamePlay::CharacterBase> registered;
      // Called before each frame's actions, and changes the registration only when the character
      // to follow changes. Once the battle view is up it yields null, so the character is taken
      // off and does not hear the same gesture twice.
      auto follow = [&] {
        Ravik::GamePlay::CharacterBase* now =
            GamePlaySystem::GetInstance() && !Game::GamePlay_View::Instance() ? run->character.get() : nullptr;
        if (now == registered.get()) return;
        if (auto* before = dynamic_cast<Ravik::GamePlay::CharacterControl*>(registered.get()))
          input->UnregisterInterface(before);
        registered = now;
        if (auto* c = dynamic_cast<Ravik::GamePlay::CharacterControl*>(now)) input->RegisterInterface(c);
      };

      const int limit = FrameOf(kRunTimeLimit);
      size_t nextAction = 0;
      RoadWatch roads(result.roads);
      int frame = 0;
      // The battle system can be destroyed during a tick. This reference then turns empty, and the
      // plain `run` may be used only while it holds.
      Engine::Ref<GamePlaySystem_Project> alive(run);
      float battleTime = 0;
      // Shares ownership of the record, so the report can still be written after the battle system
      // has gone.
      std::shared_ptr<BattleRecord> record = run->battleRecord;
      bool closed = false;
      // Ends on the way back to the menus, on a closed front end or at the time limit, whichever
      // comes first.
      for (; frame < limit && !host->backToMenus && !closed; ++frame) {
        if (alive) {
          follow();
          // "Up to this frame" rather than "equal to it", so several actions on one frame all play
          // and none is lost.
          while (nextAction < schedule.actions.size() && schedule.actions[nextAction].first <= frame)
            PlayGestureAction(*schedule.actions[nextAction++].second, *run, input, *source, options.screenWidth,
                              options.screenHeight);
          // Read before the tick, because the tick may destroy the system and this would then be
          // the last value to be had.
          battleTime = run->battleTimeCount;
          if (run->battleRecord) record = run->battleRecord;
        }
        // Each frame is timed from the start and not from the frame before, so small delays don't
        // add up: frame 120 is due 2 s after the start. A frame already late returns from the
        // sleep at once.
        if (paced) std::this_thread::sleep_until(wallStart + std::chrono::duration<double>(frame * static_cast<double>(kStep)));
        link.BeforeFrame();
        world.Tick(kStep);
        // Tested again because the tick just done may have ended the battle system. The watch has
        // to follow the tick, since it counts what the tick brought about.
        if (alive) roads.Step(*run);
        if (options.frontEnd && !options.frontEnd->AfterFrame()) closed = true;
      }
      if (alive) battleTime = run->battleTimeCount;

      // Reaching the menus takes precedence, so closing the front end in the same frame still
      // gives the battle's real result.
      result.outcome = host->backToMenus ? (host->won ? "victory" : "defeat") : closed ? "closed" : "timeout";
      // Only the time limit gives 3. A closed front end leaves the exit code at 0.
      if (!host->backToMenus && !closed) result.exitCode = 3;
      // Gives the report zeros when the battle never had a record.
      const BattleRecord empty;
      const BattleRecord& r = record ? *record : empty;
      std::string abilities;
      for (const auto& name : host->picked) abilities += (abilities.empty() ? "" : ", ") + name;
      result.report += "outcome: " + result.outcome + "\n";
      result.report += Line("stages cleared: %zu of %d\n", r.completedStageIDList.size(), r.totalStageAmount);
      result.report += Line("kills: %d (bosses: %d)\n", r.enemyKillCount, r.bossKillCount);
      result.report += Line("damage dealt: %d (largest hit: %d)\n", r.totalDamageApplied, r.maxDamageApplied);
      result.report += Line("damage taken: %d\n", r.damageReceived);
      result.report += Line("battle time: %.2f s\n", static_cast<double>(battleTime));
      result.report += "abilities picked: " + (abilities.empty() ? std::string("none") : abilities) + "\n";
      result.report += link.AnswerLines();
      result.reportBodies = host->reportBodies;
      // Read now because the preferences are reset at the end of the function.
      result.storedRecord = Engine::PlayerPrefs::GetString(BattleRecord::PlayerPrefKey);
      result.hostCalls = host->calls;
      if (alive) run->Kill();
      // One more tick after the kill, while the flow host is still installed, so that anything the
      // ending battle calls finds it.
      world.Tick(kStep);
    }
    BattleFlowHost::Set(nullptr);
  }
  // Comes after the block, so the world and everything declared in it are gone before the
  // singletons they used are reset.
  Engine::Singletons::ResetAll();
  Engine::PlayerPrefs::ResetForTests();
  // Errors go into `ec` and are ignored: a folder that can't be removed does not change the run's
  // result.
  if (temporary) std::filesystem::remove_all(dataDir, ec);
  return result;
}

}  // namespace Korvane::App
