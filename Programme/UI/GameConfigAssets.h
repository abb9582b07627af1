#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace Game {

// Colour keys of a gradient, spread evenly from 0 to 1.
struct ColorGradient {
  std::vector<Engine::Color> colorKeys;
  template <class V>
  void VisitFields(V& v) {
    v("colorKeys", colorKeys);
  }
  Engine::Color Evaluate(float t) const;
};

// The colour tables by rarity and grade ("GameConfig/ColorConfig").
struct ColorConfig {
  std::vector<Engine::Color> runtimeAbilityRarityColor;
  std::vector<ColorGradient> runtimeAbilityRarityGradient;
  std::vector<ColorGradient> itemRarityGradient;
  std::vector<Engine::Color> itemRarityColor;
  std::vector<Engine::Color> gradeColor;
  std::vector<Engine::Color> textRarityColor;
  std::vector<Engine::Color> attributeRarityColor;
  template <class V>
  void VisitFields(V& v) {
    v("runtimeAbilityRarityColor", runtimeAbilityRarityColor);
    v("runtimeAbilityRarityGradient", runtimeAbilityRarityGradient);
    v("itemRarityGradient", itemRarityGradient);
    v("itemRarityColor", itemRarityColor);
    v("gradeColor", gradeColor);
    v("textRarityColor", textRarityColor);
    v("attributeRarityColor", attributeRarityColor);
  }
  static constexpr const char* ResourcePath = "GameConfig/ColorConfig";
  // Loaded once; a missing or unreadable asset logs an error and gives empty tables.
  static const ColorConfig& Get();
};

// The sprites the common widgets take from configuration ("GameConfig/SpriteConfig").
struct SpriteConfig {
  std::string stoneSprite;
  std::string watchAdSprite;
  template <class V>
  void VisitFields(V& v) {
    v("stoneSprite", stoneSprite);
    v("watchAdSprite", watchAdSprite);
  }
  static constexpr const char* ResourcePath = "GameConfig/SpriteConfig";
  static const SpriteConfig& Get();
};

}  // namespace Game
