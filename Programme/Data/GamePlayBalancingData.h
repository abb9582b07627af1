#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "combat/GamePlay/Data/RecordText.h"
#include "engine/json/JSONNode.h"

namespace Data {

// One balancing test run of the designers' log: who ran it and when, which character against
// which boss, how long it took, the damage dealt and taken, the buffs and the build version.
class GamePlayBalancingData {
 public:
  int id = 0;
  std::string key;
  std::string character;
  float time = 0;
  std::string boss;
  float dps = 0;
  std::string date;
  std::string user;
  int hurt = 0;
  float normalAttackDamage = 0;
  float heavyAttackDamage = 0;
  float skillAttackDamage = 0;
  float elementAttackDamage = 0;
  std::string buff;
  std::string version;

  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("key", key);
    v("character", character);
    v("time", time);
    v("boss", boss);
    v("dps", dps);
    v("date", date);
    v("user", user);
    v("hurt", hurt);
    v("normalAttackDamage", normalAttackDamage);
    v("heavyAttackDamage", heavyAttackDamage);
    v("skillAttackDamage", skillAttackDamage);
    v("elementAttackDamage", elementAttackDamage);
    v("buff", buff);
    v("version", version);
  }

  // Every field under its name (absent keys read 0 or no text).
  KORVANE_RECORD_DECODERS(GamePlayBalancingData)
  static std::string EncodeToJson(const GamePlayBalancingData& targetData);
  static Engine::JSONNode EncodeToJsonNode(const GamePlayBalancingData& targetData);
};

}  // namespace Data
