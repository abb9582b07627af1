#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/GameEnum.h"
#include "combat/GamePlay/Data/AccumulateStatusData.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"

namespace Ravik::GamePlay {
class DamageInfo;
}

namespace Data {

class CharacterResourceData;
class CharacterSettingData;
class SubAttributeInfoData;

// The game's character row: element, status gauges, base buffs and abilities, and the run-time
// values of the guard and injury rules.
class CharacterData : public CharacterDataBase {
 public:
  using ElementType = Game::GameEnum::ElementType;

  // Cache of the server's settings for this id.
  mutable std::shared_ptr<CharacterSettingData> _setting;
  // JSON "element": a name or number of ElementType.
  ElementType elementType = ElementType::NONE;
  // Gauge settings as texts: the full value, the fall per second (floats) and the resist factors
  // (comma-separated floats).
  std::string postureMax;
  std::string postureDecrease;
  std::string postureResist;
  float postureBreakTime = 0;
  std::string burnMax;
  std::string burnDecrease;
  std::string burnResist;
  std::string wetMax;
  std::string wetDecrease;
  std::string wetResist;
  std::string erodeMax;
  std::string erodeDecrease;
  std::string erodeResist;

  // Run-time values, not stored.
  int injuredHP = 0;
  std::optional<int> JustGuardPushLevelAdjust;
  std::shared_ptr<Ravik::GamePlay::DamageInfo> guardedDamageInfo;
  std::vector<std::string> baseBuffList;
  std::vector<std::shared_ptr<SubAttributeInfoData>> subAttributeBuffList;

  // Stored as one comma-separated text.
  std::vector<std::string> baseAbilityList;

  // "Character/Name_" and the id.
  std::string NameKey() const { return "Character/Name_" + std::to_string(id); }

  // The server's settings for this id, cached once found; looked up again while there are none.
  std::shared_ptr<CharacterSettingData> GetSettingData() const;
  std::shared_ptr<CharacterSettingData> Setting() const { return GetSettingData(); }
  // The resource row of this id, or a new placeholder with only the id; not cached.
  std::shared_ptr<CharacterResourceData> ResourceData() const;

  // The gauges, built from the texts on first use and kept.
  const std::shared_ptr<AccumulateStatusData>& PostureData() const;
  const std::shared_ptr<AccumulateStatusData>& BurnData() const;
  const std::shared_ptr<AccumulateStatusData>& WetData() const;
  const std::shared_ptr<AccumulateStatusData>& ErodeData() const;

  int InjuredMaxHP() const { return MaxHP() - injuredHP; }

  // HP, ATK and DEF at level lv: (1 + (lv - 1) x grow) x base in single precision, rounded up.
  Game::GameCommon::Status GetLevelStatus_Simple(int lv, float hpGrow, float atkGrow, float defGrow) const;

  std::shared_ptr<CharacterDataBase> Clone() const override;

  // The stored fields the field list covers; "element" and "baseAbilityList" are texts of their
  // own, read and written by the codec.
  template <class V>
  void VisitFields(V& v) {
    CharacterDataBase::VisitFields(v);
    v("postureMax", postureMax);
    v("postureDecrease", postureDecrease);
    v("postureResist", postureResist);
    v("postureBreakTime", postureBreakTime);
    v("burnMax", burnMax);
    v("burnDecrease", burnDecrease);
    v("burnResist", burnResist);
    v("wetMax", wetMax);
    v("wetDecrease", wetDecrease);
    v("wetResist", wetResist);
    v("erodeMax", erodeMax);
    v("erodeDecrease", erodeDecrease);
    v("erodeResist", erodeResist);
  }

  // Fields by name (a missing key keeps the default), "element" (NONE when absent or not an
  // element) and "baseAbilityList" split at ",".
  KORVANE_RECORD_DECODERS(CharacterData)
  static std::string EncodeToJson(const CharacterData& targetData);
  static Engine::JSONNode EncodeToJsonNode(const CharacterData& targetData);

  // An ElementType name or number; NONE for anything else.
  static ElementType ElementOfText(std::string_view text);

 private:
  const std::shared_ptr<AccumulateStatusData>& Gauge(std::shared_ptr<AccumulateStatusData>& cache, const char* key,
                                                     const std::string& max, const std::string& decrease,
                                                     const std::string& resist) const;

  mutable std::shared_ptr<AccumulateStatusData> _postureData;
  mutable std::shared_ptr<AccumulateStatusData> _burnData;
  mutable std::shared_ptr<AccumulateStatusData> _wetData;
  mutable std::shared_ptr<AccumulateStatusData> _erodeData;
};

}  // namespace Data
