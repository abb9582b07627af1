/*
 * Runs the pop-up for one piece of equipment, either owned (a server record) or known only by its
 * setting data, with tabs for description, level-up, break limit and grade-up. Setup fills the
 * sub-panels from the record before it draws experience and stats, because the drawing methods
 * read the levels held by those panels. A finished upgrade comes back through a callback that
 * replaces the record in param, redraws icon and name, and passes the record on through a static
 * event and the optional param callback. Without a record the upgrade callbacks stay unattached
 * and base values are shown.
 */
#include "Programme/ViewController/Equipment/EquipmentLevelUp_View.h"

#include <algorithm>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/ViewController/Equipment/EquipmentEvents.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/GameObject.h"

namespace Game {

using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

// The event is built on the first call and lives until the program exits, so whoever subscribes or
// invokes through this function reaches the same instance, whichever comes first.
Engine::Event<std::string>& EquipmentLevelUpEvents::OnEquipmentChangeOwn() {
  static Engine::Event<std::string> e;
  return e;
}
Engine::Event<Data::EquipmentServerDataPtr>& EquipmentLevelUpEvents::OnEquipmentUpgrade() {
  static Engine::Event<Data::EquipmentServerDataPtr> e;
  return e;
}
Engine::Event<std::string>& EquipmentLevelUpEvents::OnEquipmentRemove() {
  static Engine::Event<std::string> e;
  return e;
}

namespace {
void SetText(Engine::Text* label, const std::string& text) {
  if (label) label->SetText(text);
}
void SetShown(Engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
void SetShown(Engine::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}
// Entry i of an experience table; 0 outside it.
int At(const std::vector<int>& table, int i) { return i >= 0 && i < static_cast<int>(table.size()) ? table[static_cast<size_t>(i)] : 0; }
// The colour is passed as hex digits without the leading hash, which is added here. The size
// applies only to the wrapped value, so text appended after it, such as "/20", keeps the label's
// own style.
std::string Coloured(const char* colour, int size, const std::string& value) {
  return std::string("<color=#") + colour + "><size=" + std::to_string(size) + ">" + value + "</size></color>";
}
// Looks up the translated name by setting id and uses the fallback when the lookup fails, so a
// missing translation shows an id instead of an empty label.
std::string NameOf(int settingId, const std::string& fallback) {
  std::string name;
  if (!Translate::TryT("Equipment/Name_" + std::to_string(settingId), name)) name = fallback;
  return name;
}
}  // namespace

// Only the description can be shown here; the other three sections are switched off on each call.
// An id of 0 or below means there is no setting data, and the description is hidden too.
void EquipmentSkillPanel::Setup(const Param& param) {
  SetShown(baseAttributePanel.get(), false);
  SetShown(subAttributePanel.get(), false);
  SetShown(setDescPanel.get(), false);
  const bool described = param.equipmentID > 0;
  SetShown(descriptionPanel.get(), described);
  if (described) SetText(descriptionLabel.get(), Translate::T("Equipment/Desc_" + std::to_string(param.equipmentID)));
}

void EquipmentLevelUp_View::Setup(const std::any& obj) {
  // The pointer form of any_cast gives null for another type instead of throwing, so param then
  // stays as it was.
  if (const auto* given = std::any_cast<Param>(&obj)) param = *given;
  // The record's own setting data replaces the one passed in. This must come before
  // SetupDetailPanel, which takes its id from there.
  if (param.equipmentServerData)
    if (auto setting = param.equipmentServerData->GetSettingData()) param.equipmentSettingData = setting;
  // The callbacks below hold this Ref and test it before use, so they do nothing once it is empty.
  Engine::Ref<EquipmentLevelUp_View> self(this);
  if (bottonPanelToggleGroup) {
    bottonPanelToggleGroup->Setup(0, [self](int index, bool on) {
      if (self) self->OnTab(index, on);
    });
  }
  OnTab(Description, true);
  SetupEquipButton();
  if (expProgressBar) expProgressBar->Setup(0, 1);
  SetupDetailPanel();
  auto setInteractable = [this](int tab, bool on) {
    if (bottonPanelToggleGroup && tab < static_cast<int>(bottonPanelToggleGroup->toggleList.size()))
      if (auto& t = bottonPanelToggleGroup->toggleList[static_cast<size_t>(tab)]; t && t->button) t->button->interactable = on;
  };
  if (const auto& record = param.equipmentServerData) {
    SetupEquipmentInfo();
    if (levelUpPanel) levelUpPanel->Setup(record);
    if (breakLimitPanel) breakLimitPanel->Setup(record, param.lockUpgrade);
    if (gradeUpPanel) gradeUpPanel->Setup(record);
    // A locked piece keeps the description and break limit tabs usable, but no finish callback is
    // attached to any panel.
    if (param.lockUpgrade) {
      setInteractable(LevelUp, false);
      setInteractable(GradeUp, false);
    } else {
      auto finished = [self](Data::ItemDataPtr item) {
        if (self) self->UpgradeFinishCallback(std::move(item));
      };
      if (levelUpPanel) {
        levelUpPanel->SetUpExpRefreshAction([self](int level, int remain) {
          if (self) self->RefreshExpValue(level, remain);
        });
        levelUpPanel->SetupUpgradeFinishCallback(finished);
      }
      if (breakLimitPanel) {
        breakLimitPanel->SetupUpgradeFinishCallback(finished);
        breakLimitPanel->SetupOnEquipmentRemove([](std::string id) { EquipmentLevelUpEvents::OnEquipmentRemove().Invoke(id); });
      }
      if (gradeUpPanel)
        gradeUpPanel->SetupUpgradeFinishCallback([self](Data::ItemDataPtr item) {
          // The finish callback must run first: it stores the new record, whose level cap
          // RefreshExpValue reads. The panel's maximum is then renewed before its level and
          // remaining experience are drawn.
          if (!self) return;
          self->UpgradeFinishCallback(item);
          if (auto* panel = self->levelUpPanel.get()) {
            panel->RefreshMaxLevel(item);
            self->RefreshExpValue(panel->currLevel, panel->remainExp);
          }
        });
    }
    // Draws the starting state from the panel's values; the stats call after it also covers a
    // layout without a level-up panel.
    if (levelUpPanel) RefreshExpValue(levelUpPanel->currLevel, levelUpPanel->remainExp);
    RefreshEquipmentStats(-1, -1);
  } else {
    setInteractable(LevelUp, false);
    setInteractable(GradeUp, false);
    SetupNotOwnedEquipmentInfo();
    if (breakLimitPanel && param.equipmentSettingData) breakLimitPanel->Setup(*param.equipmentSettingData);
  }
  auto close = [self] {
    if (self) self->CloseView();
  };
  if (blockButton) blockButton->Setup(close);
  if (closeButton) closeButton->Setup(close);
}

void EquipmentLevelUp_View::OnTab(int index, bool on) {
  currSubpage = index;
  if (!on) {
    // Leaving a tab: the break preview and the chosen experience do not outlive it.
    if (index == BreakLimit) RefreshEquipmentStats(-1, -1);
    if (index == LevelUp && levelUpPanel) levelUpPanel->ClearAllSelectedExp();
    return;
  }
  // One panel is shown per index, the rest are hidden.
  SetShown(skillPanel.get(), index == Description);
  SetShown(levelUpPanel.get(), index == LevelUp);
  SetShown(breakLimitPanel.get(), index == BreakLimit);
  SetShown(gradeUpPanel.get(), index == GradeUp);
}

void EquipmentLevelUp_View::SetupEquipButton() {
  isEquipping = param.isEquipping;
  SetText(equipButtonLabel.get(), Translate::T(isEquipping ? "UI/Unequip" : "UI/Equip"));
  if (!equipButton) return;
  // Only an owned piece can be put on.
  equipButton->gameObject()->SetActive(param.equipmentServerData != nullptr);
  Engine::Ref<EquipmentLevelUp_View> self(this);
  equipButton->Setup([self] {
    if (self) self->EquipButtonOnClickHandle();
  });
}

void EquipmentLevelUp_View::SetupDetailPanel() {
  if (!skillPanel) return;
  EquipmentSkillPanel::Param p;
  p.equipmentID = param.equipmentSettingData ? param.equipmentSettingData->id : 0;
  skillPanel->Setup(p);
}

void EquipmentLevelUp_View::ShowIcon() {
  // Created once and reused, since SetupEquipmentInfo runs again after each upgrade.
  if (!itemIcon && itemIconRoot) itemIcon = ItemIcon_Korvane::CreateInstance(itemIconRoot.get());
}

void EquipmentLevelUp_View::SetupEquipmentInfo() {
  const auto& r = param.equipmentServerData;
  if (!r) return;
  ShowIcon();
  if (itemIcon) itemIcon->Setup(std::static_pointer_cast<Data::ItemData>(r));
  SetText(equipmentNameLabel.get(), NameOf(r->subID, r->id));
}

// Draws the level, bar and stats for a level that may be only a preview. The table holds running
// totals: with rows 0, 100, 250, level 2 spans 250 - 100 = 150, so 30 remaining reads "30/150".
// Does nothing without a record or a level-up panel.
void EquipmentLevelUp_View::RefreshExpValue(int newLevel, int newRemainExp) {
  const auto& r = param.equipmentServerData;
  if (!r || !levelUpPanel) return;
  const ItemUpgradeSubPanel_LevelUp& panel = *levelUpPanel;
  const std::vector<int>& table = panel.levelExpTable;
  const int current = panel.currLevel, cap = r->MaxLevelClamped();
  std::int64_t chosen = panel.addingExp;
  // At the cap, only the experience still missing up to the maximum counts as chosen. A record
  // already at that maximum gives 0, which keeps the plain colour on the full bar.
  if (newLevel >= cap) {
    newLevel = cap;
    chosen = std::int64_t{panel.maxExpClamped} - r->exp;
  }
  const char* levelColour = newLevel == current ? "3C2D1D" : "53B400";
  SetText(levelLabel.get(), Coloured(levelColour, 60, std::to_string(newLevel)) + "/" + std::to_string(cap));
  if (newLevel < cap) {
    // A level's span is row newLevel minus the row before it; At returns 0 for rows outside the
    // table, and the bar's range is held at 0 or more.
    const int span = At(table, newLevel) - At(table, newLevel - 1);
    if (expProgressBar) {
      expProgressBar->Setup(0, static_cast<float>(std::max(span, 0)));
      expProgressBar->Refresh(static_cast<float>(newRemainExp), true);
    }
    if (chosen != 0)
      SetText(expProgressBarLabel.get(), Coloured("53B400", 36, std::to_string(newRemainExp)) + "/" + std::to_string(span));
    else
      SetText(expProgressBarLabel.get(), Coloured("3C2D1D", 36, std::to_string(panel.remainExp)) + "/" +
                                             std::to_string(At(table, current) - At(table, current - 1)));
  } else {
    if (expProgressBar) {
      expProgressBar->Setup(0, 1);
      expProgressBar->Refresh(1, true);
    }
    // The last level's span; at a cap of 1 the table's first row.
    const std::string last = std::to_string(std::int64_t{panel.maxExpClamped} - At(table, std::max(cap - 2, 0)));
    SetText(expProgressBarLabel.get(), Coloured(chosen != 0 ? "53B400" : "3C2D1D", 36, last) + "/" + last);
  }
  RefreshEquipmentStats(newLevel, -1);
}

// An argument of -1 stands for the current value. Current levels come from the sub-panels when
// present, otherwise from the record.
void EquipmentLevelUp_View::RefreshEquipmentStats(int newLevel, int newBreakLevel) {
  const auto& r = param.equipmentServerData;
  if (!r) return;
  const int level = levelUpPanel ? levelUpPanel->currLevel : r->Level;
  const int breakLevel = breakLimitPanel ? breakLimitPanel->currBreakLevel : r->breakLevel;
  if (newLevel == -1) newLevel = level;
  if (newBreakLevel == -1) newBreakLevel = breakLevel;
  const GameCommon::Status now = r->GetLevelStatus(level, breakLevel);
  SetText(statATKLabel.get(), std::to_string(now.ATK));
  SetText(statHPLabel.get(), std::to_string(now.HP));
  const GameCommon::Status next = r->GetLevelStatus(newLevel, newBreakLevel);
  // The preview labels are filled or blanked together: if ATK goes from 100 to 120 and HP stays at
  // 500, the HP preview still shows 500. A change in DEF alone also fills all three.
  const bool same = next.ATK == now.ATK && next.HP == now.HP && next.DEF == now.DEF;
  SetText(statNewATKLabel.get(), same ? "" : std::to_string(next.ATK));
  SetText(statNewDEFLabel.get(), same ? "" : std::to_string(next.DEF));
  SetText(statNewHPLabel.get(), same ? "" : std::to_string(next.HP));
}

// Shows the piece as level 1 with no experience, using base stats from the setting data. Missing
// setting data or game settings give zeros.
void EquipmentLevelUp_View::SetupNotOwnedEquipmentInfo() {
  const auto& k = param.equipmentSettingData;
  const int id = k ? k->id : 0;
  ShowIcon();
  if (itemIcon && k) itemIcon->Setup(*k);
  SetText(equipmentNameLabel.get(), NameOf(id, std::to_string(id)));
  auto setting = RuntimeData::Setting();
  SetText(levelLabel.get(), Coloured("3C2D1D", 60, "1") + "/" + std::to_string(setting ? setting->GetEquipmentLevelClamp(0) : 0));
  SetText(expProgressBarLabel.get(), Coloured("3C2D1D", 36, "0") + "/" + std::to_string(setting ? At(setting->equipmentLevelExpTable, 1) : 0));
  if (expProgressBar) expProgressBar->Refresh(0, true);
  SetText(statATKLabel.get(), std::to_string(k ? k->baseATK : 0));
  SetText(statHPLabel.get(), std::to_string(k ? k->baseHP : 0));
  SetText(statNewATKLabel.get(), "");
  SetText(statNewDEFLabel.get(), "");
  SetText(statNewHPLabel.get(), "");
}

// An item that isn't an equipment record is ignored. The record in param is replaced before the
// redraw, which reads it, and before listeners are told.
void EquipmentLevelUp_View::UpgradeFinishCallback(Data::ItemDataPtr item) {
  auto record = std::dynamic_pointer_cast<Data::EquipmentServerData>(item);
  if (!record) return;
  param.equipmentServerData = record;
  SetupEquipmentInfo();
  EquipmentLevelUpEvents::OnEquipmentUpgrade().Invoke(record);
  if (param.OnEquipmentDataUpdate) param.OnEquipmentDataUpdate(record);
}

void EquipmentLevelUp_View::EquipButtonOnClickHandle() {
  if (!param.equipmentServerData) return;
  // Listeners get the id before the button changes. The label is chosen from the old flag, so a
  // worn piece switches to "UI/Equip", and then the flag flips; no result is read back from the
  // event.
  EquipmentLevelUpEvents::OnEquipmentChangeOwn().Invoke(param.equipmentServerData->id);
  SetText(equipButtonLabel.get(), Translate::T(isEquipping ? "UI/Equip" : "UI/Unequip"));
  isEquipping = !isEquipping;
}

void EquipmentLevelUp_View::CloseView() { ViewController::ClosePopupView(ViewIdentifier::EquipmentLevelUp_View); }

void EquipmentLevelUp_View::Show(std::function<void()> onComplete) {
  // Sets only the backdrop's alpha, to 0.7, and keeps its colour; done before the base class
  // starts showing the view.
  if (blockBGImage) {
    Engine::Color c = blockBGImage->color();
    c.a = 0.7f;
    blockBGImage->SetColor(c);
  }
  View::Show(std::move(onComplete));
}

// The three upgrade panels drop their gold listeners before the base class begins the dismissal.
void EquipmentLevelUp_View::PreDismiss(std::function<void()> onComplete) {
  if (levelUpPanel) levelUpPanel->ClearGoldListener();
  if (breakLimitPanel) breakLimitPanel->ClearGoldListener();
  if (gradeUpPanel) gradeUpPanel->ClearGoldListener();
  View::PreDismiss(std::move(onComplete));
}

}  // namespace Game
