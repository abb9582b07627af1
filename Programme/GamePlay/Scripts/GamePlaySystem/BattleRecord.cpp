/*
 * Keeps a run's record in memory, turns it into JSON and back, and stores the text in the player
 * preferences. Stage, reward and completion updates write the whole record at once, while damage,
 * kill and death updates wait for the next such save. Loading parses the text into a new record
 * and gives null when it cannot. Two keys are used: one for the current run, and one for a cleared
 * record put aside before a new run overwrites the first.
 */
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleRecord.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"

namespace Ravik::GamePlay {

using Engine::JSONNode;

// The sum is formed in long long, where two ints cannot overflow, and then clamped: INT_MAX + 1
// stays INT_MAX instead of being undefined behaviour.
int SaturatingAdd(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

namespace {

JSONNode IntArray(const std::vector<int>& list) {
  JSONNode array = JSONNode::Array();
  for (int v : list) array.Add(JSONNode(v));
  return array;
}

// A node that is not an array gives an empty list, so a list of the wrong type does not make the
// whole record fail.
std::vector<int> ReadIntArray(const JSONNode& node) {
  std::vector<int> out;
  if (!node.IsArray()) return out;
  for (const JSONNode& v : node.Children()) out.push_back(v.AsInt());
  return out;
}

// The whole text has to be one int: "12" and "-3" pass, while "", "+5", "12a" and numbers beyond
// the int range fail. After "12a" the output already holds 12, so use it only when the result is
// true.
bool ParseDecimal(std::string_view text, int& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// A failed write is only logged. Callers are not told and carry on as if it had been saved.
void Flush() {
  if (!Engine::PlayerPrefs::Save()) Engine::Log::Warning("BattleRecord: the record could not be written to the device");
}

}  // namespace

// ------------------------------------------------------------------ rewards

JSONNode BattleRecord::RewardRuntimeAbilityRecord::EncodeToJson(const RewardRuntimeAbilityRecord& record) {
  JSONNode node = JSONNode::Object();
  node.Add("stageID", JSONNode(record.stageID));
  node.Add("runtimeAbilityIDList", IntArray(record.runtimeAbilityIDList));
  return node;
}

BattleRecord::RewardRuntimeAbilityRecord BattleRecord::RewardRuntimeAbilityRecord::DecodeFromJson(
    const JSONNode& json) {
  RewardRuntimeAbilityRecord record;
  record.stageID = json["stageID"].AsInt();
  record.runtimeAbilityIDList = ReadIntArray(json["runtimeAbilityIDList"]);
  return record;
}

// ------------------------------------------------------------------ recording

void BattleRecord::RecordCompletedStage(int id) {
  completedStageIDList.push_back(id);
  SaveToLocal();
}

void BattleRecord::RecordRewardRuntimeAbility(int stageID, const std::vector<int>& runtimeAbilityIDList) {
  // A later pick for the same stage extends its list: {11} followed by {12} leaves {11, 12}.
  // Repeated ids are kept.
  if (RewardRuntimeAbilityRecord* found = rewardRuntimeAbilityDict.Find(stageID)) {
    found->runtimeAbilityIDList.insert(found->runtimeAbilityIDList.end(), runtimeAbilityIDList.begin(),
                                       runtimeAbilityIDList.end());
  } else {
    rewardRuntimeAbilityDict.TryAdd(stageID, RewardRuntimeAbilityRecord(stageID, runtimeAbilityIDList));
  }
  SaveToLocal();
}

void BattleRecord::RecordBattleComplete(float time) {
  clearTime = time;
  SaveToLocal();
}

void BattleRecord::RecordPlayerCharacterDead(const CharacterBase* cc) {
  // A character without data has no id to record, so its death is left out.
  if (cc && cc->characterData) deadCharacterIDList.push_back(cc->characterData->id);
}

void BattleRecord::RecordDamageDealed(int damage) {
  // Hits of 30, 50 and 20 leave a maximum of 50 and a total of 100.
  maxDamageApplied = std::max(maxDamageApplied, damage);
  totalDamageApplied = SaturatingAdd(totalDamageApplied, damage);
}

void BattleRecord::RecordDamageReceived(int damage) { damageReceived = SaturatingAdd(damageReceived, damage); }
void BattleRecord::RecordBonusAction() { bonusActionCount = SaturatingAdd(bonusActionCount, 1); }
void BattleRecord::RecordEnemyKill() { enemyKillCount = SaturatingAdd(enemyKillCount, 1); }
void BattleRecord::RecordBossKill() { bossKillCount = SaturatingAdd(bossKillCount, 1); }

// ------------------------------------------------------------------ storage

void BattleRecord::SaveToLocal() const {
  Engine::PlayerPrefs::SetString(PlayerPrefKey, EncodeToJson(*this).ToString());
  Flush();
}

void BattleRecord::DebugPrint() const { RavikCommon::EditorDebug::Log(EncodeToJson(*this).ToString()); }

// The key names here must match those in DecodeFromJson, and records already on a device use them
// too, so renaming one loses that member on the next load.
JSONNode BattleRecord::EncodeToJson(const BattleRecord& record) {
  JSONNode node = JSONNode::Object();
  node.Add("theaterID", JSONNode(record.theaterID));
  node.Add("battleID", JSONNode(record.battleID));
  node.Add("completedStageIDList", IntArray(record.completedStageIDList));
  node.Add("totalStageAmount", JSONNode(record.totalStageAmount));
  node.Add("midBossStageIndexList", IntArray(record.midBossStageIndexList));
  // Rewards are written as an object, despite the key's name, with the stage id as decimal text:
  // stage 7 becomes the member "7". The id is also stored inside each entry.
  JSONNode rewards = JSONNode::Object();
  for (const auto& [stageID, reward] : record.rewardRuntimeAbilityDict)
    rewards.Add(std::to_string(stageID), RewardRuntimeAbilityRecord::EncodeToJson(reward));
  node.Add("rewardRuntimeAbilityList", rewards);
  node.Add("usedCharacterIDList", IntArray(record.usedCharacterIDList));
  node.Add("deadCharacterIDList", IntArray(record.deadCharacterIDList));
  node.Add("clearTime", JSONNode(record.clearTime));
  node.Add("isTimeAttack", JSONNode(record.isTimeAttack));
  node.Add("maxDamageApplied", JSONNode(record.maxDamageApplied));
  node.Add("totalDamageApplied", JSONNode(record.totalDamageApplied));
  node.Add("damageReceived", JSONNode(record.damageReceived));
  node.Add("bonusActionCount", JSONNode(record.bonusActionCount));
  node.Add("enemyKillCount", JSONNode(record.enemyKillCount));
  node.Add("bossKillCount", JSONNode(record.bossKillCount));
  return node;
}

std::shared_ptr<BattleRecord> BattleRecord::DecodeFromJson(std::string_view jsonStr) {
  JSONNode json;
  // Parsing alone is not enough, because text such as "[1]" is valid JSON but has no members to
  // read.
  if (!JSONNode::TryParse(jsonStr, json) || !json.IsObject()) {
    Engine::Log::Warning("Battle Record Error: the record is not a JSON object");
    return nullptr;
  }
  auto record = std::make_shared<BattleRecord>();
  // Only a real string is accepted; a number or a missing member leaves the id empty.
  record->theaterID = json["theaterID"].IsString() ? json["theaterID"].Value() : std::string();
  record->battleID = json["battleID"].IsString() ? json["battleID"].Value() : std::string();
  record->completedStageIDList = ReadIntArray(json["completedStageIDList"]);
  record->totalStageAmount = json["totalStageAmount"].AsInt();
  record->midBossStageIndexList = ReadIntArray(json["midBossStageIndexList"]);
  const JSONNode rewards = json["rewardRuntimeAbilityList"];
  if (rewards.IsObject()) {
    for (const JSONNode::Member& m : rewards) {
      int stageID = 0;
      // The dictionary key comes from the member's name, not from the stageID inside the entry. A
      // bad name costs only that entry and the rest of the record still loads.
      if (!ParseDecimal(m.key, stageID)) {
        Engine::Log::Warning("Battle Record Error: reward key \"" + m.key + "\" is not a stage id; skipped");
        continue;
      }
      // The first entry for a stage wins. "7" and "07" both parse to 7, so the second is dropped
      // with a warning.
      if (!record->rewardRuntimeAbilityDict.TryAdd(stageID, RewardRuntimeAbilityRecord::DecodeFromJson(m.value)))
        Engine::Log::Warning("Battle Record Error: reward key " + std::to_string(stageID) + " repeats; skipped");
    }
  }
  record->usedCharacterIDList = ReadIntArray(json["usedCharacterIDList"]);
  record->deadCharacterIDList = ReadIntArray(json["deadCharacterIDList"]);
  record->clearTime = json["clearTime"].AsFloat();
  record->isTimeAttack = json["isTimeAttack"].AsBool();
  record->maxDamageApplied = json["maxDamageApplied"].AsInt();
  record->totalDamageApplied = json["totalDamageApplied"].AsInt();
  record->damageReceived = json["damageReceived"].AsInt();
  record->bonusActionCount = json["bonusActionCount"].AsInt();
  record->enemyKillCount = json["enemyKillCount"].AsInt();
  record->bossKillCount = json["bossKillCount"].AsInt();
  return record;
}

std::shared_ptr<BattleRecord> BattleRecord::LoadFromLocal() {
  // Checking for the key first keeps the normal case of nothing stored from logging a decode
  // warning.
  if (!Engine::PlayerPrefs::HasKey(PlayerPrefKey)) return nullptr;
  return DecodeFromJson(Engine::PlayerPrefs::GetString(PlayerPrefKey));
}

void BattleRecord::DeleteLocalRecord() {
  Engine::PlayerPrefs::DeleteKey(PlayerPrefKey);
  Flush();
}

// Call this before the new run's first save, which overwrites the text read here. With 5 of 5
// stages done the record is put aside; with 4 of 5 the function returns and any older record put
// aside stays.
void BattleRecord::SetAsideUnreported() {
  if (!Engine::PlayerPrefs::HasKey(PlayerPrefKey)) return;
  const std::string text = Engine::PlayerPrefs::GetString(PlayerPrefKey);
  const std::shared_ptr<BattleRecord> stored = DecodeFromJson(text);
  if (!stored || !stored->IsCleared()) return;
  // The stored text is copied as it is rather than encoded again, so members or reward entries
  // that decoding skipped are kept. The entry under PlayerPrefKey is not removed here.
  Engine::PlayerPrefs::SetString(UnreportedPrefKey, text);
  Flush();
}

// Loading leaves the entry in place, so the same record comes back on each call until
// DeleteUnreported runs or a newer one replaces it.
std::shared_ptr<BattleRecord> BattleRecord::LoadUnreported() {
  if (!Engine::PlayerPrefs::HasKey(UnreportedPrefKey)) return nullptr;
  return DecodeFromJson(Engine::PlayerPrefs::GetString(UnreportedPrefKey));
}

// Flushing straight away writes the deletion to the device, so it does not depend on a later save.
void BattleRecord::DeleteUnreported() {
  Engine::PlayerPrefs::DeleteKey(UnreportedPrefKey);
  Flush();
}

}  // namespace Ravik::GamePlay
