#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Data {
class RuntimeAbilityData;
}

namespace Game {

using AbilityPtr = std::shared_ptr<const Data::RuntimeAbilityData>;

// The rarity's colour of the colour configuration (rarity 1 is the first entry, clamped to
// the table; white for an empty table).
Engine::Color RuntimeAbilityRarityColor(int rarity);
// The rarity's gradient on a gradient effect (clamped like the colours); untouched without one.
void SetAbilityRarityGradient(Engine::UIGradient* gradient, int rarity);
// Loads an ability icon ("atlas:sprite" or a texture address, the PNG under resources/) into the
// image; false, and the image untouched, when there is nothing to load.
bool LoadAbilityIcon(Engine::Image* image, const std::string& iconPath);
// Each buff's table description of a buff key list, one per line, no trailing line break.
std::string BuffDescriptionLines(const std::string& buffKey);

class CharacterIcon;

// One segment of the ability dial with its highlight covers.
class PickAbilityArcBase : public Engine::Component {
 public:
  using Extends = Engine::Extends<PickAbilityArcBase, Engine::Component>;
  static constexpr float FadeTime = 0.2f;
  Engine::Ref<RavikCommon::ButtonEx> button;
  std::vector<Engine::Ref<Engine::Image>> coverList;
  int Index = 0;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("button", button);
    v("coverList", coverList);
  }
  void OnSelected();
  void OnDeselect();
  void EnableButton();
  void DisableButton();
  void SetCoverAlpha(float alpha);
  float CoverAlpha() const;
};

// A dial segment showing one rolled ability.
class PickAbilityArc : public PickAbilityArcBase {
 public:
  using Extends = Engine::Extends<PickAbilityArc, PickAbilityArcBase>;
  static constexpr const char* PlayerPrefPickedKeyPrefix = "RuntimeAbilityPicked_";
  Engine::Ref<Engine::Image> icon, frame, background, newImage;
  Engine::Ref<CharacterIcon> characterIcon;
  Engine::Ref<Engine::GameObject> usefulSkillFX;
  Engine::Ref<Engine::Text> skillName;
  Engine::Ref<Engine::UIGradient> uIGradient;
  AbilityPtr data;
  std::function<void(AbilityPtr, PickAbilityArc*)> OnSelect;
  template <class V>
  void VisitFields(V& v) {
    PickAbilityArcBase::VisitFields(v);
    v("icon", icon);
    v("frame", frame);
    v("background", background);
    v("characterIcon", characterIcon);
    v("skillName", skillName);
    v("usefulSkillFX", usefulSkillFX);
    v("uIGradient", uIGradient);
    v("newImage", newImage);
  }
  static std::string GetPickedPrefKey(const std::string& abilityKey) { return PlayerPrefPickedKeyPrefix + abilityKey; }
  void Setup(int index, AbilityPtr ability, std::function<void(AbilityPtr, PickAbilityArc*)> onSelect);
  void RefreshNewImage();
};

// A reroll segment with its cost label.
class RerollArc : public PickAbilityArcBase {
 public:
  using Extends = Engine::Extends<RerollArc, PickAbilityArcBase>;
  std::vector<Engine::Ref<Engine::GameObject>> toggledObjects;
  Engine::Ref<Engine::Text> stoneLabel;
  template <class V>
  void VisitFields(V& v) {
    PickAbilityArcBase::VisitFields(v);
    v("toggledObjects", toggledObjects);
    v("stoneLabel", stoneLabel);
  }
  void SetupCost(int cost, int max);
  void Enable();
  void Disable();
};

// A picked ability's icon (the pause screen lists one per pick).
class AbilityDisplayIcon : public Engine::Component {
 public:
  using Extends = Engine::Extends<AbilityDisplayIcon, Engine::Component>;
  RESOURCE_INFO(AbilityDisplayIcon, {10200, "UI/AbilityDisplayIcon"})
  Engine::Ref<RavikCommon::ButtonEx> button;
  Engine::Ref<Engine::Image> AbilityImage;
  std::vector<Engine::Ref<Engine::Image>> IconFrames;
  Engine::Ref<Engine::UIGradient> uIGradient;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("button", button);
    v("AbilityImage", AbilityImage);
    v("IconFrames", IconFrames);
    v("uIGradient", uIGradient);
  }
  static AbilityDisplayIcon* CreateInstance(Engine::Transform* parent);
  void Setup(const AbilityPtr& ability);
};

// A picked ability's icon with its name and description.
class AbilityDisplayIconDetail : public Engine::Component {
 public:
  using Extends = Engine::Extends<AbilityDisplayIconDetail, Engine::Component>;
  RESOURCE_INFO(AbilityDisplayIconDetail, {10201, "UI/AbilityDisplayIconDetail"})
  Engine::Ref<RavikCommon::ButtonEx> button;
  Engine::Ref<Engine::Image> AbilityImage;
  Engine::Ref<Engine::Text> abilityNameLabel, abilityDescLabel;
  std::vector<Engine::Ref<Engine::Image>> IconFrames;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("button", button);
    v("AbilityImage", AbilityImage);
    v("abilityNameLabel", abilityNameLabel);
    v("abilityDescLabel", abilityDescLabel);
    v("IconFrames", IconFrames);
  }
  static AbilityDisplayIconDetail* CreateInstance(Engine::Transform* parent);
  void Setup(const AbilityPtr& ability);
};

// The old list screen's icon cell.
class PickAbilityIcon : public Engine::Component {
 public:
  using Extends = Engine::Extends<PickAbilityIcon, Engine::Component>;
  RESOURCE_INFO(PickAbilityIcon, {10100, "UI/PickAbility/PickAbilityIcon"})
  Engine::Ref<Engine::Image> frame, iconBG, icon;
  Engine::Color offColor_icon{0.4f, 0.4f, 0.4f, 1}, onColor_icon{1, 1, 1, 1};
  AbilityPtr data;
  int abilityID = 0;
  Engine::Color defaultColor_frame{1, 1, 1, 1}, defaultColor_icon{1, 1, 1, 1};
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("frame", frame);
    v("iconBG", iconBG);
    v("icon", icon);
    v("offColor_icon", offColor_icon);
    v("onColor_icon", onColor_icon);
  }
  void Awake() override;
  static PickAbilityIcon* CreateInstance(Engine::Transform* parent);
  void Setup(const AbilityPtr& ability);
  void ToDefaultColor();
  void ToOffColor();
  void ToSelectedColor();
  void DisalbeRaycastTarget();
};

// The old list screen's cell: an ability's icon, name and buff lines, with a cover that slides
// open before the cell takes taps.
class PickAbilityUnit : public Engine::Component {
 public:
  using Extends = Engine::Extends<PickAbilityUnit, Engine::Component>;
  RESOURCE_INFO(PickAbilityUnit, {10101, "UI/PickAbility/PickAbilityUnit"})
  static constexpr float CoverTime = 0.25f;
  Engine::Ref<PickAbilityIcon> icon;
  Engine::Ref<Engine::Text> nameLabel, detailLabel;
  Engine::Ref<Engine::RectTransform> cover;
  Engine::Ref<RavikCommon::ButtonEx> button;
  Engine::Ref<Engine::Image> highlightImage, maskImage, topFrameImage;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("icon", icon);
    v("nameLabel", nameLabel);
    v("detailLabel", detailLabel);
    v("cover", cover);
    v("button", button);
    v("highlightImage", highlightImage);
    v("maskImage", maskImage);
    v("topFrameImage", topFrameImage);
  }
  AbilityPtr abilityData;
  std::function<void(AbilityPtr, PickAbilityUnit*)> OnSelected;

  static PickAbilityUnit* CreateInstance(Engine::Transform* parent);
  void Setup(AbilityPtr ability, std::function<void(AbilityPtr, PickAbilityUnit*)> onSelected, bool enableCover);
  void OnUnitSelected();
  void EnableButton();
  void DisableButton();
  void ResetCover();
  void PlayCoverAnimation_Open(float delay);
  void PlayCoverAnimation_Close(float delay);
  void ToDefaultColor();
  void ToOffColor();
  void ToSelectedColor();
  // The cover's width as the animations move it.
  float CoverWidth() const;

 private:
  void SetCoverWidth(float width);
  float ParentWidth() const;
};

}  // namespace Game
