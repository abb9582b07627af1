/*
 * Builds run-time objects from a character row on demand and converts the row from and to JSON.
 * The settings and the four gauges are kept in mutable members, so const getters can fill them on
 * first use, while the resource row is asked for on each call. Both JSON directions go through
 * VisitFields and then handle the element and the ability list by hand.
 */
#include "Programme/Data/CharacterData.h"

#include "Programme/Data/AccountSource.h"
#include "Programme/Data/CharacterResourceData.h"

#include <cmath>
#include <limits>

#include "engine/core/EnumNames.h"
#include "engine/core/Log.h"
#include "engine/json/NumberText.h"

namespace Data {

std::shared_ptr<CharacterSettingData> CharacterData::GetSettingData() const {
  if (!_setting) _setting = AccountSource::Get().GetCharacterSetting(id);
  return _setting;
}

// The result is non-null either way, so callers need no check for a missing row. Each placeholder
// is a new object, and changes made to one are not seen by the next call.
std::shared_ptr<CharacterResourceData> CharacterData::ResourceData() const {
  if (auto row = AccountSource::Get().GetCharacterResourceData(id)) return row;
  auto placeholder = std::make_shared<CharacterResourceData>();
  placeholder->id = id;
  return placeholder;
}

// The texts are parsed only while the cache is empty, so changing burnMax, for example, after the
// first BurnData call no longer affects that gauge. The returned reference is to the member itself
// and is valid only as long as this row lives.
const std::shared_ptr<AccumulateStatusData>& CharacterData::Gauge(std::shared_ptr<AccumulateStatusData>& cache,
                                                                  const char* key, const std::string& max,
                                                                  const std::string& decrease,
                                                                  const std::string& resist) const {
  if (!cache) {
    cache = std::make_shared<AccumulateStatusData>();
    cache->key = key;
    cache->maxValue = RecordText::ParseFloatOrZero(max);
    cache->decreaseValuePerSecond = RecordText::ParseFloatOrZero(decrease);
    cache->resistList = RecordText::SplitCellFloats(resist);
  }
  return cache;
}

const std::shared_ptr<AccumulateStatusData>& CharacterData::PostureData() const {
  return Gauge(_postureData, "Posture", postureMax, postureDecrease, postureResist);
}
const std::shared_ptr<AccumulateStatusData>& CharacterData::BurnData() const {
  return Gauge(_burnData, "Burn", burnMax, burnDecrease, burnResist);
}
const std::shared_ptr<AccumulateStatusData>& CharacterData::WetData() const {
  return Gauge(_wetData, "Wet", wetMax, wetDecrease, wetResist);
}
const std::shared_ptr<AccumulateStatusData>& CharacterData::ErodeData() const {
  return Gauge(_erodeData, "Erode", erodeMax, erodeDecrease, erodeResist);
}

// Works from the plain base values, without break levels or equipment. Level 3 with a growth of
// 0.25 and a base of 101 gives 1.5 x 101 = 151.5, rounded up to 152.
Game::GameCommon::Status CharacterData::GetLevelStatus_Simple(int level, float hpGrow, float atkGrow,
                                                              float defGrow) const {
  Game::GameCommon::Status status;
  status.HP = Game::GameCommon::StatAtLevel(level, hpGrow, baseHP);
  status.ATK = Game::GameCommon::StatAtLevel(level, atkGrow, baseAttack);
  status.DEF = Game::GameCommon::StatAtLevel(level, defGrow, baseDefence);
  return status;
}

// The copy is shallow for shared pointers: settings, gauges already built and guardedDamageInfo
// are shared with the original, so a change inside one of them shows in both rows.
std::shared_ptr<CharacterDataBase> CharacterData::Clone() const { return std::make_shared<CharacterData>(*this); }

// Names are tried before numbers. A number counts only when the enum has a name for it, so no
// unnamed value gets into elementType.
CharacterData::ElementType CharacterData::ElementOfText(std::string_view text) {
  if (auto named = Engine::EnumFromName<ElementType>(text)) return *named;
  int number = 0;
  if (Engine::ParseInt32(text, number) && !Engine::EnumName(static_cast<ElementType>(number)).empty())
    return static_cast<ElementType>(number);
  return ElementType::NONE;
}

std::shared_ptr<CharacterData> CharacterData::DecodeFromJson(const Engine::JSONNode& json) {
  const Engine::JSONNode row = RecordText::Nested(json);
  Engine::Log::Info("DecodeFromJson CharacterData: " + row.ToString());
  auto data = std::make_shared<CharacterData>();
  RecordText::FieldReader reader(row);
  data->VisitFields(reader);
  // VisitFields leaves out these two keys, so a change to their format has to be made here and in
  // EncodeToJsonNode together.
  data->elementType = ElementOfText(row["element"].Value());
  data->baseAbilityList = RecordText::SplitCell(row["baseAbilityList"].Value());
  return data;
}

std::shared_ptr<CharacterData> CharacterData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "CharacterData"));
}

Engine::JSONNode CharacterData::EncodeToJsonNode(const CharacterData& targetData) {
  Engine::Log::Info("EncodeToJson CharacterData: " + std::to_string(targetData.id));
  Engine::JSONNode out = Engine::JSONNode::Object();
  RecordText::FieldWriter writer(out);
  // VisitFields takes the row as non-const because the reader fills it. The cast lets the writer
  // share that list and relies on the writer leaving the fields as they are.
  const_cast<CharacterData&>(targetData).VisitFields(writer);
  out.Add("element", Engine::JSONNode(Engine::EnumName(targetData.elementType)));
  out.Add("baseAbilityList", Engine::JSONNode(RecordText::JoinCell(targetData.baseAbilityList)));
  return out;
}

std::string CharacterData::EncodeToJson(const CharacterData& targetData) {
  return EncodeToJsonNode(targetData).ToString();
}

}  // namespace Data
