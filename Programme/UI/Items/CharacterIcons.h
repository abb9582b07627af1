/*
 * Declares the portrait cards and the item row that rosters, team slots and reward lists are built
 * from. The widget references are reached through VisitFields, with each class passing on to its
 * base before naming its own fields. Callers create an instance and then pick a Setup overload by
 * the data they hold. The image and red-dot steps are virtual so that a derived card can change
 * them, while the Setup overloads are not, which makes the static type of the pointer matter.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Core/Scripts/ResourceID.h"
#include "Programme/UI/ProgressBars.h"
#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Data {
// Forward declarations are enough here because these types appear only as references and pointers;
// the source file includes the full definitions.
class CharacterData;
class CharacterResourceData;
class CharacterServerData;
class CharacterSettingData;
}  // namespace Data

namespace Game {

// A character's portrait card: portrait (and an optional monochrome copy), element mark,
// level root, limit-break stars and a tap button (template 10000).
class CharacterIcon : public Engine::Component {
 public:
  using Extends = Engine::Extends<CharacterIcon, Engine::Component>;
  GAME_RESOURCE_INFO(CharacterIcon)

  Engine::Ref<Engine::Image> characterImage;
  // Gets the same sprite as characterImage, so the two stay in step.
  Engine::Ref<Engine::Image> characterImage_Mono;
  // Hidden when the element has no entry in elementSpriteList.
  Engine::Ref<Engine::RectTransform> elementRoot;
  Engine::Ref<Engine::Image> elementTypeImage;
  std::vector<std::string> elementSpriteList;  // by element - 1
  Engine::Ref<RavikCommon::ButtonEx> button;
  Engine::Ref<Engine::RectTransform> lvRoot;
  Engine::Ref<Engine::Text> lvLabel;
  Engine::Ref<StarPanel> starPanel;
  Engine::Ref<Engine::RectTransform> contentRoot;
  Engine::Ref<Engine::GameObject> fixedDeploymentObject;
  template <class V>
  void VisitFields(V& v) {
    // The base fields go first. A member that is not named in this method, such as OnTap, is not
    // reached by a visitor.
    Component::VisitFields(v);
    v("characterImage", characterImage);
    v("characterImage_Mono", characterImage_Mono);
    v("elementRoot", elementRoot);
    v("elementTypeImage", elementTypeImage);
    v("elementSpriteList", elementSpriteList);
    v("button", button);
    v("lvRoot", lvRoot);
    v("lvLabel", lvLabel);
    v("starPanel", starPanel);
    v("contentRoot", contentRoot);
    v("fixedDeploymentObject", fixedDeploymentObject);
  }
  // A copy of the last tap action given to Setup, kept beside the one handed to the button.
  std::function<void()> OnTap;

  static CharacterIcon* CreateInstance(Engine::Transform* parent);

  // Called by the data set-ups when a resource row is found. The string overload below is not
  // virtual and does the actual sprite change.
  virtual void SetupCharacterImage(const Data::CharacterResourceData& resourceData);
  // Does nothing for a plain card. The data set-ups call it last, with null when there is no owned
  // record.
  virtual void SetupRedDot(const Data::CharacterServerData* characterData) {}

  void FitSizeToParent();
  void FitScaleToParent();
  void Setup(const Data::CharacterData& characterData);
  void Setup(const Data::CharacterServerData& characterData);
  void Setup(std::function<void()> onTap, const std::string& label);
  void SetupCharacterImage(const std::string& path);
  void SetupBreakLimit(const Data::CharacterServerData& characterData);
  void SetupLv(const Data::CharacterServerData& characterData);
  void SetupElement(GameEnum::ElementType element);

 protected:
  // The card changes through its set-up calls, so it asks for no updates.
  bool ReceivesUpdates() const override { return false; }
};

// The cell of the character roster and of a team's member slots: locked cover for characters
// not owned, selected cover, and a red dot until the cell was opened once (template 11041).
class CharacterViewUnit : public CharacterIcon {
 public:
  using Extends = Engine::Extends<CharacterViewUnit, CharacterIcon>;
  GAME_RESOURCE_INFO(CharacterViewUnit)
  static constexpr const char* kOpenedKeyPrefix = "CharacterViewUnit_Opened_";

  // Active while OpenedOnce is false.
  Engine::Ref<Engine::GameObject> upgradableRedDot;
  Engine::Ref<Engine::GameObject> selectedCover;
  Engine::Ref<Engine::GameObject> cancelUIObject;
  // Set by the overload that takes setting data: shown for a character not owned, hidden for an
  // owned one. The set-up from an owned record alone leaves it as it was.
  Engine::Ref<Engine::GameObject> lockedCover;
  Engine::Ref<Engine::GameObject> cannotDeployCover;
  // Hidden on an owned card, "not owned" on a locked one, and the character's name after the
  // full-body set-up.
  Engine::Ref<Engine::Text> nameLabel;
  // The last part of the preference key of the opened flag. While it is empty the flag reads as
  // not opened and cannot be stored.
  std::string characterId;
  bool useFullBodyIcon = false;
  template <class V>
  void VisitFields(V& v) {
    CharacterIcon::VisitFields(v);
    v("upgradableRedDot", upgradableRedDot);
    v("selectedCover", selectedCover);
    v("cancelUIObject", cancelUIObject);
    v("lockedCover", lockedCover);
    v("cannotDeployCover", cannotDeployCover);
    v("nameLabel", nameLabel);
    v("characterId", characterId);
    v("useFullBodyIcon", useFullBodyIcon);
  }

  static CharacterViewUnit* CreateInstance(Engine::Transform* parent);

  using CharacterIcon::Setup;
  using CharacterIcon::SetupCharacterImage;
  // The using lines above keep the base overloads callable, which the ones declared here would
  // otherwise hide. This one replaces a base overload that is not virtual: a call through a
  // CharacterIcon pointer runs the base version and leaves characterId unset.
  void Setup(const Data::CharacterServerData& characterData);
  void Setup(const Data::CharacterSettingData& setting, std::function<void()> onLockedClickAction);
  void SetupWithFullBodyIcon(const Data::CharacterData& characterData);
  // Also writes the "not owned" text into nameLabel, so a caller that wants other text must set it
  // afterwards.
  void SetupCharacterImage(const Data::CharacterResourceData& resourceData) override;
  void SetupRedDot(const Data::CharacterServerData* characterData) override;
  void UpdateSelectedCover(bool selected);

  bool OpenedOnce() const;
  void SetOpenedOnce(bool opened);
  // Call SetupRedDot afterwards if the dot should vanish at once.
  void MarkAsOpened() { SetOpenedOnce(true); }
};

// The portrait card placed in the team-edit templates.
class CharacterIcon_TeamEdit : public CharacterIcon {
 public:
  using Extends = Engine::Extends<CharacterIcon_TeamEdit, CharacterIcon>;
};

// A one-line item row: sprite, name and amount (templates 10012 and 10013, the second sized by
// its text).
class ItemListCell : public Engine::Component {
 public:
  using Extends = Engine::Extends<ItemListCell, Engine::Component>;
  GAME_RESOURCE_INFO(ItemListCell)

  Engine::Ref<Engine::Image> image;
  Engine::Ref<Engine::Text> label;
  Engine::Ref<RavikCommon::ButtonEx> button;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("image", image);
    v("label", label);
    v("button", button);
  }

  static ItemListCell* CreateInstance(Engine::Transform* parent);
  static ItemListCell* CreateInstance_Dynamic(Engine::Transform* parent);
  // The name, " x" and multiplier x quantity (kept in the int range); stone with multiplier 1
  // adds the hourglass note in small text.
  void Setup(const Data::ItemData& itemData, int multiplier);
  // Setup calls this and SetupText; they can also be used alone for a row that has no item data.
  void SetupSprite(const std::string& sprite);
  void SetupText(const std::string& str);

 protected:
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Game
