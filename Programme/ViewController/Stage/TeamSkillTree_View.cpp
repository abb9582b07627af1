/*
 * Builds a team's skill tree as cells in a scroll view and turns taps into bought levels. Setup
 * makes a cell for each database row that passes its filter; a tap queues a node id and opens the
 * confirm panel at that cell. Confirming pays gold, then sends the picked ids plus the queue, and
 * the team set in the reply replaces the held one before the cells are redrawn. A reset uses the
 * same reply path after a stone payment or an ad. Cells and panel look up rows through the
 * controller that Setup creates, so Setup comes before everything else.
 */
#include "Programme/ViewController/Stage/TeamSkillTree_View.h"

#include <algorithm>
#include <climits>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "GeneralModule/View/ViewCore/ViewIdentifier.h"
#include "Programme/API/Mission/MissionRequests.h"
#include "Programme/Advertisement/AdvertisementManager.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/UserData.h"
#include "Programme/Database/RuntimeDB_Project.h"
#include "Programme/UI/CommonWidgets.h"
#include "Programme/UI/Items/ItemWidgetParts.h"
#include "Programme/ViewController/Equipment/EquipmentViews.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/UIAnimation.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/services/Analytics.h"
#include "engine/ui/Layout.h"

namespace Game {

namespace {

using Result = TeamSkillTreeController::CanPickResultEnum;

// Without user data this is 0, so a node with a positive cost shows no notification dot and its
// price label turns red.
int Gold() {
  auto user = RuntimeData::UserData();
  return user ? user->gold : 0;
}

// The view subtracts the picked count from this to get its point budget. Without user data it is
// 0, which leaves nothing to queue.
int Rank() {
  auto user = RuntimeData::UserData();
  return user ? user->rank : 0;
}

// The null test lets a cell lack some of its optional parts without every caller checking for
// them.
void SetActive(const Engine::Ref<Engine::GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}

void Tint(const Engine::Ref<Engine::Image>& image, Engine::Color color) {
  if (image) image->SetColor(color);
}

// Once per device: "GA_" + the event's words.
void OncePerDevice(const std::string& eventName) {
  const std::string key = "GA_" + eventName;
  // The default of -1 stands for a key not stored yet. The 1 written below makes later calls
  // return here.
  if (Engine::PlayerPrefs::GetInt(key, -1) >= 0) return;
  Engine::Analytics::NewDesignEvent(eventName);
  Engine::PlayerPrefs::SetInt(key, 1);
}

// Reached when the panel opens without its confirm button and when a save is answered. The guard
// keeps later calls from dropping a focus that no longer belongs to this tutorial.
void EndSkillTreeTutorial() {
  if (TutorialManager::isSkillTreeTutorialCompleted()) return;
  TutorialManager::LostFocus();
  TutorialManager::SetIsSkillTreeTutorialCompleted(true);
}

std::string IconSprite(const std::string& path) { return path.empty() ? std::string() : ItemWidgetParts::SingleSprite(path); }

}  // namespace

// ---- SkillTreeConfirm

void SkillTreeConfirm::Setup(std::function<void()> callback) {
  if (confirmButton) confirmButton->Setup(std::move(callback));
}

// Shows the panel, with its confirm button only if the caller asks for it. Tap positions the panel
// and fills its labels right after this call.
void SkillTreeConfirm::Open(bool confirmButtonEnable) {
  if (confirmButton) confirmButton->gameObject()->SetActive(confirmButtonEnable);
  transform()->SetAsLastSibling();
  // Killed before the scale is reset, so that a tween still running cannot write its own scale
  // over the 1, 1, 1.
  punch_.Kill();
  transform()->SetLocalScale({1, 1, 1});
  gameObject()->SetActive(true);
  // During the tutorial a visible confirm button takes the focus. A panel without that button has
  // nothing to focus on, so the tutorial ends there.
  if (confirmButtonEnable)
    SetupTutorial();
  else
    EndSkillTreeTutorial();
}

void SkillTreeConfirm::Close() {
  punch_.Kill();
  gameObject()->SetActive(false);
}

// Fills the labels from the node's own row. An id without a row leaves the earlier text in place.
void SkillTreeConfirm::UpdateContent(int id, const TeamSkillTreeController& skillTree) {
  auto it = skillTree.dataDict.find(id);
  if (it == skillTree.dataDict.end() || !it->second) return;
  const Data::TeamSkillTreeData& node = *it->second;
  if (nameLabel) nameLabel->SetText(Translate::T("Buff/" + node.key));
  if (contentLabel) contentLabel->SetText(Translate::T("Buff/" + node.key + "_Content", "<color=#FFAA00> 5 </color>"));
  if (costLabel) costLabel->SetText(GetUpgradeCostLabel(node.pointCost));
}

// Takes the id of the main node, not of the sub-skill, and follows subSkillId to the row it
// displays. A subSkillId of 0 means the node has no sub-skill, and the labels then keep their
// earlier text.
void SkillTreeConfirm::UpdateSpecialContent(int id, const TeamSkillTreeController& skillTree) {
  auto it = skillTree.dataDict.find(id);
  if (it == skillTree.dataDict.end() || !it->second) return;
  auto sub = skillTree.dataDict.find(it->second->subSkillId);
  if (it->second->subSkillId == 0 || sub == skillTree.dataDict.end() || !sub->second) return;
  const Data::TeamSkillTreeData& node = *sub->second;
  if (nameLabel) nameLabel->SetText(Translate::T("Buff/" + node.key));
  if (contentLabel) contentLabel->SetText(Translate::BuffT(node.key));
  if (costLabel) costLabel->SetText(GetUpgradeCostLabel(node.pointCost));
}

// Puts the player's gold on the left and the cost on the right. With 30 gold and a cost of 50, the
// 30 is red and followed by /50; with exactly 50 gold it is white, because the test is a strict
// less-than.
std::string SkillTreeConfirm::GetUpgradeCostLabel(int cost) {
  const int gold = Gold();
  return std::string("<sprite name=\"gold\">") + (gold < cost ? "<color=#FF0000>" : "<color=#FFFFFF>") +
         std::to_string(gold) + "</color>/" + std::to_string(cost);
}

void SkillTreeConfirm::SetupTutorial() {
  if (!TutorialManager::isSkillTreeTutorialCompleted() && confirmButton)
    TutorialManager::FocusButton(confirmButton.get());
}

// ---- SkillTreeUnit

Data::TeamSkillTreeDataPtr SkillTreeUnit::GetData(const TeamSkillTreeController& skillTree) const {
  auto it = skillTree.dataDict.find(skillTreeId);
  return it == skillTree.dataDict.end() ? nullptr : it->second;
}

// Null in three cases: the node's own row is missing, its subSkillId is 0, or that id has no row.
// Callers treat all three as a cell without a sub-skill.
Data::TeamSkillTreeDataPtr SkillTreeUnit::GetDataSub(const TeamSkillTreeController& skillTree) const {
  auto node = GetData(skillTree);
  if (!node || node->subSkillId == 0) return nullptr;
  auto it = skillTree.dataDict.find(node->subSkillId);
  return it == skillTree.dataDict.end() ? nullptr : it->second;
}

// Binds the cell to its main node and hides the special half. SetSubSkill must come after this
// call, or the half it switches on would be hidden again.
void SkillTreeUnit::Setup(int id, TeamSkillTreeController& skillTree, int number,
                          std::function<void(SkillTreeUnit*)> callback) {
  // Stored first, because GetData and RefreshStatus find the node through this member.
  skillTreeId = id;
  auto node = GetData(skillTree);
  maxLevel = node ? node->maxLevel : 0;
  if (node && iconImage && !node->iconPath.empty()) iconImage->SetSprite(IconSprite(node->iconPath));
  if (node && contentLabel) contentLabel->SetText(Translate::T("Buff/" + node->key, "<color=#FF2000> 5</color>"));
  SetActive(specialUnitRoot, false);
  // The position counts from 0 and the label from 1, so number 4 reads as 5.
  if (requriedLevelLabel) requriedLevelLabel->SetText(std::to_string(number + 1));
  RefreshStatus(skillTree);
  if (selfButton) selfButton->Setup([this, callback] {
      if (callback) callback(this);
    });
}

// Switches on the cell's second half with its own button and icon. The callback receives the same
// cell as the main button's does, so the view needs separate handlers to tell the halves apart.
void SkillTreeUnit::SetSubSkill(const Data::TeamSkillTreeData& sub, std::function<void(SkillTreeUnit*)> callback) {
  maxLevel = sub.maxLevel;
  if (specialIconImage && !sub.iconPath.empty()) specialIconImage->SetSprite(IconSprite(sub.iconPath));
  SetActive(specialUnitRoot, true);
  if (specialBuffButton) specialBuffButton->Setup([this, callback] {
      if (callback) callback(this);
    });
  if (contentSpecialLabel) contentSpecialLabel->SetText(Translate::BuffT(sub.key));
}

// Redraws the cell in layers: everything is first put in the locked look, then the main node's
// status unlocks parts of it, then the sub-skill's status adjusts the special half. A status not
// named in a switch keeps the locked look, and since each part is reset first, nothing remains
// from the previous state.
void SkillTreeUnit::RefreshStatus(TeamSkillTreeController& skillTree) {
  // The result lands in unitStatus, which both the switch below and later taps on the cell read.
  skillTree.IsNodeCanPick(skillTreeId, unitStatus);
  originLevel = skillTree.PickedLevel(skillTreeId);
  // Levels added locally but not saved are dropped here, so a refresh goes back to what the
  // controller reports as picked.
  addingLevel = 0;
  const Engine::Color white{1, 1, 1, 1};
  SetActive(CurrentLineImage, false);
  SetActive(CurrentBGImage, false);
  SetActive(LockedBGImage, true);
  SetActive(LockedImage, true);
  for (auto* line : {&NormalLineBottomImage, &NormalLineTopImage, &SpecialLineBottomImage, &SpecialLineTopImage})
    Tint(*line, lineColor);
  SetActive(UnitUnlockGradient, false);
  SetActive(specialUnitUnlockGradient, false);
  SetActive(notificationDot, false);
  SetActive(notificationDotSub, false);
  SetActive(specialIconImageLock, true);
  SetActive(specialIconImageGot, false);
  SetActive(NormalIconImageGot, false);
  auto node = GetData(skillTree);
  // Replaces the locked look. The bottom lines turn white in every unlocked state, while the top
  // lines do so only when topLines is set; current drives the highlight and bought the mark on the
  // icon.
  auto unlock = [&](bool current, bool topLines, bool bought) {
    SetActive(CurrentLineImage, current);
    SetActive(CurrentBGImage, current);
    SetActive(LockedBGImage, false);
    SetActive(LockedImage, false);
    Tint(NormalLineBottomImage, white);
    Tint(SpecialLineBottomImage, white);
    if (topLines) {
      Tint(NormalLineTopImage, white);
      Tint(SpecialLineTopImage, white);
    }
    SetActive(NormalIconImageGot, bought);
    SetActive(UnitUnlockGradient, true);
    SetActive(specialUnitUnlockGradient, true);
  };
  switch (unitStatus) {
    case Result::CanPick:
    case Result::IsBaseNode:
    case Result::MaxLevelNotPick:
      unlock(true, false, false);
      // The dot means the node can be paid for now: with a cost of 100 it shows at 100 gold but
      // not at 99.
      SetActive(notificationDot, node && Gold() >= node->pointCost);
      break;
    // The one state that drops the current highlight and lights the top lines as well as the
    // bottom ones.
    case Result::MaxLevelReached: unlock(false, true, true); break;
    case Result::MaxLevelPicked: unlock(true, false, true); break;
    default: break;
  }
  auto sub = GetDataSub(skillTree);
  // Cells without a sub-skill stop here, and subUnitStatus keeps its earlier value.
  // SpecialUnitOnClick does not read it then, because it also returns when GetDataSub gives null.
  if (!node || node->subSkillId == 0 || !sub) return;
  skillTree.IsNodeCanPick(sub->id, subUnitStatus);
  // Runs after the main switch because it may change parts that unlock has already set. The lock
  // over the special icon goes away only here, so an unlocked main node can still show a locked
  // sub-skill.
  switch (subUnitStatus) {
    case Result::CanPick:
    case Result::IsBaseNode:
    case Result::MaxLevelNotPick:
      SetActive(specialIconImageLock, false);
      SetActive(specialIconImageGot, false);
      SetActive(notificationDotSub, Gold() >= sub->pointCost);
      SetActive(specialUnitUnlockGradient, true);
      break;
    case Result::MaxLevelReached:
    case Result::MaxLevelPicked:
      SetActive(specialIconImageLock, false);
      SetActive(specialIconImageGot, true);
      SetActive(specialUnitUnlockGradient, true);
      break;
    default: break;
  }
}

// ---- TeamSkillTree_View

SkillTreeUnit* TeamSkillTree_View::FindUnit(int id) const {
  // A linear search keeps unitDict a plain vector in creation order, which Show relies on when it
  // falls back to the front cell.
  for (const auto& [key, unit] : unitDict)
    if (key == id) return unit;
  return nullptr;
}

// Creates the controller before any cell, since each cell reads its state from it while being set
// up. An argument that is not a Param, or a Param without a team set, gives a tree with no picked
// list.
void TeamSkillTree_View::Setup(const std::any& obj) {
  skillTree = std::make_unique<TeamSkillTreeController>();
  if (const Param* p = std::any_cast<Param>(&obj); p && p->teamSet) {
    param = *p;
    // The address comes from param, which the view keeps, and not from obj, which belongs to the
    // caller.
    skillTree->SetPickedIDList(&param.teamSet->skillTreeIDList);
  } else {
    skillTree->SetPickedIDList(nullptr);
  }
  OncePerDevice("SkillTree_ViewFirstShown");
  auto db = RuntimeData::GetDatabase<RuntimeDB_Project>();
  if (db && skillUnitTemplate && unitRoot) {
    skillUnitTemplate->gameObject()->SetActive(false);
    int number = -1;
    for (const auto& [id, row] : db->TeamSkillTreeDataDict()) {
      // Counted before the filter, so skipped rows use up a number too: if the second row is
      // skipped, the third still gets number 2 and the label 3.
      ++number;
      // A node gets no cell if its row is null, it already has one, its subSkillId is -1 or its
      // requiredLv is 0. The -1 differs from 0, which keeps the cell but gives it no special half.
      if (!row || FindUnit(id) || row->subSkillId == -1 || row->requiredLv == 0) continue;
      Engine::GameObject* copy = RavikCommon::ResourcesController::Create(skillUnitTemplate->gameObject(), unitRoot.get());
      SkillTreeUnit* unit = copy ? copy->GetComponent<SkillTreeUnit>() : nullptr;
      if (!unit) continue;
      copy->SetActive(true);
      unit->Setup(id, *skillTree, number, [this](SkillTreeUnit* u) { UnitOnClick(u); });
      if (row->subSkillId != 0) {
        const Data::TeamSkillTreeDataPtr* sub = db->TeamSkillTreeDataDict().Find(row->subSkillId);
        // A sub-skill id without a row is only logged. The cell stays usable for its main node,
        // with the special half hidden by Setup.
        if (sub && *sub)
          unit->SetSubSkill(**sub, [this](SkillTreeUnit* u) { SpecialUnitOnClick(u); });
        else
          Engine::Log::Warning("TeamSkillTree_View: node " + std::to_string(id) + " names no sub-skill row " +
                               std::to_string(row->subSkillId));
      }
      unitDict.emplace_back(id, unit);
    }
  }
  totalAddingPoint = 0;
  // Rank 10 with a picked count of 4 leaves 6 points to queue. RefreshView repeats this sum after
  // every change of team.
  availablePoint = Rank() - skillTree->GetPickedCount();
  if (saveButton) {
    saveButton->Setup([this] { SaveButtonOnClick(); });
    saveButton->gameObject()->SetActive(false);
  }
  if (resetButton) resetButton->Setup([this] { ResetButtonOnClick(); });
  if (closeButton) closeButton->Setup([this] { CloseButtonOnClick(); });
  // The tutorial starts at the cell of node 1 and is passed over if that node got no cell. The
  // focus moves to the confirm button once the panel opens with it.
  if (!TutorialManager::isSkillTreeTutorialCompleted())
    if (SkillTreeUnit* first = FindUnit(1); first && first->selfButton) TutorialManager::FocusButton(first->selfButton.get());
}

// Shared by both halves of a cell. The status decides whether queuedID joins the queue, whether
// the panel offers its confirm button and whether the cell becomes the current one.
void TeamSkillTree_View::Tap(SkillTreeUnit* unit, Result status, int queuedID, bool special) {
  if (!unit) return;
  // A second tap on the current cell cancels: RefreshView empties the queue and closes the panel.
  // Both halves share currUnit, so tapping the other half of the same cell cancels too.
  if (unit == currUnit) {
    currUnit = nullptr;
    RefreshView();
    return;
  }
  bool confirm = false;
  bool keepCurrent = false;
  switch (status) {
    case Result::CanPick:
    case Result::CanTemporarilyPick:
    case Result::MaxLevelNotPick:
      // One point per rank: a tap past the points left queues nothing.
      confirm = static_cast<int>(currAddingPoint.size()) < availablePoint;
      if (confirm) currAddingPoint.push_back(queuedID);
      break;
    case Result::MaxLevelReached:
    case Result::ExceedMaxLevel:
    // Nothing is left to buy, so the panel only describes the node.
    case Result::MaxLevelPicked: break;
    case Result::NoParentIsPicked:
    // The panel explains the blocked node, but currUnit stays as it was. A repeated tap here
    // therefore opens the panel again instead of cancelling.
    case Result::ExclusiveInGroup: keepCurrent = true; break;
    case Result::IsBaseNode: return;
  }
  if (saveButton) {
    Engine::RectTransform* anchor = nullptr;
    Engine::RectTransform* bg = nullptr;
    if (special) {
      anchor = unit->specialIconImage ? unit->specialIconImage->rectTransform() : nullptr;
      bg = anchor;
    } else {
      anchor = unit->contentLabel ? unit->contentLabel->rectTransform() : nullptr;
      bg = unit->selfBGImage ? unit->selfBGImage->rectTransform() : nullptr;
    }
    saveButton->Open(confirm);
    if (anchor) {
      Engine::Vector3 at = anchor->position();
      // Lifts the panel by half the background's height, from local units to world units through
      // the anchor's scale: a height of 200 at scale 0.5 raises it by 50.
      const float lift = bg ? bg->rect().height * 0.5f : 0.0f;
      saveButton->transform()->SetPosition({at.x, at.y + lift * anchor->lossyScale().y, at.z});
    }
    // Both calls get the main node's id; the special one finds the sub-skill from it.
    if (special)
      saveButton->UpdateSpecialContent(unit->skillTreeId, *skillTree);
    else
      saveButton->UpdateContent(unit->skillTreeId, *skillTree);
  }
  if (!keepCurrent) currUnit = unit;
}

void TeamSkillTree_View::UnitOnClick(SkillTreeUnit* unit) {
  if (unit) Tap(unit, unit->unitStatus, unit->skillTreeId, false);
}

// Queues the sub-skill's own id, while the cell passed on remains that of the main node.
void TeamSkillTree_View::SpecialUnitOnClick(SkillTreeUnit* unit) {
  if (!unit || !skillTree) return;
  auto sub = unit->GetDataSub(*skillTree);
  if (!sub) return;
  Tap(unit, unit->subUnitStatus, sub->id, true);
}

// Common end of a save and a reset. The controller must get the new team's list before
// RefreshView, which redraws the cells from the controller. A null team changes nothing, so the
// queue and panel stay.
void TeamSkillTree_View::TakeTeam(const TeamSetDataPtr& team) {
  if (!team) return;
  param.teamSet = team;
  skillTree->SetPickedIDList(&param.teamSet->skillTreeIDList);
  RefreshView();
}

// Adds up the queue's price, pays it in gold and sends the request from the purchase callback. The
// request carries the full list, old picks followed by queued ids, not just the additions.
void TeamSkillTree_View::SaveButtonOnClick() {
  if (currAddingPoint.empty() || !param.teamSet) return;
  // Summed in 64 bits and then capped at INT_MAX, so a long queue cannot overflow the int that
  // PurchaseItem takes.
  long long price = 0;
  for (int id : currAddingPoint) {
    auto it = skillTree->dataDict.find(id);
    if (it == skillTree->dataDict.end() || !it->second) {
      Engine::Log::Warning("Skill tree data not found for id: " + std::to_string(id));
      continue;
    }
    // A negative cost counts as 0 and cannot lower the price of the other nodes.
    price += std::max(it->second->pointCost, 0);
  }
  const int cost = static_cast<int>(std::min<long long>(price, INT_MAX));
  std::vector<int> list = param.teamSet->skillTreeIDList;
  list.insert(list.end(), currAddingPoint.begin(), currAddingPoint.end());
  const std::string slot = param.teamSet->SlotID();
  // The callbacks may run after the view is gone, so they hold a Ref and test it. The slot, list
  // and cost are captured by value and do not depend on the view's later state.
  Engine::Ref<TeamSkillTree_View> self(this);
  GameController::PurchaseItem(GameEnum::ItemType::Gold, cost, [self, slot, list, cost] {
    std::make_shared<API::API_SetTeamSkillTree>(slot, list, cost, [self](TeamSetDataPtr team) {
      // Placed before the test of self, so the event is recorded even if the view has closed by
      // then.
      OncePerDevice("SkillTree_FirstLevelUp");
      if (!self) return;
      self->TakeTeam(team);
      EndSkillTreeTutorial();
    })->Request(true);
  });
}

// Returns the view to its unselected state: cells redrawn, queue emptied, budget recomputed and
// panel closed.
void TeamSkillTree_View::RefreshView() {
  if (!skillTree) return;
  for (auto& [id, unit] : unitDict) unit->RefreshStatus(*skillTree);
  currAddingPoint.clear();
  totalAddingPoint = 0;
  availablePoint = Rank() - skillTree->GetPickedCount();
  if (saveButton) saveButton->Close();
  currUnit = nullptr;
}

// Reached only from the callbacks of the stone payment and the reward video. The team is tested
// again because the call arrives later than the tap.
void TeamSkillTree_View::SendReset() {
  if (!param.teamSet) return;
  Engine::Ref<TeamSkillTree_View> self(this);
  std::make_shared<API::API_ResetTeamSkillTreeStone>(param.teamSet->SlotID(), [self](TeamSetDataPtr team) {
    if (self) self->TakeTeam(team);
  })->Request(true);
}

void TeamSkillTree_View::ResetButtonOnClick() {
  Engine::Ref<TeamSkillTree_View> self(this);
  // The button callbacks are built before the dialog exists. They share this holder, which is
  // filled with the dialog once Show returns, and dismiss whatever it points to.
  auto dialogHolder = std::make_shared<DialogSystem::Dialog*>(nullptr);
  auto viaStone = [self, dialogHolder] {
    if (*dialogHolder) DialogSystem::DialogController::Dismiss(*dialogHolder);
    // The same price the server takes for the reset.
    auto setting = RuntimeData::Setting();
    // Without settings the price is 1; a negative setting becomes 0.
    const int price = setting ? std::max(setting->teamSkillTreeResetCost_Stone, 0) : 1;
    GameController::PurchaseItem(GameEnum::ItemType::Stone, price, [self] {
      if (self) self->SendReset();
    });
  };
  auto viaAd = [self, dialogHolder] {
    if (*dialogHolder) DialogSystem::DialogController::Dismiss(*dialogHolder);
    AdvertisementManager::ShowRewardVideo([self] {
      if (self) self->SendReset();
    }, "DefaultRewardVideo");
  };
  DialogSystem::DialogSetting setting(Translate::T("Dialog/SkillTreePoint_ResetTitle"),
                                      Translate::T("Dialog/SkillTreePoint_ResetMessage"), {});
  setting.buttonList.clear();
  AdOrStoneButton* pair = AdOrStoneButton::CreateInstance(nullptr);
  if (pair) {
    // With no video ready, only the stone button is set up.
    if (AdvertisementManager::IsRewardedVideoAvailable())
      pair->Setup(viaAd, viaStone, Translate::T("UI/WatchAd"), Translate::T("Dialog/UseStone"));
    else
      pair->SetupStoneOnly(viaStone, Translate::T("Dialog/UseStone"), true);
    if (auto* rect = dynamic_cast<Engine::RectTransform*>(pair->transform())) {
      // Fixes the width at 800 and keeps the pair's own height.
      rect->SetSizeDelta({800, rect->sizeDelta().y});
      setting.addOnList.push_back(rect);
    }
  }
  setting.AddButton(Translate::T("UI/Cancel"));
  *dialogHolder = DialogSystem::DialogController::Show(setting);
}

void TeamSkillTree_View::CloseButtonOnClick() {
  if (totalAddingPoint == 0) {
    RavikCommon::ViewController::ClosePopupView(viewIdentifier);
    return;
  }
  // Copied so that the dialog's confirm callback does not need the view itself.
  const RavikCommon::ViewIdentifier id = viewIdentifier;
  DialogSystem::DialogSetting setting(Translate::T("Dialog/ConfirmToLeave"),
                                      Translate::T("Dialog/SkillTreePoint_NotSaveMessage"), {});
  setting.buttonList.clear();
  setting.AddButton(Translate::T("UI/Back"));
  setting.AddButton(Translate::T("UI/Confirm"), [id] { RavikCommon::ViewController::ClosePopupView(id); }, true, 2);
  DialogSystem::DialogController::Show(setting);
}

void TeamSkillTree_View::AddPointButtonOnClick() {
  if (!currUnit) return;
  if (currUnit->unitStatus != Result::CanPick && currUnit->unitStatus != Result::CanTemporarilyPick) return;
  // Levels already picked and levels added locally count together: at origin 2 with 1 added and a
  // maximum of 3, nothing more is added.
  if (currUnit->originLevel + currUnit->addingLevel >= currUnit->maxLevel) return;
  if (totalAddingPoint >= availablePoint || static_cast<int>(currAddingPoint.size()) >= availablePoint) return;
  ++totalAddingPoint;
  ++currUnit->addingLevel;
  currAddingPoint.push_back(currUnit->skillTreeId);
}

// Measures from the content's top to the cell's centre, then turns that into a share of the
// scrollable range. With T 0, H 1000, T2 -200, h 100 and V 600, the offset is 250 and the range
// 400, so t is 0.625 and the result 0.375.
float TeamSkillTree_View::ScrollPositionFor(float T, float H, float T2, float h, float V) {
  const float offset = (T - T2) + h / 2.0f;
  // The tiny lower bound avoids a division by zero when the content is no taller than the
  // viewport.
  const float range = std::max(H - V, 0.000001f);
  const float t = std::clamp(offset, 0.0f, range) / range;
  return 1.0f - t;
}

// Needs an up-to-date layout, which is why Show rebuilds it just before calling this.
void TeamSkillTree_View::ScrollToNode(SkillTreeUnit* unit) {
  if (!unit || !middleScrollRect || !unitRoot) return;
  Engine::RectTransform* viewport = middleScrollRect->viewRect();
  auto* cell = dynamic_cast<Engine::RectTransform*>(unit->transform());
  if (!viewport || !cell) return;
  const Engine::Rect content = unitRoot->rect();
  // The cell's corners in the content's space.
  const auto corners = cell->GetWorldCorners();
  // Starts at opposite extremes so that the first corner replaces both. Taking the largest and
  // smallest y makes the order of the corners irrelevant.
  float top = -1e30f, bottom = 1e30f;
  for (const auto& c : corners) {
    const Engine::Vector3 local = unitRoot->InverseTransformPoint(c);
    top = std::max(top, local.y);
    bottom = std::min(bottom, local.y);
  }
  const float contentTop = content.y + content.height;
  const float position = ScrollPositionFor(contentTop, content.height, top, top - bottom, viewport->rect().height);
  // The engine's scroll runs from 0 at the top: the content moves up by t of its range.
  const float range = std::max(content.height - viewport->rect().height, 0.0f);
  // Turns the normalized position back into a distance: 0.375 over a range of 400 moves the
  // content by 250. The x position is kept.
  middleScrollRect->SetContentPosition({unitRoot->anchoredPosition().x, (1.0f - position) * range});
}

void TeamSkillTree_View::Show(std::function<void()> onComplete) {
  // In local space: on the first show the canvas may not be placed yet, and a walk between world
  // points read then ends away from the page's place.
  WalkInFromBottomLocal(this, 0.2f, {});
  if (selfCanvasGroup) tweens_.push_back(Engine::UITween::Fade(selfCanvasGroup.get(), 1.0f, 0.25f).SetUpdate(true));
  // Scrolling stays off until the start cell has been placed, so that input cannot move the
  // content in between.
  if (middleScrollRect) middleScrollRect->SetEnabled(false);
  int start = skillTree ? skillTree->GetLastNode() : -1;
  // Without a last node the lowest picked id is used. If that has no cell either, the first cell
  // created becomes the target.
  if (start == -1 && skillTree && !skillTree->pickedIDList_Filtered.empty())
    start = *std::min_element(skillTree->pickedIDList_Filtered.begin(), skillTree->pickedIDList_Filtered.end());
  // Only carries the scroll target into the next frame. It is cleared there, or the first tap on
  // that cell would count as a second one and cancel.
  currUnit = FindUnit(start);
  if (!currUnit) {
    if (unitDict.empty()) {
      if (middleScrollRect) middleScrollRect->SetEnabled(true);
      // With no cells there is nothing to scroll to, so the show completes at once and scrolling
      // is switched back on first.
      View::Show(std::move(onComplete));
      return;
    }
    currUnit = unitDict.front().second;
  }
  Engine::Ref<TeamSkillTree_View> self(this);
  auto done = std::make_shared<std::function<void()>>(std::move(onComplete));
  // The rebuild and the scroll wait one frame, and the rebuild goes first because the scroll reads
  // the cell's corners.
  RunNextFrame([self, done] {
    if (!self) return;
    if (self->unitRoot) Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(self->unitRoot.get());
    self->ScrollToNode(self->currUnit);
    self->currUnit = nullptr;
    self->View::Show(std::move(*done));  // the completion runs once
    if (self->middleScrollRect) self->middleScrollRect->SetEnabled(true);
  });
}

void TeamSkillTree_View::OnDestroy() {
  // The fade started in Show targets this view's canvas group, so it is stopped before the base
  // class tears the view down.
  for (auto& t : tweens_) t.Kill();
  View::OnDestroy();
}

// Ties each component type to its registry name. A new component type of this view needs its own
// line here.
void RegisterTeamSkillTreeViewClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<SkillTreeConfirm>("Game.SkillTreeConfirm");
  ClassRegistry::Register<SkillTreeUnit>("Game.SkillTreeUnit");
  ClassRegistry::Register<TeamSkillTree_View>("Game.TeamSkillTree_View");
}

}  // namespace Game
