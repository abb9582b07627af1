/*
 * Fills in the parameters of the mission, pass, gift, team, stamina and item requests and applies
 * their answers to the local user data. A success handler first brings records, items and balances
 * up to date and only then runs the caller's callback, directly or through API_PlainRequest, so
 * the callback can read the new state. Mission and pass claims share StoreMissionRecord and one
 * record table, team requests share StoreTeam. The handlers change the one user record held by
 * RuntimeData, which must exist when an answer arrives. Completion and failure callbacks may be
 * empty where they are tested here.
 */
#include "Programme/API/Mission/MissionRequests.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/JsonExtension.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/AnswerReading.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/UserData.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/Log.h"

namespace API {

using Game::GameController;
using RavikCommon::EditorDebug;
using RavikCommon::JsonValueList;

namespace {

// Fetched anew on each call, so a handler works on the record that is current when the answer
// arrives, not the one from when the request was built.
Data::UserDataPtr User() { return Game::RuntimeData::UserData(); }

std::vector<std::string> Strings(const Engine::JSONNode& node) { return RavikCommon::JsonExtension::ToStringList(node); }

// Credits every item; the pop-up when asked and anything was credited.
Items CreditAndShow(const Engine::JSONNode& list, bool popUp, bool cleanUp = true) {
  Items items = CreditItems(list, cleanUp);
  // The pop-up call is given no items, so it has to come after the crediting it reports.
  if (popUp && !items.empty()) GameController::ShowLastAddedItem(true);
  return items;
}

}  // namespace

Data::MissionRecordDataPtr StoreMissionRecord(const std::string& id, const Engine::JSONNode& data) {
  const Engine::JSONNode node = data["missionRecord"];
  // Without a usable record the stored one is left alone and null is returned; the claim handlers
  // pass that null on to their callbacks.
  if (!node.IsObject()) return nullptr;
  auto record = Data::MissionRecordData::DecodeFromJson(node);
  // The new record replaces the old one whole; the two are not merged.
  if (record) User()->missionRecordDict[id] = record;
  return record;
}

// ---- Missions

API_ClaimMissionTask::API_ClaimMissionTask(std::string missionID, std::string taskID, RecordItemsCallback onComplete)
    : missionID_(missionID), onComplete_(std::move(onComplete)) {
  // missionID_ took its copy in the initializer list, so the parameter can be moved from here. The
  // other constructors that keep an ID follow the same order.
  AddParam("missionID", std::move(missionID));
  AddParam("taskID", std::move(taskID));
}

void API_ClaimMissionTask::OnSuccess(const Engine::JSONNode& data) {
  // Stored before the items are credited and the pop-up opens, so whatever reads the record from
  // then on finds the claimed state.
  auto record = StoreMissionRecord(missionID_, data);
  Items items = CreditAndShow(data["item"], true);
  if (onComplete_) onComplete_(record, std::move(items));
}

API_ClaimMultipleMissionTask::API_ClaimMultipleMissionTask(std::string missionID, std::vector<std::string> taskID,
                                                           RecordItemsCallback onComplete)
    : missionID_(missionID), onComplete_(std::move(onComplete)) {
  AddParam("missionID", std::move(missionID));
  JsonValueList ids;
  // The vector was passed by value, so its strings can be moved into the list one by one; taskID
  // holds only moved-from strings afterwards.
  for (auto& id : taskID) ids.emplace_back(std::move(id));
  AddParam("taskID", ids);
}

void API_ClaimMultipleMissionTask::OnSuccess(const Engine::JSONNode& data) {
  auto record = StoreMissionRecord(missionID_, data);
  // With cleanUp and the pop-up both off, showing the items is left to the callback.
  Items items = CreditAndShow(data["item"], false, false);
  if (onComplete_) onComplete_(record, std::move(items));
}

API_ClaimAllMissionTask::API_ClaimAllMissionTask(std::string missionID, RecordItemsCallback onComplete)
    : missionID_(missionID), onComplete_(std::move(onComplete)) {
  AddParam("missionID", std::move(missionID));
}

void API_ClaimAllMissionTask::OnSuccess(const Engine::JSONNode& data) {
  auto record = StoreMissionRecord(missionID_, data);
  // The pop-up covers all items of the answer at once and stays away when nothing was credited.
  Items items = CreditAndShow(data["item"], true);
  if (onComplete_) onComplete_(record, std::move(items));
}

API_ClaimAllMissionScoreReward::API_ClaimAllMissionScoreReward(std::string missionID, RecordRewardsCallback onComplete)
    : missionID_(missionID), onComplete_(std::move(onComplete)) {
  AddParam("missionID", std::move(missionID));
}

void API_ClaimAllMissionScoreReward::OnSuccess(const Engine::JSONNode& data) {
  // The credited items are not kept, because this callback reports reward IDs instead. The pop-up
  // is requested even when the list was empty, unlike in CreditAndShow.
  CreditItems(data["newClaimedItem"]);
  GameController::ShowLastAddedItem(true);
  auto record = StoreMissionRecord(missionID_, data);
  // Rank and stamina change only when all three members are there. isRankUp is tested for presence
  // alone, so a value of false still lets the update through.
  if (data["rank"].IsNumber() && data["rankEXP"].IsNumber() && data["isRankUp"].Exists()) {
    GameController::UpdateUserRank(data["rankEXP"].AsInt(), false);
    ApplyStamina(data);
  }
  if (onComplete_) onComplete_(record, Strings(data["newClaimedRewardID"]));
}

void API_GetMissionRecord::OnSuccess(const Engine::JSONNode& data) {
  // Refreshing comes before the base handler, which was given onComplete, so the caller finds the
  // new records.
  User()->RefreshMissionRecord(data);
  API_PlainRequest::OnSuccess(data);
}

API_MissionList::API_MissionList(std::function<void(const Table&)> onComplete, std::function<void()> onFail)
    : onComplete_(std::move(onComplete)), onFail_(std::move(onFail)) {}

void API_MissionList::OnSuccess(const Engine::JSONNode& data) {
  Table table;
  for (const Engine::JSONNode& element : data["missionList"].AsArray().Children())
    if (auto mission = Data::MissionData::DecodeFromJson(element); mission && !table.TryAdd(mission->id, mission))
      EditorDebug::LogWarning("API_MissionList: mission " + mission->id + " is listed twice");
  // The table is a local passed by reference: a callback that wants to keep it must copy it before
  // returning.
  if (onComplete_) onComplete_(table);
}

void API_MissionList::OnErrorCodeRecevied(int code, const Engine::JSONNode& json) {
  // The shared error handling runs first, then the caller's failure callback.
  ProjectApiBase::OnErrorCodeRecevied(code, json);
  if (onFail_) onFail_();
}

// ---- Mission pass

API_ClaimMissionPassTask::API_ClaimMissionPassTask(std::string missionPassID, std::string taskID,
                                                   RecordItemsCallback onComplete)
    : passID_(missionPassID), onComplete_(std::move(onComplete)) {
  AddParam("missionPassID", std::move(missionPassID));
  AddParam("taskID", std::move(taskID));
}

void API_ClaimMissionPassTask::OnSuccess(const Engine::JSONNode& data) {
  auto record = StoreMissionRecord(passID_, data);
  // No pop-up for pass tasks; the callback receives the items and decides what to show.
  Items items = CreditAndShow(data["item"], false);
  if (onComplete_) onComplete_(record, std::move(items));
}

API_ClaimAllMissionPassTask::API_ClaimAllMissionPassTask(std::string missionPassID, RecordItemsCallback onComplete)
    : passID_(missionPassID), onComplete_(std::move(onComplete)) {
  AddParam("missionPassID", std::move(missionPassID));
}

void API_ClaimAllMissionPassTask::OnSuccess(const Engine::JSONNode& data) {
  auto record = StoreMissionRecord(passID_, data);
  // Same path as the single pass task, with the items of all claimed tasks in one list.
  Items items = CreditAndShow(data["item"], false);
  if (onComplete_) onComplete_(record, std::move(items));
}

API_ClaimAllMissionPassReward::API_ClaimAllMissionPassReward(std::string missionPassID, RecordRewardsCallback onComplete)
    : passID_(missionPassID), onComplete_(std::move(onComplete)) {
  AddParam("missionPassID", std::move(missionPassID));
}

void API_ClaimAllMissionPassReward::OnSuccess(const Engine::JSONNode& data) {
  // Crediting comes first so that the pop-up has the new items; the callback gets the record and
  // the IDs of the rewards, not the items.
  CreditItems(data["newClaimedItem"]);
  GameController::ShowLastAddedItem(true);
  auto record = StoreMissionRecord(passID_, data);
  if (onComplete_) onComplete_(record, Strings(data["newClaimedRewardID"]));
}

void API_JoinMissionPassVIP::OnSuccess(const Engine::JSONNode& data) {
  // Repeats the parent's steps instead of calling it, because the parent would run the callback
  // before the gem totals are applied.
  CreditItems(data["newClaimedItem"]);
  GameController::ShowLastAddedItem(true);
  auto record = StoreMissionRecord(passID_, data);
  // The purchase changes the gem balance, so the totals are set before the callback can read them.
  ApplyGemTotals(data);
  if (onComplete_) onComplete_(record, Strings(data["newClaimedRewardID"]));
}

API_LevelUpMissionPass::API_LevelUpMissionPass(std::string missionPassID, std::function<void()> onComplete)
    : API_PlainRequest({}, std::move(onComplete)), passID_(missionPassID) {
  AddParam("missionPassID", std::move(missionPassID));
}

void API_LevelUpMissionPass::OnSuccess(const Engine::JSONNode& data) {
  // Must stay a reference: the lookup makes an empty slot for an unknown pass, and the assignment
  // below fills that slot in the table itself.
  auto& record = User()->missionRecordDict[passID_];
  if (!record) record = std::make_shared<Data::MissionRecordData>();
  // Only the score is overwritten; the rest of the record stays. An answer without a numeric score
  // leaves totalScore unchanged.
  if (data["score"].IsNumber()) record->totalScore = data["score"].AsInt();
  ApplyGemTotals(data);
  API_PlainRequest::OnSuccess(data);
}

// ---- Gifts

API_GetGiftList::API_GetGiftList(std::function<void(std::vector<Data::GiftDataPtr>)> onComplete,
                                 std::function<void()> onFail)
    : onComplete_(std::move(onComplete)), onFail_(std::move(onFail)) {}

void API_GetGiftList::OnSuccess(const Engine::JSONNode& data) {
  auto& table = Game::RuntimeData::GetInstance().giftDataDict;
  // Cleared first, so gifts the server no longer lists disappear from the shared table.
  table.Clear();
  std::vector<Data::GiftDataPtr> list;
  for (const Engine::JSONNode& element : data["gifts"].AsArray().Children()) {
    auto gift = Data::GiftData::DecodeFromJson(element);
    if (!gift) continue;
    list.push_back(gift);
    // A repeated ID stays in the list given to the callback, while the table keeps the first gift
    // only.
    table.TryAdd(gift->id, gift);
  }
  if (onComplete_) onComplete_(std::move(list));
}

void API_GetGiftList::OnErrorCodeRecevied(int code, const Engine::JSONNode& json) {
  // As with the mission list, the shared handling precedes the caller's callback.
  ProjectApiBase::OnErrorCodeRecevied(code, json);
  if (onFail_) onFail_();
}

API_ClaimGift::API_ClaimGift(std::string giftID, std::function<void(std::string, Items)> onComplete)
    : giftID_(giftID), onComplete_(std::move(onComplete)) {
  AddParam("giftID", std::move(giftID));
}

void API_ClaimGift::OnSuccess(const Engine::JSONNode& data) {
  Items items = CreditItems(data["itemData"]);
  GameController::ShowLastAddedItem(true);
  // The user's gift IDs are replaced by the answer's list, not reduced by the claimed one. The
  // table filled by API_GetGiftList is not touched here.
  User()->gifts = Strings(data["giftList"]);
  if (onComplete_) onComplete_(giftID_, std::move(items));
}

API_ClaimAllGift::API_ClaimAllGift(std::function<void(Items)> onComplete) : onComplete_(std::move(onComplete)) {}

void API_ClaimAllGift::OnSuccess(const Engine::JSONNode& data) {
  Items items = CreditItems(data["itemData"]);
  // Logs each credited item as JSON, ahead of the pop-up.
  for (const auto& item : items) Engine::Log::Info(Data::ItemData::EncodeToJson(item).ToString());
  GameController::ShowLastAddedItem(true);
  User()->gifts = Strings(data["giftList"]);
  // Printed after crediting, so the output includes the new gifts; skipped when there is no
  // inventory.
  if (auto inventory = Game::RuntimeData::Inventory()) inventory->Print();
  if (onComplete_) onComplete_(std::move(items));
}

// ---- Team sets

::TeamSetDataPtr TeamSetRequest::StoreTeam(const Engine::JSONNode& data) {
  // Every null return happens before the store, so a failed decode keeps the team already in the
  // slot.
  if (!data["team"].IsObject()) return nullptr;
  auto team = ::TeamSetData::DecodeFromJson(data["team"]);
  if (!team) return nullptr;
  // The slot comes from the request, not from the answer, so the team's own slot ID and its key in
  // the table agree.
  team->SetSlotID(slotID_);
  User()->teamSetDict[slotID_] = team;
  return team;
}

API_SetTeam::API_SetTeam(std::string slotID, std::map<std::string, std::string> characterDict, TeamCallback onComplete)
    : TeamSetRequest(slotID, std::move(onComplete)) {
  AddParam("slotID", std::move(slotID));
  // Built as an object keyed by position: a map of "1" to "a" and "2" to "b" is sent as
  // {"1":"a","2":"b"}. An empty map sends an empty object.
  Engine::JSONNode ids = Engine::JSONNode::Object();
  for (const auto& [position, id] : characterDict) ids[position] = Engine::JSONNode(id);
  AddParam("idObj", ids);
}

void API_SetTeam::OnSuccess(const Engine::JSONNode& data) {
  // The callback also runs when no team came back, and then gets null.
  auto team = StoreTeam(data);
  if (onComplete_) onComplete_(team);
}

API_SetTeamSkillTree::API_SetTeamSkillTree(std::string slotID, std::vector<int> pickedIDList, int price,
                                           TeamCallback onComplete)
    : TeamSetRequest(slotID, std::move(onComplete)) {
  AddParam("slotID", std::move(slotID));
  JsonValueList ids;
  // The picked IDs go out as a JSON list in the caller's order.
  for (int id : pickedIDList) ids.emplace_back(id);
  AddParam("skillTree", ids);
  AddParam("price", price);
}

void API_SetTeamSkillTree::OnSuccess(const Engine::JSONNode& data) {
  auto team = StoreTeam(data);
  auto user = User();
  // Logged before the total is applied, while user->gold still holds the old balance.
  EditorDebug::Log("New gold: " + data["gold"].Value() + ", Current gold: " + std::to_string(user->gold));
  ApplyTotal(data, "gold", user->gold, GameController::UpdateUserGold);
  if (onComplete_) onComplete_(team);
}

API_ResetTeamSkillTreeStone::API_ResetTeamSkillTreeStone(std::string slotID, TeamCallback onComplete)
    : TeamSetRequest(slotID, std::move(onComplete)) {
  AddParam("slotID", std::move(slotID));
}

void API_ResetTeamSkillTreeStone::OnSuccess(const Engine::JSONNode& data) {
  auto team = StoreTeam(data);
  // The stone balance is settled before the callback, which may show it.
  ApplyStoneTotal(data);
  if (onComplete_) onComplete_(team);
}

// ---- Stamina recovery

void API_RecoverStaminaAd::OnSuccess(const Engine::JSONNode& data) {
  ApplyStamina(data);
  // This counter holds what is left and goes down: 3 becomes 2.
  User()->staminaAdRecoverCount -= 1;
  API_PlainRequest::OnSuccess(data);
}

void API_RecoverStaminaStone::OnSuccess(const Engine::JSONNode& data) {
  ApplyStamina(data);
  ApplyStoneTotal(data);
  // The same counter as for the ad recovery, so either way of recovering uses up one of the shared
  // allowance.
  User()->staminaAdRecoverCount -= 1;
  API_PlainRequest::OnSuccess(data);
}

void API_RecoverStaminaGem::OnSuccess(const Engine::JSONNode& data) {
  ApplyStamina(data);
  ApplyGemTotals(data);
  // This one counts recoveries already made and goes up, the opposite direction of
  // staminaAdRecoverCount.
  User()->staminaGemRecoveredCount += 1;
  API_PlainRequest::OnSuccess(data);
}

API_RecoverStaminaItem::API_RecoverStaminaItem(std::string itemID, int useCount, std::function<void()> onComplete)
    : API_PlainRequest({}, std::move(onComplete)) {
  AddParam("itemID", std::move(itemID));
  AddParam("useCount", useCount);
}

void API_RecoverStaminaItem::OnSuccess(const Engine::JSONNode& data) {
  ApplyStamina(data);
  // What is consumed follows the answer's usedItem, not the requested useCount; without that
  // object the inventory stays as it is.
  if (data["usedItem"].IsObject()) GameController::ConsumeItem(Data::ItemData::DecodeFromJson(data["usedItem"]));
  API_PlainRequest::OnSuccess(data);
}

// ---- Items and the rest

API_ClaimItemContainer::API_ClaimItemContainer(Data::ItemDataPtr usedItem, Data::ItemDataPtr pickedItem,
                                               std::function<void(Items)> onComplete)
    : usedItem_(std::move(usedItem)), onComplete_(std::move(onComplete)) {
  // A null container is sent as an empty ID, and a null pick as an empty object, so both
  // parameters are always present.
  AddParam("itemID", usedItem_ ? usedItem_->id : std::string());
  AddParam("pick", pickedItem ? Data::ItemData::EncodeToJson(pickedItem) : Engine::JSONNode::Object());
}

void API_ClaimItemContainer::OnSuccess(const Engine::JSONNode& data) {
  Items items = CreditItems(data["addedItem"]);
  if (usedItem_) {
    // A clone is changed instead of usedItem_, since the caller may share that pointer. With a
    // stack of 5 the quantity to consume is still 1.
    auto used = Data::ItemData::Clone(usedItem_);
    used->quantity = 1;
    GameController::ConsumeItem(used);
  }
  if (onComplete_) onComplete_(std::move(items));
}

void API_GetInventory::OnErrorCodeRecevied(int code, const Engine::JSONNode& json) {
  ProjectApiBase::OnErrorCodeRecevied(code, json);
  if (onFail_) onFail_();
}

void API_AddTestGem::OnSuccess(const Engine::JSONNode& data) {
  // Only reports the total; the local gem balance is not changed here.
  if (onComplete_) onComplete_(data["total"].AsInt());
}

void API_WatchAdGetStone::OnSuccess(const Engine::JSONNode& data) {
  auto user = User();
  // Both values are taken over from the server, not counted locally.
  user->nextWatchAdGetStoneTime = data["nextTime"].AsInt();
  user->watchAdGetStoneCount = data["watchCount"].AsInt();
  int total = 0;
  if (NumericMember(data, "stone", total)) {
    // The answer holds a total, the update wants a difference: a total of 120 over a balance of
    // 100 gives 20. It has to be computed before the update changes the balance.
    const int gained = total - user->stone;
    GameController::UpdateUserStone(gained);
    // A gain of 0 opens nothing either.
    if (gained > 0) {
      Game::GetItemResultPopUpParam param;
      param.items.push_back(std::make_shared<Data::ItemData>(Data::ItemData::ItemTypeEnum::Stone, 0, gained, 1));
      RavikCommon::ViewController::ShowPopupView(Game::kGetItemResultViewId, param, true);
    }
  }
  API_PlainRequest::OnSuccess(data);
}

}  // namespace API
