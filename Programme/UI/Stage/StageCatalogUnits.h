/*
 * Declares the cards of the stage catalog and the rating goal line that theater cards list. Folder
 * and theater cards are both components and tree nodes, so a parent can show or hide mixed
 * children through the same two calls. Every card takes its bound members by string key through
 * VisitFields, with the base class visited first. A card comes from its static CreateInstance and
 * gets its content from Setup. The remaining Setup and Refresh calls fill single parts of it.
 * Folder and theater cards keep one slide tween, which ends with the card.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/Core/Scripts/ResourceID.h"
#include "Programme/Data/EventData.h"
#include "Programme/Data/TheaterClearRecordData.h"
#include "Programme/Data/TheaterData.h"
#include "Programme/Data/TheaterRatingData.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "Programme/UI/ProgressBars.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace Game {

// A node of the stage catalog's folder tree (the catalog itself is the root).
class ListTreeNode {
 public:
  // Virtual because cards are also handled as plain tree nodes. It unlinks nothing, so a destroyed
  // card's pointer stays in its parent's list until the owner of the tree clears it.
  virtual ~ListTreeNode() = default;
  // Null on a node that was never added to another, as on the root.
  ListTreeNode* ParentNode = nullptr;
  std::vector<ListTreeNode*> ChildNodeList;
  // Set by whoever builds the tree, as AddChild does not derive it from the parent.
  int depth = 0;
  // Links both directions in one step, which keeps ParentNode and ChildNodeList in agreement. The
  // node must not be null. The list holds plain pointers and owns nothing, and adding the same
  // node twice lists it twice.
  void AddChild(ListTreeNode* node) {
    node->ParentNode = this;
    ChildNodeList.push_back(node);
  }
  // Pure in both directions: every concrete node has to supply its own way in and out, and the
  // delay lets a caller stagger siblings.
  virtual void Show(float delay) = 0;
  virtual void Hide(float delay) = 0;
};

// One rating goal line of a stage card and of the victory screen (template 12000).
class RatingRequirementUnit : public Engine::Component {
 public:
  using Extends = Engine::Extends<RatingRequirementUnit, Engine::Component>;
  GAME_RESOURCE_INFO(RatingRequirementUnit)
  Engine::Ref<ItemIcon_Korvane> itemIcon;
  Engine::Ref<StarUnit> star;
  Engine::Ref<Engine::Text> contentLabel;
  template <class V>
  void VisitFields(V& v) {
    // The base goes first, here and in the other cards. A new bound member needs its own line
    // below, or the visitor never sees it.
    Component::VisitFields(v);
    v("itemIcon", itemIcon);
    v("star", star);
    v("contentLabel", contentLabel);
  }
  // Run-time data, deliberately absent from VisitFields.
  std::vector<Data::ItemDataPtr> itemDataList;

  static RatingRequirementUnit* CreateInstance(Engine::Transform* parent);
  void Setup(const std::string& description, const std::vector<Data::ItemDataPtr>& itemList,
             Data::TheaterRatingData::Status status);
  // Takes the rating record whole, where the other overload takes the description and items
  // already picked out. Both need the status separately, because the record describes the goal and
  // not the result.
  void Setup(const Data::TheaterRatingData& ratingData, Data::TheaterRatingData::Status status);
  void SetupTick(Data::TheaterRatingData::Status status);

 protected:
  // Opts out of updates: the line changes only when one of its set-up methods is called.
  bool ReceivesUpdates() const override { return false; }
};

// A folder card (template 11000): a path prefix that opens the next level.
class StageCatalogUnit_Folder : public Engine::Component, public ListTreeNode {
 public:
  using Extends = Engine::Extends<StageCatalogUnit_Folder, Engine::Component>;
  GAME_RESOURCE_INFO(StageCatalogUnit_Folder)
  Engine::Ref<Engine::Text> nameLabel, titleLabel, extraInfoLabel;
  Engine::Ref<RavikCommon::ButtonEx> button;
  Engine::Ref<Engine::Image> baseImage, addOnImage_Item, addOnImage_Banner;
  Engine::Ref<Engine::GameObject> newIconObject, extraInfoRoot;
  Engine::Ref<Engine::RectTransform> contentRoot;
  // Each banner is a string bound under its own member name. Adding one takes three edits: the
  // member here, its line in VisitFields and the case that chooses it.
  std::string banner_Fire, banner_Water, banner_Wind, banner_Earth, banner_Light, banner_Chaos, banner_CharacterExp,
      banner_Forge, banner_Gold, banner_Sewer, banner_Factory, banner_IceLand;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("nameLabel", nameLabel);
    v("titleLabel", titleLabel);
    v("extraInfoLabel", extraInfoLabel);
    v("button", button);
    v("baseImage", baseImage);
    v("addOnImage_Item", addOnImage_Item);
    v("addOnImage_Banner", addOnImage_Banner);
    v("newIconObject", newIconObject);
    v("extraInfoRoot", extraInfoRoot);
    v("contentRoot", contentRoot);
    v("banner_Fire", banner_Fire);
    v("banner_Water", banner_Water);
    v("banner_Wind", banner_Wind);
    v("banner_Earth", banner_Earth);
    v("banner_Light", banner_Light);
    v("banner_Chaos", banner_Chaos);
    v("banner_CharacterExp", banner_CharacterExp);
    v("banner_Forge", banner_Forge);
    v("banner_Gold", banner_Gold);
    v("banner_Sewer", banner_Sewer);
    v("banner_Factory", banner_Factory);
    v("banner_IceLand", banner_IceLand);
  }
  // The prefix this folder stands for; SetupNewIcon receives whole stage paths to compare with it.
  std::string path;
  bool isDailyFolder = false;
  // The add-on picture the last set-up chose ("" for none) and the image that shows it.
  std::string addOnSprite;
  // A plain pointer that does not keep the image alive. It is null until a set-up picks a target,
  // so test it before use.
  Engine::Image* addOnTarget = nullptr;

  static StageCatalogUnit_Folder* CreateInstance(Engine::Transform* parent);
  // Virtual, like the next two, so code holding a folder pointer reaches the root card's own
  // version.
  virtual void Setup(const std::string& name, std::function<void()> onSelect);
  // Empty here, which lets a caller invoke it on any folder card without asking for its kind.
  virtual void SetupDailyInfo() {}
  virtual void SetupEvent(const Data::EventData& eventData);
  void Show(float delay) override;
  void Hide(float delay) override;
  void SetupAddOnImage();
  void SetupNewIcon(const std::vector<std::string>& newStagePaths);
  void SetupExtraInfo(const std::string& text);
  // Reads the icon's own active flag, so the answer can be true while a parent object is hidden. A
  // card without an icon object answers false.
  bool NewIconShown() const { return newIconObject && newIconObject->activeSelf(); }

 protected:
  bool ReceivesUpdates() const override { return false; }
  // The tween works on this card's objects and must not outlive them. A subclass that overrides
  // OnDestroy has to call this one too.
  void OnDestroy() override { slide_.Kill(); }
  Engine::Tweener slide_;
  // Both start as fully transparent black, so a label given these values before the real colors
  // are stored would be invisible.
  Engine::Color nameLabelOriginalColor{0, 0, 0, 0}, titleLabelOriginalColor{0, 0, 0, 0};
};

// A root card (templates 11002 left, 11003 right): the first path segment.
class StageCatalogUnit_Root : public StageCatalogUnit_Folder {
 public:
  using Extends = Engine::Extends<StageCatalogUnit_Root, StageCatalogUnit_Folder>;
  GAME_RESOURCE_INFO(StageCatalogUnit_Root)
  enum class RootType { None = 0, Daily = 1, Event = 2, Normal = 3 };
  bool isLeft = true;
  Engine::Ref<Engine::Image> pictureImage;
  std::string normalPicture, eventPicture, dailyPicture;
  Engine::Ref<Engine::GameObject> eventInfoRoot;
  template <class V>
  void VisitFields(V& v) {
    // Goes through the folder's version, which itself visits Component, so a root card carries all
    // the folder's keys as well as its own.
    StageCatalogUnit_Folder::VisitFields(v);
    v("isLeft", isLeft);
    v("pictureImage", pictureImage);
    v("normalPicture", normalPicture);
    v("eventPicture", eventPicture);
    v("dailyPicture", dailyPicture);
    v("eventInfoRoot", eventInfoRoot);
  }
  // Not a bound member: it stays None until code sets it.
  RootType rootType = RootType::None;

  static StageCatalogUnit_Root* CreateInstance(bool isLeft, Engine::Transform* parent);
  void Setup(const std::string& name, std::function<void()> onSelect) override;
  void SetupDailyInfo() override;
  // Deliberately does nothing, so event data handed to a root card through a folder pointer leaves
  // the card as it is.
  void SetupEvent(const Data::EventData&) override {}
  // Only the way in differs from a folder; Hide is inherited.
  void Show(float delay) override;
};

// The card of one theater (template 11001).
class StageCatalogUnit : public Engine::Component, public ListTreeNode {
 public:
  using Extends = Engine::Extends<StageCatalogUnit, Engine::Component>;
  GAME_RESOURCE_INFO(StageCatalogUnit)
  Engine::Ref<Engine::Text> nameLabel, recommendedLevelLabel, staminaLabel, remainTimeLabel, rankBlockLabel,
      noRecordLabel, battleCountLabel;
  Engine::Ref<RavikCommon::ButtonEx> button, ratingInfoButton, ratingInfoBackButton;
  Engine::Ref<Engine::GameObject> newIconObject, recommendedLevelObject, staminaRoot, ratingInfoPanelRoot,
      remainTimePanel, rankBlockT, dailyBattleRoot, gradeRoot;
  Engine::Ref<Engine::RectTransform> contentRoot, rewardRoot;
  Engine::Ref<Engine::ScrollRect> rewardScroll;
  Engine::Ref<StarPanel> rareStarPanel;
  Engine::Ref<Engine::Image> gradeImage, gradeFrame;
  // Bound as a list of existing lines, so its length comes from the bound data and not from the
  // number of ratings.
  std::vector<Engine::Ref<RatingRequirementUnit>> ratingUnitList;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("nameLabel", nameLabel);
    v("recommendedLevelLabel", recommendedLevelLabel);
    v("staminaLabel", staminaLabel);
    v("remainTimeLabel", remainTimeLabel);
    v("rankBlockLabel", rankBlockLabel);
    v("noRecordLabel", noRecordLabel);
    v("battleCountLabel", battleCountLabel);
    v("button", button);
    v("ratingInfoButton", ratingInfoButton);
    v("ratingInfoBackButton", ratingInfoBackButton);
    v("newIconObject", newIconObject);
    v("recommendedLevelObject", recommendedLevelObject);
    v("staminaRoot", staminaRoot);
    v("ratingInfoPanelRoot", ratingInfoPanelRoot);
    v("remainTimePanel", remainTimePanel);
    v("rankBlockT", rankBlockT);
    v("dailyBattleRoot", dailyBattleRoot);
    v("gradeRoot", gradeRoot);
    v("contentRoot", contentRoot);
    v("rewardRoot", rewardRoot);
    v("rewardScroll", rewardScroll);
    v("rareStarPanel", rareStarPanel);
    v("gradeImage", gradeImage);
    v("gradeFrame", gradeFrame);
    v("ratingUnitList", ratingUnitList);
  }
  Data::TheaterDataPtr data;
  // Gets both the theater and the card, so one handler can serve every card in the catalog.
  std::function<void(const Data::TheaterDataPtr&, StageCatalogUnit*)> OnSelect;
  Data::TheaterClearRecordDataPtr recordData;
  // Plain pointers to icons that belong to the object tree; drop them here whenever the icons are
  // destroyed.
  std::vector<ItemIcon_Korvane*> rewardIcons;

  static StageCatalogUnit* CreateInstance(Engine::Transform* parent);
  void Setup(const Data::TheaterDataPtr& theater,
             std::function<void(const Data::TheaterDataPtr&, StageCatalogUnit*)> onSelect);
  void SetupStamina(int stamina);
  void SetupDaily();
  void SetupDropItems(const std::vector<Data::ItemDataPtr>& dropList);
  void RefreshRankBlock();
  void Show(float delay) override;
  void Hide(float delay) override;
  // The lock has no flag of its own: it is read from whether the block object is switched on. Call
  // RefreshRankBlock first when the player's rank may have changed. A card without that object
  // counts as unlocked.
  bool RankLocked() const { return rankBlockT && rankBlockT->activeSelf(); }
  // "UI/RemainTime" with the time left to the theater's end in one unit.
  void RefreshRemainTime();

 protected:
  bool ReceivesUpdates() const override { return false; }
  void OnDestroy() override { slide_.Kill(); }
  void BindSelect();
  // Refreshes the remaining time once a second until the end; after it the last text stays.
  void StartRemainTime();
  Engine::Routine RemainTimeRoutine();
  Engine::Tweener slide_;
  Engine::RoutineId remainTime_;
};

void RegisterStageCatalogUnitClasses();

}  // namespace Game
