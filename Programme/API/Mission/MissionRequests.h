/*
 * Declares the requests for missions, passes, gifts, team sets, stamina and items, each concrete
 * one bound to its own server path. Requests that hand data to the caller derive from
 * ProjectApiBase and keep a typed callback; those that only report completion derive from
 * API_PlainRequest and give it the callback. Constructors take what is sent, and an ID is kept as
 * a member only where the answer has to be stored or reported under it. Success handlers are
 * protected, since the request base and not the caller drives them.
 */
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Programme/API/AccountRequests.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Data/GiftData.h"
#include "Programme/Data/MissionData.h"
#include "Programme/Data/MissionRecordData.h"
#include "Programme/Data/TeamSetData.h"
#include "combat/Core/Scripts/OrderedDictionary.h"

namespace API {

using Items = std::vector<Data::ItemDataPtr>;
using RecordItemsCallback = std::function<void(Data::MissionRecordDataPtr, Items)>;
using RecordRewardsCallback = std::function<void(Data::MissionRecordDataPtr, std::vector<std::string>)>;

// Stores the answer's "missionRecord" under the mission or pass id sent.
Data::MissionRecordDataPtr StoreMissionRecord(const std::string& id, const Engine::JSONNode& data);

// ---- Missions

class API_ClaimMissionTask : public ProjectApiBase {
 public:
  // taskID is only sent; missionID is also kept for the answer.
  API_ClaimMissionTask(std::string missionID, std::string taskID, RecordItemsCallback onComplete);
  std::string GetApiPath() const override { return "/claimMissionTask"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  // Key under which the answer's record is stored, kept because the handler does not read an ID
  // from the answer.
  std::string missionID_;
  RecordItemsCallback onComplete_;
};

// Credits with cleanUp false and opens no pop-up.
class API_ClaimMultipleMissionTask : public ProjectApiBase {
 public:
  // Takes the task IDs by value, so a caller that is done with its list can move it in.
  API_ClaimMultipleMissionTask(std::string missionID, std::vector<std::string> taskID, RecordItemsCallback onComplete);
  std::string GetApiPath() const override { return "/claimMultipleMissionTask"; }

 protected:
  // Hands the credited items to the callback, which has to present them itself.
  void OnSuccess(const Engine::JSONNode& data) override;
  std::string missionID_;
  RecordItemsCallback onComplete_;
};

// Sends no task IDs: the server decides which tasks can be claimed, and the answer carries all
// their items together.
class API_ClaimAllMissionTask : public ProjectApiBase {
 public:
  API_ClaimAllMissionTask(std::string missionID, RecordItemsCallback onComplete);
  std::string GetApiPath() const override { return "/claimAllMissionTask"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  std::string missionID_;
  RecordItemsCallback onComplete_;
};

// Claims score rewards, which can also raise the user's rank and stamina. Its callback gets the
// IDs of the newly claimed rewards; the items are credited and shown by the handler.
class API_ClaimAllMissionScoreReward : public ProjectApiBase {
 public:
  API_ClaimAllMissionScoreReward(std::string missionID, RecordRewardsCallback onComplete);
  std::string GetApiPath() const override { return "/claimAllMissionScoreReward"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  std::string missionID_;
  RecordRewardsCallback onComplete_;
};

// Refreshes the user's stored mission records from the answer. The callback carries no data, so
// the caller reads the result from the user record.
class API_GetMissionRecord : public API_PlainRequest {
 public:
  explicit API_GetMissionRecord(std::function<void()> onComplete) : API_PlainRequest({}, std::move(onComplete)) {}
  std::string GetApiPath() const override { return "/getMissionRecord"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
};

// Fetches the mission definitions and hands them over as a table by ID; it stores nothing itself.
class API_MissionList : public ProjectApiBase {
 public:
  using Table = Game::OrderedDictionary<std::string, Data::MissionDataPtr>;
  // onComplete receives a reference that is valid only during the call.
  API_MissionList(std::function<void(const Table&)> onComplete, std::function<void()> onFail);
  std::string GetApiPath() const override { return "/missionList"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  void OnErrorCodeRecevied(int code, const Engine::JSONNode& json) override;
  std::function<void(const Table&)> onComplete_;
  // Called for an error code in the answer, after the base class has handled it.
  std::function<void()> onFail_;
};

// ---- Mission pass

class API_ClaimMissionPassTask : public ProjectApiBase {
 public:
  // A pass is addressed by its own parameter name, missionPassID, but its record goes into the
  // same table as those of missions.
  API_ClaimMissionPassTask(std::string missionPassID, std::string taskID, RecordItemsCallback onComplete);
  std::string GetApiPath() const override { return "/claimMissionPassTask"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  // Serves as the record's key in the user's mission records, so a pass ID must not equal a
  // mission ID.
  std::string passID_;
  RecordItemsCallback onComplete_;
};

// The pass counterpart of API_ClaimAllMissionTask, except that it opens no pop-up.
class API_ClaimAllMissionPassTask : public ProjectApiBase {
 public:
  API_ClaimAllMissionPassTask(std::string missionPassID, RecordItemsCallback onComplete);
  std::string GetApiPath() const override { return "/claimAllMissionPassTask"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  std::string passID_;
  RecordItemsCallback onComplete_;
};

// Claims the rewards of a pass as opposed to its tasks. It is also the base of the two join
// requests, which reuse its constructor, pass ID and callback.
class API_ClaimAllMissionPassReward : public ProjectApiBase {
 public:
  API_ClaimAllMissionPassReward(std::string missionPassID, RecordRewardsCallback onComplete);
  std::string GetApiPath() const override { return "/claimAllMissionPassReward"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  std::string passID_;
  RecordRewardsCallback onComplete_;
};

// Gem totals are applied each when present.
class API_JoinMissionPassVIP : public API_ClaimAllMissionPassReward {
 public:
  API_JoinMissionPassVIP(std::string missionPassID, RecordRewardsCallback onComplete)
      : API_ClaimAllMissionPassReward(std::move(missionPassID), std::move(onComplete)) {}
  std::string GetApiPath() const override { return "/joinMissionPassVip"; }

 protected:
  // Replaces the inherited handler entirely, so a change to the parent's steps has to be made here
  // as well.
  void OnSuccess(const Engine::JSONNode& data) override;
};

// Differs from the VIP request in its path alone; parameters, handler and callback are inherited.
class API_JoinMissionPassVVIP : public API_JoinMissionPassVIP {
 public:
  using API_JoinMissionPassVIP::API_JoinMissionPassVIP;
  std::string GetApiPath() const override { return "/joinMissionPassVvip"; }
};

// A pass without a stored record gets one.
class API_LevelUpMissionPass : public API_PlainRequest {
 public:
  API_LevelUpMissionPass(std::string missionPassID, std::function<void()> onComplete);
  std::string GetApiPath() const override { return "/levelUpMissionPass"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  // Finds the record whose score the answer updates.
  std::string passID_;
};

// ---- Gifts

class API_GetGiftList : public ProjectApiBase {
 public:
  // onComplete gets the gifts in the order of the answer; the shared gift table is filled before
  // it runs.
  API_GetGiftList(std::function<void(std::vector<Data::GiftDataPtr>)> onComplete, std::function<void()> onFail);
  std::string GetApiPath() const override { return "/getGiftList"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  void OnErrorCodeRecevied(int code, const Engine::JSONNode& json) override;
  std::function<void(std::vector<Data::GiftDataPtr>)> onComplete_;
  std::function<void()> onFail_;
};

// Claims one gift and takes over the server's new list of gift IDs.
class API_ClaimGift : public ProjectApiBase {
 public:
  API_ClaimGift(std::string giftID, std::function<void(std::string, Items)> onComplete);
  std::string GetApiPath() const override { return "/claimGift"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  // Passed back to the callback, so one callback can serve several gifts and tell which was
  // claimed.
  std::string giftID_;
  std::function<void(std::string, Items)> onComplete_;
};

// Has no parameters to send. The callback gets the items of all gifts in one list and no gift IDs.
class API_ClaimAllGift : public ProjectApiBase {
 public:
  explicit API_ClaimAllGift(std::function<void(Items)> onComplete);
  std::string GetApiPath() const override { return "/claimAllGift"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  std::function<void(Items)> onComplete_;
};

// ---- Team sets

using TeamCallback = std::function<void(::TeamSetDataPtr)>;

// Shared part of the team requests: it keeps the slot and stores the returned team. It does not
// send the slot; each derived constructor adds that parameter itself.
class TeamSetRequest : public ProjectApiBase {
 protected:
  explicit TeamSetRequest(std::string slotID, TeamCallback onComplete)
      : slotID_(std::move(slotID)), onComplete_(std::move(onComplete)) {}
  // Decodes "team", sets its slot id and stores it under the slot.
  ::TeamSetDataPtr StoreTeam(const Engine::JSONNode& data);
  // Both the table key and the slot ID written into the returned team.
  std::string slotID_;
  // Gets null when the answer held no team that could be decoded.
  TeamCallback onComplete_;
};

// Sets the characters of one slot. The answer's team, not the map sent, becomes the stored one.
class API_SetTeam : public TeamSetRequest {
 public:
  // Position in the set -> character id.
  API_SetTeam(std::string slotID, std::map<std::string, std::string> characterDict, TeamCallback onComplete);
  std::string GetApiPath() const override { return "/setTeam"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
};

// Saves the picked skill nodes of a slot and applies the gold total that the answer reports.
class API_SetTeamSkillTree : public TeamSetRequest {
 public:
  // The price is sent along but never deducted locally; the gold balance follows the answer.
  API_SetTeamSkillTree(std::string slotID, std::vector<int> pickedIDList, int price, TeamCallback onComplete);
  std::string GetApiPath() const override { return "/setTeamSkillTree"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
};

// Resets a slot's skill tree against stones; it sends just the slot and takes both the team and
// the stone total from the answer.
class API_ResetTeamSkillTreeStone : public TeamSetRequest {
 public:
  API_ResetTeamSkillTreeStone(std::string slotID, TeamCallback onComplete);
  std::string GetApiPath() const override { return "/resetTeamSkillTreeStone"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
};

// ---- Stamina recovery

class API_RecoverStaminaAd : public API_PlainRequest {
 public:
  // The request has no parameters, so the empty braces leave the traits at their defaults.
  explicit API_RecoverStaminaAd(std::function<void()> onComplete) : API_PlainRequest({}, std::move(onComplete)) {}
  std::string GetApiPath() const override { return "/recoverStaminaAd"; }

 protected:
  // Applies the new stamina and uses up one recovery before completion is reported.
  void OnSuccess(const Engine::JSONNode& data) override;
};

// Uses the ad recovery's allowance; the answer's stone total is applied when present.
class API_RecoverStaminaStone : public API_PlainRequest {
 public:
  explicit API_RecoverStaminaStone(std::function<void()> onComplete) : API_PlainRequest({}, std::move(onComplete)) {}
  std::string GetApiPath() const override { return "/recoverStaminaStone"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
};

// Has a counter of its own, separate from the allowance shared by the ad and stone recoveries.
class API_RecoverStaminaGem : public API_PlainRequest {
 public:
  explicit API_RecoverStaminaGem(std::function<void()> onComplete) : API_PlainRequest({}, std::move(onComplete)) {}
  std::string GetApiPath() const override { return "/recoverStaminaGem"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
};

// Recovers stamina by using up inventory items; the answer tells which and how many were really
// used.
class API_RecoverStaminaItem : public API_PlainRequest {
 public:
  // useCount is the number asked for in a single request, so several items need no repeated calls.
  API_RecoverStaminaItem(std::string itemID, int useCount, std::function<void()> onComplete);
  std::string GetApiPath() const override { return "/recoverStaminaItem"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
};

// ---- Items and the rest

class API_ClaimItemContainer : public ProjectApiBase {
 public:
  // pickedItem may be null for a container that offers no choice.
  API_ClaimItemContainer(Data::ItemDataPtr usedItem, Data::ItemDataPtr pickedItem, std::function<void(Items)> onComplete);
  std::string GetApiPath() const override { return "/claimItemContainer"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  // Kept until the answer arrives, since the container is consumed only on success.
  Data::ItemDataPtr usedItem_;
  std::function<void(Items)> onComplete_;
};

// Adds a failure callback to the plain request; success is left entirely to API_PlainRequest.
class API_GetInventory : public API_PlainRequest {
 public:
  API_GetInventory(std::function<void()> onComplete, std::function<void()> onFail)
      : API_PlainRequest({}, std::move(onComplete)), onFail_(std::move(onFail)) {}
  std::string GetApiPath() const override { return "/getInventory"; }

 protected:
  void OnErrorCodeRecevied(int code, const Engine::JSONNode& json) override;
  // Runs after the shared error handling and may be empty.
  std::function<void()> onFail_;
};

// Names GET as its method, where the other requests here keep the default traits. The answer is
// left to API_PlainRequest.
class API_GetTimestamp : public API_PlainRequest {
 public:
  explicit API_GetTimestamp(std::function<void()> onComplete)
      : API_PlainRequest({.method = HTTPMethod::GET}, std::move(onComplete)) {}
  std::string GetApiPath() const override { return "/timestamp"; }
};

// Adds nothing but a path to the plain request, which shows the least a request has to define.
class API_Template : public API_PlainRequest {
 public:
  explicit API_Template(std::function<void()> onComplete) : API_PlainRequest({}, std::move(onComplete)) {}
  std::string GetApiPath() const override { return "/template"; }
};

// A test grant of gems; the server answers it only with its test switch on.
class API_AddTestGem : public ProjectApiBase {
 public:
  // The callback receives the total from the answer, not the amount granted.
  explicit API_AddTestGem(std::function<void(int)> onComplete) : onComplete_(std::move(onComplete)) {}
  std::string GetApiPath() const override { return "/addGem"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  std::function<void(int)> onComplete_;
};

// Only asks; it has no handler of its own, so the counters that API_WatchAdGetStone sets are not
// changed by code here.
class API_CheckWatchAdGetStone : public API_PlainRequest {
 public:
  explicit API_CheckWatchAdGetStone(std::function<void()> onComplete) : API_PlainRequest({}, std::move(onComplete)) {}
  std::string GetApiPath() const override { return "/checkWatchAdGetStone"; }
};

// The gain is the answer's stone total less the balance; a gain below 0 (a total missing or
// behind) shows no pop-up.
class API_WatchAdGetStone : public API_PlainRequest {
 public:
  explicit API_WatchAdGetStone(std::function<void()> onComplete) : API_PlainRequest({}, std::move(onComplete)) {}
  std::string GetApiPath() const override { return "/watchAdGetStone"; }

 protected:
  // Takes over the next ad time and the watch count even when the answer has no stone total.
  void OnSuccess(const Engine::JSONNode& data) override;
};

}  // namespace API
