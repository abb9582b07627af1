/*
 * Defines the integer codes and spellings that the rest of the game shares for items, tasks,
 * equipment, elements and languages. Each enum has a fixed 32-bit base, so a raw number from a
 * record can be cast to it even when no enumerator matches. After the namespace closes, one name
 * table per enum maps values to text. GameEnumExtension::NameOf reads names through
 * Engine::EnumName and falls back to the decimal number, while ItemData and GameEnumExtension work
 * on the numbers themselves.
 */
#pragma once
#include <cstdint>
#include <string_view>
#include <utility>

#include "engine/core/EnumNames.h"

namespace Game {

// The game's shared vocabulary. The numbers travel in server payloads and design tables and
// several names become localization terms or sprite names, so neither is ever changed.
struct GameEnum {
  // The struct is only a scope for the nested enums, which are reached as GameEnum::ItemType and
  // so on.
  GameEnum() = delete;

  // GameEnumExtension sorts these values by numeric range: 1 to 3 are currencies, 5 to 9 and 11 to
  // 16 stackable. A new value therefore needs those ranges checked as well as a name entry below.
  // The number is also the first part of a stack's id, so Ticket with sub id 2 is "5_2".
  enum class ItemType : std::int32_t {
    // Also what ItemData::DecodeItemID reports for an id that does not split into exactly two
    // parts.
    NONE = 0,
    Gem = 1,
    Gold = 2,
    Stone = 3,
    // Neither currency nor stackable, so ItemData builds an empty id for it; StaminaRecover (13)
    // does stack.
    Stamina = 4,
    Ticket = 5,
    CharacterExp = 6,
    CharacterGrade = 7,
    ReinforceStone = 8,
    ForgeMaterial = 9,
    // Sits in the gap between the two stackable ranges, so its id is not built from type and sub
    // id.
    Equipment = 10,
    Character = 11,
    CharacterLimitBreak = 12,
    StaminaRecover = 13,
    EventItem = 14,
    EquipmentAsh = 15,
    Trophy = 16,
    // Lies just past the last stackable value, 16, and so gets no built id either.
    ItemContainer_Unique = 17,
  };

  // No enumerator has the value 0, so a zero-initialised variable of this type matches neither
  // kind and has no name.
  enum class GemType : std::int32_t { Gem_Paid = 1, Gem_Free = 2 };

  enum class TicketType : std::int32_t { Premium = 1, Normal = 2 };

  // These values form the last two digits of CharacterGradeType.
  enum class CommonSMLType : std::int32_t { S = 1, M = 2, L = 3 };

  // These values form the hundreds of CharacterGradeType; NONE has no grade values there.
  enum class ElementType : std::int32_t { NONE = 0, Fire = 1, Water = 2, Wind = 3, Earth = 4, Light = 5, Chaos = 6 };

  // Element value times 100 plus the size value.
  enum class CharacterGradeType : std::int32_t {
    // For example, Water (2) with size L (3) is 2 x 100 + 3 = 203; dividing by 100 gives the
    // element back and the remainder gives the size.
    Fire_S = 101, Fire_M = 102, Fire_L = 103,
    Water_S = 201, Water_M = 202, Water_L = 203,
    Wind_S = 301, Wind_M = 302, Wind_L = 303,
    Earth_S = 401, Earth_M = 402, Earth_L = 403,
    Light_S = 501, Light_M = 502, Light_L = 503,
    Chaos_S = 601, Chaos_M = 602, Chaos_L = 603,
  };

  // 12 to 16 are not defined.
  enum class TaskType : std::int32_t {
    // The name is part of a localization key: Login is looked up as "UI/TaskType_Login", so
    // renaming an enumerator changes the term that is requested.
    Login = 1,
    JoinBattle = 2,
    UseStamina = 3,
    KillEnemy = 4,
    KillBoss = 5,
    UseGold = 6,
    LevelUpCharacter = 7,
    LevelUpEquipment = 8,
    FinishDailyMission = 9,
    GradeUpCharacter = 10,
    GradeUpEquipment = 11,
    // A value from the gap before this one has no name, so 12 would be looked up as
    // "UI/TaskType_12".
    ClearStage = 17,
  };

  // Starts at 0, so a zero-initialised value reads as Basic.
  enum class MissionPassClass : std::int32_t { Basic = 0, VIP = 1, VVIP = 2 };

  // 1 to 6 are the slot positions with inline icon tags; 7 to 12 the kinds the equipment
  // screens lay out.
  enum class EquipmentType : std::int32_t {
    UNDEFINED = 0,
    Weapon = 1,
    Core = 2,
    Up = 3,
    Down = 4,
    Left = 5,
    Right = 6,
    Katana = 7,
    Armor = 8,
    Necklace = 9,
    Belt = 10,
    Ring = 11,
    Skill = 12,
  };

  enum class BundleType : std::int32_t { Daily = 1, Weekly = 2, Monthly = 3, Rank = 4, Event = 5 };

  // Not interchangeable with BundleType: Daily is 2 here but 1 there, and a cast between the two
  // would shift the period.
  enum class ExchangeType : std::int32_t { Normal = 1, Daily = 2, Weekly = 3, Monthly = 4 };

  enum class BattleRatingType : std::int32_t { TimeCount = 1, DieCount = 2 };

  enum class LanguageType : std::int32_t { EN = 1, ZH = 2, ZH_CN = 3, JA = 4, KO = 5 };

  // GameEnumExtension::EquipmentRarityToDisplay gives Mythic to every rarity outside 1 to 10, zero
  // and negatives included.
  enum class EquipmentDisplayRarity : std::int32_t { Normal = 0, Great = 1, Rare = 2, Epic = 3, Legendary = 4, Mythic = 5 };
};

}  // namespace Game

// Names as text, spelled exactly as declared.
#define KORVANE_GAME_ENUM_NAMES(Enum, ...)                                        \
  template <>                                                                     \
  struct Engine::EnumNames<Game::GameEnum::Enum> {                                \
    using E = Game::GameEnum::Enum;                                               \
    static constexpr std::pair<E, std::string_view> entries[] = {__VA_ARGS__};    \
  };

// The tables are kept by hand: an enumerator added above without a pair here still compiles, but
// NameOf then returns its number. They stand outside namespace Game because they specialise a
// template of namespace Engine. The macro is variadic because braces do not protect commas from
// the preprocessor; each pair is split into separate arguments and __VA_ARGS__ joins them again.
KORVANE_GAME_ENUM_NAMES(ItemType, {E::NONE, "NONE"}, {E::Gem, "Gem"}, {E::Gold, "Gold"}, {E::Stone, "Stone"},
                        {E::Stamina, "Stamina"}, {E::Ticket, "Ticket"}, {E::CharacterExp, "CharacterExp"},
                        {E::CharacterGrade, "CharacterGrade"}, {E::ReinforceStone, "ReinforceStone"},
                        {E::ForgeMaterial, "ForgeMaterial"}, {E::Equipment, "Equipment"},
                        {E::Character, "Character"}, {E::CharacterLimitBreak, "CharacterLimitBreak"},
                        {E::StaminaRecover, "StaminaRecover"}, {E::EventItem, "EventItem"},
                        {E::EquipmentAsh, "EquipmentAsh"}, {E::Trophy, "Trophy"},
                        {E::ItemContainer_Unique, "ItemContainer_Unique"})
KORVANE_GAME_ENUM_NAMES(GemType, {E::Gem_Paid, "Gem_Paid"}, {E::Gem_Free, "Gem_Free"})
KORVANE_GAME_ENUM_NAMES(TicketType, {E::Premium, "Premium"}, {E::Normal, "Normal"})
KORVANE_GAME_ENUM_NAMES(CommonSMLType, {E::S, "S"}, {E::M, "M"}, {E::L, "L"})
KORVANE_GAME_ENUM_NAMES(ElementType, {E::NONE, "NONE"}, {E::Fire, "Fire"}, {E::Water, "Water"}, {E::Wind, "Wind"},
                        {E::Earth, "Earth"}, {E::Light, "Light"}, {E::Chaos, "Chaos"})
KORVANE_GAME_ENUM_NAMES(CharacterGradeType, {E::Fire_S, "Fire_S"}, {E::Fire_M, "Fire_M"}, {E::Fire_L, "Fire_L"},
                        {E::Water_S, "Water_S"}, {E::Water_M, "Water_M"}, {E::Water_L, "Water_L"},
                        {E::Wind_S, "Wind_S"}, {E::Wind_M, "Wind_M"}, {E::Wind_L, "Wind_L"},
                        {E::Earth_S, "Earth_S"}, {E::Earth_M, "Earth_M"}, {E::Earth_L, "Earth_L"},
                        {E::Light_S, "Light_S"}, {E::Light_M, "Light_M"}, {E::Light_L, "Light_L"},
                        {E::Chaos_S, "Chaos_S"}, {E::Chaos_M, "Chaos_M"}, {E::Chaos_L, "Chaos_L"})
KORVANE_GAME_ENUM_NAMES(TaskType, {E::Login, "Login"}, {E::JoinBattle, "JoinBattle"}, {E::UseStamina, "UseStamina"},
                        {E::KillEnemy, "KillEnemy"}, {E::KillBoss, "KillBoss"}, {E::UseGold, "UseGold"},
                        {E::LevelUpCharacter, "LevelUpCharacter"}, {E::LevelUpEquipment, "LevelUpEquipment"},
                        {E::FinishDailyMission, "FinishDailyMission"}, {E::GradeUpCharacter, "GradeUpCharacter"},
                        {E::GradeUpEquipment, "GradeUpEquipment"}, {E::ClearStage, "ClearStage"})
KORVANE_GAME_ENUM_NAMES(MissionPassClass, {E::Basic, "Basic"}, {E::VIP, "VIP"}, {E::VVIP, "VVIP"})
KORVANE_GAME_ENUM_NAMES(EquipmentType, {E::UNDEFINED, "UNDEFINED"}, {E::Weapon, "Weapon"}, {E::Core, "Core"},
                        {E::Up, "Up"}, {E::Down, "Down"}, {E::Left, "Left"}, {E::Right, "Right"},
                        {E::Katana, "Katana"}, {E::Armor, "Armor"}, {E::Necklace, "Necklace"}, {E::Belt, "Belt"},
                        {E::Ring, "Ring"}, {E::Skill, "Skill"})
KORVANE_GAME_ENUM_NAMES(BundleType, {E::Daily, "Daily"}, {E::Weekly, "Weekly"}, {E::Monthly, "Monthly"},
                        {E::Rank, "Rank"}, {E::Event, "Event"})
KORVANE_GAME_ENUM_NAMES(ExchangeType, {E::Normal, "Normal"}, {E::Daily, "Daily"}, {E::Weekly, "Weekly"},
                        {E::Monthly, "Monthly"})
KORVANE_GAME_ENUM_NAMES(BattleRatingType, {E::TimeCount, "TimeCount"}, {E::DieCount, "DieCount"})
KORVANE_GAME_ENUM_NAMES(LanguageType, {E::EN, "EN"}, {E::ZH, "ZH"}, {E::ZH_CN, "ZH_CN"}, {E::JA, "JA"},
                        {E::KO, "KO"})
KORVANE_GAME_ENUM_NAMES(EquipmentDisplayRarity, {E::Normal, "Normal"}, {E::Great, "Great"}, {E::Rare, "Rare"},
                        {E::Epic, "Epic"}, {E::Legendary, "Legendary"}, {E::Mythic, "Mythic"})

#undef KORVANE_GAME_ENUM_NAMES
