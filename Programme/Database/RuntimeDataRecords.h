#pragma once
#include <memory>
#include <string>

#include "Programme/Data/LoginPayload.h"
#include "Programme/Data/UserData.h"

namespace Game {

// The game's half of RuntimeData: the signed-in player's records and the server's answers.
// RuntimeData (combat/Core/Scripts/RuntimeData.h) derives from it and adds the singleton and the
// table registry; code reaches these members through RuntimeData.
//
class RuntimeDataRecords {
 public:
  // Set by start-up when the server address marks a testing server.
  static inline bool IsTestingServer = false;

  // Payload key "newLogin".
  bool isNewLogin = false;
  // Payload key "loginDate".
  std::string loginServerDate;

  // The signed-in player's records; the login payload fills them (LoadLoginJson).
  Data::UserDataPtr _userData;
  Data::GameSettingDataPtr setting;
  Game::OrderedDictionary<int, Data::EquipmentSettingDataPtr> equipmentSetting;
  Game::OrderedDictionary<int, Data::CharacterSettingDataPtr> characterSetting;
  Data::InventoryDataPtr inventory = std::make_shared<Data::InventoryData>();
  Game::OrderedDictionary<std::string, Data::LoginEventDataPtr> loginEventDataDict;
  Game::OrderedDictionary<std::string, Data::MissionDataPtr> missionDataDict;
  Game::OrderedDictionary<std::string, Data::MissionPassDataPtr> missionPassDataDict;
  Game::OrderedDictionary<std::string, Data::GiftDataPtr> giftDataDict;
  Game::OrderedDictionary<std::string, Data::EventDataPtr> eventDataDict;

  // Reads the sign-in answer's data object into the records above; a missing or malformed
  // section is logged and leaves the earlier record as it was.
  void LoadLoginJson(const Engine::JSONNode& json) { Data::LoginPayload::Apply(Data::LoginPayload::TargetOf(*this), json); }

 protected:
  RuntimeDataRecords() = default;
  ~RuntimeDataRecords() = default;
};

}  // namespace Game
