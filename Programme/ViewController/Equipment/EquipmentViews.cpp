/*
 * Fills the equipment pop-ups: the detail view with upgrade and equip buttons, a read-only card, a
 * breakdown of summed buffs, and the awakening screen with its refund question, result and picker.
 * Setup unpacks parameters from a std::any, wires buttons and paints labels. Upgrades and
 * awakenings pass through GameController::PurchaseItem to an API request, whose reply enters
 * UpgradeFinishCallback to repaint the view and raise an event. Awakening keeps its choice in
 * selectedItemIconKeys, base in slot 0 and materials in slots 1 and 2; candidates, covers and the
 * button state are derived from it.
 */
#include "Programme/ViewController/Equipment/EquipmentViews.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Scripts/DataExtension.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffFormulaParser.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffSystemUtility.h"
#include <charconv>
#include "Programme/API/Character/GrowthRequests.h"
#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/UI/Items/EquipmentCards.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "Programme/ViewController/Equipment/EquipmentEvents.h"
#include "Programme/ViewController/Equipment/EquipmentLevelUp_View.h"
#include "Programme/ViewController/Equipment/Equip_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "GeneralModule/UIComponent/UIAnimationHelpers.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Core/Scripts/GameEnum.h"
#include "Programme/UI/GameConfigAssets.h"
#include "Programme/ViewController/Home/HomeLinks.h"
#include "Programme/ViewController/Home/NavigationBar_View.h"
#include "engine/ui/Layout.h"

namespace Game {

using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;
using EquipPtr = Data::EquipmentServerDataPtr;

// Slides the view up to the place where it stands now, so it has to be at its final position
// before the call. The start lies yRatio of the view's own height lower: a ratio of 0.1 on a
// height of 2000 starts 200 units below. Without a RectTransform the height counts as 0, and start
// and target are the same point.
void WalkInFromBottomLocal(RavikCommon::View* view, float yRatio, std::function<void()> onComplete) {
  if (!view) return;
  auto* rt = dynamic_cast<Engine::RectTransform*>(view->transform());
  const Engine::Vector3 here = view->transform()->localPosition();
  Engine::Vector3 from = here;
  from.y -= yRatio * (rt ? rt->rect().height : 0.0f);
  view->LocalWalkIn(view->AnimationTime, from, here, static_cast<int>(Engine::Ease::EaseOutCubic), {}, std::move(onComplete), true);
}

// ---- attribute rows

SubAttributeDescriptionCell* SubAttributeDescriptionCell::CreateInstace(Engine::Transform* parent) {
  // A failed creation gives null, which the callers test before they use the cell. Position and
  // scale are set after parenting, so the cell starts from the same values whatever the resource
  // carried.
  auto* cell = RavikCommon::ResourcesController::Create<SubAttributeDescriptionCell>(RavikCommon::ResourceIdentifier(20002), parent, true);
  if (!cell) return nullptr;
  if (auto* rt = dynamic_cast<Engine::RectTransform*>(cell->transform())) rt->SetAnchoredPosition({0, 0});
  cell->transform()->SetLocalScale({1, 1, 1});
  return cell;
}

namespace {
// The index is clamped to the configured list: with 5 colours, 7 takes the last one and -2 the
// first. The empty list has to be caught first, as the clamp would otherwise get an upper bound of
// -1.
Engine::Color AttributeColour(int index) {
  const auto& colours = GameConfig::ColorConfig().attributeRarityColor;
  if (colours.empty()) return Engine::Color::white();
  return colours[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(colours.size()) - 1))];
}
// Accepts null, so an optional reference can be passed without a test at the call. A component is
// switched through its game object, which hides the whole object and not just the component.
void ShowIf(Engine::Component* c, bool on) {
  if (c) c->gameObject()->SetActive(on);
}
void ShowIf(Engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

// Both images get the rarity colour, but the lock state decides which one is visible. With
// unknownNew set, the row's own text is not used: the line shows a general term for a random
// attribute, in a separate wording when it is locked.
void SubAttributeDescriptionCell::Setup(const Data::SubAttributeInfoData& row, int rarity, bool unknownNew, bool locked) {
  const Engine::Color c = AttributeColour(rarity);
  if (unlockedImage) {
    unlockedImage->SetColor(c);
    ShowIf(unlockedImage.get(), !locked);
  }
  if (lockedImage) {
    lockedImage->SetColor(c);
    ShowIf(lockedImage.get(), locked);
  }
  // One colour serves twice, for the tag around the whole line and as the colour handed to the
  // row's own text. A locked line is therefore grey throughout and an open one black.
  const std::string code = locked ? "777777" : "000000";
  const std::string content = unknownNew ? Translate::T(locked ? "UI/EQUnlockRandomBuff" : "UI/EQRandomBuff")
                                         : row.GetTranslatedString(0, code, 30);
  if (descriptionText) descriptionText->SetText("<color=#" + code + ">" + content + "</color>");
}

void SubAttributeDescriptionCell::Setup(const Data::EquipmentSettingData::SubAttributePoolInfo& pool) {
  if (descriptionText) descriptionText->SetText(pool.GetTranslatedString(0, "FF7200", 30));
}

// A base attribute has neither a rarity nor a lock here, so it takes the first colour of the list
// and the locked image is hidden, whatever an earlier Setup left on the cell.
void SubAttributeDescriptionCell::Setup(const std::string& buffKey) {
  if (unlockedImage) {
    unlockedImage->SetColor(AttributeColour(0));
    ShowIf(unlockedImage.get(), true);
  }
  ShowIf(lockedImage.get(), false);
  if (descriptionText) descriptionText->SetText(GetBaseAttributeTranslatedString(buffKey, 0, "000000"));
}

// An empty key still gives a well-formed line: with indent 0 the result is "<indent=0%></indent>",
// which shows no text.
std::string SubAttributeDescriptionCell::GetBaseAttributeTranslatedString(const std::string& baseAttributeKey, int indent,
                                                                          const std::string& highColorCode) {
  if (baseAttributeKey.empty()) return "<indent=" + std::to_string(indent) + "%></indent>";
  return Data::AttributeLine::Build(indent, baseAttributeKey, highColorCode, -1.0f, -1.0f, 1, false);
}

// Puts the attributes of a piece into their fixed display order and decides which are shown and
// which are locked. With the break row, the places are break 0, sub 0 at 1, sub 1 at 2, base 0 at
// 3, sub 2 at 4 and base 1 at 5. Without it they all move up by one, so unlockTier has to be
// counted for the layout in use.
std::vector<EquipmentAttributeRow> ArrangeAttributeRows(const Data::EquipmentServerData& eq, bool withBreakRow, int unlockTier) {
  auto setting = eq.GetSettingData();
  // A sub attribute the piece does not have yet becomes an empty key with the value -2. This value
  // separates a roll still to come from a line that does not exist.
  auto sub = [&](size_t k) {
    if (k < eq.SubAttributes.size()) return Data::SubAttributeInfoData(eq.SubAttributes[k].buffKey, eq.SubAttributes[k].rolledValue);
    return Data::SubAttributeInfoData(std::string(), -2);
  };
  // Base attributes belong to the kind and are not rolled, hence -1. A kind without this key, or
  // one without setting data, gives an empty key with -1, which the loop below drops.
  auto base = [&](size_t k) {
    std::string key = setting && k < setting->baseAttributeKeys.size() ? setting->baseAttributeKeys[k] : std::string();
    return Data::SubAttributeInfoData(std::move(key), -1);
  };
  std::vector<Data::SubAttributeInfoData> order;
  // The break row shows the first entry of breakLevelInfo, and takes a place in the order even
  // when the kind has none.
  if (withBreakRow) {
    std::string key = setting && !setting->breakLevelInfo.empty() ? setting->breakLevelInfo[0].buffKey : std::string();
    order.emplace_back(std::move(key), -1);
  }
  order.push_back(sub(0));
  order.push_back(sub(1));
  order.push_back(base(0));
  order.push_back(sub(2));
  order.push_back(base(1));
  std::vector<EquipmentAttributeRow> rows;
  for (size_t i = 0; i < order.size(); ++i) {
    const bool unrolled = order[i].buffKey.empty();
    // An empty key above -2 means there is nothing to show, while an empty key at -2 stays in as
    // an unknown attribute.
    if (unrolled && order[i].rolledValue > -2) continue;
    // The place in the order is kept as index, also when earlier rows were dropped, since the lock
    // and the colour depend on it. With unlockTier 2 the places 0 to 2 are open and 3 onwards are
    // locked.
    rows.push_back({order[i], static_cast<int>(i), unrolled, static_cast<int>(i) > unlockTier});
  }
  return rows;
}

// Adds the cells behind the children root already has; none is removed. The layout is rebuilt once
// after the last cell instead of per cell, so the sizes are right immediately.
void BuildAttributeCells(Engine::RectTransform* root, const std::vector<EquipmentAttributeRow>& rows) {
  if (!root) return;
  for (const EquipmentAttributeRow& row : rows)
    if (auto* cell = SubAttributeDescriptionCell::CreateInstace(root)) cell->Setup(row.info, row.index, row.unknownNew, row.locked);
  Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(root);
}

namespace {
// The term of the kind's name, else the fallback.
std::string EquipmentName(int settingId, const std::string& fallback) {
  std::string name;
  if (!Translate::TryT("Equipment/Name_" + std::to_string(settingId), name)) name = fallback;
  return name;
}

// The scale is set to zero before the animation starts, so the panel does not appear at full size
// first. Callers run this just before View::Show.
void ScaleInPanel(RavikCommon::View* view, Engine::RectTransform* panel) {
  if (!panel) return;
  panel->SetLocalScale({0, 0, 0});
  RavikCommon::GameAnimation::ScaleIn(panel, {});
  (void)view;
}
}  // namespace

// ---- detail

void EquipmentDetail_View_Korvane::Setup(const std::any& obj) {
  // Two payloads are understood. The pop-up form carries the kind alone, so the parameters are
  // reset first and no piece from an earlier Setup remains.
  if (const auto* given = std::any_cast<Param>(&obj)) {
    param = *given;
  } else if (const auto* setting = std::any_cast<EquipmentDetailPopUpParam>(&obj)) {
    param = Param{};
    param.equipmentSettingData = setting->equipmentSettingData;
  }
  // An owned piece decides its kind itself and overrides setting data passed alongside. currLevel
  // has to be set before SetUpUpgradeButton, which works out the costs and the level cap check
  // from it.
  if (param.equipmentServerData) {
    param.equipmentSettingData = param.equipmentServerData->GetSettingData();
    currLevel = param.equipmentServerData->Level;
  }
  SetupEquipButton();
  SetUpUpgradeButton();
  SetupDetailPanel();
  // Owned pieces show their current values; a kind without a piece shows its design values through
  // a separate path, as the owned path reads the server record.
  if (param.equipmentServerData) {
    SetupEquipmentInfo();
    RefreshEquipmentStats(-1);
  } else {
    SetupNotOwnedEquipmentInfo();
  }
  if (closeButton) closeButton->Setup(CloseView);
  if (blockButton) blockButton->Setup(CloseView);
  if (levelUpButton) {
    levelUpButton->gameObject()->SetActive(param.equipmentServerData != nullptr);
    // The handler keeps a Ref and tests it when it runs, because a click can arrive when the view
    // is no longer there.
    Engine::Ref<EquipmentDetail_View_Korvane> self(this);
    levelUpButton->Setup([self] {
      if (self) self->OpenLevelUpView();
    });
  }
  // Last, because the tutorial may focus the equip button, which SetupEquipButton has to show and
  // wire first.
  SetupEquipmentTutorial();
}

// Passes on the live isEquipping, not param.isEquipping, since the button may have flipped it
// after Setup. The level-up screen gets a callback into UpgradeFinishCallback, so an upgrade made
// there runs the same steps as one made here.
void EquipmentDetail_View_Korvane::OpenLevelUpView() {
  if (!param.equipmentServerData) return;
  EquipmentLevelUp_View::Param p;
  p.equipmentServerData = param.equipmentServerData;
  p.isEquipping = isEquipping;
  p.lockUpgrade = param.lockUpgrade;
  Engine::Ref<EquipmentDetail_View_Korvane> self(this);
  // An upgrade there is an upgrade of this pop-up's piece.
  p.OnEquipmentDataUpdate = [self](Data::EquipmentServerDataPtr eq) {
    if (self && eq) self->UpgradeFinishCallback(eq);
  };
  ViewController::ShowPopupView(ViewIdentifier::EquipmentLevelUp_View, p);
}

void EquipmentDetail_View_Korvane::Show(std::function<void()> onComplete) {
  // The panel is shrunk before the base class shows the view; the other way round it could be seen
  // at full size for a moment.
  ScaleInPanel(this, panelRoot.get());
  View::Show(std::move(onComplete));
}

void EquipmentDetail_View_Korvane::CloseView() { ViewController::ClosePopupView(ViewIdentifier::EquipmentDetail_View_Korvane); }

// Copies the equip state from param into isEquipping, which is the one that changes afterwards.
// When the button is not offered, the method stops after hiding it, so no label is painted and no
// handler is attached.
void EquipmentDetail_View_Korvane::SetupEquipButton() {
  isEquipping = param.isEquipping;
  // Only an owned piece can be put on or taken off.
  const bool offered = param.equipmentServerData && !param.hideBottomPanel;
  ShowIf(BottomPanel.get(), offered);
  if (!equipButton) return;
  equipButton->gameObject()->SetActive(offered);
  if (!offered) return;
  PaintEquipButton();
  Engine::Ref<EquipmentDetail_View_Korvane> self(this);
  equipButton->Setup([self] {
    if (self) self->EquipButtonOnClickHandle();
  });
}

// Paints the action the button will take, not the present state: an equipped piece shows the term
// for taking it off, on red; an unequipped one shows the term for putting it on, on green.
void EquipmentDetail_View_Korvane::PaintEquipButton() {
  if (equipButtonLabel) equipButtonLabel->SetText(Translate::T(isEquipping ? "UI/Unequip" : "UI/Equip"));
  if (equipButtonBg) equipButtonBg->SetColor(Common::HexToColor(isEquipping ? "#9C1B11" : "#0F9312"));
}

// Reports the change by the id of the piece, then flips the local state without waiting for an
// answer, moves the tutorial on and closes the pop-up. The id is read from param, so a kind
// without a piece returns at the start.
void EquipmentDetail_View_Korvane::EquipButtonOnClickHandle() {
  if (!param.equipmentServerData) return;
  EquipmentDetailEvents::OnEquipmentChangeOwn().Invoke(param.equipmentServerData->id);
  isEquipping = !isEquipping;
  PaintEquipButton();
  using Step = Game::TutorialRecord::TutorialStep;
  // The step moves forwards only: a tutorial already past DirectEnterStage is left alone.
  // SetupEquipmentTutorial runs again so that the focus follows the new step.
  if (TutorialManager::IsInTutorial() && static_cast<int>(TutorialManager::CurrentStep()) <= static_cast<int>(Step::DirectEnterStage)) {
    TutorialManager::SetCurrentStep(Step::DirectEnterStage);
    SetupEquipmentTutorial();
  }
  CloseView();
}

// Acts on two steps. GotoEquipment focuses the equip button of this pop-up, and DirectEnterStage
// the home button of the navigation bar, if that static view exists.
void EquipmentDetail_View_Korvane::SetupEquipmentTutorial() {
  if (!TutorialManager::IsInTutorial()) return;
  using Step = Game::TutorialRecord::TutorialStep;
  const Step step = TutorialManager::CurrentStep();
  if (step == Step::GotoEquipment && equipButton) {
    TutorialManager::FocusButton(equipButton.get());
  } else if (step == Step::DirectEnterStage) {
    if (auto* bar = ViewController::GetStaticView<NavigationBar_View>(HomeLinks::NavigationBar))
      TutorialManager::FocusButton(bar->homeButton.get());
  }
}

// Cost of the next level, read at the index of the level to reach: at currLevel 4 the entry is
// table[5]. An index past the table, a negative entry or missing settings give 0. The sum is done
// in 64 bits, so the largest int level does not overflow.
int EquipmentDetail_View_Korvane::RequiredUpgradeCostAmount(bool isMat) const {
  auto setting = RuntimeData::Setting();
  if (!setting) return 0;
  const std::vector<int>& table = isMat ? setting->equipmentLevelUpTableMaterial : setting->equipmentLevelUpTableCurrency;
  const std::int64_t i = std::int64_t{currLevel} + 1;
  return i >= 0 && i < static_cast<std::int64_t>(table.size()) ? std::max(table[static_cast<size_t>(i)], 0) : 0;
}

// Refreshes the cost text and the button state, then attaches the handler again. It runs in Setup
// and after each successful upgrade, when the next level has a new price.
void EquipmentDetail_View_Korvane::SetUpUpgradeButton() {
  RefreshUpgradeRequireItem();
  if (!upgradeButton) return;
  Engine::Ref<EquipmentDetail_View_Korvane> self(this);
  upgradeButton->Setup([self] {
    if (self) self->UpgradeButtonOnClick();
  });
}

// Decides whether the button can be pressed and writes the cost line, "held/needed" for the
// material and then for gold. Without a piece, or at the level cap, it stops early with the button
// blocked.
void EquipmentDetail_View_Korvane::RefreshUpgradeRequireItem() {
  // The button and its cover change together, so a button that does not react is also seen to be
  // blocked.
  auto setUpgradable = [this](bool on) {
    if (upgradeButton) upgradeButton->interactable = on;
    ShowIf(upgradeButtonBlock.get(), !on);
  };
  const EquipPtr& r = param.equipmentServerData;
  if (!r) {
    // A kind the player does not own: nothing to level.
    if (upgradeRequiredMatText) upgradeRequiredMatText->SetText("");
    setUpgradable(false);
    return;
  }
  auto user = RuntimeData::UserData();
  const std::int64_t gold = user ? user->gold : 0;
  // Works on a copy of the forge material group. With no inventory or no such group it stays
  // empty, and the amount held counts as 0.
  std::map<std::string, Data::ItemDataPtr> materials;
  if (auto inventory = RuntimeData::Inventory()) {
    auto it = inventory->inventoryDict.find(GameEnum::ItemType::ForgeMaterial);
    if (it != inventory->inventoryDict.end()) materials = it->second;
  }
  // The cap comes from the piece and is tested before the costs, since a piece at its cap has no
  // next level to pay for.
  if (currLevel >= r->MaxLevelClamped()) {
    if (upgradeRequiredMatText) upgradeRequiredMatText->SetText(Translate::T("UI/ReachedMaxLevel"));
    setUpgradable(false);
    return;
  }
  const std::string material = r->LevelUpMaterial();
  const int need = RequiredUpgradeCostAmount(true), cost = RequiredUpgradeCostAmount(false);
  auto owned = materials.find(material);
  const std::int64_t held = owned != materials.end() && owned->second ? owned->second->quantity : 0;
  std::string text;
  int met = 0;
  if (material != "9_0") {
    text += "<sprite name=\"" + material + "\">";
    // Red marks a shortage. The test matches the one that counts met: holding 5 of 5 is white and
    // sufficient, 4 of 5 is red.
    text += held < need ? "<color=#FF0000>" : "<color=#FFFFFF>";
    text += std::to_string(held) + "/" + std::to_string(need) + "</color>   ";
    if (held >= need) ++met;
  }
  text += "<sprite name=gold>";
  text += gold < cost ? "<color=#FF0000>" : "<color=#FFFFFF>";
  text += std::to_string(gold) + "/" + std::to_string(cost) + "</color>";
  if (gold >= cost) ++met;
  if (upgradeRequiredMatText) upgradeRequiredMatText->SetText(text);
  // Both the material and the gold condition have to be met.
  setUpgradable(met == 2);
}

// Captures the id and the target level by value before the purchase starts, so a later change of
// param cannot redirect the request to another piece or level.
void EquipmentDetail_View_Korvane::UpgradeButtonOnClick() {
  if (!param.equipmentServerData) return;
  Engine::Ref<EquipmentDetail_View_Korvane> self(this);
  const std::string id = param.equipmentServerData->id;
  // The local server's route takes the level to reach: one above the current one.
  const int target = currLevel + 1;
  // The request is made inside the purchase callback, so it goes out only once PurchaseItem has
  // called back for the gold amount. A null reply, or one that comes after the view is gone, is
  // dropped.
  GameController::PurchaseItem(GameEnum::ItemType::Gold, RequiredUpgradeCostAmount(false), [self, id, target] {
    std::make_shared<API::API_LevelUpEquipment_Project>(id, target, [self](Data::EquipmentServerDataPtr eq) {
      if (self && eq) self->UpgradeFinishCallback(eq);
    })->Request(true);
  });
}

// Common end of an upgrade made here or on the level-up screen. The new record replaces
// param.equipmentServerData before the events run and before the labels are drawn, because the
// refresh methods read param and currLevel.
void EquipmentDetail_View_Korvane::UpgradeFinishCallback(const EquipPtr& eqData) {
  if (!eqData) return;
  param.equipmentServerData = eqData;
  EquipmentDetailEvents::OnEquipmentUpgrade().Invoke(eqData);
  if (param.OnEquipmentDataUpdate) param.OnEquipmentDataUpdate(eqData);
  // Needed before the two refreshes: one prints this level, the other looks up the costs of the
  // next one with it.
  currLevel = eqData->Level;
  RefreshEquipmentStats(-1);
  SetUpUpgradeButton();
  if (auto inventory = RuntimeData::Inventory()) inventory->ChangeEquipmentDict(eqData, 1);
}

// Needs an owned piece, as the rows are arranged from its server record. The display tier serves
// as the highest open place, with the break row at place 0: tier 1 opens the break row and the
// first sub attribute.
void EquipmentDetail_View_Korvane::SetupDetailPanel() {
  if (!subAttributeCellRoot || !param.equipmentServerData) return;
  const int tier = GameCommon::CalculateEquipmentDisplayRarity(param.equipmentServerData->Rarity);
  BuildAttributeCells(subAttributeCellRoot.get(), ArrangeAttributeRows(*param.equipmentServerData, true, tier));
}

// Requires param.equipmentServerData to be set, which Setup tests before the call; it is read here
// without a test of its own.
void EquipmentDetail_View_Korvane::SetupEquipmentInfo() {
  const EquipPtr& r = param.equipmentServerData;
  if (equipmentNameLabel) equipmentNameLabel->SetText(EquipmentName(r->subID, r->id));
  if (rarityLabel) {
    // The rarity number is split in two: the display tier selects the term and the colour, and the
    // sub-rarity follows the term as a Roman numeral.
    const int tier = GameCommon::CalculateEquipmentDisplayRarity(r->Rarity);
    const std::string tierName(Engine::EnumName(static_cast<GameEnum::EquipmentDisplayRarity>(tier)));
    std::string rarity;
    // A tier value without an enum name, or a name without a translation, clears the label, so
    // text from an earlier piece does not remain.
    if (!tierName.empty() && Translate::TryT("Rarity/" + tierName, rarity)) {
      const auto& colours = GameConfig::ColorConfig().textRarityColor;
      if (!colours.empty()) rarityLabel->SetColor(colours[static_cast<size_t>(std::clamp(tier, 0, static_cast<int>(colours.size()) - 1))]);
      rarityLabel->SetText(rarity + " " + GameCommon::ToRomanNumeral(GameCommon::CalculateEquipmentSubRarity(r->Rarity)));
    } else {
      rarityLabel->SetText("");
    }
  }
}

// Fills two groups of labels: the plain ones from the level stored in the record, the "new" ones
// from currLevel and newBreakLevel. After Setup or an upgrade both levels are equal and the
// callers pass -1, so both groups show the same numbers.
void EquipmentDetail_View_Korvane::RefreshEquipmentStats(int newBreakLevel) {
  const EquipPtr& r = param.equipmentServerData;
  if (!r) return;
  if (levelLabel) levelLabel->SetText("<size=60>" + std::to_string(currLevel) + "</size>/" + std::to_string(r->MaxLevelClamped()));
  const GameCommon::Status s = r->GetLevelStatus(r->Level, -1);
  if (statATKLabel) {
    // The parent holds the whole row, so a stat of 0 hides its caption along with the number.
    ShowIf(statATKLabel->transform()->parent(), s.ATK > 0);
    statATKLabel->SetText("+" + std::to_string(s.ATK));
  }
  if (statHPLabel) {
    ShowIf(statHPLabel->transform()->parent(), s.HP > 0);
    statHPLabel->SetText("+" + std::to_string(s.HP));
  }
  const GameCommon::Status n = r->GetLevelStatus(currLevel, newBreakLevel);
  if (statNewATKLabel) statNewATKLabel->SetText(std::to_string(n.ATK));
  if (statNewHPLabel) statNewHPLabel->SetText(std::to_string(n.HP));
}

// Shows a kind at level 1 with its base values and the level cap for argument 0. A missing kind
// gives id 0 and zero stats, which hides both stat rows. The rarity and "new" labels are emptied,
// since those values belong to an owned piece.
void EquipmentDetail_View_Korvane::SetupNotOwnedEquipmentInfo() {
  const auto& k = param.equipmentSettingData;
  const int id = k ? k->id : 0;
  if (equipmentNameLabel) equipmentNameLabel->SetText(EquipmentName(id, std::to_string(id)));
  if (rarityLabel) rarityLabel->SetText("");
  auto setting = RuntimeData::Setting();
  if (levelLabel)
    levelLabel->SetText("<color=#3C2D1D><size=60>1</size></color>/" + std::to_string(setting ? setting->GetEquipmentLevelClamp(0) : 0));
  const int atk = k ? k->baseATK : 0, hp = k ? k->baseHP : 0;
  if (statATKLabel) {
    ShowIf(statATKLabel->transform()->parent(), atk > 0);
    statATKLabel->SetText("+" + std::to_string(atk));
  }
  if (statHPLabel) {
    ShowIf(statHPLabel->transform()->parent(), hp > 0);
    statHPLabel->SetText("+" + std::to_string(hp));
  }
  if (statNewATKLabel) statNewATKLabel->SetText("");
  if (statNewHPLabel) statNewHPLabel->SetText("");
}

// ---- read-only card

void EquipmentDetailInfoOnly_View_Korvane::Setup(const std::any& obj) {
  // Three payloads are accepted: the full Param, a bare server record, and the form used by item
  // cards. The last two start from a fresh Param, so options such as previewNewEquip return to
  // their defaults.
  if (const auto* given = std::any_cast<Param>(&obj)) {
    param = *given;
  } else if (const auto* record = std::any_cast<EquipPtr>(&obj)) {
    param = Param{};
    param.equipmentServerData = *record;
  } else if (const auto* card = std::any_cast<EquipmentDetailInfoOnlyPopUpParam>(&obj)) {
    // The item cards' form.
    param = Param{};
    param.equipmentServerData = card->equipmentServerData;
    param.equipmentSettingData = card->equipmentSettingData;
  }
  if (param.equipmentServerData) param.equipmentSettingData = param.equipmentServerData->GetSettingData();
  if (param.equipmentServerData) {
    // The card reads from a clone, so its values are taken from one copy of the record.
    const EquipPtr copy = param.equipmentServerData->Clone();
    if (equipmentNameLabel) equipmentNameLabel->SetText(EquipmentName(copy->subID, copy->id));
    if (levelLabel) levelLabel->SetText(std::to_string(copy->Level));
    const GameCommon::Status s = copy->GetLevelStatus(copy->Level, -1);
    if (statATKLabel) statATKLabel->SetText(std::to_string(s.ATK));
    if (statHPLabel) statHPLabel->SetText(std::to_string(s.HP));
    // The preview opens one place more than the present tier. This layout has no break row, so at
    // display tier 1 places 0 and 1 are open, and with the preview place 2 as well.
    const int tier = GameCommon::CalculateEquipmentDisplayRarity(copy->Rarity) + (param.previewNewEquip ? 1 : 0);
    if (subAttributeCellRoot) BuildAttributeCells(subAttributeCellRoot.get(), ArrangeAttributeRows(*copy, false, tier));
  } else if (const auto& k = param.equipmentSettingData) {
    // Without a piece the card shows the kind at level 1 with its base stats and builds no
    // attribute cells.
    if (equipmentNameLabel) equipmentNameLabel->SetText(EquipmentName(k->id, std::to_string(k->id)));
    if (levelLabel) levelLabel->SetText("1");
    if (statATKLabel) statATKLabel->SetText(std::to_string(k->baseATK));
    if (statHPLabel) statHPLabel->SetText(std::to_string(k->baseHP));
  }
  // Captures nothing and closes by view identifier, so the same handler serves both buttons.
  auto close = [] { ViewController::ClosePopupView(ViewIdentifier::EquipmentDetailInfoOnly_View_Korvane); };
  if (closeButton) closeButton->Setup(close);
  if (blockButton) blockButton->Setup(close);
  if (subAttributeCellRoot) Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(subAttributeCellRoot.get());
}

void EquipmentDetailInfoOnly_View_Korvane::Show(std::function<void()> onComplete) {
  ScaleInPanel(this, panelRoot.get());
  View::Show(std::move(onComplete));
}

// ---- stat breakdown

namespace BS = Ravik::GamePlay::BuffSystem;

namespace {
constexpr const char* kHighlight = "FF7200";
// The stat entries in line order; the max entry takes the largest single buff.
constexpr const char* kSummedKeys[] = {"ATK", "ExtraHP", "DEF", "FinalDamageMultiplier", "VictimDamageMultiplier",
                                       "ElementDamageMultiplier", "ElementAdvantageDamageMultiplier", "DefenceRatioPlusMinus",
                                       "PostureDamageBuffMultiplier", "PostureVictimBuffMultiplier", "MoveSpeedMultiplier",
                                       "AttackSpeed", "StaggerThresholdModifier", "BlowThresholdModifier", "CriticalChance",
                                       "CriticalDamage", "ImmunityLevel", "SkillCD", "MPGainMultiplier", "HealMultiplier"};

// The shortest text that reads back as the same float.
std::string ShortFloat(float v) {
  // std::to_chars writes no terminating zero, so the string is built from the start and the
  // returned end. The shortest form gives "0.1" for 0.1f instead of a long run of digits.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}
}  // namespace

// Gives null when the resource cannot be created. The scale is set to 1 after parenting.
BuffDetailDescriptionCell* BuffDetailDescriptionCell::CreateInstace(Engine::Transform* parent) {
  auto* cell = RavikCommon::ResourcesController::Create<BuffDetailDescriptionCell>(RavikCommon::ResourceIdentifier(20003), parent, true);
  if (cell) cell->transform()->SetLocalScale({1, 1, 1});
  return cell;
}

void BuffDetailDescriptionCell::Setup(BS::FormulaEntry& sumUpBuff, bool isPercentage, int indent, const std::string& highColorCode) {
  float v = sumUpBuff.GetValue();
  if (isPercentage) v *= 100;
  const std::string coloured = "<color=#" + highColorCode + ">" + ShortFloat(v) + " </color>";
  std::string line;
  Translate::TryT("Buff/BuffDetail_" + sumUpBuff.key, line, coloured);
  // The canvas text has no indent tag: an indent is written as leading spaces.
  if (descriptionText) descriptionText->SetText(std::string(static_cast<size_t>(std::clamp(indent, 0, 40)), ' ') + line);
}

// A buff in a named group shows the term of its first group name, so one line can stand for the
// whole group. Other buffs have their text made from their own key, formula and callback key.
void BuffDetailDescriptionCell::Setup(const BS::BuffEntry& specialBuff, int indent, const std::string& highColorCode) {
  std::string content;
  if (specialBuff.IsGroup() && !specialBuff.buffGroupName.empty()) {
    Translate::TryT("Buff/" + specialBuff.buffGroupName[0], content);
  } else {
    Data::BuffTextEntry text;
    text.key = specialBuff.key;
    text.formula = specialBuff.formula;
    text.actionCallbackKey = specialBuff.actionCallbackKey;
    text.buffGroupName = specialBuff.buffGroupName;
    content = Data::DataExtension::GetTranslatedDescription(&text, highColorCode, -1, -1, 1);
  }
  if (descriptionText) descriptionText->SetText(std::string(static_cast<size_t>(std::clamp(indent, 0, 40)), ' ') + content);
}

// Maps a key to the number that SetUpDetailCells sorts by: 0 and 1 are flat values, higher numbers
// percentages. A key outside the table gives -1, which moves its entry to the special list.
int EquipViewBuffDetail_View::BuffDetailTypeOf(std::string_view key) {
  static constexpr std::pair<std::string_view, int> names[] = {{"baseATK", 0}, {"baseHP", 1},         {"ATK", 3},
                                                               {"ExtraHP", 4}, {"DEF", 5},            {"AttackSpeed", 6},
                                                               {"CriticalChance", 7}, {"CriticalDamage", 8}};
  for (const auto& [name, value] : names)
    if (name == key) return value;
  return -1;
}

void EquipViewBuffDetail_View::Setup(const std::any& obj) {
  if (titleLabel) titleLabel->SetText(Translate::T("UI/EquipBuffDetail"));
  // The summary is rebuilt only when a Param arrives. Another payload leaves the cells as they
  // are, while the title and close buttons are still set.
  if (const auto* given = std::any_cast<Param>(&obj)) {
    param = *given;
    RefreshBuffEntryDict();
  }
  auto close = [] { ViewController::ClosePopupView(ViewIdentifier::EquipViewBuffDetail_View); };
  if (closeButton) closeButton->Setup(close);
  if (blockButton) blockButton->Setup(close);
}

// Turns a name into its buffs: the group members if it names a group, else one buff made for it,
// or an empty list if none can be made. A null member may stay in the list, and AddBuff skips it.
std::vector<EquipViewBuffDetail_View::BuffPtr> EquipViewBuffDetail_View::BuffsOf(const std::string& name) const {
  // Group members count their own stacks and entries, as a single buff does.
  if (auto members = BS::BuffSystemUtility::GetBuffEntryListInGroup(name)) {
    for (const BuffPtr& m : *members)
      if (m) {
        m->stackCount = 1;
        m->SetupFormulaEntry();
      }
    return *members;
  }
  BuffPtr one = BS::BuffSystemUtility::CreateBuffEntry(name);
  if (!one) return {};
  one->stackCount = 1;
  one->SetupFormulaEntry();
  return {one};
}

// Keeps one entry per key. The first buff is stored with the one stack it brings and gets the rest
// stacked on itself: 3 stacks mean 1 plus 2 more. A later buff with that key is stacked onto the
// stored one, counting at least 1, so markers such as -1 also count as one.
void EquipViewBuffDetail_View::AddBuff(const BuffPtr& buff, int stacks) {
  if (!buff) return;
  auto it = std::find_if(buffEntryDict.begin(), buffEntryDict.end(), [&](const auto& e) { return e.first == buff->key; });
  if (it != buffEntryDict.end()) {
    it->second->Stack(buff.get(), std::max(stacks, 1));
    return;
  }
  buffEntryDict.emplace_back(buff->key, buff);
  if (stacks >= 2) buff->Stack(buff.get(), stacks - 1);
}

// Collects the buffs first and then builds the sums, because the sums walk through buffEntryDict.
// Base attributes count one stack each; for sub attributes the rolled value is the number of
// stacks. Empty keys are passed over.
void EquipViewBuffDetail_View::RefreshBuffEntryDict() {
  buffEntryDict.clear();
  formulaEntryDict.clear();
  for (const std::string& name : param.baseAttributes) {
    if (name.empty()) continue;
    for (const BuffPtr& buff : BuffsOf(name)) AddBuff(buff, 1);
  }
  for (const Data::SubAttributeInfoData& sub : param.subAttributes) {
    if (sub.buffKey.empty()) continue;
    for (const BuffPtr& buff : BuffsOf(sub.buffKey)) AddBuff(buff, sub.rolledValue);
  }
  SetupFormulaEntry();
}

// Replaces an entry with the same key in place or adds it at the end. The order of the list is the
// order of the lines on screen, so a replacement does not move its line.
void EquipViewBuffDetail_View::AddFormulaEntry(EntryPtr entry) {
  if (!entry) return;
  auto it = std::find_if(formulaEntryDict.begin(), formulaEntryDict.end(), [&](const auto& e) { return e.first == entry->key; });
  if (it != formulaEntryDict.end())
    it->second = entry;
  else
    formulaEntryDict.emplace_back(entry->key, entry);
  // The result is not needed here. Evaluating a summing entry also records its buffs in
  // normalBuffEntryDict, and SetUpDetailCells relies on that record to leave them out of the
  // special list.
  entry->GetValue();
}

// Adds up the buffs tied to one stat, beginning with baseValue; pending buffs are left out.
// Besides returning the sum it notes each buff it considered in normalBuffEntryDict, so the call
// has a side effect on the view.
float EquipViewBuffDetail_View::SumUpSameCategoryBuffValue(const std::string& associateKey, float baseValue) {
  float sum = baseValue;
  for (const auto& entry : buffEntryDict) {
    const std::string& key = entry.first;
    const BuffPtr& buff = entry.second;
    if (!buff || buff->associateFormulaEntry != associateKey || buff->isPending) continue;
    BS::FormulaEntryDict merged = buff->GetMergedFormulaEntryDict();
    float value = 0;
    // A formula that cannot be parsed adds nothing to the sum, but the buff is still recorded as
    // belonging to this stat.
    if (BS::BuffFormulaParser::Parse(&merged, buff->formula, value)) sum += value;
    if (std::none_of(normalBuffEntryDict.begin(), normalBuffEntryDict.end(), [&](const auto& e) { return e.first == key; }))
      normalBuffEntryDict.emplace_back(key, buff);
  }
  return sum;
}

// Takes the largest single value instead of a sum: 2 and 3 give 3, not 5. The search starts at 0,
// so negative values never come out, and no matching buff gives 0. Pending and unavailable buffs
// do not take part.
int EquipViewBuffDetail_View::CalculateMaxValue(const std::vector<std::pair<std::string, BuffPtr>>& buffs, const std::string& associateKey) {
  int best = 0;
  for (const auto& [key, buff] : buffs) {
    if (!buff || buff->associateFormulaEntry != associateKey || buff->isPending || !buff->GetIsBuffAvailable()) continue;
    const float v = buff->GetValue();
    // Converting a float outside the int range is undefined behaviour, so the value is limited
    // first. Infinity and NaN keep the smallest int and lose against the start value of 0.
    int value = std::numeric_limits<int>::min();
    if (std::isfinite(v))
      value = v >= 2147483647.0f ? std::numeric_limits<int>::max() : v <= -2147483648.0f ? std::numeric_limits<int>::min() : static_cast<int>(v);
    best = std::max(best, value);
  }
  return best;
}

// An unknown key reads as 0, the same as a stat without buffs.
float EquipViewBuffDetail_View::ValueOf(std::string_view key) const {
  for (const auto& [k, entry] : formulaEntryDict)
    if (k == key && entry) return entry->GetValue();
  return 0;
}

// Builds the list of lines: the two base stats first, then the summed keys in the order of their
// table. The cells come last, when evaluating the entries has filled normalBuffEntryDict.
void EquipViewBuffDetail_View::SetupFormulaEntry() {
  formulaEntryDict.clear();
  normalBuffEntryDict.clear();
  // Copied into the two base entries, which therefore do not depend on the view or on later
  // changes to param.
  const GameCommon::Status base = param.baseStatus;
  AddFormulaEntry(std::make_shared<BS::FormulaEntry>("baseATK", [base] { return static_cast<float>(base.ATK); }));
  AddFormulaEntry(std::make_shared<BS::FormulaEntry>("baseHP", [base] { return static_cast<float>(base.HP); }));
  // The remaining entries compute from the view's buffs when they are read, so they hold a Ref and
  // give 0 once the view is gone.
  Engine::Ref<EquipViewBuffDetail_View> self(this);
  for (const char* key : kSummedKeys) {
    const std::string k = key;
    // This key takes the largest value because several of these buffs do not add up; the other
    // keys are summed.
    if (k == "ImmunityLevel")
      AddFormulaEntry(std::make_shared<BS::FormulaEntry>(k, [self, k] {
        return self ? static_cast<float>(CalculateMaxValue(self->buffEntryDict, k)) : 0.0f;
      }));
    else
      AddFormulaEntry(std::make_shared<BS::FormulaEntry>(k, [self, k] { return self ? self->SumUpSameCategoryBuffValue(k, 0) : 0.0f; }));
  }
  SetUpDetailCells();
}

// Rebuilds both lists of cells. The first holds the stats known to BuffDetailTypeOf, the second
// the other positive sums and the buffs that went into no sum.
void EquipViewBuffDetail_View::SetUpDetailCells() {
  addedBuffGroupList.clear();
  // The children are destroyed from the last to the first, so the indexes still to be visited stay
  // valid if one leaves the list at once.
  for (Engine::RectTransform* root : {buffDetailsRoot.get(), specialBuffDetailsRoot.get()})
    if (root)
      for (int i = root->childCount() - 1; i >= 0; --i) Engine::Destroy(root->GetChild(i)->gameObject());
  bool special = false;
  for (const auto& [key, entry] : formulaEntryDict) {
    // Known stats get a line even at 0, as a flat number for types 0 and 1 and as a percentage
    // above that. Unknown keys appear as a percentage in the special list, and only when greater
    // than 0.
    const int type = BuffDetailTypeOf(key);
    if (type >= 0) {
      if (buffDetailsRoot)
        if (auto* cell = BuffDetailDescriptionCell::CreateInstace(buffDetailsRoot.get())) cell->Setup(*entry, type > 1, 0, kHighlight);
    } else if (entry->GetValue() > 0) {
      special = true;
      if (specialBuffDetailsRoot)
        if (auto* cell = BuffDetailDescriptionCell::CreateInstace(specialBuffDetailsRoot.get())) cell->Setup(*entry, true, 0, kHighlight);
    }
  }
  // AddBuff lets no null into this list, so the buffs can be used here without a test.
  for (const auto& entry : buffEntryDict) {
    const std::string& key = entry.first;
    const BuffPtr& buff = entry.second;
    if (std::any_of(normalBuffEntryDict.begin(), normalBuffEntryDict.end(), [&](const auto& e) { return e.first == key; })) continue;
    // Group members share one text, so the first member writes the line and the others are skipped
    // by their group name.
    if (buff->IsGroup() && !buff->buffGroupName.empty()) {
      const std::string& group = buff->buffGroupName[0];
      if (std::find(addedBuffGroupList.begin(), addedBuffGroupList.end(), group) != addedBuffGroupList.end()) continue;
      addedBuffGroupList.push_back(group);
    }
    special = true;
    if (specialBuffDetailsRoot)
      if (auto* cell = BuffDetailDescriptionCell::CreateInstace(specialBuffDetailsRoot.get())) cell->Setup(*buff, 0, kHighlight);
  }
  // The parent is switched, so the whole special section disappears when it has no line.
  if (specialBuffDetailsRoot && specialBuffDetailsRoot->parent())
    specialBuffDetailsRoot->parent()->gameObject()->SetActive(special);
}

// ---- awakening

EquipmentAwake_View_Korvane::AwakeRule EquipmentAwake_View_Korvane::RuleOf(int rarity) {
  // Chooses the awakening rule by rarity. The tests go upwards, so the one for 9 or less sees only
  // 7, 8 and 9. Rarities 4 and 6 to 9 take one material; up to 3, 5, 10 and higher take two.
  if (rarity <= 3) return {false, true, 2};
  if (rarity == 4) return {true, false, 1};
  if (rarity == 5) return {true, false, 2};
  if (rarity == 6) return {false, true, 1};
  if (rarity <= 9) return {true, false, 1};
  if (rarity == 10) return {true, true, 2};
  return {false, true, 2};
}

GameEnum::EquipmentType EquipmentAwake_View_Korvane::IndexToEquipmentType(int index) {
  // Indexes 0 to 4 map to five consecutive enum values from 7 on, so index 2 gives 9. This ties
  // the method to the numbering of EquipmentType. Index 5 is handled separately, and other indexes
  // give UNDEFINED.
  if (index >= 0 && index <= 4) return static_cast<GameEnum::EquipmentType>(7 + index);
  if (index == 5) return GameEnum::EquipmentType::Ring;
  return GameEnum::EquipmentType::UNDEFINED;
}

void EquipmentAwake_View_Korvane::Setup(const std::any& obj) {
  if (const auto* given = std::any_cast<Param>(&obj)) param = *given;
  // Gives the list one empty id per slot when the caller passed none, so its size matches the
  // slots of the equipment screen.
  if (param.currEquippings.empty()) param.currEquippings.resize(Equip_View::kSlotCount);
  if (titleLabel) titleLabel->SetText(Translate::T("UI/EquipAwake"));
  const char* slotTerms[] = {"UI/AwakeBase", "UI/AwakeMaterial", "UI/AwakeMaterial", "UI/AwakeResult"};
  for (size_t i = 0; i < slotLabels.size() && i < 4; ++i)
    if (slotLabels[i]) slotLabels[i]->SetText(Translate::T(slotTerms[i]));
  Engine::Ref<EquipmentAwake_View_Korvane> self(this);
  if (inventoryScrollView) {
    inventoryScrollView->Initialize();
    // The listener is added once, even if Setup runs again, and its token is kept for Dismiss.
    // Scrolling brings other items into the visible cells, which then need their selected and
    // disabled marks set again.
    if (auto* sr = inventoryScrollView->scrollRect(); sr && !scrollListening_) {
      scrollToken_ = sr->onValueChanged.AddListener([self] {
        if (self) self->UpdateDisableCovers(false);
      });
      scrollListening_ = true;
    }
  }
  RefreshInventoryPanel(true);
  if (closeButton) closeButton->Setup([] { ViewController::ClosePopupView(ViewIdentifier::EquipmentAwake_View_Korvane); });
  for (size_t i = 0; i < selectMaterialButton.size() && i < 3; ++i) {
    RavikCommon::ButtonEx* slot = selectMaterialButton[i].get();
    if (!slot) continue;
    // A copy per pass of the loop, so each handler keeps its own slot number. A tap empties the
    // slot and a hold of half a second shows the piece in it.
    const int index = static_cast<int>(i);
    slot->Setup([self, index] {
      if (self) self->UnSelectIcon(index);
    });
    slot->SetupOnHoldEvent(
        [self, index] {
          if (self) self->OnHoldSelectIcon(index);
        },
        0.5f);
  }
  SetButtonLabel(upgradeButton.get(), "UI/EquipAwake");
  if (upgradeButton) {
    upgradeButton->Setup([self] {
      if (self) self->UpgradeButtonOnClick();
    });
    upgradeButton->interactable = false;
  }
  // The result icon stays empty until a base is chosen. Its hold passes -1, which OnHoldSelectIcon
  // reads as the awakened preview and not as a slot.
  if (awakeResultIcon) {
    awakeResultIcon->SetupEmpty();
    awakeResultIcon->SetupOnHoldEvent([self] {
      if (self) self->OnHoldSelectIcon(-1);
    });
  }
  UpdatePriceLabel();
}

// Runs three animations together: the background fades in over 0.5 seconds, the view rises by a
// tenth of its height, and its content fades in over 0.25 seconds. Both alphas are set to 0 first,
// so nothing flashes before the fades start.
void EquipmentAwake_View_Korvane::Show(std::function<void()> onComplete) {
  if (blockBGImage) {
    blockBGImage->SetAlpha(0.0f);
    Engine::UITween::Fade(blockBGImage.get(), 1.0f, 0.5f).SetUpdate(true);
  }
  WalkInFromBottomLocal(this, 0.1f, {});
  if (selfCanvasGroup) {
    selfCanvasGroup->alpha = 0;
    Engine::UITween::Fade(selfCanvasGroup.get(), 1.0f, 0.25f).SetUpdate(true);
  }
  View::Show(std::move(onComplete));
}

// Tells the caller first, then removes the scroll listener by its token and clears the flag, so a
// later Setup can listen again. The base class does the actual dismissal.
void EquipmentAwake_View_Korvane::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) {
  if (param.onDismiss) param.onDismiss();
  if (scrollListening_ && inventoryScrollView)
    if (auto* sr = inventoryScrollView->scrollRect()) sr->onValueChanged.RemoveListener(scrollToken_);
  scrollListening_ = false;
  View::Dismiss(std::move(onComplete), nextViewID);
}

// Derives the screen's state from the inventory and the chosen ids: the candidates, the number of
// materials, the sorted list, the ready flag and the covers. It runs after each change of the
// selection. forceRefreshAll sets up the visible cells again instead of only marking them.
void EquipmentAwake_View_Korvane::RefreshInventoryPanel(bool forceRefreshAll) {
  auto inventory = RuntimeData::Inventory();
  dataDict = inventory ? inventory->EquipmentDict() : std::map<std::string, EquipPtr>{};
  const std::string& base = selectedItemIconKeys[0];
  // Without a base the whole inventory can be chosen from, and two materials are assumed until a
  // rule is known. Clearing the cached id makes the next base compute its candidates afresh, even
  // if it is the same piece.
  if (base.empty()) {
    materialAmount = 2;
    cachedBaseEquipId.clear();
    filteredDict = dataDict;
  } else if (base != cachedBaseEquipId) {
    // Reached only when the base differs from the cached one, so choosing a material does not
    // repeat the query. The old candidates are cleared first, so a base that is not in the
    // inventory leaves none.
    auto it = dataDict.find(base);
    filteredDict.clear();
    if (it != dataDict.end() && it->second) {
      const Data::EquipmentServerData& b = *it->second;
      const AwakeRule rule = RuleOf(b.Rarity);
      materialAmount = rule.materials;
      // The candidate lists come from the equipment screen's queries over the rarity index.
      Equip_View* equipView = ViewController::GetCurrentView<Equip_View>();
      // This rule asks the open equipment screen, so it needs that view; without it the candidate
      // list stays empty. The two other rules use static queries and work without the screen.
      if (!rule.tierBase) {
        if (equipView) {
          if (auto got = equipView->EquipDictOnRaritySubId({base})) filteredDict = *got;
        } else {
          Engine::Log::Warning("Awakening candidates without the equipment screen");
        }
      } else if (rule.sameKind) {
        filteredDict = Equip_View::EquipDictOnNoSubRarityTypesSubId(b);
      } else {
        filteredDict = Equip_View::EquipDictOnOnNoSubRarityTypes(b);
      }
    }
    cachedBaseEquipId = base;
  }
  // A slot is covered when its number is above the material count: with one material slot 2 is
  // covered, with two none is.
  for (size_t i = 0; i < selectMaterialButtonDisabledCover.size() && i < 3; ++i)
    ShowIf(selectMaterialButtonDisabledCover[i].get(), materialAmount < static_cast<int>(i));

  if (inventoryScrollView) {
    std::vector<EquipPtr> listed;
    listed.reserve(dataDict.size());
    for (const auto& [id, record] : dataDict)
      if (record) listed.push_back(record);
    // The stable sort keeps pieces with equal scores in the id order of the dictionary, so cells
    // do not change places between refreshes.
    std::stable_sort(listed.begin(), listed.end(), [](const EquipPtr& a, const EquipPtr& b) {
      return GameCommon::GetEquipmentSortingScore(*a, false) > GameCommon::GetEquipmentSortingScore(*b, false);
    });
    auto& source = inventoryScrollView->source;
    // Brackets the clearing and refilling as one update of the list source.
    source.BeginUpdate();
    source.Clear();
    for (const EquipPtr& r : listed) source.Add({r->id, r});
    source.EndUpdate();
  }

  // Counts the filled material slots. The base needs no test, since materials can be chosen only
  // after it and are removed with it.
  int filled = 0;
  for (int i = 1; i <= 2; ++i) filled += !selectedItemIconKeys[static_cast<size_t>(i)].empty();
  readyToAwake = filled >= materialAmount;
  // Follows the assignment of readyToAwake because MarkCell reads the flag to disable the
  // remaining cells.
  UpdateDisableCovers(forceRefreshAll);
  ShowIf(awakeCover.get(), !readyToAwake);
  if (upgradeButton) upgradeButton->interactable = readyToAwake;
}

std::vector<std::string> EquipmentAwake_View_Korvane::ListedIds() const {
  std::vector<std::string> out;
  if (!inventoryScrollView) return out;
  for (const auto& [id, record] : inventoryScrollView->source.items()) out.push_back(id);
  return out;
}

// A full refresh announces changed contents to the list source; the light one changes only the
// marks of the cells now visible, which is enough while scrolling or selecting.
void EquipmentAwake_View_Korvane::UpdateDisableCovers(bool forceRefreshAll) {
  if (!inventoryScrollView) return;
  if (forceRefreshAll) {
    // Every shown cell is set up again, and marked on the way.
    inventoryScrollView->source.NotifyContentsChanged();
    return;
  }
  inventoryScrollView->ForEachVisibleItem([this](AwakeListViewItem& item) { MarkCell(item); });
}

// Before a base is chosen the cells are neither selected nor disabled. Afterwards a chosen piece
// stays enabled so that it can be tapped off again, and the others are disabled if they are no
// candidates or if the materials are complete.
void EquipmentAwake_View_Korvane::MarkCell(AwakeListViewItem& item) const {
  if (!item.cell) return;
  bool selected = false, disabled = false;
  if (baseSelected()) {
    selected = std::find(selectedItemIconKeys.begin(), selectedItemIconKeys.end(), item.id) != selectedItemIconKeys.end();
    disabled = !selected && (!IsCandidate(item.id) || readyToAwake);
  }
  item.cell->SetSelected(selected);
  item.cell->SetDisabled(disabled);
}

// The cost is set to 0 before the label is tested, so ConfirmUpgrade finds a defined value even
// without a label.
void EquipmentAwake_View_Korvane::UpdatePriceLabel() {
  currUpgradeCost = 0;
  if (!upgradePriceLabel) return;
  auto user = RuntimeData::UserData();
  const std::int64_t gold = user ? user->gold : 0;
  upgradePriceLabel->SetText(std::to_string(currUpgradeCost));
  upgradePriceLabel->SetColor(gold < currUpgradeCost ? Engine::Color(1, 0, 0, 1) : Engine::Color::white());
}

void EquipmentAwake_View_Korvane::OnCellTap(const EquipPtr& eqData, bool directSelect) {
  ShowEquipDetail(eqData, !baseSelected(), false, true, directSelect);
}

// A tap without directSelect opens the detail pop-up. With it, the piece is chosen or taken off:
// one already in a slot always passes, a new one has to be a candidate while materials are still
// missing.
void EquipmentAwake_View_Korvane::ShowEquipDetail(const EquipPtr& eqData, bool, bool, bool, bool directSelect) {
  if (!eqData) return;
  if (!directSelect) {
    ShowDetailOf(eqData);
    return;
  }
  const bool inSlot = std::find(selectedItemIconKeys.begin(), selectedItemIconKeys.end(), eqData->id) != selectedItemIconKeys.end();
  if (inSlot || (IsCandidate(eqData->id) && !readyToAwake)) SelectEquip(eqData);
}

// Hides the bottom panel of the detail view, so the piece cannot be equipped or taken off while it
// is being considered for awakening.
void EquipmentAwake_View_Korvane::ShowDetailOf(const EquipPtr& eq) {
  EquipmentDetail_View_Korvane::Param p;
  p.equipmentServerData = eq;
  p.hideBottomPanel = true;
  ViewController::ShowPopupView(ViewIdentifier::EquipmentDetail_View_Korvane, p);
}

// Toggles a piece. If it is already in a slot, it is taken out; otherwise it goes into the first
// empty slot. Slot 0 comes first, so the first piece chosen is the base and also sets the result
// icon.
void EquipmentAwake_View_Korvane::SelectEquip(const EquipPtr& eqData) {
  if (!eqData) return;
  for (int i = 0; i < 3; ++i)
    if (selectedItemIconKeys[static_cast<size_t>(i)] == eqData->id) {
      UnSelectIcon(i);
      return;
    }
  if (baseSelected() && (!IsCandidate(eqData->id) || readyToAwake)) return;
  // Runs up to materialAmount inclusive because slot 0 is the base: with one material, slots 0 and
  // 1 can be filled and 2 is left out.
  for (int i = 0; i <= materialAmount && i < 3; ++i) {
    if (!selectedItemIconKeys[static_cast<size_t>(i)].empty()) continue;
    selectedItemIconKeys[static_cast<size_t>(i)] = eqData->id;
    if (i == 0) {
      UpdatePriceLabel();
      if (awakeResultIcon) awakeResultIcon->Setup(eqData);
    }
    RefreshSelectedSlot(i);
    break;
  }
  // Comes after the id is stored, because the candidates, the ready flag and the marks are derived
  // from the chosen ids. A new base brings in its own rule here.
  RefreshInventoryPanel(false);
}

// Emptying slot 0 clears the materials too, since they were chosen to fit that base. Emptying a
// material slot leaves the other one in place, and the next material chosen goes into the gap. An
// index outside 0 to 2 or an empty slot does nothing.
void EquipmentAwake_View_Korvane::UnSelectIcon(int index) {
  if (index < 0 || index > 2 || selectedItemIconKeys[static_cast<size_t>(index)].empty()) return;
  if (index == 0) {
    RemoveAllSelected();
  } else {
    RefreshSelectedSlot(index);  // the card goes with the id
    selectedItemIconKeys[static_cast<size_t>(index)].clear();
  }
  RefreshInventoryPanel(false);
}

// Clears the cards, the ids and the result icon together, so no card remains without its id. It
// does not refresh the list; both callers do so right after.
void EquipmentAwake_View_Korvane::RemoveAllSelected() {
  if (awakeResultIcon) awakeResultIcon->SetupEmpty();
  for (auto& [id, card] : itemIconDict)
    if (card) Engine::Destroy(card->gameObject());
  itemIconDict.clear();
  selectedItemIconKeys = {};
  UpdatePriceLabel();
}

// Works as a switch: the first call for an id creates its card in the slot, the next one destroys
// it. The id has to be in the slot for both calls, since the card is found by it.
void EquipmentAwake_View_Korvane::RefreshSelectedSlot(int index) {
  if (index < 0 || index > 2) return;
  const std::string& id = selectedItemIconKeys[static_cast<size_t>(index)];
  if (id.empty()) return;
  auto shown = itemIconDict.find(id);
  if (shown != itemIconDict.end()) {
    if (shown->second) Engine::Destroy(shown->second->gameObject());
    itemIconDict.erase(shown);
    return;
  }
  auto eq = dataDict.find(id);
  if (eq == dataDict.end() || !eq->second) return;
  if (static_cast<size_t>(index) >= selectMaterialButton.size() || !selectMaterialButton[static_cast<size_t>(index)]) return;
  // The card becomes a child of the slot's button and fills it.
  auto* card = SelectableInventoryEquipIcon::CreateInstace(selectMaterialButton[static_cast<size_t>(index)]->transform());
  if (!card) return;
  card->FitToParentRect(false);
  card->Setup(eq->second, false);
  // Lets taps and holds pass through the card to the slot button beneath, which carries the
  // handlers.
  card->SetRaycastsTarget(false);
  itemIconDict[id] = card;
}

// With -1 it shows the base as AwakenedLook returns it; with 0 to 2 it shows the piece in that
// slot. Empty slots and ids missing from the inventory do nothing.
void EquipmentAwake_View_Korvane::OnHoldSelectIcon(int index) {
  if (index == -1) {
    auto base = dataDict.find(selectedItemIconKeys[0]);
    if (selectedItemIconKeys[0].empty() || base == dataDict.end() || !base->second) return;
    ShowDetailOf(AwakenedLook(*base->second));
    return;
  }
  if (index < 0 || index > 2) return;
  auto it = dataDict.find(selectedItemIconKeys[static_cast<size_t>(index)]);
  if (selectedItemIconKeys[static_cast<size_t>(index)].empty() || it == dataDict.end() || !it->second) return;
  ShowDetailOf(it->second);
}

void EquipmentAwake_View_Korvane::RefreshEquipedInventoryIcon(SelectableInventoryEquipIcon* newEquipped, int panelSlot) {
  if (!newEquipped) return;
  // Slots 4 and 5 are told apart as 1 and 2; the other slots pass 0.
  newEquipped->SetEquipping(true, panelSlot == 4 ? 1 : panelSlot == 5 ? 2 : 0);
}

// Asks the equipment screen while it is the current view, because its slots are live. Otherwise it
// searches the list handed to Setup. An empty id returns -1 at once, as it would match an empty
// slot.
int EquipmentAwake_View_Korvane::EquippedSlotOf(const std::string& id) const {
  if (id.empty()) return -1;
  if (const Equip_View* equip = ViewController::GetCurrentView<Equip_View>()) return equip->SlotOf(id);
  for (size_t i = 0; i < param.currEquippings.size(); ++i)
    if (param.currEquippings[i] == id) return static_cast<int>(i);
  return -1;
}

// Looks for materials above level 1, which have level-up costs to give back. If there are some,
// the refund pop-up asks first; otherwise the awakening starts directly. A missing base or a
// required material that is empty or unknown stops it without a message.
void EquipmentAwake_View_Korvane::UpgradeButtonOnClick() {
  if (selectedItemIconKeys[0].empty()) return;
  std::vector<EquipPtr> levelled;
  for (int i = 1; i <= materialAmount; ++i) {
    auto it = dataDict.find(selectedItemIconKeys[static_cast<size_t>(i)]);
    if (selectedItemIconKeys[static_cast<size_t>(i)].empty() || it == dataDict.end()) return;
    if (it->second && it->second->Level > 1) levelled.push_back(it->second);
  }
  if (levelled.empty()) {
    ConfirmUpgrade();
    return;
  }
  Engine::Ref<EquipmentAwake_View_Korvane> self(this);
  ConsumeEquipmentRefundConfirm_View::Param p;
  p.eqDatas = std::move(levelled);
  p.OnConfirmSelect = [self] {
    if (self) self->ConfirmUpgrade();
  };
  ViewController::ShowPopupView(ViewIdentifier::ConsumeEquipmentRefundConfirm_View, p);
}

// Copies the base and material ids before the purchase, so the request does not depend on later
// changes of the selection.
void EquipmentAwake_View_Korvane::ConfirmUpgrade() {
  std::vector<std::string> used;
  for (int i = 1; i <= materialAmount; ++i) used.push_back(selectedItemIconKeys[static_cast<size_t>(i)]);
  const std::string base = selectedItemIconKeys[0];
  Engine::Ref<EquipmentAwake_View_Korvane> self(this);
  // The price is always 0: the purchase passes at once.
  GameController::PurchaseItem(GameEnum::ItemType::Gold, currUpgradeCost, [self, base, used] {
    // If the view is closed before the reply, a successful result still raises the awakening
    // event, so the rest of the program hears of it. Otherwise UpgradeFinishCallback raises it.
    std::make_shared<API::API_AwakeEquipment>(base, used, [self, used](EquipPtr eq) {
      if (self)
        self->UpgradeFinishCallback(eq);
      else if (eq)
        EquipmentAwakeEvents::OnEquipmentAwake().Invoke(eq, used);
    })->Request(true);
  });
}

void EquipmentAwake_View_Korvane::UpgradeFinishCallback(const EquipPtr& equipment) {
  // Collected before RemoveAllSelected empties the slots, because the event reports the used ids.
  std::vector<std::string> used;
  for (int i = 1; i <= materialAmount; ++i) used.push_back(selectedItemIconKeys[static_cast<size_t>(i)]);
  if (upgradeButton) upgradeButton->interactable = false;
  if (equipment) {
    GetItemResultPopUpParam result;
    result.items.push_back(equipment);
    ViewController::ShowPopupView(kGetItemResultViewId, result);
    EquipmentAwakeEvents::OnEquipmentAwake().Invoke(equipment, used);
  }
  // Runs after a failed reply as well, so the selection always starts over. The inventory is read
  // again afterwards and the visible cells are set up anew.
  RemoveAllSelected();
  RefreshInventoryPanel(true);
}

// ---- refund

int ConsumeEquipmentRefundConfirm_View::RequiredCostAmount(const std::vector<int>& table, float rate, int level) {
  // Adds the entries 1 to level, stopping at the end of the table, and returns the given share.
  // With the table 0, 10, 15, level 2 and rate 0.5 the sum is 25, and 12.5 rounds to 12. The
  // result is kept between 0 and the largest int, and a value that is not finite gives 0.
  double sum = 0;
  for (int i = 1; i <= level && static_cast<size_t>(i) < table.size(); ++i) sum += table[static_cast<size_t>(i)];
  const double v = std::nearbyint(static_cast<double>(rate) * sum);  // the default rounding: halves to even
  if (!std::isfinite(v) || v <= 0) return 0;
  return v >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(v);
}

// Chooses the table together with its own return rate. Without settings the refund is 0.
int ConsumeEquipmentRefundConfirm_View::RequiredCostAmount(bool isMat, int level) {
  auto setting = RuntimeData::Setting();
  if (!setting) return 0;
  return isMat ? RequiredCostAmount(setting->equipmentLevelUpTableMaterial, setting->equipmentAwakeReturn_Mat, level)
               : RequiredCostAmount(setting->equipmentLevelUpTableCurrency, setting->equipmentAwakeReturn_Gold, level);
}

void ConsumeEquipmentRefundConfirm_View::Setup(const std::any& obj) {
  if (const auto* given = std::any_cast<Param>(&obj)) param = *given;
  SetButtonLabel(confirmButton.get(), "UI/Confirm");
  SetButtonLabel(cancelButton.get(), "UI/Cancel");
  auto close = [] { ViewController::ClosePopupView(ViewIdentifier::ConsumeEquipmentRefundConfirm_View); };
  Engine::Ref<ConsumeEquipmentRefundConfirm_View> self(this);
  // The callback runs before the pop-up closes, while its parameters are still there. Cancel and
  // the background close without calling it.
  if (confirmButton) confirmButton->Setup([self, close] {
      if (self && self->param.OnConfirmSelect) self->param.OnConfirmSelect();
      close();
    });
  if (cancelButton) cancelButton->Setup(close);
  if (blockButton) blockButton->Setup(close);
  // Last, since it may call OnConfirmSelect right away when there is nothing to give back.
  RefreshRequireItem();
}

void ConsumeEquipmentRefundConfirm_View::Show(std::function<void()> onComplete) {
  View::Show(std::move(onComplete));
  // Nothing to show: the pop-up closes as soon as it is up.
  if (nothingToRefund_) ViewController::ClosePopupView(this);
}

// Adds up the refund over the pieces, grouping materials by id in the order they are first met,
// and then creates the icons. Null entries and pieces at level 1 or below are skipped.
void ConsumeEquipmentRefundConfirm_View::RefreshRequireItem() {
  if (refundIconRoot)
    for (int i = refundIconRoot->childCount() - 1; i >= 0; --i) Engine::Destroy(refundIconRoot->GetChild(i)->gameObject());
  refundMaterials.clear();
  refundGold = 0;
  for (const EquipPtr& eq : param.eqDatas) {
    if (!eq || eq->Level <= 1) continue;
    const std::string material = eq->LevelUpMaterial();
    const int back = RequiredCostAmount(true, eq->Level);
    if (!material.empty()) {
      // Equal materials share one icon. The addition is done in long long and capped at the
      // largest int, so many large refunds cannot overflow; the gold below is added the same way.
      auto it = std::find_if(refundMaterials.begin(), refundMaterials.end(), [&](const auto& m) { return m.first == material; });
      if (it == refundMaterials.end())
        refundMaterials.emplace_back(material, back);
      else
        it->second = static_cast<int>(std::min<long long>(static_cast<long long>(it->second) + back, std::numeric_limits<int>::max()));
    }
    refundGold = static_cast<int>(std::min<long long>(static_cast<long long>(refundGold) + RequiredCostAmount(false, eq->Level),
                                                      std::numeric_limits<int>::max()));
  }
  // Nothing to give back confirms with a refund of nothing: the awakening goes on.
  nothingToRefund_ = refundGold <= 0 || refundMaterials.empty();
  if (nothingToRefund_) {
    // This happens during Setup, before the pop-up is shown; the flag then makes Show close it.
    if (param.OnConfirmSelect) param.OnConfirmSelect();
    return;
  }
  if (!refundIconRoot) return;
  for (const auto& [id, amount] : refundMaterials) {
    // A material id has the form type_sub: "4_12" gives type 4 and sub 12. An id without an
    // underscore gets no icon, and one whose parts are not numbers is logged and skipped, so the
    // remaining icons still appear.
    const size_t cut = id.find('_');
    int type = 0, sub = 0;
    if (cut == std::string::npos) continue;
    try {
      type = std::stoi(id.substr(0, cut));
      sub = std::stoi(id.substr(cut + 1));
    } catch (...) {
      Engine::Log::Warning("Unreadable level-up material: " + id);
      continue;
    }
    if (auto* icon = ItemIcon_Korvane::CreateInstance(refundIconRoot.get()))
      icon->Setup(static_cast<GameEnum::ItemType>(type), sub, amount);
  }
  if (auto* icon = ItemIcon_Korvane::CreateInstance(refundIconRoot.get())) icon->Setup(GameEnum::ItemType::Gold, 0, refundGold);
}

// ---- awakening result and picker

std::array<Data::SubAttributeInfoData, 5> AwakeSuccess_View::ArrangeAttributeArray(const Data::EquipmentServerData& eq) {
  std::array<Data::SubAttributeInfoData, 5> out{};
  // The three sub attributes go to places 0, 1 and 3, the same places ArrangeAttributeRows gives
  // them without a break row. Places 2 and 4 are those of the base attributes and stay at their
  // defaults.
  const int places[] = {0, 1, 3};
  for (size_t i = 0; i < 3 && i < eq.SubAttributes.size(); ++i) out[static_cast<size_t>(places[i])] = eq.SubAttributes[i];
  return out;
}

void AwakeSuccess_View::Setup(const std::any& obj) {
  if (const auto* given = std::any_cast<Param>(&obj)) param = *given;
  SetupEquipmentInfo();
}

void AwakeSuccess_View::SetupEquipmentInfo() {
  // Cleared first, so it holds only the lines of the present piece and is empty when there is
  // none.
  shownAttributes.clear();
  const EquipPtr& eq = param.equipmentServerData;
  if (infoPanelObj) infoPanelObj->SetActive(eq != nullptr);
  if (!eq) return;
  // The icon is created once and reused if Setup runs again.
  if (!itemIcon && itemIconRoot) itemIcon = ItemIcon_Korvane::CreateInstance(itemIconRoot.get());
  if (itemIcon) itemIcon->Setup(std::static_pointer_cast<Data::ItemData>(eq));
  if (equipmentNameLabel) {
    std::string name;
    if (!Translate::TryT("Equipment/Name_" + std::to_string(eq->subID), name)) name = eq->id;
    equipmentNameLabel->SetText(name);
  }
  if (blockButton) blockButton->Setup([] { ViewController::ClosePopupView(ViewIdentifier::AwakeSuccess_View); });
  const GameCommon::Status s = eq->GetLevelStatus(eq->Level, -1);
  if (levelLabel) levelLabel->SetText("Lv." + std::to_string(eq->Level));
  if (statATKLabel) statATKLabel->SetText(std::to_string(s.ATK));
  if (statHPLabel) statHPLabel->SetText(std::to_string(s.HP));
  const auto positions = ArrangeAttributeArray(*eq);
  for (int i = 0; i < 5; ++i) {
    // The places of the base attributes are not part of this display.
    if (i == 2 || i == 4) continue;
    const auto& a = positions[static_cast<size_t>(i)];
    // Same rule as in ArrangeAttributeRows: an empty key from -1 upwards has nothing to show. The
    // line is recorded before the cell root is tested, so shownAttributes is filled even without a
    // root.
    if (a.buffKey.empty() && a.rolledValue >= -1) continue;
    shownAttributes.emplace_back(i, a.buffKey);
    if (!subAttributeCellRoot) continue;
    // An empty key below -1 is a roll still to come: the cell's random-attribute text.
    if (auto* cell = SubAttributeDescriptionCell::CreateInstace(subAttributeCellRoot.get())) cell->Setup(a, i, a.buffKey.empty(), false);
  }
  if (subAttributeCellRoot) Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(subAttributeCellRoot.get());
}

void AwakeSelectItem_View::Setup(const std::any& obj) {
  if (const auto* given = std::any_cast<Param>(&obj)) param = *given;
  auto close = [] { ViewController::ClosePopupView(ViewIdentifier::AwakeSelectItem_View); };
  if (closeButton) closeButton->Setup(close);
  if (noMaterialObject) {
    // The notice is switched by the list alone, before the test of iconRoot, so it is right even
    // when no icons can be made.
    noMaterialObject->SetActive(param.dataList.empty());
    if (auto* label = noMaterialObject->GetComponent<Engine::Text>()) label->SetText(Translate::T("UI/NoMaterial"));
  }
  if (!iconRoot) return;
  for (const EquipPtr& eq : param.dataList) {
    if (!eq) continue;
    auto* card = SelectableInventoryEquipIcon::CreateInstace(iconRoot.get());
    if (!card) continue;
    card->Setup(eq, false);
    // An empty hold handler makes a long press on a card do nothing in this picker.
    card->SetupOnHoldEvent([] {});
    card->SetSelected(eq->id == param.selectingID);
    // The callback and the piece are copied into the handler, so it does not read param when it
    // runs. The choice is reported before the picker closes.
    auto pick = param.iconOnClick;
    card->SetupOnTapEvent([pick, eq, close] {
      if (pick) pick(eq);
      close();
    });
  }
}

}  // namespace Game
