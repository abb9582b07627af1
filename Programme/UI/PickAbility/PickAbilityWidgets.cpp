#include "Programme/UI/PickAbility/PickAbilityWidgets.h"

#include <algorithm>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Scripts/DataExtension.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/RuntimeAbilityData.h"
#include "Programme/UI/GameConfigAssets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/tween/Tween.h"

namespace Game {

namespace {
template <class T>
T* CreateById(int id, Engine::Transform* parent) {
  return RavikCommon::ResourcesController::Create<T>(RavikCommon::ResourceIdentifier(id), parent, true);
}
void SetShown(Engine::GameObject* go, bool shown) {
  if (go) go->SetActive(shown);
}
}  // namespace

Engine::Color RuntimeAbilityRarityColor(int rarity) {
  const auto& colors = ColorConfig::Get().runtimeAbilityRarityColor;
  if (colors.empty()) return Engine::Color{1, 1, 1, 1};
  const int i = std::clamp(rarity - 1, 0, static_cast<int>(colors.size()) - 1);
  return colors[static_cast<size_t>(i)];
}

bool LoadAbilityIcon(Engine::Image* image, const std::string& iconPath) {
  if (!image || iconPath.empty()) return false;
  // Icons are sprites of an atlas ("atlas:sprite"); any other path keeps the template's image.
  if (iconPath.find(':') == std::string::npos) {
    Engine::Log::Warning("Ability icon without atlas: " + iconPath);
    return false;
  }
  image->SetSprite(iconPath);
  return true;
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

float PickAbilityArcBase::CoverAlpha() const {
  for (const auto& cover : coverList)
    if (cover) return cover->color().a;
  return 0;
}

static void FadeCovers(PickAbilityArcBase* arc, float to) {
  Engine::Tween::Kill(arc);
  Engine::Ref<PickAbilityArcBase> self(arc);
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
  if (!data) return;
  if (skillName) skillName->SetText(Translate::T("RuntimeAbility/" + data->key));
  if (LoadAbilityIcon(icon.get(), data->iconPath) && frame) frame->SetColor(RuntimeAbilityRarityColor(data->rarity));
  SetShown(usefulSkillFX.get(), data->rarity > 2);
  Engine::Ref<PickAbilityArc> self(this);
  if (button)
    button->Setup([self] {
      if (self && self->OnSelect) self->OnSelect(self->data, self.get());
    });
  Engine::Tween::Kill(this);
  SetCoverAlpha(0);
  // The character badge: only for an ability tied to one character.
  SetShown(characterIcon.get(), data->restrictCharacterID > 0);
  RefreshNewImage();
}

void PickAbilityArc::RefreshNewImage() {
  if (!newImage || !data) return;
  const bool pickedBefore = Engine::PlayerPrefs::GetInt(GetPickedPrefKey(data->key), 0) == 1;
  Engine::Log::Info("RefreshNewImage for ability " + data->key + ", pickedBefore=" + (pickedBefore ? "True" : "False"));
  newImage->gameObject()->SetActive(!pickedBefore);
}

void RerollArc::SetupCost(int cost, int max) {
  if (stoneLabel) stoneLabel->SetText(std::to_string(cost) + "/" + std::to_string(max));
}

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
  if (!LoadAbilityIcon(AbilityImage.get(), ability->iconPath)) return;
  for (auto& f : IconFrames)
    if (f) f->SetColor(RuntimeAbilityRarityColor(ability->rarity));
}

AbilityDisplayIconDetail* AbilityDisplayIconDetail::CreateInstance(Engine::Transform* parent) {
  return CreateById<AbilityDisplayIconDetail>(10201, parent);
}

void AbilityDisplayIconDetail::Setup(const AbilityPtr& ability) {
  if (!ability || ability->iconPath.empty()) return;
  if (LoadAbilityIcon(AbilityImage.get(), ability->iconPath))
    for (auto& f : IconFrames)
      if (f) f->SetColor(RuntimeAbilityRarityColor(ability->rarity));
  if (abilityNameLabel) abilityNameLabel->SetText(Translate::T(ability->NameKey()));
  if (abilityDescLabel) {
    const Data::BuffTextEntry entry = Data::DataExtension::GetBuffTextSource().CreateBuffEntry(ability->buffKey);
    abilityDescLabel->SetText(Data::DataExtension::GetTranslatedDescription(&entry, "000000", -1, -1, 1));
  }
}

void PickAbilityIcon::Awake() {
  if (frame) defaultColor_frame = frame->color();
  if (icon) defaultColor_icon = icon->color();
}

PickAbilityIcon* PickAbilityIcon::CreateInstance(Engine::Transform* parent) {
  return CreateById<PickAbilityIcon>(10100, parent);
}

void PickAbilityIcon::Setup(const AbilityPtr& ability) {
  data = ability;
  abilityID = ability ? ability->id : 0;
  if (!ability) return;
  LoadAbilityIcon(icon.get(), ability->iconPath);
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
  const float grey = 0.6f * defaultColor_frame.r;
  if (frame) frame->SetColor(Engine::Color{grey, grey, grey, defaultColor_frame.a});
  if (icon) icon->SetColor(offColor_icon);
}

void PickAbilityIcon::DisalbeRaycastTarget() {
  if (iconBG) iconBG->SetRaycastTarget(false);
}

}  // namespace Game
