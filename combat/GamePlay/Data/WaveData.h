#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "combat/GamePlay/Data/RecordText.h"
#include "engine/json/JSONNode.h"

namespace Data {

// What happens when a wave ends by itself.
enum class WaveEndType { NextWave = 0, Lose = 1 };

// One enemy entry of a wave.
class WaveEnemyData {
 public:
  int enemyID = 0;
  int count = 0;
  std::vector<int> spawnPoints;
  bool isBoss = false;
  // Buff keys added to these enemies.
  std::vector<std::string> extraBuffs;

  template <class V>
  void VisitFields(V& v) {
    v("enemyID", enemyID);
    v("count", count);
    v("spawnPoints", spawnPoints);
    v("isBoss", isBoss);
    v("extraBuffs", extraBuffs);
  }

  // A copy of the entry that is never a boss.
  WaveEnemyData Clone() const;

  // Keyed by field name, the lists as JSON arrays; a missing key keeps the default.
  KORVANE_RECORD_DECODERS(WaveEnemyData)
  static std::string EncodeToJson(const WaveEnemyData& targetData);
  static Engine::JSONNode EncodeToJsonNode(const WaveEnemyData& targetData);
};

// A wave of a battle spot: its enemies and how it ends on its own.
class WaveData {
 public:
  std::vector<WaveEnemyData> enemyDataList;
  // Seconds after which the wave ends by itself; negative: never.
  float autoEndTime = -1.0f;
  WaveEndType autoEndType = WaveEndType::NextWave;

  bool HasBoss() const;
  // The first boss entry's enemy id, or -1.
  int FindBossEnemyID() const;

  template <class V>
  void VisitFields(V& v) {
    v("waveEnemy", enemyDataList, RecordText::OwnCodec<WaveEnemyData>{});
    v("autoEndTime", autoEndTime);
    v("autoEndType", autoEndType);
  }

  // "waveEnemy" (array of entries), "autoEndTime" (0 when absent), "autoEndType".
  KORVANE_RECORD_DECODERS(WaveData)
  static std::string EncodeToJson(const WaveData& targetData);
  static Engine::JSONNode EncodeToJsonNode(const WaveData& targetData);
};

}  // namespace Data
