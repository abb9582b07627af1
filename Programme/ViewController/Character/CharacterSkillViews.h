/*
 * Declares the ability row, the skill row, the paged panel that creates both, and the popup that a
 * skill row opens. The rows and the panel are passive components: their content changes through
 * Setup and button clicks, not through frame updates. The object references are Refs handed to a
 * visitor by name, and the implementation tests them before use, so a layout may leave some out.
 */
#pragma once
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "Programme/Core/Scripts/ResourceID.h"
#include "Programme/Data/CharacterSkillDescData.h"
#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"

namespace Data {
// Only references to these two classes appear below, so the full definitions are needed just where
// their members are read.
class RuntimeAbilityData;
class CharacterResourceData;
}  // namespace Data

namespace Game {

// One runtime ability reserved for a character: name, buff descriptions, icon (template 11044).
class CharacterAbilityPanelUnit : public Engine::Component {
 public:
  using Extends = Engine::Extends<CharacterAbilityPanelUnit, Engine::Component>;
  GAME_RESOURCE_INFO(CharacterAbilityPanelUnit)
  Engine::Ref<Engine::Text> nameLabel, descLabel;
  Engine::Ref<Engine::Image> iconImage;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("nameLabel", nameLabel);
    v("descLabel", descLabel);
    v("iconImage", iconImage);
  }
  static CharacterAbilityPanelUnit* CreateInstance(Engine::Transform* parent);
  void Setup(const Data::RuntimeAbilityData& data);

 protected:
  // The row is filled by Setup and has nothing to do per frame.
  bool ReceivesUpdates() const override { return false; }
};

// One skill: name, short description and type (template 11042).
class CharacterSkillPanelUnit : public Engine::Component {
 public:
  using Extends = Engine::Extends<CharacterSkillPanelUnit, Engine::Component>;
  GAME_RESOURCE_INFO(CharacterSkillPanelUnit)
  Engine::Ref<Engine::Text> nameLabel, descLabel, typeLabel;
  Engine::Ref<Engine::Image> typeImage;
  std::vector<std::string> typeSprites;  // by skill type
  Engine::Ref<RavikCommon::ButtonEx> selfButton;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("nameLabel", nameLabel);
    v("descLabel", descLabel);
    v("typeLabel", typeLabel);
    v("typeImage", typeImage);
    v("typeSprites", typeSprites);
    v("selfButton", selfButton);
  }
  // Indexed by skill type: 0 gives "Skill", 1 "LongPress", 2 "Passive", and 3 would give a blank
  // label. Unlike typeSprites, this list is not passed to the visitor, so it keeps these defaults
  // unless code assigns it.
  std::vector<std::string> typeStrings{"Skill", "LongPress", "Passive"};
  static CharacterSkillPanelUnit* CreateInstance(Engine::Transform* parent);
  // The click handler is moved into selfButton; without that button the row is display only.
  void Setup(const Data::CharacterSkillDescData& data, std::function<void()> onClick);

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// The level-up screen's paged panel of a character's abilities and skills.
class CharacterSkillPanel : public Engine::Component {
 public:
  using Extends = Engine::Extends<CharacterSkillPanel, Engine::Component>;
  // Parents of the created rows. A null root skips its kind of row and leaves the other kind
  // unaffected.
  Engine::Ref<Engine::RectTransform> skillUnitRoot, abilityUnitRoot;
  // One object per page, and its size is the page count used for wrapping.
  std::vector<Engine::Ref<Engine::GameObject>> panelObjects;
  // Translation keys matched to panelObjects by index.
  std::vector<std::string> subPageTitleTerms;
  Engine::Ref<Engine::Text> subPageTitleLabel;
  Engine::Ref<RavikCommon::ButtonEx> pageButton_L, pageButton_R;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("skillUnitRoot", skillUnitRoot);
    v("abilityUnitRoot", abilityUnitRoot);
    v("panelObjects", panelObjects);
    v("subPageTitleTerms", subPageTitleTerms);
    v("subPageTitleLabel", subPageTitleLabel);
    v("pageButton_L", pageButton_L);
    v("pageButton_R", pageButton_R);
  }
  // Index into panelObjects. Switching keeps it between 0 and size - 1, and Setup shows the page
  // it already points to instead of resetting it.
  int currSubPageIndex = 0;

  // Abilities reserved for the character, and the skills listed for it.
  void Setup(const Data::CharacterResourceData& data, const std::vector<Data::CharacterSkillDescData>& skills = {});
  void SwitchSubPageButtonOnClick(bool toRight);
  void SkillUnitOnClick(const Data::CharacterSkillDescData& data);

 protected:
  // Page changes come from the two buttons, so no frame updates are needed.
  bool ReceivesUpdates() const override { return false; }

 private:
  void ShowSubPage();
};

// A skill's full description and, when it has one, its looping video (view 208).
class CharacterSkillDetail_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<CharacterSkillDetail_View, RavikCommon::View>;
  // The video is loaded and released under this same name; if the two uses differed, the release
  // would miss the loaded clip.
  static constexpr const char* ResourceProfile = "tutorVideo";
  // The popup is 525 units taller when a video is shown.
  static constexpr float kHeightWithVideo = 1150.0f, kHeightWithoutVideo = 625.0f;

  Engine::Ref<Engine::RectTransform> popUpRectTrans;
  Engine::Ref<Engine::GameObject> videoRoot;
  Engine::Ref<Engine::VideoPlayer> videoPlayer;
  Engine::Ref<Engine::Text> titleLabel, detailLabel;
  std::vector<Engine::Ref<RavikCommon::ButtonEx>> closeButtons;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("popUpRectTrans", popUpRectTrans);
    v("videoRoot", videoRoot);
    v("videoPlayer", videoPlayer);
    v("titleLabel", titleLabel);
    v("detailLabel", detailLabel);
    v("closeButtons", closeButtons);
  }
  // Set by Setup when the skill has a loadable video and reset in AfterDismiss; null means the
  // popup is showing text alone.
  std::shared_ptr<Engine::VideoClip> videoClip;

  void Setup(const std::any& param) override;
  void AfterShow() override;
  void AfterDismiss() override;
  // Every line becomes a bulleted, indented line.
  static std::string DetailStringApplyFormat(const std::string& detail);
};

}  // namespace Game
