#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/ItemData.h"
#include "engine/math/Color.h"

class TeamSetData;

namespace Data {

class GameSettingData;
class CharacterSettingData;
class EquipmentSettingData;
class InventoryData;
class CharacterData;
class CharacterResourceData;
class TeamSkillTreeData;

// What the player's records read of the signed-in session and ask of the running game: the
// server's settings, the player's inventory and user record, a few design tables, and the
// game controller's equipment event and pop-up queue. The base answers as if nobody were
// signed in (nothing found, rank and gold 0, no screens); the runtime data installs one backed
// by its own records, and tests install their own.
class AccountSource {
 public:
  virtual ~AccountSource() = default;

  virtual std::shared_ptr<const GameSettingData> Setting() const { return nullptr; }
  virtual std::shared_ptr<CharacterSettingData> GetCharacterSetting(int characterID) const { return nullptr; }
  virtual std::shared_ptr<EquipmentSettingData> GetEquipmentSetting(int equipmentID) const { return nullptr; }
  virtual InventoryData* Inventory() const { return nullptr; }

  // The user record.
  virtual int Rank() const { return 0; }
  virtual int Gold() const { return 0; }
  virtual std::vector<std::string> CurrEquippings() const { return {}; }
  virtual std::shared_ptr<const TeamSetData> GetTeamSet(std::string_view slotID) const { return nullptr; }

  // Design tables: the character row (as the game's row class), a team skill-tree node, the
  // character's resource row; null without a row.
  virtual std::shared_ptr<CharacterData> GetCharacterData(int characterID) const { return nullptr; }
  virtual std::shared_ptr<TeamSkillTreeData> GetTeamSkillTreeData(int nodeID) const { return nullptr; }
  virtual std::shared_ptr<CharacterResourceData> GetCharacterResourceData(int characterID) const { return nullptr; }

  // The game's text colours by rarity (the colour configuration).
  virtual std::vector<Engine::Color> TextRarityColor() const { return {}; }

  // The game controller: the equipment-inventory event, and a stacking pop-up of obtained
  // items. Without screens the pop-up is dropped and onComplete runs at once.
  virtual void EquipInventoryChanged() const {}
  virtual void AddStackingPopUp(int viewId, std::vector<ItemDataPtr> items, std::function<void()> onComplete,
                                bool waitAFrame) const;

  // Null goes back to the base source. Reset with the process-wide singletons.
  static void Set(std::shared_ptr<const AccountSource> source);
  static const AccountSource& Get();
};

}  // namespace Data
