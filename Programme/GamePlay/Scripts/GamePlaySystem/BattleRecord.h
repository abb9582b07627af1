#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "combat/Core/Scripts/OrderedDictionary.h"
#include "engine/json/JSONNode.h"

namespace Ravik::GamePlay {

class CharacterBase;

// The record of one run: theater and battle, the stages cleared, the abilities picked per stage,
// the team and its deaths, and the damage and kill counters. Kept on the device as JSON text
// under "LastBattleRecord"; the same object is the battle report's "battleRecord".
class BattleRecord {
 public:
  static constexpr std::string_view PlayerPrefKey = "LastBattleRecord";
  // A cleared record that a new run's set-up found still stored waits here for the home entry.
  static constexpr std::string_view UnreportedPrefKey = "LastBattleRecord_Unreported";

  class RewardRuntimeAbilityRecord {
   public:
    int stageID = 0;
    std::vector<int> runtimeAbilityIDList;

    RewardRuntimeAbilityRecord() = default;
    RewardRuntimeAbilityRecord(int id, std::vector<int> list) : stageID(id), runtimeAbilityIDList(std::move(list)) {}

    static Engine::JSONNode EncodeToJson(const RewardRuntimeAbilityRecord& record);
    static RewardRuntimeAbilityRecord DecodeFromJson(const Engine::JSONNode& json);
  };

  std::string theaterID;
  std::string battleID;
  std::vector<int> completedStageIDList;
  int totalStageAmount = 0;
  std::vector<int> midBossStageIndexList;
  Game::OrderedDictionary<int, RewardRuntimeAbilityRecord> rewardRuntimeAbilityDict;
  std::vector<int> usedCharacterIDList;
  std::vector<int> deadCharacterIDList;
  int maxDamageApplied = 0;
  int totalDamageApplied = 0;
  int damageReceived = 0;
  int bonusActionCount = 0;
  int enemyKillCount = 0;
  int bossKillCount = 0;
  float clearTime = -1;  // nothing records a clear time
  bool isTimeAttack = false;

  bool IsCleared() const { return static_cast<long long>(completedStageIDList.size()) >= totalStageAmount; }

  // Each saves.
  void RecordCompletedStage(int id);
  void RecordRewardRuntimeAbility(int stageID, const std::vector<int>& runtimeAbilityIDList);
  void RecordBattleComplete(float time);
  // These only change the record in memory; counters saturate at the int range.
  void RecordPlayerCharacterDead(const CharacterBase* cc);
  void RecordDamageDealed(int damage);
  void RecordDamageReceived(int damage);
  void RecordBonusAction();
  void RecordEnemyKill();
  void RecordBossKill();

  // Writes the record under PlayerPrefKey and flushes the store (an atomic file replace), so a
  // process killed later keeps this record.
  void SaveToLocal() const;
  void DebugPrint() const;

  static Engine::JSONNode EncodeToJson(const BattleRecord& record);
  // Members by key; missing ones keep the construction values (clearTime reads 0). A reward
  // entry whose key is not a decimal integer, or repeats one, is skipped with a warning.
  // Null for text that is not a JSON object.
  static std::shared_ptr<BattleRecord> DecodeFromJson(std::string_view jsonStr);
  // Null when nothing is stored or the stored text does not decode (warned; the text stays).
  static std::shared_ptr<BattleRecord> LoadFromLocal();
  static void DeleteLocalRecord();

  // Before a new run's record replaces the stored one: a stored record that is cleared moves to
  // UnreportedPrefKey (replacing an older one there).
  static void SetAsideUnreported();
  static std::shared_ptr<BattleRecord> LoadUnreported();
  static void DeleteUnreported();
};

// Adds saturating at the int range.
int SaturatingAdd(int a, int b);

}  // namespace Ravik::GamePlay
