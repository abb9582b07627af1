/*
 * Sends the requests around a battle and folds each successful answer into the user data. A
 * constructor fills the parameters and keeps what OnSuccess needs later, such as the theater id. A
 * battle report and a sweep both build a GamePlayResultData, partly from the answer and partly
 * from user data that has just been updated, so the updates must come before the copies. Where
 * onComplete_ is kept here, it runs last and sees the new state. The theater list replaces a table
 * in RuntimeData instead.
 */
#include "Programme/API/Battle/BattleRequests.h"

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/JsonExtension.h"
#include "Programme/API/AnswerReading.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Data/UserData.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleRecord.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/Log.h"

namespace API {

using Game::GameController;
using Ravik::GamePlay::BattleRecord;

namespace {

std::vector<std::string> Strings(const Engine::JSONNode& node) { return RavikCommon::JsonExtension::ToStringList(node); }

// The daily counters of a daily theater; the result takes the stored values.
void ApplyDaily(const Engine::JSONNode& data, const std::string& theaterID, Data::GamePlayResultData& result) {
  const Engine::JSONNode daily = data["daily"];
  // Without a daily object neither the stored counters nor the result's fields are touched.
  if (!daily.IsObject()) return;
  auto user = Game::RuntimeData::UserData();
  user->dailyMissionJoinCount = daily["battleCount"].AsInt();
  auto& record = user->dailyMissionRecordDict[theaterID];
  // operator[] inserts a null pointer for a theater met for the first time, so the record is made
  // before its fields are written.
  if (!record) record = std::make_shared<Data::DailyMissionRecord>();
  // A score that is not a number keeps the stored one: with 800 stored and no "score" in the
  // answer, result.score becomes 800. The grade works the same way.
  if (daily["score"].IsNumber()) record->score = daily["score"].AsInt();
  if (daily["resultGrade"].IsNumber()) record->grade = daily["resultGrade"].AsInt();
  result.battleCount = user->dailyMissionJoinCount;
  result.score = record->score;
  result.resultGrade = record->grade;
}

}  // namespace

API_JoinBattle::API_JoinBattle(std::string theaterID, std::function<void(std::string)> onComplete)
    : ProjectApiBase(), onComplete_(std::move(onComplete)) {
  AddParam("theaterID", std::move(theaterID));
}

void API_JoinBattle::OnSuccess(const Engine::JSONNode& data) {
  // The return value is ignored, so an answer without stamina still delivers the battle id.
  ApplyStamina(data);
  if (onComplete_) onComplete_(data["battleID"].Value());
}

// Encodes the record and delegates, so both ways of reporting send the same parameters.
API_BattleReport::API_BattleReport(const BattleRecord& battleRecord, ResultCallback onComplete)
    : API_BattleReport(BattleRecord::EncodeToJson(battleRecord), std::move(onComplete)) {}

API_BattleReport::API_BattleReport(const Engine::JSONNode& battleRecord, ResultCallback onComplete)
    : ProjectApiBase(), theaterID_(battleRecord["theaterID"].Value()), onComplete_(std::move(onComplete)) {
  AddParam("theaterID", theaterID_);
  AddParam("battleRecord", battleRecord.Clone());
}

void API_BattleReport::OnSuccess(const Engine::JSONNode& data) {
  auto user = Game::RuntimeData::UserData();
  auto result = std::make_shared<Data::GamePlayResultData>();
  result->rank = data["rank"].AsInt();
  result->rankEXP = data["rankEXP"].AsInt();
  result->isRankUp = data["isRankUp"].AsBool();
  // Must be read before UpdateUserRank, so that the result holds the value from before this
  // battle.
  result->previousRankEXP = user->rankEXP;
  GameController::UpdateUserRank(result->rankEXP, true);
  ApplyStamina(data);
  result->allCompletedRating = Strings(data["allCompletedRating"]);
  result->newCompletedRating = Strings(data["newCompletedRating"]);
  // A decoded record goes into one of two tables. A completedCount of 1 stores it as cleared and
  // drops the uncleared entry; 0 stores it as uncleared and leaves the cleared table alone.
  if (auto clear = Data::TheaterClearRecordData::DecodeFromJson(data["battleRecord"])) {
    if (clear->completedCount > 0) {
      user->theaterClearRecordDict[theaterID_] = clear;
      user->theaterUnClearRecordDict.erase(theaterID_);
    } else {
      user->theaterUnClearRecordDict[theaterID_] = clear;
    }
  }
  // These rewards are credited, but the returned list is dropped; only "dropItem" reaches
  // dropItemList.
  CreditItems(data["ratingRewardItem"]);
  result->dropItemList = CreditItems(data["dropItem"]);
  // Gold is a gain here, not a total.
  NumericMember(data, "gold", result->gold);
  GameController::UpdateUserGold(result->gold);
  BattleRecord::DeleteLocalRecord();
  GameController::ShowLastAddedItem(false);
  ApplyDaily(data, theaterID_, *result);
  // Copied from the user data and not from the answer, so the result has values even when
  // ApplyStamina found none.
  result->stamina = user->stamina;
  result->lastStaminaTime = user->lastStaminaTime;
  if (onComplete_) onComplete_(result);
}

// The member takes a copy of theaterID because the body moves the parameter away.
API_SweepTheater::API_SweepTheater(std::string theaterID, int count, ResultCallback onComplete)
    : ProjectApiBase(), theaterID_(theaterID), count_(count), onComplete_(std::move(onComplete)) {
  AddParam("theaterID", std::move(theaterID));
  AddParam("count", count);
}

// A shorter form of the battle report: gold, clear record and rating rewards are not read from the
// answer, and the ratings come from the clear record already stored.
void API_SweepTheater::OnSuccess(const Engine::JSONNode& data) {
  auto user = Game::RuntimeData::UserData();
  auto result = std::make_shared<Data::GamePlayResultData>();
  result->rank = data["rank"].AsInt();
  result->rankEXP = data["rankEXP"].AsInt();
  result->isRankUp = data["isRankUp"].AsBool();
  GameController::UpdateUserRank(result->rankEXP, false);
  ApplyStamina(data);
  result->dropItemList = CreditItems(data["dropItem"]);
  BattleRecord::DeleteLocalRecord();
  ApplyDaily(data, theaterID_, *result);
  result->stamina = user->stamina;
  result->lastStaminaTime = user->lastStaminaTime;
  // A daily sweep may have no clear record: no ratings then.
  auto clear = user->theaterClearRecordDict.find(theaterID_);
  if (clear != user->theaterClearRecordDict.end() && clear->second) result->allCompletedRating = clear->second->ratingRecord;
  if (onComplete_) onComplete_(result);
}

void API_ReviveAd::OnSuccess(const Engine::JSONNode& data) {
  auto user = Game::RuntimeData::UserData();
  user->SetReviveCount_Ad(user->ReviveCount_Ad() - 1);
  API_PlainRequest::OnSuccess(data);
}

// Totals and count change before the base handler runs, so whatever it calls sees both.
void API_ReviveGem::OnSuccess(const Engine::JSONNode& data) {
  ApplyGemTotals(data);
  auto user = Game::RuntimeData::UserData();
  user->SetReviveCount_Gem(user->ReviveCount_Gem() - 1);
  API_PlainRequest::OnSuccess(data);
}

void API_ReviveStone::OnSuccess(const Engine::JSONNode& data) {
  ApplyStoneTotal(data);
  auto user = Game::RuntimeData::UserData();
  user->SetReviveCount_Ad(user->ReviveCount_Ad() - 1);
  API_PlainRequest::OnSuccess(data);
}

void API_RerollStone::OnSuccess(const Engine::JSONNode& data) {
  ApplyStoneTotal(data);
  API_PlainRequest::OnSuccess(data);
}

void API_RerollStone::OnErrorCodeRecevied(int code, const Engine::JSONNode& json) {
  if (onFail_) onFail_();
  ProjectApiBase::OnErrorCodeRecevied(code, json);
}

API_TheaterList::API_TheaterList(std::function<void(const Table&)> onComplete, std::function<void()> onFail)
    : ProjectApiBase(), onComplete_(std::move(onComplete)), onFail_(std::move(onFail)) {}

void API_TheaterList::OnSuccess(const Engine::JSONNode& data) {
  Table table;
  for (const Engine::JSONNode& element : data["theaterList"].AsArray().Children()) {
    auto theater = Data::TheaterData::DecodeFromJson(element);
    // The null test has to come first, since the id is read through the pointer.
    if (!theater || theater->id.empty()) {
      RavikCommon::EditorDebug::LogWarning("API_TheaterList: a theater without an id is skipped");
      continue;
    }
    if (!table.TryAdd(theater->id, theater))
      RavikCommon::EditorDebug::LogWarning("API_TheaterList: theater " + theater->id + " is listed twice");
  }
  // The table is filled locally and stored in one step, so theaters missing from this answer
  // disappear. The callback gets the stored table, not the local one.
  Game::RuntimeData::GetInstance().theaterDict = table;
  Engine::Log::Info("Loaded Theater List");
  if (onComplete_) onComplete_(Game::RuntimeData::GetInstance().theaterDict);
}

// Here the common handling runs first and onFail_ after it, the reverse of API_RerollStone.
void API_TheaterList::OnErrorCodeRecevied(int code, const Engine::JSONNode& json) {
  ProjectApiBase::OnErrorCodeRecevied(code, json);
  if (onFail_) onFail_();
}

}  // namespace API
