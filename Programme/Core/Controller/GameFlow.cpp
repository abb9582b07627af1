#include "Programme/Core/Controller/GameFlow.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/Translate.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/Singletons.h"

namespace Game {

namespace {
struct State {
  GameFlow::Place place = GameFlow::Place::Landing;
  int restarts = 0;
  int storeOpens = 0;
  Engine::Event<> restarted;
};
State& S() {
  static State* s = [] {
    Engine::Singletons::Register([] {
      S().place = GameFlow::Place::Landing;
      S().restarts = 0;
      S().storeOpens = 0;
      S().restarted.Clear();
    });
    return new State();
  }();
  return *s;
}

DialogSystem::DialogSetting ServerErrorDialog(const std::string& message, std::function<void()> action) {
  DialogSystem::DialogSetting setting;
  setting.content = message;
  setting.haveExitButton = false;
  setting.AddButton(Translate::T("UI/OK"), std::move(action), true, 2);
  return setting;
}
}  // namespace

GameFlow::Place GameFlow::CurrentPlace() { return S().place; }
int GameFlow::RestartCount() { return S().restarts; }
int GameFlow::StoreOpenCount() { return S().storeOpens; }
Engine::Event<>& GameFlow::OnRestarted() { return S().restarted; }

void GameFlow::EnterGameMenu() {
  RavikCommon::EditorDebug::Log("GameFlow: enter the home menus");
  S().place = Place::Home;
}

void GameFlow::EnterGamePlay_Tutorial() {
  RavikCommon::EditorDebug::Log("GameFlow: enter the tutorial battle");
  S().place = Place::TutorialBattle;
}

void GameFlow::Restart() {
  RavikCommon::EditorDebug::Log("GameFlow: restart");
  DialogSystem::DialogController::DismissAll();
  RuntimeData::Dump();
  TutorialManager::Clear();
  S().place = Place::Landing;
  ++S().restarts;
  S().restarted.Invoke();
}

void GameFlow::ShowForceRestartDialog(const std::string& message) {
  DialogSystem::DialogController::Show(ServerErrorDialog(message, [] { Restart(); }));
}

void GameFlow::ShowGoStoreDialog(const std::string& message) {
  DialogSystem::DialogController::Show(ServerErrorDialog(message, [] {
    RavikCommon::EditorDebug::Log(std::string("GameFlow: open the store page ") + kStoreLink);
    ++S().storeOpens;
  }));
}

void GameFlow::Maintain() {
  DialogSystem::DialogController::Show(Translate::T("Dialog/ServerError_ForceLogout"), Translate::T("UI/OK"),
                                       [] { Restart(); });
}

}  // namespace Game
