#pragma once
#include <string>

namespace Game {

// The game's half of RuntimeData: the signed-in player's records and the server's answers.
// RuntimeData (combat/Core/Scripts/RuntimeData.h) derives from it and adds the singleton and the
// table registry; code reaches these members through RuntimeData.
//
// The remaining records of the sign-in (user record, settings, inventory, missions, passes,
// gifts, events, theaters) join here as members as their record classes land.
class RuntimeDataRecords {
 public:
  // Set by start-up when the server address marks a testing server.
  static inline bool IsTestingServer = false;

  // Payload key "newLogin".
  bool isNewLogin = false;
  // Payload key "loginDate".
  std::string loginServerDate;

 protected:
  RuntimeDataRecords() = default;
  ~RuntimeDataRecords() = default;
};

}  // namespace Game
