#include "Programme/Core/Controller/LoginManager.h"

#include <memory>

#include "Programme/API/AccountRequests.h"
#include "Programme/API/Login/LoginRequests.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Data/InventoryData.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "GeneralModule/Scripts/EditorDebug.h"

namespace Game {

using TutorialStep = TutorialRecord::TutorialStep;

namespace {

// The request of the sign-in under way; it expires when the request is answered or dropped. A
// restart ends it too (an error dialog may still hold the request).
struct InFlight {
  std::weak_ptr<API::ProjectApiBase> request;
  int restarts = 0;
};
InFlight& Current() {
  static InFlight current;
  return current;
}

void Send(std::shared_ptr<API::ProjectApiBase> request) {
  Current() = {request, GameFlow::RestartCount()};
  request->Request(true);
}

}  // namespace

bool LoginManager::IsLoginInProgress() {
  return !Current().request.expired() && Current().restarts == GameFlow::RestartCount();
}

void LoginManager::StartLogin() {
  if (IsLoginInProgress()) {
    RavikCommon::EditorDebug::Log("LoginManager: a sign-in is already under way");
    return;
  }
  switch (RuntimeData::UserData()->GetHighestPriorityLoginType()) {
    case Data::UserData::LoginType::NONE: API_Register(); break;
    case Data::UserData::LoginType::Guess: LoginGuess(); break;
    case Data::UserData::LoginType::Email: LoginAuthID(); break;
  }
}

void LoginManager::API_Register() {
  Send(std::make_shared<API::API_Register>("", [](Data::UserDataPtr user) { OnRegisterComplete(std::move(user)); }));
}

void LoginManager::OnRegisterComplete(Data::UserDataPtr) { LoginGuess(); }

void LoginManager::LoginGuess() { Send(std::make_shared<API::API_LoginGuess>(&OnLoginSuccess)); }

void LoginManager::LoginAuthID() { Send(std::make_shared<API::API_LoginAuthID>(&OnLoginSuccess)); }

void LoginManager::LoginEMail_Revive(const std::string& email, const std::string& emailPwd,
                                     std::function<void(Data::UserDataPtr)> onComplete) {
  std::make_shared<API::API_LoginEmail>(email, emailPwd,
                                        [onComplete](Data::UserDataPtr user, const Engine::JSONNode& data) {
                                          if (onComplete) onComplete(user);
                                          OnLoginSuccess(user, data);
                                        })
      ->Request(true);
}

void LoginManager::OnLoginSuccess(Data::UserDataPtr serverUserData, const Engine::JSONNode& json) {
  if (!serverUserData) return;
  // The device's identity token is not part of the server's record.
  if (serverUserData->deviceToken.empty()) serverUserData->deviceToken = RuntimeData::UserData()->deviceToken;
  RuntimeData::UpdateUserData(serverUserData);
  serverUserData->SaveToDevice();
  RuntimeData::LoadLoginJson(json);

  const std::optional<TutorialRecord>& server = serverUserData->tutorialRecord;
  if (server && !server->isCompleted) Ravik::GAEvents::Design("Tutorial:FirstDLCEnd");

  if (auto inventory = RuntimeData::Inventory()) inventory->RefreshEquipmentDict();

  // A server record at step NONE counts as none, unless it is completed.
  const bool serverCounts = server && (server->step != TutorialStep::NONE || server->isCompleted);
  bool sendLocal = !serverCounts;
  if (serverCounts) {
    // A completed local record is never undone by an uncompleted one from the server: it is
    // sent instead. A completed server record always wins.
    const bool localCompleted = TutorialManager::HasTutorialRecord() && TutorialManager::IsTutorialCompleted();
    if (!server->isCompleted && localCompleted)
      sendLocal = true;
    else
      TutorialManager::ReplaceTutorialRecord(*server);
  }
  if (TutorialManager::HasTutorialRecord()) {
    if (sendLocal) TutorialManager::API_UpdateTutorialRecord();
    if (TutorialManager::IsTutorialCompleted() || TutorialManager::CurrentStep() != TutorialStep::EnterBattle)
      GameFlow::EnterGameMenu();
    else
      GameFlow::EnterGamePlay_Tutorial();
    return;
  }
  TutorialManager::StartTutorial();
  GameFlow::EnterGamePlay_Tutorial();
}

}  // namespace Game
