/*
 * Declares the requests that grow, equip or sell, with GrowthRequest as their common base. The
 * base offers the helpers for reading records and settling costs; each class below adds a path,
 * its parameters and an OnSuccess built on those helpers. Requests differ mainly in how the cost
 * is known: from the caller's materials, from a settings step, from consumed ids or from an amount
 * in the answer. What the answer is not asked for is kept in a member from construction until
 * OnSuccess.
 */
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Programme/API/ProjectApiBase.h"
#include "Programme/Data/CharacterServerData.h"
#include "Programme/Data/EquipmentServerData.h"

namespace API {

using CharacterCallback = std::function<void(Data::CharacterServerDataPtr)>;
using EquipmentCallback = std::function<void(Data::EquipmentServerDataPtr)>;
// Material item id -> count.
using MaterialDict = std::map<std::string, int>;

// Growth answers carry the changed record and the new gold total. A record that is missing or
// shorter than three characters of JSON reads as none; the steps needing it are skipped.
class GrowthRequest : public ProjectApiBase {
 protected:
  GrowthRequest() = default;
  static Data::CharacterServerDataPtr ReadCharacter(const Engine::JSONNode& data);
  static Data::EquipmentServerDataPtr ReadEquipment(const Engine::JSONNode& node);
  // Replaces the inventory's record of the same id; nothing when it has none.
  static void Replace(const Data::ItemDataPtr& record);
  // Lowers each owned material by its count; materials not owned are skipped.
  static void Deduct(const MaterialDict& materials);
  // Totals the list by item id and passes the sums to the overload above.
  static void Deduct(const std::vector<Data::ItemDataPtr>& items);
  // Treats "gold" as a new total, unlike API_BattleReport, where it is a gain.
  static void ApplyGold(const Engine::JSONNode& data);
};

// The caller picks the materials; the same dictionary is sent and, on success, deducted.
class API_LevelUpCharacter : public GrowthRequest {
 public:
  API_LevelUpCharacter(std::string characterID, MaterialDict itemDict, CharacterCallback onComplete);
  std::string GetApiPath() const override { return "/levelUpCharacter"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  // Kept as sent, because OnSuccess reads no material counts from the answer.
  MaterialDict itemCostDict_;
  CharacterCallback onComplete_;
};

// Asks for a target level without naming materials; on success only the record and the gold
// change.
class API_LevelUpCharacter_Project : public GrowthRequest {
 public:
  API_LevelUpCharacter_Project(std::string characterID, int targetLevel, CharacterCallback onComplete);
  std::string GetApiPath() const override { return "/levelUpCharacter_project"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  CharacterCallback onComplete_;
};

// The equipment counterpart of API_LevelUpCharacter; its record arrives under "eq" and not
// "character".
class API_LevelUpEquipment : public GrowthRequest {
 public:
  API_LevelUpEquipment(std::string equipmentID, MaterialDict itemDict, EquipmentCallback onComplete);
  std::string GetApiPath() const override { return "/levelUpEquipment"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  MaterialDict itemCostDict_;
  EquipmentCallback onComplete_;
};

// Sends a target level like the character version, but also deducts a material, by the answer's
// "MatRemoveAmount".
class API_LevelUpEquipment_Project : public GrowthRequest {
 public:
  API_LevelUpEquipment_Project(std::string equipmentID, int targetLevel, EquipmentCallback onComplete);
  std::string GetApiPath() const override { return "/levelUpEquipment_project"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  EquipmentCallback onComplete_;
};

// The material cost is looked up in the character's settings, not read from the answer.
class API_GradeUpCharacter : public GrowthRequest {
 public:
  API_GradeUpCharacter(std::string characterID, int currentGrade, CharacterCallback onComplete);
  std::string GetApiPath() const override { return "/gradeUpCharacter"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  // Zero-based index into gradeUpInfo; the same number is sent as "grade".
  int currentGrade_;
  CharacterCallback onComplete_;
};

// Works like API_GradeUpCharacter, with the equipment's own settings.
class API_GradeUpEquipment : public GrowthRequest {
 public:
  API_GradeUpEquipment(std::string equipmentID, int currentGrade, EquipmentCallback onComplete);
  std::string GetApiPath() const override { return "/gradeUpEquipment"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  int currentGrade_;
  EquipmentCallback onComplete_;
};

// Follows the grade-up pattern with breakLevelInfo as the step list.
class API_LimitBreakCharacter : public GrowthRequest {
 public:
  API_LimitBreakCharacter(std::string characterID, int currentBreakLevel, CharacterCallback onComplete);
  std::string GetApiPath() const override { return "/limitBreakCharacter"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  int currentBreakLevel_;
  CharacterCallback onComplete_;
};

// Paid with another piece of equipment, so no materials are deducted.
class API_LimitBreakEquipment : public GrowthRequest {
 public:
  API_LimitBreakEquipment(std::string equipmentID, std::string consumeEquipmentID, EquipmentCallback onComplete);
  std::string GetApiPath() const override { return "/limitBreakEquipment"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  // Names the piece to remove from the inventory once the request succeeds.
  std::string consumeEquipmentID_;
  EquipmentCallback onComplete_;
};

// Can consume several pieces and may bring material back through "returnMatData".
class API_AwakeEquipment : public GrowthRequest {
 public:
  API_AwakeEquipment(std::string equipmentID, std::optional<std::vector<std::string>> consumeEquipmentIDList,
                     EquipmentCallback onComplete);
  std::string GetApiPath() const override { return "/AwakeEquipment"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  // Empty when the caller gave no list; then nothing is removed on success.
  std::vector<std::string> consumed_;
  EquipmentCallback onComplete_;
};

// Trades equipment for ash and returned items; its callback carries no data, and gold is not
// applied.
class API_SellEquipment : public GrowthRequest {
 public:
  API_SellEquipment(std::optional<std::vector<std::string>> equipmentIDList, std::function<void()> onComplete);
  std::string GetApiPath() const override { return "/sellEquipment"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  std::vector<std::string> sold_;
  std::function<void()> onComplete_;
};

// One id per equipment slot; "" leaves a slot empty.
class API_EquipEquipment_Project : public GrowthRequest {
 public:
  API_EquipEquipment_Project(std::optional<std::vector<std::string>> equipmentIDList,
                             std::function<void(std::vector<Data::EquipmentServerDataPtr>)> onComplete);
  std::string GetApiPath() const override { return "/equipEquipment_project"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  // Gets the readable records only, so a position in the vector need not match the slot.
  std::function<void(std::vector<Data::EquipmentServerDataPtr>)> onComplete_;
};

// Equips for one character, though the answer may change several characters and pieces of
// equipment.
class API_EquipEquipment : public GrowthRequest {
 public:
  API_EquipEquipment(std::string characterID, std::optional<std::vector<std::string>> equipmentIDList,
                     std::optional<std::vector<int>> emptyTypeList,
                     std::function<void(Data::CharacterServerDataPtr, std::vector<Data::EquipmentServerDataPtr>)> onComplete);
  std::string GetApiPath() const override { return "/equipEquipment"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  // Picks the callback's character out of the answer's "characterList".
  std::string characterID_;
  // The character is null when the answer does not list it; the records hold no null entries.
  std::function<void(Data::CharacterServerDataPtr, std::vector<Data::EquipmentServerDataPtr>)> onComplete_;
};

}  // namespace API
