/*
 * Fills and animates the widgets for picking abilities: the segments of a dial, the icons of
 * picked abilities and the cells of a list. The Setup methods take an ability, load its picture
 * through LoadAbilityIcon and colour frames by its rarity; tap handlers then pass the stored
 * ability back to the caller's callback. Widget references are checked before use, so a layout may
 * leave parts out. Covers are moved by tweens tied to a target, and Setup kills a running tween
 * before it resets a cover, so that the two do not fight over it.
 */
#include "Programme/UI/PickAbility/PickAbilityWidgets.h"

#include <algorithm>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Scripts/DataExtension.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/RuntimeAbilityData.h"
#include "Programme/Database/RuntimeDB_Project.h"
#include "Programme/UI/GameConfigAssets.h"
#include "Programme/UI/Items/CharacterIcons.h"
#include "Programme/UI/Items/ItemWidgetParts.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffEntry.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffSystemUtility.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/tween/Tween.h"

namespace Game {

namespace {
// The id passed in must agree with the one on the widget's RESOURCE_INFO line in the header:
// AbilityDisplayIcon, for example, has 10200 in both places.
template <class T>
T* CreateById(int id, Engine::Transform* parent) {
  return RavikCommon::ResourcesController::Create<T>(RavikCommon::ResourceIdentifier(id), parent, true);
}
// Accepts null, so callers can pass an optional object without a check of their own.
void SetShown(Engine::GameObject* go, bool shown) {
  if (go) go->SetActive(shown);
}
}  // namespace

Engine::Color RuntimeAbilityRarityColor(int rarity) {
  const auto& colors = ColorConfig::Get().runtimeAbilityRarityColor;
  // An empty table has to leave here, because the clamp below would get an upper bound of -1 under
  // a lower bound of 0, which std::clamp does not allow.
  if (colors.empty()) return Engine::Color{1, 1, 1, 1};
  // With five colours, rarity 1 gives index 0 and rarity 5 gives 4, while rarity 0 is held at 0
  // and rarity 9 at 4.
  const int i = std::clamp(rarity - 1, 0, static_cast<int>(colors.size()) - 1);
  return colors[static_cast<size_t>(i)];
}

void SetAbilityRarityGradient(Engine::UIGradient* gradient, int rarity) {
  const auto& gradients = ColorConfig::Get().runtimeAbilityRarityGradient;
  if (!gradient || gradients.empty()) return;
  const ColorGradient& g = gradients[static_cast<size_t>(std::clamp(rarity - 1, 0, static_cast<int>(gradients.size()) - 1))];
  // Only the two ends of the configured gradient are carried over; colours set between them do not
  // reach the widget.
  gradient->colorFrom = g.Evaluate(0);
  gradient->colorTo = g.Evaluate(1);
  // The colours are applied to the graphic's vertices, so it is marked dirty to have them rebuilt.
  if (auto* graphic = gradient->gameObject()->GetComponent<Engine::Graphic>()) graphic->SetVerticesDirty();
}

// The result tells callers whether a picture was set. The dial segment relies on it to keep the
// template's frame colour and gradient when there was none.
bool LoadAbilityIcon(Engine::Image* image, const std::string& iconPath) {
  if (!image || iconPath.empty()) return false;
  // A texture address becomes one sprite over the whole picture; a missing picture keeps the
  // template's image.
  const std::string sprite = ItemWidgetParts::SingleSprite(iconPath);
  if (sprite.empty()) return false;
  image->SetSprite(sprite);
  return true;
}

std::string BuffDescriptionLines(const std::string& buffKey) {
  std::string text;
  for (const auto& [key, entry] : Ravik::GamePlay::BuffSystem::BuffSystemUtility::CreateBuffDict(buffKey)) {
    // A null entry adds nothing, not even a line break. Two entries described as One and Two give
    // One, a line break, then Two.
    if (!entry) continue;
    if (!text.empty()) text += "\n";
    text += entry->description;
  }
  return text;
}

// ---- arcs

void PickAbilityArcBase::SetCoverAlpha(float alpha) {
  for (auto& cover : coverList)
    if (cover) {
      Engine::Color c = cover->color();
      c.a = alpha;
      cover->SetColor(c);
    }
}

// SetCoverAlpha writes the same alpha to each cover, so the first one present can speak for them
// all.
float PickAbilityArcBase::CoverAlpha() const {
  for (const auto& cover : coverList)
    if (cover) return cover->color().a;
  return 0;
}

static void FadeCovers(PickAbilityArcBase* arc, float to) {
  // A quick select and deselect would otherwise leave two fades writing opposite values to the
  // same covers.
  Engine::Tween::Kill(arc);
  Engine::Ref<PickAbilityArcBase> self(arc);
  // The fade starts from the present alpha, not from a fixed end: a deselect that comes when the
  // covers are at 0.4 fades from 0.4 to 0. The lambdas test self on each call because the arc may
  // be gone before the tween ends.
  Engine::Tween::To([self] { return self ? self->CoverAlpha() : 0.0f; },
                    [self](float a) {
                      if (self) self->SetCoverAlpha(a);
                    },
                    to, PickAbilityArcBase::FadeTime)
      .SetUpdate(true)
      .SetTarget(arc);
}

void PickAbilityArcBase::OnSelected() { FadeCovers(this, 1); }
void PickAbilityArcBase::OnDeselect() { FadeCovers(this, 0); }
void PickAbilityArcBase::EnableButton() {
  if (button) button->SetEnabled(true);
}
void PickAbilityArcBase::DisableButton() {
  if (button) button->SetEnabled(false);
}

void PickAbilityArc::Setup(int index, AbilityPtr ability, std::function<void(AbilityPtr, PickAbilityArc*)> onSelect) {
  Index = index;
  data = std::move(ability);
  OnSelect = std::move(onSelect);
  // Without an ability the index, data and callback are still replaced, but the label, picture and
  // button keep what they had.
  if (!data) return;
  if (skillName) skillName->SetText(Translate::T("RuntimeAbility/" + data->key));
  if (LoadAbilityIcon(icon.get(), data->iconPath)) {
    if (frame) frame->SetColor(RuntimeAbilityRarityColor(data->rarity));
    SetAbilityRarityGradient(uIGradient.get(), data->rarity);
  }
  // The effect shows from rarity 3 upwards.
  SetShown(usefulSkillFX.get(), data->rarity > 2);
  Engine::Ref<PickAbilityArc> self(this);
  if (button)
    button->Setup([self] {
      if (self && self->OnSelect) self->OnSelect(self->data, self.get());
    });
  // A fade left from an earlier selection must stop first, or it would overwrite the alpha of 0
  // set on the next line.
  Engine::Tween::Kill(this);
  SetCoverAlpha(0);
  // The character badge: the portrait of the one playable character the ability is tied to.
  if (characterIcon) {
    std::shared_ptr<Data::CharacterData> character;
    auto db = RuntimeData::GetDatabase<RuntimeDB_Project>();
    // The lookup runs only for an id above 0 with a database at hand, and character is
    // dereferenced below only when the lookup succeeded.
    const bool tied = data->restrictCharacterID > 0 && db && db->TryGetCharacterData(data->restrictCharacterID, character);
    SetShown(characterIcon->gameObject(), tied);
    if (tied) characterIcon->Setup(*character);
    // Done after the badge's Setup, so the element mark ends up hidden whatever that call did to
    // it.
    SetShown(characterIcon->elementRoot ? characterIcon->elementRoot->gameObject() : nullptr, false);
  }
  RefreshNewImage();
}

void PickAbilityArc::RefreshNewImage() {
  if (!newImage || !data) return;
  // A key that was never stored reads as 0, so an ability counts as new until 1 is saved under its
  // key.
  const bool pickedBefore = Engine::PlayerPrefs::GetInt(GetPickedPrefKey(data->key), 0) == 1;
  Engine::Log::Info("RefreshNewImage for ability " + data->key + ", pickedBefore=" + (pickedBefore ? "True" : "False"));
  newImage->gameObject()->SetActive(!pickedBefore);
}

void RerollArc::SetupCost(int cost, int max) {
  if (stoneLabel) stoneLabel->SetText(std::to_string(cost) + "/" + std::to_string(max));
}

// Undoes Disable: clears the dimming and shows the toggled objects again. Neither method touches
// the button, which has its own pair of calls in the base class.
void RerollArc::Enable() {
  SetCoverAlpha(0);
  for (auto& go : toggledObjects) SetShown(go.get(), true);
}

void RerollArc::Disable() {
  SetCoverAlpha(0.66f);
  for (auto& go : toggledObjects) SetShown(go.get(), false);
}

// ---- icons

AbilityDisplayIcon* AbilityDisplayIcon::CreateInstance(Engine::Transform* parent) {
  return CreateById<AbilityDisplayIcon>(10200, parent);
}

void AbilityDisplayIcon::Setup(const AbilityPtr& ability) {
  if (!ability || ability->iconPath.empty()) return;
  // Frames and gradient are coloured only once a picture is in place, so a failed load leaves the
  // whole template look.
  if (!LoadAbilityIcon(AbilityImage.get(), ability->iconPath)) return;
  for (auto& f : IconFrames)
    if (f) f->SetColor(RuntimeAbilityRarityColor(ability->rarity));
  SetAbilityRarityGradient(uIGradient.get(), ability->rarity);
}

AbilityDisplayIconDetail* AbilityDisplayIconDetail::CreateInstance(Engine::Transform* parent) {
  return CreateById<AbilityDisplayIconDetail>(10201, parent);
}

void AbilityDisplayIconDetail::Setup(const AbilityPtr& ability) {
  if (!ability || ability->iconPath.empty()) return;
  // Unlike in the plain icon, a failed load skips only the frame colours; the name and description
  // below are still filled in.
  if (LoadAbilityIcon(AbilityImage.get(), ability->iconPath))
    for (auto& f : IconFrames)
      if (f) f->SetColor(RuntimeAbilityRarityColor(ability->rarity));
  if (abilityNameLabel) abilityNameLabel->SetText(Translate::T(ability->NameKey()));
  if (abilityDescLabel) {
    const Data::BuffTextEntry entry = Data::DataExtension::GetBuffTextSource().CreateBuffEntry(ability->buffKey);
    abilityDescLabel->SetText(Data::DataExtension::GetTranslatedDescription(&entry, "000000", -1, -1, 1));
  }
}

// Keeps the template's colours, so that the icon can return to them after being greyed or
// highlighted.
void PickAbilityIcon::Awake() {
  if (frame) defaultColor_frame = frame->color();
  if (icon) defaultColor_icon = icon->color();
}

PickAbilityIcon* PickAbilityIcon::CreateInstance(Engine::Transform* parent) {
  return CreateById<PickAbilityIcon>(10100, parent);
}

void PickAbilityIcon::Setup(const AbilityPtr& ability) {
  data = ability;
  // A null ability resets the id to 0 and leaves the pictures as they are.
  abilityID = ability ? ability->id : 0;
  if (!ability) return;
  LoadAbilityIcon(icon.get(), ability->iconPath);
  // The rarity colour replaces the frame default taken in Awake, so ToDefaultColor and
  // ToSelectedColor bring back the rarity colour and not the template's.
  defaultColor_frame = RuntimeAbilityRarityColor(ability->rarity);
  if (frame) frame->SetColor(defaultColor_frame);
}

void PickAbilityIcon::ToDefaultColor() {
  if (frame) frame->SetColor(defaultColor_frame);
  if (icon) icon->SetColor(defaultColor_icon);
}

void PickAbilityIcon::ToSelectedColor() {
  if (frame) frame->SetColor(defaultColor_frame);
  if (icon) icon->SetColor(onColor_icon);
}

void PickAbilityIcon::ToOffColor() {
  // The grey comes from the red channel alone: a frame colour with red 0.5 turns into 0.3 in all
  // three channels, with its alpha kept.
  const float grey = 0.6f * defaultColor_frame.r;
  if (frame) frame->SetColor(Engine::Color{grey, grey, grey, defaultColor_frame.a});
  if (icon) icon->SetColor(offColor_icon);
}

void PickAbilityIcon::DisalbeRaycastTarget() {
  if (iconBG) iconBG->SetRaycastTarget(false);
}

// ---- list cell

PickAbilityUnit* PickAbilityUnit::CreateInstance(Engine::Transform* parent) {
  return CreateById<PickAbilityUnit>(10101, parent);
}

void PickAbilityUnit::Setup(AbilityPtr ability, std::function<void(AbilityPtr, PickAbilityUnit*)> onSelected,
                            bool enableCover) {
  abilityData = std::move(ability);
  OnSelected = std::move(onSelected);
  if (icon) {
    icon->Setup(abilityData);
    // The icon lies inside the cell, so its background gives up raycasts and does not catch taps
    // meant for the cell's button.
    icon->DisalbeRaycastTarget();
    if (auto* rt = dynamic_cast<Engine::RectTransform*>(icon->transform())) {
      // Anchors at opposite corners with a zero size delta stretch the icon over its whole parent,
      // whatever size that has.
      rt->SetAnchorMin({0, 0});
      rt->SetAnchorMax({1, 1});
      rt->SetSizeDelta({0, 0});
      rt->SetAnchoredPosition({0, 0});
    }
  }
  if (nameLabel) nameLabel->SetText(abilityData ? abilityData->name : std::string());
  if (detailLabel) detailLabel->SetText(abilityData ? BuffDescriptionLines(abilityData->buffKey) : std::string());
  if (cover) {
    // The cover goes back to full size even if it is about to be hidden, so a cell that is set up
    // again starts from a known state.
    ResetCover();
    SetShown(cover->gameObject(), enableCover);
  }
  // A covered cell takes taps once its cover has opened.
  if (enableCover && cover) DisableButton();
  Engine::Ref<PickAbilityUnit> self(this);
  if (button)
    button->Setup([self] {
      if (self) self->OnUnitSelected();
    });
  ToDefaultColor();
  if (topFrameImage && abilityData) topFrameImage->SetColor(RuntimeAbilityRarityColor(abilityData->rarity));
}

void PickAbilityUnit::OnUnitSelected() {
  if (OnSelected) OnSelected(abilityData, this);
}

void PickAbilityUnit::EnableButton() {
  if (button) button->SetEnabled(true);
}
void PickAbilityUnit::DisableButton() {
  if (button) button->SetEnabled(false);
}

// Measures the cell itself, which is the width of a fully closed cover.
float PickAbilityUnit::ParentWidth() const {
  auto* rt = dynamic_cast<const Engine::RectTransform*>(transform());
  return rt ? rt->rect().width : 0.0f;
}

float PickAbilityUnit::CoverWidth() const { return cover ? cover->rect().width : 0.0f; }

void PickAbilityUnit::SetCoverWidth(float width) {
  if (!cover) return;
  // Pinned to the cell's left edge, full height.
  cover->SetAnchorMin({0, 0});
  // With both x anchors at 0 the size delta's x is the width itself, so 80 means 80 units wide.
  // The y anchors span 0 to 1, so a y of 0 keeps the full height.
  cover->SetAnchorMax({0, 1});
  cover->SetPivot({0, 0.5f});
  cover->SetSizeDelta({width, 0});
  cover->SetAnchoredPosition({0, 0});
}

// Closes the cover at once by stretching it over the cell, after stopping any animation that would
// go on changing its width.
void PickAbilityUnit::ResetCover() {
  if (!cover) return;
  Engine::Tween::Kill(cover.get());
  cover->SetAnchorMin({0, 0});
  cover->SetAnchorMax({1, 1});
  cover->SetPivot({0, 0.5f});
  cover->SetSizeDelta({0, 0});
  cover->SetAnchoredPosition({0, 0});
}

void PickAbilityUnit::PlayCoverAnimation_Open(float delay) {
  if (!cover) {
    // With no cover to wait for, the cell takes taps right away.
    EnableButton();
    return;
  }
  Engine::Tween::Kill(cover.get());
  // Switches the cover from stretched to pinned anchors at full width before the tween narrows it
  // to 0.
  SetCoverWidth(ParentWidth());
  Engine::Ref<PickAbilityUnit> self(this);
  Engine::Tween::To([self] { return self ? self->CoverWidth() : 0.0f; },
                    [self](float w) {
                      if (self) self->SetCoverWidth(w);
                    },
                    0.0f, CoverTime)
      .SetDelay(delay)
      .SetUpdate(true)
      .SetTarget(cover.get())
      .OnComplete([self] {
        if (self) self->EnableButton();
      });
}

void PickAbilityUnit::PlayCoverAnimation_Close(float delay) {
  if (!cover) return;
  Engine::Tween::Kill(cover.get());
  // The present width is read before the anchors change, so a cover stopped halfway closes from
  // where it stood: at 30 of 100 units it grows from 30 to 100.
  SetCoverWidth(CoverWidth());
  Engine::Ref<PickAbilityUnit> self(this);
  Engine::Tween::To([self] { return self ? self->CoverWidth() : 0.0f; },
                    [self](float w) {
                      if (self) self->SetCoverWidth(w);
                    },
                    ParentWidth(), CoverTime)
      .SetDelay(delay)
      .SetUpdate(true)
      .SetTarget(cover.get());
}

void PickAbilityUnit::ToDefaultColor() {
  if (icon) icon->ToDefaultColor();
  SetShown(maskImage ? maskImage->gameObject() : nullptr, false);
}

void PickAbilityUnit::ToOffColor() {
  // The off state greys the icon and also shows the mask, which the default and selected states
  // hide again.
  if (icon) icon->ToOffColor();
  SetShown(maskImage ? maskImage->gameObject() : nullptr, true);
}

void PickAbilityUnit::ToSelectedColor() {
  if (icon) icon->ToSelectedColor();
  SetShown(maskImage ? maskImage->gameObject() : nullptr, false);
}

}  // namespace Game
