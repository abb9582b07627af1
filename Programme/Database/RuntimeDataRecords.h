#pragma once
#include <memory>
#include <string>

#include "Programme/Data/LoginPayload.h"
#include "Programme/Data/TheaterData.h"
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

  // The player's user record: the local record until sign-in replaces it (RuntimeData::UserData
  // builds it on first use); the login payload fills the records below (LoadLoginJson).
  Data::UserDataPtr _userData;
  Data::GameSettingDataPtr setting;
  Game::OrderedDictionary<int, Data::EquipmentSettingDataPtr> equipmentSetting;
  Game::OrderedDictionary<int, Data::CharacterSettingDataPtr> characterSetting;
  Data::InventoryDataPtr inventory = std::make_shared<Data::InventoryData>();
  Game::OrderedDictionary<std::string, Data::LoginEventDataPtr> loginEventDataDict;
  Game::OrderedDictionary<std::string, Data::MissionDataPtr> missionDataDict;
  Game::OrderedDictionary<std::string, Data::MissionPassDataPtr> missionPassDataDict;
  // Filled by the theater-list request, not by the login payload.
  Game::OrderedDictionary<std::string, Data::TheaterDataPtr> theaterDict;
  // The theater last entered; set by the game flow.
  Data::TheaterDataPtr lastTheater;
  Game::OrderedDictionary<std::string, Data::GiftDataPtr> giftDataDict;
  Game::OrderedDictionary<std::string, Data::EventDataPtr> eventDataDict;

 protected:
  RuntimeDataRecords() = default;
  ~RuntimeDataRecords() = default;
};

}  // namespace Game
