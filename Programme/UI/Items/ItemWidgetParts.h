#pragma once
#include <string>
#include <string_view>

#include "Programme/Core/Scripts/GameEnum.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/math/Color.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Engine {
class CanvasGroup;
class LayoutElement;
class RectTransform;
}  // namespace Engine

// What the item cards share: showing parts, sprites with their fallbacks, rarity frames and
// sizes.
namespace Game::ItemWidgetParts {

// The level colour at or above the maximum level (255, 105, 95).
inline const Engine::Color kMaxLevelColor{1.0f, 0.4117647f, 0.37254903f, 1.0f};
inline const Engine::Color kShortColor{1.0f, 0.0f, 0.0f, 1.0f};

inline void Show(Engine::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}
inline void Show(Engine::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

// The item's sprite name, or the configured default item sprite.
std::string ItemSpriteOrDefault(GameEnum::ItemType itemType, int subID);
// The equipment-type mark; the old types 1 to 6 (and anything outside the list) read the
// default item sprite with one warning per type.
std::string EquipTypeMarkSprite(GameEnum::EquipmentType type);
// The equipment sprite of a sub id, else the type's default sprite (old types as above).
std::string EquipmentSpriteOrTypeDefault(GameEnum::EquipmentType type, int subID);

// A picture by its asset address ("Icons/Character/Kaede": the PNG under resources/) as one
// sprite over the whole texture, registered once; a sprite name ("atlas:sprite") passes
// through. Empty, with one warning, when no readable picture is there.
std::string SingleSprite(const std::string& address);
// The same sprite from the picture's PNG bytes already loaded (an asset of the catalogue); empty
// when they are no PNG.
std::string SingleSpriteFromPng(const std::string& address, std::string_view bytes);

// The frame of a display tier (clamped into the colour table); the graphic is redrawn.
void SetRarityFrame(Engine::UIGradient* frame, int tier);
// The Roman sub-rarity of an equipment rarity: the label object shows only above 0.
void SetSubRarity(Engine::Component* labelRoot, Engine::Text* label, int rarity);

// The amount label's colour: the first call keeps the template's, later ones restore it.
void RestoreQuantityColor(Engine::Text* label, Engine::Color& normalColor);

// Required / owned amounts on a label that holds the required amount.
void WriteOwnedAmount(Engine::Text* label, int ownedAmount);

// The cached layout element and canvas group, created on first use.
Engine::LayoutElement* LayoutElementOf(Engine::Component* owner, Engine::Ref<Engine::LayoutElement>& cache);
Engine::CanvasGroup* CanvasGroupOf(Engine::Component* owner, Engine::Ref<Engine::CanvasGroup>& cache);
void SetSize(Engine::Component* owner, Engine::Ref<Engine::LayoutElement>& cache, Engine::Vector2 size);

}  // namespace Game::ItemWidgetParts
