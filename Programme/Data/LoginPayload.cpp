/*
 * Spreads a parsed login payload over the inventory, settings and record dictionaries of its
 * target. Apply runs one reader per section, and a section that can't be read is passed over
 * without stopping the others. Settings come before the equipment and character sections, which
 * are decoded with grade clamps taken from them. The inventory and settings are replaced as a
 * whole when their section is given, while the dictionaries only gain ids they don't hold yet.
 */
#include "Programme/Data/LoginPayload.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/JsonExtension.h"
#include "Programme/Data/RecordJson.h"
#include "engine/json/NumberText.h"

namespace Data {

using Engine::JSONNode;
using RavikCommon::EditorDebug;

namespace {

void Skipped(std::string_view section, std::string_view why) {
  EditorDebug::LogWarning("LoginPayload: skipped \"" + std::string(section) + "\": " + std::string(why));
}

// The section's object (also from text holding one); false (logged) when it is missing or not one.
bool SectionObject(const JSONNode& json, std::string_view key, JSONNode& out) {
  const JSONNode value = json[key];
  if (!value.Exists()) {
    Skipped(key, "missing; the records stay as they were");
    return false;
  }
  // AsRecord comes before the type test so that a section sent as JSON text can pass it too.
  out = RecordJson::AsRecord(value);
  if (out.IsObject()) return true;
  Skipped(key, "not an object; the records stay as they were");
  return false;
}

// The section's array; false when it is missing (logged) or not an array (logged).
bool SectionArray(const JSONNode& json, std::string_view key, JSONNode& out) {
  out = json[key];
  if (!out.Exists()) {
    Skipped(key, "missing");
    return false;
  }
  if (out.IsArray()) return true;
  Skipped(key, "not an array");
  return false;
}

void ReadInventory(const LoginPayload::Target& t, const JSONNode& json) {
  JSONNode object;
  // A missing section keeps the inventory already held; a given one replaces it. The line after
  // covers a first login without the section, so the pointer is set on return.
  if (SectionObject(json, "inventory", object)) t.inventory = InventoryData::DecodeFromJson(object);
  if (!t.inventory) t.inventory = std::make_shared<InventoryData>();
}

void ReadSetting(const LoginPayload::Target& t, const JSONNode& json) {
  JSONNode object;
  if (SectionObject(json, "setting", object)) t.setting = GameSettingData::DecodeFromJson(object);
  // Decoding an empty object gives settings made by the same decoder as a real section, so that
  // ReadDynamicSetting and Apply have an object to work on.
  if (!t.setting) t.setting = GameSettingData::DecodeFromJson(JSONNode::Object());
}

void ReadDynamicSetting(const LoginPayload::Target& t, const JSONNode& json) {
  // This section is optional, so its absence isn't logged.
  if (!json.HasKey("dynamicSetting")) return;
  const JSONNode dynamic = RecordJson::AsRecord(json["dynamicSetting"]);
  if (!dynamic.IsObject()) {
    Skipped("dynamicSetting", "not an object");
    return;
  }
  // Needs ReadSetting to have run first: t.setting is dereferenced unchecked, and a settings
  // section read afterwards would replace these overrides.
  GameSettingData& setting = *t.setting;
  if (dynamic.HasKey("tutorialStageOverride")) {
    std::vector<int> stages = RavikCommon::JsonExtension::ToIntList(dynamic["tutorialStageOverride"]);
    // An empty list keeps the stages from the main settings, so an override can't clear them.
    if (!stages.empty()) setting.tutorialStage = std::move(stages);
  }
  if (dynamic.HasKey("showAnouncement")) setting.showAnnouncement = dynamic["showAnouncement"].AsBool();
  if (dynamic.HasKey("enableCharacterDialogue")) {
    setting.enableCharacterDialogue = dynamic["enableCharacterDialogue"].AsBool();
  }
  if (dynamic.HasKey("enableTeamSkillTree")) setting.enableTeamSkillTree = dynamic["enableTeamSkillTree"].AsBool();
}

// Settings keyed by decimal id; an id already held keeps its entry.
template <class Ptr, class Decode>
void ReadSettingsById(const JSONNode& json, std::string_view key, LoginPayload::Dict<int, Ptr>& into,
                      Decode decode) {
  JSONNode object;
  if (!SectionObject(json, key, object)) return;
  into.Reserve(into.Count() + static_cast<size_t>(object.Count()));
  for (const auto& [name, value] : object) {
    int id = 0;
    if (!Engine::ParseInt32(name, id)) {
      Skipped(key, "member \"" + name + "\" is not an id");
      continue;
    }
    // Tested before decoding, so a repeated login spends no work on entries it would drop.
    if (into.ContainsKey(id)) continue;
    const JSONNode entry = RecordJson::AsRecord(value);
    if (!entry.IsObject()) {
      Skipped(key, "member \"" + name + "\" is not an object");
      continue;
    }
    // A decoder that returns null leaves the id free, so a later payload can still supply it.
    if (Ptr record = decode(entry)) into.TryAdd(id, std::move(record));
  }
}

// Records of an array filed by their id; ids already held keep their entry. With SortByStartTime, the
// records join in order of start time (equal times keep their array order).
template <bool SortByStartTime = false, class Ptr, class Decode>
void ReadRecordArray(const JSONNode& json, std::string_view key, LoginPayload::Dict<std::string, Ptr>& into,
                     Decode decode) {
  JSONNode array;
  if (!SectionArray(json, key, array)) return;
  std::vector<Ptr> records;
  records.reserve(static_cast<size_t>(array.Count()));
  const std::string where = "LoginPayload " + std::string(key);
  for (const JSONNode element : array.Children()) {
    JSONNode entry;
    if (!RecordJson::AsRecordObject(element, where, entry)) continue;
    Ptr record = decode(entry);
    if (!record) continue;
    if (record->id.empty()) {
      Skipped(key, "an entry without an id");
      continue;
    }
    records.push_back(std::move(record));
  }
  if constexpr (SortByStartTime) {
    // Sorting precedes filing, so among records of this payload sharing an id the one with the
    // earliest start time is kept. Start times 30, 10, 10 are filed as 10, 10, 30. Records held
    // from earlier payloads take no part in the sort.
    std::stable_sort(records.begin(), records.end(),
                     [](const Ptr& a, const Ptr& b) { return a->startTime < b->startTime; });
  }
  into.Reserve(into.Count() + records.size());
  for (Ptr& record : records) {
    // The id is copied out first because the record is moved in the next call; reading record->id
    // among that call's arguments could happen after the move.
    std::string id = record->id;
    into.TryAdd(std::move(id), std::move(record));
  }
}

}  // namespace

void LoginPayload::Apply(const Target& t, const JSONNode& json) {
  if (!json.IsObject()) {
    EditorDebug::LogWarning(json.IsError() ? "LoginPayload: malformed payload (" + json.Error() + "); nothing loaded"
                                           : std::string("LoginPayload: the payload is not an object; nothing loaded"));
    // Even a refused payload leaves the inventory and settings filled in; whatever was already
    // held stays.
    if (!t.inventory) t.inventory = std::make_shared<InventoryData>();
    if (!t.setting) t.setting = GameSettingData::DecodeFromJson(JSONNode::Object());
    return;
  }
  ReadInventory(t, json);
  // This and the login date are overwritten by each payload that is an object, whatever an earlier
  // login left.
  t.isNewLogin = json["newLogin"].AsBool();
  t.loginServerDate = json["loginDate"].Value();
  ReadSetting(t, json);
  ReadDynamicSetting(t, json);

  // Read only after ReadSetting, which may have swapped the settings object. Ids already held
  // aren't decoded again, so a changed clamp reaches new entries only.
  const int equipmentGradeClamp = t.setting->equipmentGradeClamp;
  ReadSettingsById(json, "equipmentSetting", t.equipmentSetting, [equipmentGradeClamp](const JSONNode& entry) {
    return EquipmentSettingData::DecodeFromJson(entry, equipmentGradeClamp);
  });
  const int characterGradeClamp = t.setting->characterGradeClamp;
  ReadSettingsById(json, "characterSetting", t.characterSetting, [characterGradeClamp](const JSONNode& entry) {
    return CharacterSettingData::DecodeFromJson(entry, characterGradeClamp);
  });
  ReadRecordArray(json, "loginEvent", t.loginEventDataDict,
                  [](const JSONNode& entry) { return LoginEventData::DecodeFromJson(entry); });
  ReadRecordArray(json, "missionData", t.missionDataDict,
                  [](const JSONNode& entry) { return MissionData::DecodeFromJson(entry); });
  ReadRecordArray<true>(json, "missionPassData", t.missionPassDataDict,
                        [](const JSONNode& entry) { return MissionPassData::DecodeFromJson(entry); });
  ReadRecordArray(json, "giftData", t.giftDataDict, [](const JSONNode& entry) { return GiftData::DecodeFromJson(entry); });
  ReadRecordArray(json, "eventData", t.eventDataDict,
                  [](const JSONNode& entry) { return EventData::DecodeFromJson(entry); });
}

}  // namespace Data
