#pragma once
#include <memory>
#include <string>

#include "Programme/Data/CharacterSettingData.h"
#include "Programme/Data/EquipmentSettingData.h"
#include "Programme/Data/EventData.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/GiftData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/LoginEventData.h"
#include "Programme/Data/MissionData.h"
#include "Programme/Data/MissionPassData.h"
#include "combat/Core/Scripts/OrderedDictionary.h"
#include "engine/json/JSONNode.h"

namespace Data {

// The login payload (the data object of the sign-in answer) read into the signed-in player's
// records: inventory, server settings with their dynamic overrides, per-character and
// per-equipment settings, login events, missions, mission passes, gifts and events. The same
// object carries "user" and "jwt", which the sign-in request reads itself.
//
// Nothing is cleared first: a second load adds to what is there, and an id already held keeps
// its entry. A section that is missing or malformed is skipped with a log line and leaves the
// records it would have filled as they were; a load never throws.
class LoginPayload {
 public:
  template <class K, class V>
  using Dict = Game::OrderedDictionary<K, V>;

  // The records a load fills.
  struct Target {
    InventoryDataPtr& inventory;
    bool& isNewLogin;
    std::string& loginServerDate;
    GameSettingDataPtr& setting;
    Dict<int, EquipmentSettingDataPtr>& equipmentSetting;
    Dict<int, CharacterSettingDataPtr>& characterSetting;
    Dict<std::string, LoginEventDataPtr>& loginEventDataDict;
    Dict<std::string, MissionDataPtr>& missionDataDict;
    Dict<std::string, MissionPassDataPtr>& missionPassDataDict;  // in order of start time
    Dict<std::string, GiftDataPtr>& giftDataDict;
    Dict<std::string, EventDataPtr>& eventDataDict;
  };

  // A set of those records as a fresh sign-in starts them (an empty inventory, no settings).
  struct Records {
    InventoryDataPtr inventory = std::make_shared<InventoryData>();
    bool isNewLogin = false;
    std::string loginServerDate;
    GameSettingDataPtr setting;
    Dict<int, EquipmentSettingDataPtr> equipmentSetting;
    Dict<int, CharacterSettingDataPtr> characterSetting;
    Dict<std::string, LoginEventDataPtr> loginEventDataDict;
    Dict<std::string, MissionDataPtr> missionDataDict;
    Dict<std::string, MissionPassDataPtr> missionPassDataDict;
    Dict<std::string, GiftDataPtr> giftDataDict;
    Dict<std::string, EventDataPtr> eventDataDict;
  };

  // The target of any holder that names its members as Records does.
  template <class Holder>
  static Target TargetOf(Holder& r) {
    return Target{r.inventory,          r.isNewLogin,          r.loginServerDate,     r.setting,
                  r.equipmentSetting,   r.characterSetting,    r.loginEventDataDict,  r.missionDataDict,
                  r.missionPassDataDict, r.giftDataDict,       r.eventDataDict};
  }

  // `json` is the payload's root object.
  static void Apply(const Target& target, const Engine::JSONNode& json);
};

}  // namespace Data
