/*
 * Provides a session held in plain fields and the fixture that installs it for the data tests. The
 * fixture creates the session, registers it as the current account source and keeps a typed
 * pointer to it, so a field changed by a test is what the code under test reads on its next call.
 * Lookups by id return null for an unknown one, and events and pop-ups are recorded so that tests
 * can inspect them. Derived fixtures have to run this SetUp before touching `source`.
 */
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Programme/Data/AccountSource.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/CharacterSettingData.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/Data/EquipmentSettingData.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/TeamSetData.h"
#include "Programme/Data/TeamSkillTreeData.h"
#include "engine/json/JSONNode.h"
#include "tests/support/TestWorld.h"

namespace Korvane::Testing {

// A signed-in session made of plain fields, with the controller's event and pop-ups recorded.
class TestAccountSource : public Data::AccountSource {
 public:
  Data::GameSettingDataPtr setting = std::make_shared<Data::GameSettingData>();
  std::map<int, Data::CharacterSettingDataPtr> characterSettings;
  std::map<int, Data::EquipmentSettingDataPtr> equipmentSettings;
  Data::InventoryDataPtr inventory = std::make_shared<Data::InventoryData>();
  // Rank also caps character levels, so a test that needs a higher level has to raise it.
  int rank = 1;
  int gold = 0;
  std::vector<std::string> currEquippings;
  std::map<std::string, std::shared_ptr<TeamSetData>> teamSets;
  std::map<int, std::shared_ptr<Data::CharacterData>> characterRows;
  std::map<int, Data::TeamSkillTreeDataPtr> skillTree;
  std::vector<Engine::Color> colors;

  struct PopUp {
    int viewId;
    std::vector<Data::ItemDataPtr> items;
    bool waitAFrame;
  };
  // Mutable because the source's interface is const, including the calls that report events.
  mutable int equipEvents = 0;
  mutable std::vector<PopUp> popUps;

  std::shared_ptr<const Data::GameSettingData> Setting() const override { return setting; }
  // Uses find, since indexing the map would insert an empty entry and is not possible in a const
  // method.
  std::shared_ptr<Data::CharacterSettingData> GetCharacterSetting(int id) const override {
    auto it = characterSettings.find(id);
    return it == characterSettings.end() ? nullptr : it->second;
  }
  std::shared_ptr<Data::EquipmentSettingData> GetEquipmentSetting(int id) const override {
    auto it = equipmentSettings.find(id);
    return it == equipmentSettings.end() ? nullptr : it->second;
  }
  // A borrowed pointer: it is valid until a test replaces `inventory`, so it should be fetched
  // again afterwards.
  Data::InventoryData* Inventory() const override { return inventory.get(); }
  int Rank() const override { return rank; }
  int Gold() const override { return gold; }
  std::vector<std::string> CurrEquippings() const override { return currEquippings; }
  std::shared_ptr<const TeamSetData> GetTeamSet(std::string_view slotID) const override {
    // The map is keyed by std::string and its default comparison takes no string_view, hence the
    // copy.
    auto it = teamSets.find(std::string(slotID));
    return it == teamSets.end() ? nullptr : it->second;
  }
  std::shared_ptr<Data::CharacterData> GetCharacterData(int id) const override {
    auto it = characterRows.find(id);
    return it == characterRows.end() ? nullptr : it->second;
  }
  std::shared_ptr<Data::TeamSkillTreeData> GetTeamSkillTreeData(int id) const override {
    auto it = skillTree.find(id);
    return it == skillTree.end() ? nullptr : it->second;
  }
  std::vector<Engine::Color> TextRarityColor() const override { return colors; }
  void EquipInventoryChanged() const override { ++equipEvents; }
  void AddStackingPopUp(int viewId, std::vector<Data::ItemDataPtr> items, std::function<void()> onComplete,
                        bool waitAFrame) const override {
    // Recorded first, then completed at once, so code waiting on the callback finishes within the
    // same call. waitAFrame is kept for inspection but causes no delay.
    popUps.push_back({viewId, std::move(items), waitAFrame});
    // Calling an empty std::function throws, so callers may leave it out.
    if (onComplete) onComplete();
  }
};

// A fresh world and a fresh session for every test.
class AccountTest : public WorldTest {
 protected:
  // The world comes first, then the session. Replacing the source for each test keeps one test's
  // data from reaching the next.
  void SetUp() override {
    WorldTest::SetUp();
    source = std::make_shared<TestAccountSource>();
    Data::AccountSource::Set(source);
  }

  // Looks the inventory up on each call, so it follows a test that swaps in a new one.
  Data::InventoryData& inventory() { return *source->inventory; }

  // Settings of an equipment kind of a slot type.
  Data::EquipmentSettingDataPtr AddEquipmentKind(int kind, Game::GameEnum::EquipmentType type, int baseHP = 0,
                                                 int baseATK = 0) {
    auto setting = std::make_shared<Data::EquipmentSettingData>();
    setting->id = kind;
    setting->equipmentType = type;
    setting->baseHP = baseHP;
    setting->baseATK = baseATK;
    // The stored and returned pointers are the same object, so callers can go on filling in break
    // levels and attribute keys. Adding a kind again replaces its settings.
    source->equipmentSettings[kind] = setting;
    return setting;
  }

  // A piece of a kind and rarity, with the rarity in its info text.
  static Data::EquipmentServerDataPtr Piece(const std::string& id, int kind, int rarity, int level = 1) {
    // The piece is made from an item the way a real record is, and is not put into the inventory;
    // tests that need it there add it themselves.
    Data::ItemData item;
    item.id = id;
    item.itemType = static_cast<int>(Game::GameEnum::ItemType::Equipment);
    item.subID = kind;
    item.quantity = 1;
    item.info = R"({"rarity":)" + std::to_string(rarity) + R"(,"level":)" + std::to_string(level) + "}";
    return Data::EquipmentServerData::CastFromItemData(&item);
  }

  std::shared_ptr<TestAccountSource> source;
};

}  // namespace Korvane::Testing
