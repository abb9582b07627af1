/*
 * Sends a draw and fetches the list of gachas, then turns the answers into game state. A
 * successful draw goes through a fixed path: the cost is taken, the drawn items are credited, the
 * user's draw record and refresh time are updated, and the callback runs last, so it sees the
 * finished state. Both transfer failures of a draw end in the same restart dialog instead of a
 * second attempt. The list request only decodes and hands over what it got.
 */
#include "Programme/API/Gacha/GachaRequests.h"

#include "GeneralModule/Scripts/CommonExtensions.h"
#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "Programme/API/AnswerReading.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/UserData.h"
#include "combat/Core/Scripts/RuntimeData.h"

namespace API {

namespace {

// The restart dialog of a failed draw: no close button, one confirm that restarts.
void ShowRestartDialog(const char* term) {
  Game::TutorialManager::LostFocus();
  DialogSystem::DialogSetting setting;
  setting.content = Game::Translate::T(term);
  setting.haveExitButton = false;
  setting.AddButton(Game::Translate::T("UI/Confirm"), [] { Game::GameFlow::Restart(); }, true, -1);
  DialogSystem::DialogController::Show(setting);
}

}  // namespace

API_Gacha::API_Gacha(std::string gachaID, int gachaCount, std::string typeStr, GachaCallback onComplete, bool isFree)
    : gachaID_(gachaID), typeStr_(std::move(typeStr)), onComplete_(std::move(onComplete)) {
  // The ID is copied into gachaID_ before it is moved away here, because OnSuccess needs it as a
  // key. typeStr is not sent; it only selects the local record.
  AddParam("gachaID", std::move(gachaID));
  AddParam("gachaCount", gachaCount);
  // Sent only when true, so a paid draw carries no such parameter.
  if (isFree) AddParam("isFree", true);
}

void API_Gacha::OnSuccess(const Engine::JSONNode& data) {
  // An answer without a cost object takes nothing from the inventory.
  if (data["cost"].IsObject()) Game::GameController::ConsumeItem(Data::ItemData::DecodeFromJson(data["cost"]));
  std::vector<Data::GachaPoolEntryDataPtr> entries;
  // Entries that do not decode are dropped, so this list can be shorter than the server's.
  for (const Engine::JSONNode& element : data["gachaEntry"].AsArray().Children())
    if (auto entry = Data::GachaPoolEntryData::DecodeFromJson(element)) entries.push_back(entry);
  std::vector<Data::ItemDataPtr> items = CreditItems(data["gachaItem"]);
  // Only the items are shuffled, after crediting; an index into items therefore does not match the
  // same index in entries.
  RavikCommon::CommonExtensions::Shuffle(items);
  auto user = Game::RuntimeData::UserData();
  if (user) {
    // Counts requests, not pulls: a draw with gachaCount 10 adds 1.
    ++user->gachaRecordDict[typeStr_][gachaID_];
    // Without a numeric refreshTime the stored time stays as it was.
    if (data["refreshTime"].IsNumber()) {
      int refresh = 0;
      NumericMember(data, "refreshTime", refresh);
      user->refreshTimeDict["gacha"][gachaID_] = refresh;
    }
  }
  if (onComplete_) onComplete_(std::move(entries), std::move(items));
}

void API_Gacha::OnApiCallback_Exception(std::int64_t responseCode, const std::string&) {
  RavikCommon::EditorDebug::Log("API_Gacha: status " + std::to_string(responseCode));
  ShowRestartDialog("Dialog/ServerError_503");
}

void API_Gacha::OnNetworkErrorRetry(const std::string& error, const std::string&) {
  RavikCommon::EditorDebug::Log("API_Gacha: " + error);
  ShowRestartDialog("Dialog/ServerError_Timeout");
}

API_GetGachaList::API_GetGachaList(std::function<void(std::vector<Data::GachaDataPtr>)> onComplete,
                                   std::function<void()> onFail)
    : onComplete_(std::move(onComplete)), onFail_(std::move(onFail)) {}

void API_GetGachaList::OnSuccess(const Engine::JSONNode& data) {
  std::vector<Data::GachaDataPtr> list;
  for (const Engine::JSONNode& element : data["gachaData"].AsArray().Children())
    if (auto gacha = Data::GachaData::DecodeFromJson(element)) list.push_back(gacha);
  if (onComplete_) onComplete_(std::move(list));
}

void API_GetGachaList::OnErrorCodeRecevied(int code, const Engine::JSONNode& json) {
  // The caller's failure callback runs before the shared error handling.
  if (onFail_) onFail_();
  ProjectApiBase::OnErrorCodeRecevied(code, json);
}

}  // namespace API
