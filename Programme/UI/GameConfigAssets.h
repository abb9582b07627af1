/*
 * Holds the game's colour and sprite tables as plain structs whose members are filled from JSON
 * assets by field name. Each struct lists its members in VisitFields, and its static Get returns
 * one shared, read-only instance that is loaded on the first call. GameConfig is a thin front that
 * forwards to those two Get methods. Members keep their empty defaults when the asset can't be
 * loaded, so callers have to cope with empty strings and short lists.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Programme/Core/Scripts/GameEnum.h"
#include "engine/math/Color.h"

namespace Game {

// Colour keys of a gradient, spread evenly from 0 to 1.
struct ColorGradient {
  // Spacing depends on the count alone: three keys sit at 0, 0.5 and 1, so adding a key moves the
  // inner ones.
  std::vector<Engine::Color> colorKeys;
  template <class V>
  void VisitFields(V& v) {
    v("colorKeys", colorKeys);
  }
  // Clamps t to 0..1 and blends the two neighbouring keys. No keys gives white; a single key, or a
  // t that is not finite, gives the first key.
  Engine::Color Evaluate(float t) const;
};

// The colour tables by rarity and grade ("GameConfig/ColorConfig").
struct ColorConfig {
  // These lists have no fixed length here, so check the size before indexing with a rarity or
  // grade.
  std::vector<Engine::Color> runtimeAbilityRarityColor;
  std::vector<ColorGradient> runtimeAbilityRarityGradient;
  // The gradient lists hold a whole ColorGradient per entry, to be sampled with Evaluate, while
  // the plain lists hold one flat colour per entry.
  std::vector<ColorGradient> itemRarityGradient;
  std::vector<Engine::Color> itemRarityColor;
  std::vector<Engine::Color> gradeColor;
  std::vector<Engine::Color> textRarityColor;
  std::vector<Engine::Color> attributeRarityColor;
  template <class V>
  void VisitFields(V& v) {
    // The string is the key the visitor receives for the member. A member left out of this list is
    // not reached by loading and keeps its default.
    v("runtimeAbilityRarityColor", runtimeAbilityRarityColor);
    v("runtimeAbilityRarityGradient", runtimeAbilityRarityGradient);
    v("itemRarityGradient", itemRarityGradient);
    v("itemRarityColor", itemRarityColor);
    v("gradeColor", gradeColor);
    v("textRarityColor", textRarityColor);
    v("attributeRarityColor", attributeRarityColor);
  }
  // LoadConfig reads this constant through its template parameter, both to find the asset and to
  // prefix its log messages, so each configuration struct needs one.
  static constexpr const char* ResourcePath = "GameConfig/ColorConfig";
  // Loaded once; a missing or unreadable asset logs an error and gives empty tables.
  static const ColorConfig& Get();
};

// The game's sprites by name ("atlas:sprite", "GameConfig/SpriteConfig"): currencies and
// items, the mission grades, the ad button, and the lists of equipment defaults, level-up
// materials and equipment-type icons.
struct SpriteConfig {
  std::string gold;
  std::string gem;
  std::string gem_Paid;
  std::string gem_Free;
  std::string stone;
  std::string stamina;
  std::string staminaRecover;
  std::string ticket_Premium;
  std::string ticket_Normal;
  std::string characterExp_S;
  std::string characterExp_M;
  std::string characterExp_L;
  // CharacterGradeSprite points at these eighteen strings from a table of six elements by three
  // sizes. A new element or size needs a member, a VisitFields line, a table entry and wider range
  // checks there.
  std::string characterGrade_Fire_S;
  std::string characterGrade_Fire_M;
  std::string characterGrade_Fire_L;
  std::string characterGrade_Water_S;
  std::string characterGrade_Water_M;
  std::string characterGrade_Water_L;
  std::string characterGrade_Wind_S;
  std::string characterGrade_Wind_M;
  std::string characterGrade_Wind_L;
  std::string characterGrade_Earth_S;
  std::string characterGrade_Earth_M;
  std::string characterGrade_Earth_L;
  std::string characterGrade_Light_S;
  std::string characterGrade_Light_M;
  std::string characterGrade_Light_L;
  std::string characterGrade_Chaos_S;
  std::string characterGrade_Chaos_M;
  std::string characterGrade_Chaos_L;
  std::string ReinforceStone_S;
  std::string ReinforceStone_M;
  std::string ReinforceStone_L;
  std::string ForgeMaterial_S;
  std::string ForgeMaterial_M;
  std::string ForgeMaterial_L;
  std::string equipmentAsh;
  std::string trophy;
  std::string watchAdSprite;
  std::string Grade_S;
  std::string Grade_A;
  std::string Grade_B;
  std::string Grade_C;
  std::string itemIconDefaultSprite;
  // Unlike the named sprites above, these three are lists whose length comes from the asset, so an
  // index must be checked against the size.
  std::vector<std::string> EquipIconDefaultSprite;
  std::vector<std::string> EquipLevelUpMatSprite;
  std::vector<std::string> EquipTypeIconSprite;
  template <class V>
  void VisitFields(V& v) {
    v("gold", gold);
    v("gem", gem);
    v("gem_Paid", gem_Paid);
    v("gem_Free", gem_Free);
    v("stone", stone);
    v("stamina", stamina);
    v("staminaRecover", staminaRecover);
    v("ticket_Premium", ticket_Premium);
    v("ticket_Normal", ticket_Normal);
    v("characterExp_S", characterExp_S);
    v("characterExp_M", characterExp_M);
    v("characterExp_L", characterExp_L);
    v("characterGrade_Fire_S", characterGrade_Fire_S);
    v("characterGrade_Fire_M", characterGrade_Fire_M);
    v("characterGrade_Fire_L", characterGrade_Fire_L);
    v("characterGrade_Water_S", characterGrade_Water_S);
    v("characterGrade_Water_M", characterGrade_Water_M);
    v("characterGrade_Water_L", characterGrade_Water_L);
    v("characterGrade_Wind_S", characterGrade_Wind_S);
    v("characterGrade_Wind_M", characterGrade_Wind_M);
    v("characterGrade_Wind_L", characterGrade_Wind_L);
    v("characterGrade_Earth_S", characterGrade_Earth_S);
    v("characterGrade_Earth_M", characterGrade_Earth_M);
    v("characterGrade_Earth_L", characterGrade_Earth_L);
    v("characterGrade_Light_S", characterGrade_Light_S);
    v("characterGrade_Light_M", characterGrade_Light_M);
    v("characterGrade_Light_L", characterGrade_Light_L);
    v("characterGrade_Chaos_S", characterGrade_Chaos_S);
    v("characterGrade_Chaos_M", characterGrade_Chaos_M);
    v("characterGrade_Chaos_L", characterGrade_Chaos_L);
    v("ReinforceStone_S", ReinforceStone_S);
    v("ReinforceStone_M", ReinforceStone_M);
    v("ReinforceStone_L", ReinforceStone_L);
    v("ForgeMaterial_S", ForgeMaterial_S);
    v("ForgeMaterial_M", ForgeMaterial_M);
    v("ForgeMaterial_L", ForgeMaterial_L);
    v("equipmentAsh", equipmentAsh);
    v("trophy", trophy);
    v("watchAdSprite", watchAdSprite);
    v("Grade_S", Grade_S);
    v("Grade_A", Grade_A);
    v("Grade_B", Grade_B);
    v("Grade_C", Grade_C);
    v("itemIconDefaultSprite", itemIconDefaultSprite);
    v("EquipIconDefaultSprite", EquipIconDefaultSprite);
    v("EquipLevelUpMatSprite", EquipLevelUpMatSprite);
    v("EquipTypeIconSprite", EquipTypeIconSprite);
  }
  // The characterGrade_<Element>_<Size> sprite of a grade sub id; null for other numbers.
  const std::string* CharacterGradeSprite(GameEnum::CharacterGradeType grade) const;
  static constexpr const char* ResourcePath = "GameConfig/SpriteConfig";
  // Shares the loading path of ColorConfig::Get but has its own slot, so either table can load or
  // fail without the other.
  static const SpriteConfig& Get();
};

// The two configuration assets, loaded from the built-in resources on first use and kept.
class GameConfig {
 public:
  // Only static access is meant, so no instance can be made.
  GameConfig() = delete;
  // The leading :: is needed because inside this class the plain name ColorConfig means this
  // method, which hides the struct.
  static const ::Game::ColorConfig& ColorConfig() { return ::Game::ColorConfig::Get(); }
  static const ::Game::SpriteConfig& SpriteConfig() { return ::Game::SpriteConfig::Get(); }
};

}  // namespace Game
