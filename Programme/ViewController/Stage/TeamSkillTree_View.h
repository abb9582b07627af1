/*
 * Declares the three components of the team skill tree screen: the view, its node cells and the
 * confirm panel. The view owns the controller and the queue of tapped ids, and passes the
 * controller to cells and panel on each call, so neither of them stores it. Cells report taps
 * through callbacks, and the view decides what a tap means from the status the cell cached at its
 * last refresh. That makes RefreshStatus necessary after any change to the picked list.
 */
#pragma once
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Data/TeamSetData.h"
#include "Programme/ViewController/Stage/TeamSkillTreeController.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"

namespace Game {

// The confirm panel at the tapped node: its name, text and gold price.
class SkillTreeConfirm : public Engine::Component {
 public:
  using Extends = Engine::Extends<SkillTreeConfirm, Engine::Component>;
  Engine::Ref<RavikCommon::ButtonEx> confirmButton;
  Engine::Ref<Engine::Text> nameLabel, contentLabel, costLabel;
  template <class V>
  void VisitFields(V& v) {
    // Base fields are visited first. Each field is passed with its name, and a new reference is
    // not visited until it has a line here.
    Component::VisitFields(v);
    v("confirmButton", confirmButton);
    v("nameLabel", nameLabel);
    v("contentLabel", contentLabel);
    v("costLabel", costLabel);
  }
  void Setup(std::function<void()> callback);
  void Open(bool confirmButtonEnable);
  void Close();
  void UpdateContent(int skillTreeId, const TeamSkillTreeController& skillTree);
  void UpdateSpecialContent(int skillTreeId, const TeamSkillTreeController& skillTree);
  // Static because it reads the gold from the user data and needs nothing from the panel.
  static std::string GetUpgradeCostLabel(int cost);
  void SetupTutorial();
  // Reads the object's own active flag, which Open and Close set, so no separate state can drift
  // from it.
  bool IsOpen() const { return gameObject()->activeSelf(); }
  // False also when no button is assigned. The flag is the button's own, so it can stay true after
  // Close has hidden the panel.
  bool ConfirmShown() const { return confirmButton && confirmButton->gameObject()->activeSelf(); }

 protected:
  bool ReceivesUpdates() const override { return false; }
  void OnDestroy() override { punch_.Kill(); }
  Engine::Tweener punch_;
};

// One node cell of the tree.
class SkillTreeUnit : public Engine::Component {
 public:
  using Extends = Engine::Extends<SkillTreeUnit, Engine::Component>;
  using Result = TeamSkillTreeController::CanPickResultEnum;
  Engine::Ref<Engine::Text> requriedLevelLabel, contentLabel, contentSpecialLabel;
  Engine::Ref<RavikCommon::ButtonEx> selfButton, specialBuffButton;
  Engine::Ref<Engine::Image> iconImage, specialIconImage, selfBGImage;
  // Parts that RefreshStatus only switches on and off. The lines below are tinted instead and stay
  // visible while locked.
  Engine::Ref<Engine::GameObject> CurrentBGImage, CurrentLineImage, LockedBGImage, LockedImage, NormalIconImageGot,
      specialIconImageLock, specialIconImageGot, specialUnitRoot, notificationDot, notificationDotSub, UnitUnlockGradient,
      specialUnitUnlockGradient;
  Engine::Ref<Engine::Image> NormalLineBottomImage, NormalLineTopImage, SpecialLineBottomImage, SpecialLineTopImage;
  // Tint of the connecting lines while a node is locked; unlocked lines turn white. It is visited
  // with the other fields.
  Engine::Color lineColor{0.45f, 0.45f, 0.45f, 1};
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("requriedLevelLabel", requriedLevelLabel);
    v("contentLabel", contentLabel);
    v("contentSpecialLabel", contentSpecialLabel);
    v("selfButton", selfButton);
    v("specialBuffButton", specialBuffButton);
    v("iconImage", iconImage);
    v("specialIconImage", specialIconImage);
    v("selfBGImage", selfBGImage);
    v("CurrentBGImage", CurrentBGImage);
    v("CurrentLineImage", CurrentLineImage);
    v("LockedBGImage", LockedBGImage);
    v("LockedImage", LockedImage);
    v("NormalIconImageGot", NormalIconImageGot);
    v("specialIconImageLock", specialIconImageLock);
    v("specialIconImageGot", specialIconImageGot);
    v("specialUnitRoot", specialUnitRoot);
    v("notificationDot", notificationDot);
    v("notificationDotSub", notificationDotSub);
    v("UnitUnlockGradient", UnitUnlockGradient);
    v("specialUnitUnlockGradient", specialUnitUnlockGradient);
    v("NormalLineBottomImage", NormalLineBottomImage);
    v("NormalLineTopImage", NormalLineTopImage);
    v("SpecialLineBottomImage", SpecialLineBottomImage);
    v("SpecialLineTopImage", SpecialLineTopImage);
    v("lineColor", lineColor);
  }
  // Id of the main node, also on a cell with a sub-skill; the sub-skill's id is looked up from it
  // when needed.
  int skillTreeId = 0;
  // Cached results of the last RefreshStatus. The start value ExceedMaxLevel queues nothing if a
  // tap reads it.
  Result unitStatus = Result::ExceedMaxLevel, subUnitStatus = Result::ExceedMaxLevel;
  // The level picked so far and the levels added on screen; the second returns to 0 with each
  // refresh.
  int originLevel = 0, addingLevel = 0, maxLevel = 0;

  void Setup(int id, TeamSkillTreeController& skillTree, int number, std::function<void(SkillTreeUnit*)> callback);
  void SetSubSkill(const Data::TeamSkillTreeData& subSkillData, std::function<void(SkillTreeUnit*)> callback);
  void RefreshStatus(TeamSkillTreeController& skillTree);
  Data::TeamSkillTreeDataPtr GetData(const TeamSkillTreeController& skillTree) const;
  Data::TeamSkillTreeDataPtr GetDataSub(const TeamSkillTreeController& skillTree) const;
  // These three read the objects' active flags and report false for a part that is not assigned.
  bool DotShown() const { return notificationDot && notificationDot->activeSelf(); }
  bool BoughtShown() const { return NormalIconImageGot && NormalIconImageGot->activeSelf(); }
  bool LockShown() const { return LockedImage && LockedImage->activeSelf(); }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// The team skill tree (view 215): one cell per shown node, taps queue levels, confirm buys them.
class TeamSkillTree_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<TeamSkillTree_View, RavikCommon::View>;
  using Result = TeamSkillTreeController::CanPickResultEnum;
  struct Param {
    // May be null. Saving and resetting then do nothing, and the tree shows no picked list.
    TeamSetDataPtr teamSet;
  };
  Engine::Ref<Engine::CanvasGroup> selfCanvasGroup;
  // A single panel serves all the cells: each tap moves it to the tapped cell and fills it again.
  Engine::Ref<SkillTreeConfirm> saveButton;
  Engine::Ref<Engine::RectTransform> unitRoot;
  Engine::Ref<Engine::ScrollRect> middleScrollRect;
  // Hidden by Setup and copied for every cell. Without it or unitRoot, no cells are made.
  Engine::Ref<SkillTreeUnit> skillUnitTemplate;
  Engine::Ref<RavikCommon::ButtonEx> resetButton, closeButton;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("selfCanvasGroup", selfCanvasGroup);
    v("saveButton", saveButton);
    v("unitRoot", unitRoot);
    v("middleScrollRect", middleScrollRect);
    v("skillUnitTemplate", skillUnitTemplate);
    v("resetButton", resetButton);
    v("closeButton", closeButton);
  }
  Param param;
  std::unique_ptr<TeamSkillTreeController> skillTree;
  // The ids are unique, because Setup skips a node that already has a cell.
  std::vector<std::pair<int, SkillTreeUnit*>> unitDict;  // in creation order
  // The cell whose second tap cancels, or null. Show borrows it for one frame as the scroll
  // target.
  SkillTreeUnit* currUnit = nullptr;
  // Ids waiting to be bought, main nodes and sub-skills alike. SaveButtonOnClick appends them to
  // the team's list in tap order, and RefreshView empties them.
  std::vector<int> currAddingPoint;
  int totalAddingPoint = 0;
  // Rank minus the picked count, taken at Setup and at each refresh. Queued ids are not
  // subtracted, so checks compare it with the size of the queue.
  int availablePoint = 0;

  void Setup(const std::any& obj) override;
  void Show(std::function<void()> onComplete) override;

  void UnitOnClick(SkillTreeUnit* unit);
  void SpecialUnitOnClick(SkillTreeUnit* unit);
  void SaveButtonOnClick();
  void RefreshView();
  void ResetButtonOnClick();
  void CloseButtonOnClick();
  void AddPointButtonOnClick();
  SkillTreeUnit* FindUnit(int id) const;
  // Scrolls so that the cell sits in view.
  void ScrollToNode(SkillTreeUnit* unit);
  // The scroll view's normalized position (1 at the top) that brings a cell into view: content
  // top T and height H, the cell's top T2 and height h in the content's space, viewport height V.
  static float ScrollPositionFor(float T, float H, float T2, float h, float V);

 protected:
  void OnDestroy() override;

 private:
  // The special flag selects the panel's anchor and text; the status and id must belong to the
  // same half of the cell.
  void Tap(SkillTreeUnit* unit, Result status, int queuedID, bool special);
  void SendReset();
  // Needs the controller, so it is only valid after Setup.
  void TakeTeam(const TeamSetDataPtr& team);
  // Tweens started by Show, kept so that OnDestroy can kill them.
  std::vector<Engine::Tweener> tweens_;
};

void RegisterTeamSkillTreeViewClasses();

}  // namespace Game
