/*
 * Turns item data into what the item cards draw: sprite names, frame colours, label texts and
 * sizes. Sprite lookups go from the specific to the general and end at the configured default
 * icon, with a shared set limiting the warnings about types that have no entry. Single pictures
 * get an atlas of their own once their size is known from the PNG header. On a reused amount label
 * RestoreQuantityColor goes before WriteOwnedAmount, which may turn the label red.
 */
#include "Programme/UI/Items/ItemWidgetParts.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/UI/GameConfigAssets.h"
#include "engine/assets/Assets.h"
#include "engine/core/Singletons.h"
#include "engine/assets/ContentFile.h"
#include "engine/ui/Sprite.h"

namespace Game::ItemWidgetParts {

namespace {

// The (list, type) pairs already warned of, once per run (a reset starts a run afresh).
std::set<std::pair<std::string, int>>& Warned() {
  // The set is created on first use and not deleted, so it stays usable during static destruction.
  static auto* warned = [] {
    Engine::Singletons::Register([] { Warned().clear(); });
    return new std::set<std::pair<std::string, int>>();
  }();
  return *warned;
}

// The entry of an equipment list by type (Katana 7 first), or null for the old types.
const std::string* ByEquipType(const std::vector<std::string>& list, GameEnum::EquipmentType type, const char* listName) {
  // With Katana at 7, type 9 gives index 2, while type 3 gives -4 and fails the test below. The
  // returned pointer refers into the list itself, so it is good only while the list is unchanged.
  const int index = static_cast<int>(type) - static_cast<int>(GameEnum::EquipmentType::Katana);
  if (index >= 0 && static_cast<size_t>(index) < list.size()) return &list[static_cast<size_t>(index)];
  // The insert reports true only for a new pair, so a type lacking in both lists is warned of once
  // for each.
  if (Warned().insert({listName, static_cast<int>(type)}).second)
    RavikCommon::EditorDebug::LogWarning(std::string("Equipment type ") + std::to_string(static_cast<int>(type)) +
                                         " has no entry in " + listName + ": the default item sprite is shown");
  return nullptr;
}

}  // namespace

std::string ItemSpriteOrDefault(GameEnum::ItemType itemType, int subID) {
  if (Engine::SpritePtr s = GameCommon::GetItemSprite(itemType, subID)) return s->name;
  return SpriteConfig::Get().itemIconDefaultSprite;
}

std::string EquipTypeMarkSprite(GameEnum::EquipmentType type) {
  const SpriteConfig& config = SpriteConfig::Get();
  const std::string* s = ByEquipType(config.EquipTypeIconSprite, type, "EquipTypeIconSprite");
  return s ? *s : config.itemIconDefaultSprite;
}

std::string EquipmentSpriteOrTypeDefault(GameEnum::EquipmentType type, int subID) {
  if (Engine::SpritePtr s = GameCommon::GetItemSprite(GameEnum::ItemType::Equipment, subID)) return s->name;
  const SpriteConfig& config = SpriteConfig::Get();
  const std::string* s = ByEquipType(config.EquipIconDefaultSprite, type, "EquipIconDefaultSprite");
  return s ? *s : config.itemIconDefaultSprite;
}

namespace {

// The PNG signature, then IHDR's width and height (big-endian) at bytes 16 to 23; false for
// anything else or a size past 8192.
bool PngSize(std::string_view bytes, std::uint32_t& w, std::uint32_t& h) {
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return false;
  // The bytes go through unsigned char because a signed char from 0x80 up would spread its sign
  // into the higher bits. Bytes 0, 0, 2, 128 give 2 * 256 + 128 = 640. The length test above
  // covers the last read, byte 23.
  auto be32 = [&](size_t at) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
  };
  w = be32(16);
  h = be32(20);
  return w > 0 && h > 0 && w <= 8192 && h <= 8192;
}

// Registers the atlas `address` with one sprite "Whole" over a w x h texture of that name.
std::string RegisterWhole(const std::string& address, std::uint32_t w, std::uint32_t h) {
  auto sprite = std::make_shared<Engine::Sprite>();
  // The colon in the name lets SingleSprite pass this result through unchanged if it is handed
  // back.
  sprite->name = address + ":Whole";
  sprite->texture = address;
  sprite->textureSize = {static_cast<float>(w), static_cast<float>(h)};
  sprite->rect = Engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h));
  auto atlas = std::make_shared<Engine::SpriteAtlas>();
  atlas->name = address;
  atlas->sprites.emplace("Whole", sprite);
  Engine::Sprites::AddAtlas(address, atlas);
  return sprite->name;
}

}  // namespace

std::string SingleSprite(const std::string& address) {
  if (address.empty() || address.find(':') != std::string::npos) return address;
  // Sizes read once; the atlas is registered on every call, so a cleared sprite table
  // gets it back.
  static std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> sizes;
  // Failed addresses stay here for the rest of the process, so a missing picture costs one read
  // and one warning.
  static std::set<std::string> missing;
  if (missing.contains(address)) return {};
  auto found = sizes.find(address);
  if (found == sizes.end()) {
    std::string bytes, error;
    const auto status =
        Engine::ContentFile::Read(Engine::Assets::ContentRoot(), "resources/" + address + ".png", address, bytes, error);
    std::uint32_t w = 0, h = 0;
    if (status != Engine::ContentFile::Status::Ok || !PngSize(bytes, w, h)) {
      missing.insert(address);
      RavikCommon::EditorDebug::LogWarning("No picture at " + address + (error.empty() ? std::string() : ": " + error));
      return {};
    }
    found = sizes.emplace(address, std::make_pair(w, h)).first;
  }
  return RegisterWhole(address, found->second.first, found->second.second);
}

// Does not touch the caches of SingleSprite, so an address noted there as missing can still be
// registered from bytes.
std::string SingleSpriteFromPng(const std::string& address, std::string_view bytes) {
  std::uint32_t w = 0, h = 0;
  if (address.empty() || !PngSize(bytes, w, h)) return {};
  return RegisterWhole(address, w, h);
}

void SetRarityFrame(Engine::UIGradient* frame, int tier) {
  if (!frame) return;
  const auto& gradients = ColorConfig::Get().itemRarityGradient;
  if (gradients.empty()) {
    RavikCommon::EditorDebug::LogError("SetRarityFrame: the colour configuration has no item rarity gradients");
    return;
  }
  // With five gradients, tier 9 reads index 4 and tier -2 reads index 0. An empty table has to be
  // ruled out first, as the upper bound would be -1, below the lower one.
  const ColorGradient& g = gradients[static_cast<size_t>(std::clamp(tier, 0, static_cast<int>(gradients.size()) - 1))];
  frame->colorFrom = g.Evaluate(0);
  frame->colorTo = g.Evaluate(1);
  if (auto* graphic = frame->gameObject()->GetComponent<Engine::Graphic>()) graphic->SetVerticesDirty();
}

void SetSubRarity(Engine::Component* labelRoot, Engine::Text* label, int rarity) {
  const int sub = GameCommon::CalculateEquipmentSubRarity(rarity);
  Show(labelRoot, sub > 0);
  if (label) label->SetText(GameCommon::ToRomanNumeral(sub));
}

void RestoreQuantityColor(Engine::Text* label, Engine::Color& normalColor) {
  if (!label) return;
  // The caller keeps normalColor for its label and starts it at all zeros, which stands for not
  // yet captured.
  if (normalColor == Engine::Color(0, 0, 0, 0))
    normalColor = label->color();
  else
    label->SetColor(normalColor);
}

void WriteOwnedAmount(Engine::Text* label, int ownedAmount) {
  if (!label) return;
  const std::string& shown = label->text();
  if (shown.empty()) {
    label->SetText(std::to_string(ownedAmount));
    return;
  }
  // The whole text must be one integer: "12" passes, while "x12" and "3/12" leave characters
  // unread and are refused. This method writes those forms itself, so the required amount has to
  // be set on the label again before another call.
  int required = 0;
  const char* end = shown.data() + shown.size();
  auto [ptr, ec] = std::from_chars(shown.data(), end, required);
  if (ec != std::errc() || ptr != end) {
    RavikCommon::EditorDebug::LogError("quantityLabel cannot parse to int");
    return;
  }
  if (ownedAmount < 0) {
    label->SetText("x" + std::to_string(required));
    return;
  }
  // Owning 3 of 12 gives a red "3/12"; owning 12 leaves the colour as it was.
  if (ownedAmount < required) label->SetColor(kShortColor);
  label->SetText(std::to_string(ownedAmount) + "/" + std::to_string(required));
}

// The cache must belong to this owner, because a filled one is returned without looking at the
// owner.
Engine::LayoutElement* LayoutElementOf(Engine::Component* owner, Engine::Ref<Engine::LayoutElement>& cache) {
  if (!cache) {
    cache = owner->gameObject()->GetComponent<Engine::LayoutElement>();
    if (!cache) cache = owner->gameObject()->AddComponent<Engine::LayoutElement>();
  }
  return cache.get();
}

Engine::CanvasGroup* CanvasGroupOf(Engine::Component* owner, Engine::Ref<Engine::CanvasGroup>& cache) {
  if (!cache) {
    cache = owner->gameObject()->GetComponent<Engine::CanvasGroup>();
    if (!cache) cache = owner->gameObject()->AddComponent<Engine::CanvasGroup>();
  }
  return cache.get();
}

// The size goes to the rect and to the layout element's preferred size, so both hold the same
// values.
void SetSize(Engine::Component* owner, Engine::Ref<Engine::LayoutElement>& cache, Engine::Vector2 size) {
  if (auto* rt = dynamic_cast<Engine::RectTransform*>(owner->transform())) rt->SetSizeDelta(size);
  Engine::LayoutElement* le = LayoutElementOf(owner, cache);
  le->preferredWidthValue = size.x;
  le->preferredHeightValue = size.y;
}

}  // namespace Game::ItemWidgetParts
