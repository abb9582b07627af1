#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/TutorialRecord.h"
#include "Programme/Data/DailyMissionRecord.h"
#include "Programme/Data/ForeverPassRecordData.h"
#include "Programme/Data/MissionRecordData.h"
#include "Programme/Data/MonthPassRecordData.h"
#include "Programme/Data/TeamSetData.h"
#include "Programme/Data/TheaterClearRecordData.h"
#include "engine/json/JSONNode.h"
#include "Programme/Data/RecordJson.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

class UserData;
using UserDataPtr = std::shared_ptr<UserData>;

// The player's account and progress record. Before sign-in it holds only the identity kept on
// the device (LocalUserData); after sign-in it is the server's "user" object (FromJson) with
// the login token of that sign-in.
//
// The device token, the guest token, the auth id and the login token are credentials: they
// live in the device store and in memory only, and no log line or debug text (ToJson) ever
// carries them.
class UserData {
 public:
  enum class LoginType { NONE = 0, Guess = 1, Email = 2 };

  // Device store keys of the identity ("guess", not "guest", as stored).
  static constexpr std::string_view kKeyID = "id";
  static constexpr std::string_view kKeyName = "name";
  static constexpr std::string_view kKeyDeviceToken = "deviceToken";
  static constexpr std::string_view kKeyGuessToken = "guessToken";
  static constexpr std::string_view kKeyEmail = "email";
  static constexpr std::string_view kKeyAuthID = "authID";

  std::string id;
  std::string name;
  std::string deviceToken;  // a random UUID made once per installation
  std::string guessToken;
  std::string email;
  std::string authID;
  std::string jsonWebToken;  // login token of the current sign-in; memory only
  int rank = 1;
  int rankEXP = 0;
  int gem_Paid = 0;
  int gem_Free = 0;
  int gold = 0;
  int stone = 0;
  int stamina = 0;
  std::int64_t lastStaminaTime = 0;  // unix seconds
  std::vector<std::string> currEquippings;
  std::vector<std::string> gifts;
  int totalLoginDay = 0;
  bool tutorialCompleted = true;
  int dailyMissionJoinCount = 3;
  std::map<std::string, DailyMissionRecordPtr> dailyMissionRecordDict;
  int staminaAdRecoverCount = 1;
  int staminaGemRecoveredCount = 0;
  int nextWatchAdGetStoneTime = 0;
  int watchAdGetStoneCount = 0;
  std::map<std::string, MissionRecordDataPtr> missionRecordDict;
  std::map<std::string, MonthPassRecordDataPtr> monthPassRecordDict;
  std::map<std::string, ForeverPassRecordDataPtr> foreverPassRecordDict;
  std::map<std::string, std::vector<std::string>> loginEventRecordDict;  // login event id -> dates signed in
  std::map<std::string, int> bundlePurchaseRecordDict;
  std::map<std::string, int> IAPPurchaseRecordDict;
  std::map<std::string, int> exchangePurchaseRecordDict;
  std::map<std::string, std::map<std::string, int>> gachaRecordDict;
  std::map<std::string, std::map<std::string, int>> refreshTimeDict;
  std::map<std::string, TeamSetDataPtr> teamSetDict;
  std::map<std::string, TheaterClearRecordDataPtr> theaterClearRecordDict;
  std::map<std::string, TheaterClearRecordDataPtr> theaterUnClearRecordDict;
  std::optional<Game::TutorialRecord> tutorialRecord;

  // ---- Identity on the device

  // A record of the identity the device store holds; a device without a token gets one now.
  static UserDataPtr LocalUserData();
  // A new random (version 4) UUID, 36 lower-case characters with hyphens.
  static std::string CreateDeviceToken();
  // Stores id, name, guest token, e-mail and auth id, and writes the store out. The device
  // token is written only when it is made; the login token never.
  void SaveToDevice() const;
  // The store has both "id" and "deviceToken".
  bool LocalUserExist() const;
  // These three read the device store, not the fields.
  bool IsEmptyAccount() const;
  bool IsGuessLogin() const;
  bool IsEmailLogin() const;
  // NONE without a stored account id; else Email, then Guess, by the stored keys.
  LoginType GetHighestPriorityLoginType() const;

  // ---- The "user" object

  // Null (with a warning) for malformed text.
  static UserDataPtr FromJson(std::string_view jsonStr);
  static UserDataPtr FromJson(const std::string& jsonStr) { return FromJson(std::string_view(jsonStr)); }
  static UserDataPtr FromJson(const char* jsonStr) { return FromJson(std::string_view(jsonStr ? jsonStr : "")); }
  static UserDataPtr FromJson(const Engine::JSONNode& json);
  // Debug text of the record's plain fields; the credentials (device, guest and login tokens,
  // auth id) are left out.
  static std::string ToJson(const UserData* userData);
  static std::string ToJson(const UserDataPtr& userData) { return ToJson(userData.get()); }

  // Merges the answer's "missionRecord" object: each record replaces or joins the one of its id.
  void RefreshMissionRecord(const Engine::JSONNode& json);

  // ---- Queries

  const std::string& GetJWT() const { return jsonWebToken; }
  void SetJWT(std::string jwt) { jsonWebToken = std::move(jwt); }
  int TotalGem() const { return gem_Paid + gem_Free; }
  // The ad-skipping test group, or an owned pass whose id holds "noads" in any letter case.
  bool IsSkipAds() const;
  bool IsDailyMissionRecordAvailable(std::string_view theaterID) const;
  // The gem price of the next stamina recovery today: the settings' list by recoveries bought,
  // its last entry repeating. 0 (with a warning) without a list.
  int GetStaminaRecoverGemCost() const;
  int GetLoginEvent_LoginDayCount(std::string_view loginEventID) const;

  bool HaveDailyTheaterClearRecord() const { return haveDailyTheaterClearRecord_; }
  void SetHaveDailyTheaterClearRecord(bool value) { haveDailyTheaterClearRecord_ = value; }
  int ReviveCount_Gem() const { return reviveCount_Gem_; }
  void SetReviveCount_Gem(int value) { reviveCount_Gem_ = value; }
  int ReviveCount_Ad() const { return reviveCount_Ad_; }
  void SetReviveCount_Ad(int value) { reviveCount_Ad_ = value; }

 private:
  // Rules of the server's user object that the plain reading cannot say, read in UserData.cpp.
  struct DailyRefresh {  // "dailyRefresh": the daily counters and records, kept flat
    UserData* user;
    void Read(const Engine::JSONNode& value, int&) const;
  };
  struct LoginEventDates {  // "loginEventRecord": event id -> its "dates"
    void Read(const Engine::JSONNode& value, std::map<std::string, std::vector<std::string>>& field) const;
  };
  struct GroupedCounts {  // groups of id -> count flattened; the first group naming an id wins
    void Read(const Engine::JSONNode& value, std::map<std::string, int>& field) const;
  };
  struct BattleRecords {  // "battleRecord": cleared and uncleared theaters apart
    UserData* user;
    void Read(const Engine::JSONNode& value, std::map<std::string, TheaterClearRecordDataPtr>& field) const;
  };
  struct Tutorial {  // "tutorialRecord": an object or text holding one; anything else a new record
    void Read(const Engine::JSONNode& value, std::optional<Game::TutorialRecord>& field) const;
  };

 public:
  // The user object of the server's answers (read only: ToJson writes the device's own shape).
  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("name", name);
    v("guessToken", guessToken);
    v("email", email);
    v("authID", authID);
    v("rank", rank);
    v("rankEXP", rankEXP);
    v("gold", gold);
    v("gemF", gem_Free);
    v("gemP", gem_Paid);
    v("stone", stone);
    v("currEquippings", currEquippings);
    v("stamina", stamina);
    v("lastStaminaTime", lastStaminaTime);
    v("gifts", gifts);
    v("totalLoginDay", totalLoginDay);
    v("tutorialCompleted", tutorialCompleted, RecordFields::KeepWhenAbsent{});
    v("nextWatchAdGetStoneTime", nextWatchAdGetStoneTime);
    v("dailyRefresh", dailyMissionJoinCount, DailyRefresh{this});
    v("missionRecord", missionRecordDict,
      RecordJson::KeyedRecords<MissionRecordData>{"UserData missionRecord",
                                                  [](MissionRecordData& r, const std::string& key) { r.id = key; }});
    v("monthPassRecord", monthPassRecordDict,
      RecordJson::KeyedRecords<MonthPassRecordData>{"UserData monthPassRecord",
                                                    [](MonthPassRecordData& r, const std::string& key) { r.SetID(key); }});
    v("foreverPassRecord", foreverPassRecordDict,
      RecordJson::KeyedRecords<ForeverPassRecordData>{
          "UserData foreverPassRecord", [](ForeverPassRecordData& r, const std::string& key) { r.SetID(key); }});
    v("loginEventRecord", loginEventRecordDict, LoginEventDates{});
    v("bundleRecord", bundlePurchaseRecordDict, GroupedCounts{});
    v("exchangeRecord", exchangePurchaseRecordDict, GroupedCounts{});
    v("IAPRecord", IAPPurchaseRecordDict);
    v("gachaRecord", gachaRecordDict);
    v("refreshTime", refreshTimeDict);
    v("teamSet", teamSetDict,
      RecordJson::KeyedRecords<TeamSetData>{"UserData teamSet",
                                            [](TeamSetData& r, const std::string& key) { r.SetSlotID(key); }});
    v("battleRecord", theaterClearRecordDict, BattleRecords{this});
    v("tutorialRecord", tutorialRecord, Tutorial{});
  }

 private:
  bool haveDailyTheaterClearRecord_ = false;
  int reviveCount_Gem_ = 0;
  int reviveCount_Ad_ = 0;
};

}  // namespace Data
