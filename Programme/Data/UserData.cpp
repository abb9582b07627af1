/*
 * Holds the player's record in two forms: the identity kept in PlayerPrefs on the device, and the
 * full user object read from JSON. RecordFields drives the reading, and the nested Read methods
 * handle values whose JSON shape differs from the member's; some of them write to several members
 * through their user pointer. The login queries look at the stored preferences, not at the
 * members, so a changed identity shows there only after SaveToDevice. The remaining queries work
 * on the dictionaries filled by the reading.
 */
#include "Programme/Data/UserData.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <random>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/JsonExtension.h"
#include "Programme/Data/ABTestFlags.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/RecordJson.h"
#include "engine/io/PlayerPrefs.h"

namespace Data {

using Engine::JSONNode;
using Engine::PlayerPrefs;
using RavikCommon::EditorDebug;
using RavikCommon::JsonExtension;

namespace {

// Groups of id -> count flattened into one dictionary; the first group naming an id wins.
std::map<std::string, int> ReadGroupedCounts(const JSONNode& groups) {
  std::map<std::string, int> counts;
  if (!groups.IsObject()) return counts;
  for (const JSONNode group : groups.Children()) {
    if (!group.IsObject()) continue;
    // Emplace leaves an id that is already present alone: {"x": 2} followed by {"x": 5, "y": 1}
    // gives x 2 and y 1.
    for (const auto& [key, value] : group) counts.emplace(key, value.AsInt());
  }
  return counts;
}

// Matches the text anywhere in the id and in any letter case, so "Month_NoAds_1" counts. The
// lambda takes unsigned char because tolower is undefined for negative values.
bool ContainsNoAds(const std::string& passID) {
  std::string lower(passID);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("noads") != std::string::npos;
}

}  // namespace

// ---- Identity on the device

std::string UserData::CreateDeviceToken() {
  std::random_device device;
  std::array<std::uint8_t, 16> bytes{};
  for (size_t i = 0; i < bytes.size(); i += 4) {
    const std::uint32_t r = device();
    // One 32-bit draw fills four bytes, lowest first: 0x11223344 becomes 44 33 22 11.
    for (size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
  }
  // Keeps the low four bits and forces the high ones to 4, so 0xA7 becomes 0x47. The next line
  // sets the top two bits to 10 in the same way: 0xFF becomes 0xBF.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Dashes before these bytes group the digits 8-4-4-4-12; 32 digits and 4 dashes make the 36
    // characters reserved.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 0x0F]);
  }
  return text;
}

// Builds a user with the identity fields only; everything else keeps its default. A missing device
// token is created and stored here, so a call can write to the preferences.
UserDataPtr UserData::LocalUserData() {
  auto user = std::make_shared<UserData>();
  user->id = PlayerPrefs::GetString(kKeyID, "");
  user->name = PlayerPrefs::GetString(kKeyName, "");
  std::string token = PlayerPrefs::GetString(kKeyDeviceToken, "");
  if (token.empty()) {
    token = CreateDeviceToken();
    PlayerPrefs::SetString(kKeyDeviceToken, token);
    // Made once per installation: it must not be lost if the game stops before the next save.
    PlayerPrefs::Save();
  }
  user->deviceToken = std::move(token);
  user->guessToken = PlayerPrefs::GetString(kKeyGuessToken, "");
  user->email = PlayerPrefs::GetString(kKeyEmail, "");
  user->authID = PlayerPrefs::GetString(kKeyAuthID, "");
  return user;
}

// The device token is left out on purpose of this set: LocalUserData stores it when it creates it.
void UserData::SaveToDevice() const {
  PlayerPrefs::SetString(kKeyID, id);
  PlayerPrefs::SetString(kKeyName, name);
  PlayerPrefs::SetString(kKeyGuessToken, guessToken);
  PlayerPrefs::SetString(kKeyEmail, email);
  PlayerPrefs::SetString(kKeyAuthID, authID);
  PlayerPrefs::Save();
}

// Tests that the keys are present, not what they hold: a stored empty id counts here, while
// IsEmptyAccount reports the account as empty.
bool UserData::LocalUserExist() const { return PlayerPrefs::HasKey(kKeyID) && PlayerPrefs::HasKey(kKeyDeviceToken); }

bool UserData::IsEmptyAccount() const { return PlayerPrefs::GetString(kKeyID, "").empty(); }

bool UserData::IsGuessLogin() const { return !PlayerPrefs::GetString(kKeyGuessToken, "").empty(); }

bool UserData::IsEmailLogin() const { return !PlayerPrefs::GetString(kKeyEmail, "").empty(); }

// The order is the priority: an account with both an email and a guess token is Email. Without a
// stored id the other two are not considered, and an id with neither gives NONE.
UserData::LoginType UserData::GetHighestPriorityLoginType() const {
  if (IsEmptyAccount()) return LoginType::NONE;
  if (IsEmailLogin()) return LoginType::Email;
  if (IsGuessLogin()) return LoginType::Guess;
  return LoginType::NONE;
}

// ---- The "user" object

UserDataPtr UserData::FromJson(std::string_view jsonStr) {
  JSONNode json;
  // Null comes only from text that cannot be parsed; the node overload below returns a user in
  // every case.
  if (!RecordJson::ParseText(jsonStr, "UserData", json)) return nullptr;
  return FromJson(json);
}

// One "daily" object feeds several members, so the values go through the user pointer and the int
// field passed in is left unused.
void UserData::DailyRefresh::Read(const JSONNode& daily, int&) const {
  user->dailyMissionJoinCount = daily["daily_dailyMissionCount"].AsInt();
  user->watchAdGetStoneCount = daily["watchAdGetStoneCount"].AsInt();
  RecordJson::KeyedRecords<DailyMissionRecord>{"UserData dailyMissionRecord"}.Read(daily["dailyMissionRecord"],
                                                                                 user->dailyMissionRecordDict);
  user->staminaAdRecoverCount = daily["staminaAdRecoverCount"].AsInt();
  user->staminaGemRecoveredCount = daily["staminaGemRecoveredCount"].AsInt();
}

void UserData::LoginEventDates::Read(const JSONNode& events,
                                     std::map<std::string, std::vector<std::string>>& field) const {
  if (!events.IsObject()) return;
  for (const auto& [eventID, value] : events) field.emplace(eventID, JsonExtension::ToStringList(value["dates"]));
}

void UserData::GroupedCounts::Read(const JSONNode& groups, std::map<std::string, int>& field) const {
  // Replaces the whole map, so a value that is not an object leaves it empty.
  field = ReadGroupedCounts(groups);
}

void UserData::BattleRecords::Read(const JSONNode& battles, std::map<std::string, TheaterClearRecordDataPtr>&) const {
  if (!battles.IsObject()) return;
  for (const auto& [theaterID, value] : battles) {
    JSONNode record;
    if (!RecordJson::AsRecordObject(value, "UserData battleRecord", record)) continue;
    TheaterClearRecordDataPtr clear = TheaterClearRecordData::DecodeFromJson(record);
    // Splits the records by completedCount: 0 goes to the uncleared dictionary, 1 or more to the
    // cleared one. The target is chosen before the record is moved from.
    auto& into = clear->completedCount < 1 ? user->theaterUnClearRecordDict : user->theaterClearRecordDict;
    into.emplace(theaterID, std::move(clear));
    // Set for either kind of record, since the id alone is tested; the match is case-sensitive.
    if (theaterID.find("Daily") != std::string::npos) user->haveDailyTheaterClearRecord_ = true;
  }
}

void UserData::Tutorial::Read(const JSONNode& value, std::optional<Game::TutorialRecord>& field) const {
  const JSONNode tutorial = RecordJson::AsRecord(value);
  // Anything other than an object is decoded as an empty one, so the decoder is handed an object
  // each time.
  field = Game::TutorialRecord::DecodeFromJson(tutorial.IsObject() ? tutorial : JSONNode::Object());
}

UserDataPtr UserData::FromJson(const JSONNode& json) {
  auto user = std::make_shared<UserData>();
  RecordFields::Read(*user, json);
  return user;
}

std::string UserData::ToJson(const UserData* userData) {
  JSONNode json = JSONNode::Object();
  if (!userData) return json.ToString();
  json["id"] = userData->id;
  json["name"] = userData->name;
  json["email"] = userData->email;
  json["rank"] = userData->rank;
  json["rankEXP"] = userData->rankEXP;
  json["gem_Paid"] = userData->gem_Paid;
  json["gem_Free"] = userData->gem_Free;
  json["gold"] = userData->gold;
  json["stone"] = userData->stone;
  json["stamina"] = userData->stamina;
  json["lastStaminaTime"] = userData->lastStaminaTime;
  json["currEquippings"] = RecordJson::WriteStrings(userData->currEquippings);
  json["gifts"] = RecordJson::WriteStrings(userData->gifts);
  json["totalLoginDay"] = userData->totalLoginDay;
  json["tutorialCompleted"] = userData->tutorialCompleted;
  json["dailyMissionJoinCount"] = userData->dailyMissionJoinCount;
  json["staminaAdRecoverCount"] = userData->staminaAdRecoverCount;
  json["staminaGemRecoveredCount"] = userData->staminaGemRecoveredCount;
  json["nextWatchAdGetStoneTime"] = userData->nextWatchAdGetStoneTime;
  json["watchAdGetStoneCount"] = userData->watchAdGetStoneCount;
  // The key is left out when no tutorial record is held, instead of being written empty.
  if (userData->tutorialRecord) json["tutorialRecord"] = Game::TutorialRecord::EncodeToJson(*userData->tutorialRecord);
  return json.ToString();
}

// Merges into the dictionary: a mission named in the JSON replaces its old record, and those not
// named stay. Without the key nothing changes.
void UserData::RefreshMissionRecord(const JSONNode& json) {
  if (!json.Exists() || !json.HasKey("missionRecord")) return;
  const JSONNode missions = json["missionRecord"];
  if (!missions.IsObject()) {
    EditorDebug::LogWarning("UserData: \"missionRecord\" is not an object");
    return;
  }
  for (const auto& [missionID, value] : missions) {
    JSONNode record;
    if (!RecordJson::AsRecordObject(value, "UserData missionRecord", record)) continue;
    MissionRecordDataPtr mission = MissionRecordData::DecodeFromJson(record);
    // The id comes from the key in the JSON, overriding whatever the record itself held.
    mission->id = missionID;
    missionRecordDict[missionID] = std::move(mission);
  }
}

// ---- Queries

bool UserData::IsSkipAds() const {
  // The flag wins over the passes. After it, a pass id in either dictionary is enough; the pass
  // record is not looked at.
  if (ABTestFlags::ForceSkipAds()) return true;
  for (const auto& [passID, pass] : monthPassRecordDict) {
    if (ContainsNoAds(passID)) return true;
  }
  for (const auto& [passID, pass] : foreverPassRecordDict) {
    if (ContainsNoAds(passID)) return true;
  }
  return false;
}

bool UserData::IsDailyMissionRecordAvailable(std::string_view theaterID) const {
  auto found = dailyMissionRecordDict.find(std::string(theaterID));
  // A score or a grade of -1 is enough to make the record unavailable, as is a null entry.
  return found != dailyMissionRecordDict.end() && found->second && found->second->score != -1 &&
         found->second->grade != -1;
}

int UserData::GetStaminaRecoverGemCost() const {
  auto setting = AccountSource::Get().Setting();
  // The empty check must stay ahead of size() - 1, which would wrap around on an empty list.
  if (!setting || setting->staminaRecoverGemCost.empty()) {
    EditorDebug::LogWarning("UserData: no stamina recovery gem costs in the settings");
    return 0;
  }
  const std::vector<int>& costs = setting->staminaRecoverGemCost;
  const size_t last = costs.size() - 1;
  // The count of recoveries already made picks the price, and the last price repeats: with costs
  // 10, 20, 50, counts 0, 1 and 5 give 10, 20 and 50. Negative counts are caught before the cast,
  // which would turn them into huge indexes.
  const size_t index = staminaGemRecoveredCount <= 0 ? 0 : std::min(static_cast<size_t>(staminaGemRecoveredCount), last);
  return costs[index];
}

int UserData::GetLoginEvent_LoginDayCount(std::string_view loginEventID) const {
  auto found = loginEventRecordDict.find(std::string(loginEventID));
  // Counts the stored dates as they are, repeated ones included; an unknown event gives 0.
  return found == loginEventRecordDict.end() ? 0 : static_cast<int>(found->second.size());
}

}  // namespace Data
