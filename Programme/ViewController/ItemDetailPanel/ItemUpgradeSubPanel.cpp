/*
 * Implements the shared upgrade panel and its experience, grade-up and forge-material variants.
 * Setup stores the item, wires the button and the gold listener, and loads owned resources through
 * a virtual call; each variant then works out its cost and whether the button may be tapped. A tap
 * goes through GameController::PurchaseItem with the last displayed price, then an API request,
 * and the returned record reaches UpgradeFinishCallback, which reloads resources and redraws.
 * Because the base Setup calls overridden methods, the variants depend on a strict order between
 * reading the record and calling the base.
 */
#include "Programme/ViewController/ItemDetailPanel/ItemUpgradeSubPanel.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Character/GrowthRequests.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/CharacterServerData.h"
#include "Programme/Data/CharacterSettingData.h"
#include "Programme/Data/EquipmentServerData.h"
#include "Programme/Data/EquipmentSettingData.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/UserData.h"
#include "Programme/UI/GameConfigAssets.h"
#include "Programme/ViewController/Character/UpgradeSuccess_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Game {

namespace {
using IT = GameEnum::ItemType;

// Accepts null, so a panel object that is not assigned is skipped.
void SetShown(Engine::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}

// Sums are built in 64 bits and narrowed here, so an oversized total sticks at the int limit
// instead of wrapping to a negative number.
int ClampToInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Without user data the balance counts as 0, which makes any positive price show as unaffordable.
int UserGold() {
  auto user = RuntimeData::UserData();
  return user ? user->gold : 0;
}
}  // namespace

// ---------------------------------------------------------------- shared panel

std::shared_ptr<Data::CharacterServerData> ItemUpgradeSubPanel::AsCharacter(const Data::ItemDataPtr& item) {
  // A record that already has the right type is returned as the same shared object; only otherwise
  // is the generic item handed to the conversion. AsEquipment below works the same way, and
  // callers use a null result to tell characters from equipment.
  if (auto c = std::dynamic_pointer_cast<Data::CharacterServerData>(item)) return c;
  return Data::CharacterServerData::CastFromItemData(item);
}

std::shared_ptr<Data::EquipmentServerData> ItemUpgradeSubPanel::AsEquipment(const Data::ItemDataPtr& item) {
  if (auto e = std::dynamic_pointer_cast<Data::EquipmentServerData>(item)) return e;
  return Data::EquipmentServerData::CastFromItemData(item);
}

void ItemUpgradeSubPanel::Setup(Data::ItemDataPtr item) {
  SetShown(tabRedDotObject.get(), false);
  // The id has to be read before the pointer is moved into itemData on the next line. Both must be
  // set before RefreshOwnedResources below, since the grade-up override looks at itemData to
  // choose its material type.
  itemID = item ? item->id : std::string();
  itemData = std::move(item);
  Engine::Ref<ItemUpgradeSubPanel> self(this);
  SetupUpgradeButtonOnTap([self] {
    if (self) self->UpgradeButtonOnClick();
  });
  // The button starts disabled; the variant enables it once its own check of amounts or materials
  // succeeds.
  SetUpgradeInteractable(false);
  SetUpGoldListener();
  RefreshOwnedResources();
}

void ItemUpgradeSubPanel::RefreshOwnedResources() { currGold = UserGold(); }

// Reloads the balance and materials before telling the owner. Overrides call this first, so their
// later redraw works with the new quantities, and the button stays off until that redraw allows it
// again.
void ItemUpgradeSubPanel::UpgradeFinishCallback(Data::ItemDataPtr item) {
  SetUpgradeInteractable(false);
  RefreshOwnedResources();
  if (upgradeFinishCallback) upgradeFinishCallback(std::move(item));
}

void ItemUpgradeSubPanel::SwitchUpgradeAvailableState(bool isMaxLevelReached) {
  SetShown(reachMaxPanel.get(), isMaxLevelReached);
  SetShown(upgradeUIPanel.get(), !isMaxLevelReached);
}

void ItemUpgradeSubPanel::SetupUpgradeButtonOnTap(std::function<void()> onTap) {
  if (upgradeButton) upgradeButton->Setup(std::move(onTap));
}

void ItemUpgradeSubPanel::UpdatePriceLabel(int amount) {
  // Stored even when there is no label, because the purchase step charges this value. Gold equal
  // to the price still counts as enough: 500 gold against a price of 500 stays white, 499 turns
  // red.
  currUpgradeCost = amount;
  if (!upgradePriceLabel) return;
  upgradePriceLabel->SetText(std::to_string(amount));
  upgradePriceLabel->SetColor(currGold >= amount ? Engine::Color(1, 1, 1, 1) : Engine::Color(1, 0, 0, 1));
}

void ItemUpgradeSubPanel::SetUpGoldListener() {
  // Setup runs again for each new item, and a second registration would handle every gold change
  // twice and lose the first token, which ClearGoldListener needs to unsubscribe.
  if (goldListening_) return;
  Engine::Ref<ItemUpgradeSubPanel> self(this);
  goldToken_ = GameController::OnGoldUpdate() += [self](int delta, int total) {
    if (self) self->OnGoldUpdate(delta, total);
  };
  goldListening_ = true;
}

void ItemUpgradeSubPanel::OnGoldUpdate(int, int newTotal) {
  currGold = newTotal;
  // The price is recomputed through the virtual GetUpgradeCost, mainly so that the label colour is
  // judged against the new balance. The change itself is ignored because the new total is already
  // given.
  UpdatePriceLabel(GetUpgradeCost());
}

void ItemUpgradeSubPanel::ClearGoldListener() {
  if (!goldListening_) return;
  GameController::OnGoldUpdate() -= goldToken_;
  goldListening_ = false;
}

void ItemUpgradeSubPanel::SetUpgradeInteractable(bool on) {
  if (upgradeButton) upgradeButton->interactable = on;
}

// Only the title is translated; before and after are shown as passed, so callers supply finished
// text such as level numbers.
void ItemUpgradeSubPanel::ShowUpgradeSuccess(const std::string& titleTerm, const std::string& before,
                                             const std::string& after) {
  RavikCommon::ViewController::ShowPopupView(RavikCommon::ViewIdentifier::UpgradeSuccess_View,
                                             UpgradeSuccess_View::Param{Translate::T(titleTerm), before, after}, true);
}

// ---------------------------------------------------------------- experience unit

void LevelUpExpUnit::Setup(int curr, int max, std::function<void()> refreshAction, std::function<void()> onTapAction) {
  UpgradeResourceUnit::Setup(curr, max, std::move(refreshAction), std::move(onTapAction));
  // The base unit handles adding through onTapAction; this adds the way back. Going below zero is
  // harmless because SetCurrAmount clamps, so a tap at 0 leaves 0.
  if (reduceButton) {
    Engine::Ref<LevelUpExpUnit> self(this);
    reduceButton->Setup([self] {
      if (self) self->AddCurrAmount(-1, true);
    });
    // Rapid taps all count.
    reduceButton->blockTime = 0.0f;
  }
}

void LevelUpExpUnit::SetupIcon(GameEnum::ItemType itemType, int subId, int quantity) {
  if (itemIcon) itemIcon->Setup(itemType, subId, quantity, quantity);
}

void LevelUpExpUnit::SetCurrAmount(int amount, bool callRefreshAction) {
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow. With a maximum of 3, a request for 5 gives 3 and one for -1 gives 0.
  currAmount = std::clamp(amount, 0, std::max(0, maxAmount));
  ShowAmount();
  // Runs after the amount is stored, because the panel's refresh sums the units' current amounts.
  // Bulk changes pass false and refresh once at the end.
  if (callRefreshAction && RefreshAction) RefreshAction();
}

void LevelUpExpUnit::AddCurrAmount(int addon, bool callRefreshAction) {
  SetCurrAmount(ClampToInt(std::int64_t{currAmount} + addon), callRefreshAction);
}

void LevelUpExpUnit::ClearSelection(bool callRefreshAction) { SetCurrAmount(0, callRefreshAction); }

void LevelUpExpUnit::ShowAmount() {
  if (amountLabel) amountLabel->SetText(std::to_string(currAmount));
  if (maxAmountLabel) maxAmountLabel->SetText(std::to_string(maxAmount));
  if (highlightObject) highlightObject->SetActive(currAmount > 0);
}

// ---------------------------------------------------------------- experience level-up

std::vector<int> ItemUpgradeSubPanel_LevelUp::AutoFillAmounts(int needed, const std::vector<ExpStack>& stacks, int gold) {
  const int n = static_cast<int>(stacks.size());
  std::vector<int> a(stacks.size(), 0);
  auto value = [&](int i) { return std::int64_t{std::max(0, stacks[i].value)}; };
  auto owned = [&](int i) { return std::max(0, stacks[i].owned); };
  // Experience still uncovered. It turns negative when the choice overshoots, so need minus rem is
  // at every step the experience chosen so far.
  std::int64_t rem = std::max(0, needed);
  const std::int64_t need = rem;
  // Largest first, within the owned quantities.
  for (int i = n - 1; i >= 0; --i) {
    if (!stacks[i].inInventory) continue;
    // Rounds down, so this pass never overshoots. With values 100, 500, 2000, owned 2, 2, 1 and
    // 2750 needed, it takes one 2000, one 500 and two 100s and leaves 50 open. A value of 0 is
    // kept out of the division.
    const std::int64_t fit = value(i) > 0 ? rem / value(i) : 0;
    a[i] = static_cast<int>(std::clamp<std::int64_t>(fit, 0, owned(i)));
    rem -= a[i] * value(i);
  }
  // Still short: one more of the smallest stack left over, then give back smaller items the
  // bump made unnecessary.
  if (rem > 0) {
    // In the example the 100s are used up, so a second 500 is added and rem becomes -450. The
    // surplus then covers both 100s, which are returned, leaving rem at -250 and a choice worth
    // 3000.
    for (int j = 0; j < n; ++j) {
      if (!stacks[j].inInventory || a[j] >= owned(j)) continue;
      a[j] += 1;
      rem -= value(j);
      for (int k = j - 1; k >= 0; --k) {
        if (!stacks[k].inInventory || a[k] < 1 || value(k) <= 0) continue;
        // Gives back only as many as fit entirely into the surplus, so the need stays covered
        // after the return.
        const std::int64_t r = std::min<std::int64_t>(a[k], std::max<std::int64_t>(0, -rem) / value(k));
        a[k] -= static_cast<int>(r);
        rem += r * value(k);
      }
      break;
    }
  }
  // Over the gold: from the largest down, keep what the budget pays; once a stack had to be
  // cut, the smaller ones take what the rest of the budget buys of their owned quantity.
  const std::int64_t cost = need - rem;
  // With 2600 gold the example's 3000 is too dear: the 2000 is kept and leaves 600, which pays for
  // one 500 instead of two. That cut frees the smaller stack to its full owned count of 2, and the
  // last 100 gold buys one, for 2600 in all.
  if (gold < cost) {
    std::int64_t g = std::max(0, gold);
    bool cut = false;
    for (int i = n - 1; i >= 0; --i) {
      if (!stacks[i].inInventory) continue;
      std::int64_t q = cut ? owned(i) : a[i];
      std::int64_t c = q * value(i);
      if (g < c) {
        q = value(i) > 0 ? g / value(i) : 0;
        c = q * value(i);
        cut = true;
      }
      a[i] = static_cast<int>(std::clamp<std::int64_t>(q, 0, owned(i)));
      g -= c;
    }
  }
  return a;
}

// Loads tables, experience, cap and level according to the kind of record, and sets
// upgradeRequireItemType, on which unit keys, inventory lookup, cost and request type all depend.
// An item that is neither kind is logged and leaves the fields as they were.
bool ItemUpgradeSubPanel_LevelUp::ReadRecord(const Data::ItemDataPtr& item) {
  auto setting = RuntimeData::Setting();
  if (auto character = ItemUpgradeSubPanel::AsCharacter(item)) {
    upgradeRequireItemType = IT::CharacterExp;
    if (setting) {
      levelExpTable = setting->characterLevelExpTable;
      currUpgradeCostTable = setting->characterLevelUpCurrencyTable;
      expValueDict = setting->characterExp;
    }
    currExp = character->exp;
    maxLevelClamped = character->MaxLevelClamped();
    currLevel = character->Level();
    return true;
  }
  if (auto equipment = ItemUpgradeSubPanel::AsEquipment(item)) {
    upgradeRequireItemType = IT::ReinforceStone;
    if (setting) {
      levelExpTable = setting->equipmentLevelExpTable;
      expValueDict = setting->reinforceStoneExp;
    }
    currExp = equipment->exp;
    maxLevelClamped = equipment->MaxLevelClamped();
    // Equipment gets its level derived from total experience, which also yields the remainder
    // within that level.
    GameCommon::CalculateEquipmentLevelByExp(currExp, currLevel, remainExp);
    return true;
  }
  Engine::Log::Error("ItemUpgradeSubPanel_LevelUp: set up input data is not handle");
  return false;
}

void ItemUpgradeSubPanel_LevelUp::Setup(Data::ItemDataPtr item) {
  // Must come before the base Setup: that call loads the inventory for upgradeRequireItemType,
  // which is set here, and it also takes over the pointer.
  ReadRecord(item);
  ItemUpgradeSubPanel::Setup(std::move(item));
  // Needs itemData from the base Setup, because the panel switch at a reached cap reads the item's
  // grade from it.
  UpdateCurrLevelAndExp();
  Engine::Ref<ItemUpgradeSubPanel_LevelUp> self(this);
  if (autoFillButton)
    autoFillButton->Setup([self] {
      if (self) self->AutoFillExp();
    });
  if (clearButton)
    clearButton->Setup([self] {
      if (self) self->ClearAllSelectedExp();
    });
  // Relies on the inventory loaded by the base Setup for the owned quantities.
  SetupExpUnits();
  UpdatePriceLabel(0);
}

void ItemUpgradeSubPanel_LevelUp::RefreshOwnedResources() {
  ItemUpgradeSubPanel::RefreshOwnedResources();
  auto inventory = RuntimeData::Inventory();
  if (!inventory) return;
  auto it = inventory->inventoryDict.find(upgradeRequireItemType);
  if (it != inventory->inventoryDict.end()) expInventoryDict = it->second;
}

// An item already past the cap's experience misses 0: a cap at 5000 leaves 800 for 4200 and
// nothing for 5200.
int ItemUpgradeSubPanel_LevelUp::MissingExp() const {
  return ClampToInt(std::max<std::int64_t>(0, std::int64_t{maxExpClamped} - currExp));
}

// Finds the total experience of the level cap. Levels start at 1 and the table at 0, so a cap of
// 20 reads entry 19; a cap beyond a filled table takes its last entry, and a cap below 1 or an
// empty table gives 0.
void ItemUpgradeSubPanel_LevelUp::UpdateCurrLevelAndExp() {
  // A cap of 0 (or one past the table) has no entry: nothing can be added then.
  if (maxLevelClamped >= 1 && maxLevelClamped <= static_cast<int>(levelExpTable.size()))
    maxExpClamped = levelExpTable[static_cast<size_t>(maxLevelClamped - 1)];
  else if (maxLevelClamped >= 1 && !levelExpTable.empty())
    maxExpClamped = levelExpTable.back();
  else
    maxExpClamped = 0;
  SwitchUpgradeAvailableState(currLevel >= maxLevelClamped);
}

// Unit positions define the item: the first unit gets the type number followed by _1, the second
// _2. The same keys look up the inventory, the experience values and the request's materials, so
// reordering the units changes what they spend.
std::string ItemUpgradeSubPanel_LevelUp::GetUnitKeyByIndex(int i) const {
  return std::to_string(static_cast<int>(upgradeRequireItemType)) + "_" + std::to_string(i + 1);
}

// A missing key, an empty entry and a negative quantity all count as 0.
int ItemUpgradeSubPanel_LevelUp::OwnedQuantity(const std::string& key) const {
  auto it = expInventoryDict.find(key);
  return it != expInventoryDict.end() && it->second ? std::max(0, it->second->quantity) : 0;
}

void ItemUpgradeSubPanel_LevelUp::SetupExpUnits() {
  Engine::Ref<ItemUpgradeSubPanel_LevelUp> self(this);
  for (size_t i = 0; i < levelUpExpUnits.size(); ++i) {
    LevelUpExpUnit* unit = levelUpExpUnits[i].get();
    if (!unit) continue;
    const std::string key = GetUnitKeyByIndex(static_cast<int>(i));
    expUnitDict[key] = levelUpExpUnits[i];
    const int owned = OwnedQuantity(key);
    unit->SetupIcon(upgradeRequireItemType, static_cast<int>(i) + 1, owned);
    const bool isOwned = expInventoryDict.count(key) > 0;
    Engine::Ref<LevelUpExpUnit> ref(unit);
    // Both callbacks go through the panel: a changed amount triggers a new sum over all units, and
    // an add tap is first checked against the level cap.
    unit->Setup(0, isOwned ? owned : 0,
                [self] {
                  if (self) self->RefreshSelectedExp();
                },
                [self, ref, isOwned] {
                  if (!self || !ref || !isOwned) return;
                  // The check looks at the total before adding, so the last item may overshoot.
                  // With a cap at 1000 and 900 held, one item worth 500 is accepted, and at 1400
                  // further taps do nothing.
                  if (std::int64_t{self->currExp} + self->addingExp < self->maxExpClamped) ref->AddCurrAmount(1, true);
                });
  }
}

// Rebuilds the selection from all units instead of tracking changes, so it stays right whichever
// unit changed. It then updates the button, the price and the level preview together.
void ItemUpgradeSubPanel_LevelUp::RefreshSelectedExp() {
  std::int64_t sum = 0;
  for (const auto& [key, unit] : expUnitDict) {
    auto v = expValueDict.find(key);
    if (!unit || v == expValueDict.end()) continue;
    sum += std::int64_t{unit->currAmount} * v->second;
  }
  addingExp = ClampToInt(sum);
  // With nothing selected, the preview falls back to the present level and remainder.
  int newLevel = currLevel, remaining = remainExp;
  if (addingExp > 0) {
    // Only a selection above zero matters for the button here; a lack of gold shows in the price
    // colour.
    SetUpgradeInteractable(true);
    const int total = ClampToInt(std::int64_t{currExp} + addingExp);
    if (upgradeRequireItemType == IT::CharacterExp)
      GameCommon::CalculateCharacterLevelByExp(total, newLevel, remaining);
    else if (upgradeRequireItemType == IT::ReinforceStone)
      GameCommon::CalculateEquipmentLevelByExp(total, newLevel, remaining);
    else
      newLevel = remaining = 0;
  } else {
    SetUpgradeInteractable(false);
  }
  // Has to follow the update of addingExp, so that the price belongs to the new selection.
  UpdatePriceLabel(GetUpgradeCost());
  if (expRefreshAction) expRefreshAction(newLevel, remaining);
}

// Equipment pays one gold per experience point, so 300 experience costs 300; characters use their
// own cost calculation.
int ItemUpgradeSubPanel_LevelUp::GetUpgradeCost(int exp) const {
  if (upgradeRequireItemType == IT::CharacterExp) return GameCommon::CalculateCharacterLevelUpCost(exp);
  if (upgradeRequireItemType == IT::ReinforceStone) return exp;
  return 0;
}

void ItemUpgradeSubPanel_LevelUp::AutoFillExp() {
  std::vector<ExpStack> stacks;
  for (size_t i = 0; i < levelUpExpUnits.size(); ++i) {
    const std::string key = GetUnitKeyByIndex(static_cast<int>(i));
    // Every unit position gets a stack, even if the unit is null or its value unknown, so that the
    // amounts returned line up with the units by index.
    auto v = expValueDict.find(key);
    stacks.push_back({v != expValueDict.end() ? v->second : 0, OwnedQuantity(key), expInventoryDict.count(key) > 0});
  }
  const std::vector<int> amounts = AutoFillAmounts(MissingExp(), stacks, currGold);
  // Units are set without their refresh action, so the sum and preview are rebuilt once below and
  // not after every unit.
  for (size_t i = 0; i < levelUpExpUnits.size(); ++i)
    if (levelUpExpUnits[i]) levelUpExpUnits[i]->SetCurrAmount(amounts[i], false);
  RefreshSelectedExp();
}

void ItemUpgradeSubPanel_LevelUp::ClearAllSelectedExp() {
  for (auto& unit : levelUpExpUnits)
    if (unit) unit->ClearSelection(false);
  RefreshSelectedExp();
}

// Shows the quantities left after an upgrade. It reads expInventoryDict, so RefreshOwnedResources
// must have run before it.
void ItemUpgradeSubPanel_LevelUp::RefrestExpUnits() {
  for (size_t i = 0; i < levelUpExpUnits.size(); ++i) {
    const std::string key = GetUnitKeyByIndex(static_cast<int>(i));
    if (levelUpExpUnits[i] && expInventoryDict.count(key)) {
      const int owned = OwnedQuantity(key);
      levelUpExpUnits[i]->UpdateAmount(0, owned);
      levelUpExpUnits[i]->SetupIcon(upgradeRequireItemType, static_cast<int>(i) + 1, owned);
    }
  }
}

// Takes over experience, level and cap from an updated record, then recomputes the experience
// limit and the visible panel, so a raised cap makes the item upgradable again without a full
// Setup.
void ItemUpgradeSubPanel_LevelUp::RefreshMaxLevel(const Data::ItemDataPtr& item) {
  if (auto character = ItemUpgradeSubPanel::AsCharacter(item)) {
    currExp = character->exp;
    maxLevelClamped = character->MaxLevelClamped();
    currLevel = character->Level();
  } else if (auto equipment = ItemUpgradeSubPanel::AsEquipment(item)) {
    currExp = equipment->exp;
    maxLevelClamped = equipment->MaxLevelClamped();
    GameCommon::CalculateEquipmentLevelByExp(currExp, currLevel, remainExp);
  }
  UpdateCurrLevelAndExp();
}

void ItemUpgradeSubPanel_LevelUp::UpgradeButtonOnClick() {
  Engine::Ref<ItemUpgradeSubPanel_LevelUp> self(this);
  // Nothing is sent until the purchase step calls back. The amounts are read inside that callback
  // and include units at 0, and the request is chosen by the required item type.
  GameController::PurchaseItem(IT::Gold, currUpgradeCost, [self] {
    if (!self) return;
    API::MaterialDict items;
    for (size_t i = 0; i < self->levelUpExpUnits.size(); ++i)
      if (self->levelUpExpUnits[i]) items[self->GetUnitKeyByIndex(static_cast<int>(i))] = self->levelUpExpUnits[i]->currAmount;
    if (self->upgradeRequireItemType == IT::CharacterExp) {
      std::make_shared<API::API_LevelUpCharacter>(self->itemID, items, [self](Data::CharacterServerDataPtr record) {
        // Without a record the panel is left as it is, with the selection kept.
        if (self && record) self->UpgradeFinishCallback(record);
      })->Request(true);
    } else if (self->upgradeRequireItemType == IT::ReinforceStone) {
      std::make_shared<API::API_LevelUpEquipment>(self->itemID, items, [self](Data::EquipmentServerDataPtr record) {
        if (self && record) self->UpgradeFinishCallback(record);
      })->Request(true);
    }
  });
}

void ItemUpgradeSubPanel_LevelUp::UpgradeFinishCallback(Data::ItemDataPtr item) {
  ItemUpgradeSubPanel::UpgradeFinishCallback(item);
  // The old level is saved as text before the record overwrites currLevel, as the success pop-up
  // shows both.
  const std::string before = std::to_string(currLevel);
  if (auto character = ItemUpgradeSubPanel::AsCharacter(item)) {
    currExp = character->exp;
    currLevel = character->Level();
  } else if (auto equipment = ItemUpgradeSubPanel::AsEquipment(item)) {
    currExp = equipment->exp;
    GameCommon::CalculateEquipmentLevelByExp(currExp, currLevel, remainExp);
  }
  // Has to be stored before the panel switch at the end, which reads the grade from itemData.
  itemData = item;
  if (!TutorialManager::IsInTutorial()) ShowUpgradeSuccess("UI/LevelUpSuccess", before, std::to_string(currLevel));
  // Quantities first, then the selection: clearing recalculates sum, price and preview, and so
  // also switches the button off.
  RefrestExpUnits();
  ClearAllSelectedExp();
  SwitchUpgradeAvailableState(currLevel >= maxLevelClamped);
}

// Beyond the base behaviour, an item at its level cap is checked for further grade steps, since a
// higher grade is another way forward. With 3 steps in its settings, grade 2 shows the hint and
// grade 3 does not; missing settings count as no steps.
void ItemUpgradeSubPanel_LevelUp::SwitchUpgradeAvailableState(bool isMaxLevelReached) {
  SetShown(upgradeUIPanel.get(), !isMaxLevelReached);
  SetShown(reachMaxPanel.get(), isMaxLevelReached);
  if (!isMaxLevelReached) return;
  int steps = 0, grade = 0;
  if (auto character = ItemUpgradeSubPanel::AsCharacter(itemData)) {
    grade = character->grade;
    if (auto s = character->GetSettingData()) steps = static_cast<int>(s->gradeUpInfo.size());
  } else if (auto equipment = ItemUpgradeSubPanel::AsEquipment(itemData)) {
    grade = equipment->grade;
    if (auto s = equipment->GetSettingData()) steps = static_cast<int>(s->gradeUpInfo.size());
  }
  SetShown(askUpgradePanel.get(), grade < steps);
}

// ---------------------------------------------------------------- grade-up

void ItemUpgradeSubPanel_GradeUp::Setup(Data::ItemDataPtr item) {
  // Passes a copy of the pointer because the item is still needed below.
  ItemUpgradeSubPanel::Setup(item);
  // Both lists are emptied first, since whichever one is filled later decides between equipment
  // and character; leftovers from a previous item would send the wrong request.
  equipmentGradeUpInfo.clear();
  characterGradeUpInfo.clear();
  if (auto equipment = ItemUpgradeSubPanel::AsEquipment(item)) {
    if (auto s = equipment->GetSettingData())
      for (const auto& step : s->gradeUpInfo) equipmentGradeUpInfo.push_back(step.requireItemList);
    currGrade = equipment->grade;
  } else if (auto character = ItemUpgradeSubPanel::AsCharacter(item)) {
    if (auto s = character->GetSettingData())
      for (const auto& step : s->gradeUpInfo) characterGradeUpInfo.push_back(step.requireItemList);
    currGrade = character->grade;
  }
  RefreshRequireItem();
  UpdatePriceLabel(GetUpgradeCost());
}

void ItemUpgradeSubPanel_GradeUp::RefreshOwnedResources() {
  ItemUpgradeSubPanel::RefreshOwnedResources();
  auto inventory = RuntimeData::Inventory();
  if (!inventory) return;
  // Depends on itemData, which the base Setup stores before it calls this method.
  const IT type = itemData && itemData->ItemType() == IT::Character ? IT::CharacterGrade : IT::ForgeMaterial;
  auto it = inventory->inventoryDict.find(type);
  if (it != inventory->inventoryDict.end()) ownedMaterialDict = it->second;
}

void ItemUpgradeSubPanel_GradeUp::RefreshRequireItem() {
  if (requireItemRoot) {
    // The loop ends only because DestroyImmediate removes the child at once; with a deferred
    // removal the count would never drop. Without a world it is skipped.
    Engine::World* world = Engine::World::Current();
    while (world && requireItemRoot->childCount() > 0)
      world->DestroyImmediate(requireItemRoot->GetChild(requireItemRoot->childCount() - 1)->gameObject());
  }
  itemIconDict.clear();
  SetShown(requirePanel.get(), false);
  SetShown(reachMaxPanel.get(), false);
  const auto& steps = Steps();
  // Entry g holds what is needed to go from grade g to g + 1. With 3 entries, grade 2 uses the
  // last one and grade 3 is the maximum. An item with no entries at all shows neither the maximum
  // panel nor the upgrade controls.
  const bool atMax = currGrade < 0 || currGrade >= static_cast<int>(steps.size());
  if (atMax && !steps.empty()) SetShown(reachMaxPanel.get(), true);
  if (!atMax) {
    auto setting = RuntimeData::Setting();
    const bool equipment = !equipmentGradeUpInfo.empty();
    // Gives the level cap of a grade for the kind of item shown, so the labels can compare the
    // present grade with the next.
    auto clamp = [&](int g) {
      return setting ? (equipment ? setting->GetEquipmentLevelClamp(g) : setting->GetCharacterLevelClamp(g)) : 0;
    };
    if (currMaxLevelLabel) currMaxLevelLabel->SetText(std::to_string(clamp(currGrade)));
    if (nextMaxLevelLabel) nextMaxLevelLabel->SetText(std::to_string(clamp(currGrade + 1)));
  }
  SetShown(upgradeUIPanel.get(), !atMax);
  bool enough = true, any = false;
  if (!atMax)
    for (const Data::ItemDataPtr& need : steps[static_cast<size_t>(currGrade)]) {
      if (!need) continue;
      any = true;
      // Gold gets no icon and no check here, as GetUpgradeCost puts it into the price. It still
      // counts as a requirement, so a step that costs only gold can be bought.
      if (need->ItemType() == IT::Gold) continue;
      auto owned = ownedMaterialDict.find(need->id);
      const int held = owned != ownedMaterialDict.end() && owned->second ? owned->second->quantity : 0;
      // One material that falls short is enough to block the upgrade; a material not owned counts
      // as 0.
      enough = enough && held >= need->quantity;
      if (requireItemRoot)
        if (auto* icon = ItemIcon_Korvane::CreateInstance(requireItemRoot.get())) {
          icon->Setup(need, held);
          itemIconDict[need->id] = icon;
        }
    }
  if (any) SetShown(requirePanel.get(), true);
  // The any flag matters because enough starts as true: at the maximum grade, or with an empty
  // step, the button would otherwise be enabled.
  SetUpgradeInteractable(any && enough);
  SetShown(tabRedDotObject.get(), false);
}

int ItemUpgradeSubPanel_GradeUp::GetUpgradeCost() {
  const auto& steps = Steps();
  // There is no next step at the maximum grade, so the price is 0 and the list is not read out of
  // range.
  if (currGrade < 0 || currGrade >= static_cast<int>(steps.size())) return 0;
  return Data::SettingJson::GoldCost(steps[static_cast<size_t>(currGrade)]);
}

void ItemUpgradeSubPanel_GradeUp::UpgradeButtonOnClick() {
  Engine::Ref<ItemUpgradeSubPanel_GradeUp> self(this);
  GameController::PurchaseItem(IT::Gold, currUpgradeCost, [self] {
    if (!self) return;
    // The filled list tells which request to send. The current grade goes along with it, not the
    // grade to be reached.
    if (!self->equipmentGradeUpInfo.empty()) {
      std::make_shared<API::API_GradeUpEquipment>(self->itemID, self->currGrade, [self](Data::EquipmentServerDataPtr r) {
        if (self && r) self->UpgradeFinishCallback(r);
      })->Request(true);
    } else if (!self->characterGradeUpInfo.empty()) {
      std::make_shared<API::API_GradeUpCharacter>(self->itemID, self->currGrade, [self](Data::CharacterServerDataPtr r) {
        if (self && r) self->UpgradeFinishCallback(r);
      })->Request(true);
    }
  });
}

void ItemUpgradeSubPanel_GradeUp::UpgradeFinishCallback(Data::ItemDataPtr item) {
  ItemUpgradeSubPanel::UpgradeFinishCallback(item);
  // The labels still hold the old and new level cap at this point. The pop-up has to read them
  // before RefreshRequireItem below rewrites them for the next grade.
  ShowUpgradeSuccess("UI/GradeUpSuccess", currMaxLevelLabel ? currMaxLevelLabel->text() : std::string(),
                     nextMaxLevelLabel ? nextMaxLevelLabel->text() : std::string());
  if (auto c = ItemUpgradeSubPanel::AsCharacter(item)) currGrade = c->grade;
  else if (auto e = ItemUpgradeSubPanel::AsEquipment(item)) currGrade = e->grade;
  itemData = item;
  RefreshRequireItem();
  UpdatePriceLabel(GetUpgradeCost());
}

// ---------------------------------------------------------------- forge material

void EquipmentDetailSubPanel_LevelUp_Korvane::Setup(Data::ItemDataPtr item) {
  ItemUpgradeSubPanel::Setup(item);
  if (auto equipment = AsEquipment(item)) {
    materialKey = equipment->LevelUpMaterial();
    currRarity = equipment->Rarity;
    currLevel = equipment->Level;
  }
  // Counts levels to add, not an absolute level, so 1 means the next level.
  targetLevel = 1;
  RefreshRequireItem();
}

void EquipmentDetailSubPanel_LevelUp_Korvane::RefreshOwnedResources() {
  ItemUpgradeSubPanel::RefreshOwnedResources();
  auto inventory = RuntimeData::Inventory();
  if (!inventory) return;
  auto it = inventory->inventoryDict.find(IT::ForgeMaterial);
  if (it != inventory->inventoryDict.end()) ownedMaterialDict = it->second;
}

// Adds up the table entries of the levels to be gained, for material or for gold. From level 4
// with a targetLevel of 2 it sums entries 5 and 6; levels outside the table add nothing.
int EquipmentDetailSubPanel_LevelUp_Korvane::RequiredCostAmount(bool isMat) const {
  auto setting = RuntimeData::Setting();
  if (!setting) return 0;
  const std::vector<int>& table = isMat ? setting->equipmentLevelUpTableMaterial : setting->equipmentLevelUpTableCurrency;
  std::int64_t sum = 0;
  for (int i = currLevel + 1; i <= currLevel + targetLevel; ++i)
    if (i >= 0 && i < static_cast<int>(table.size())) sum += table[static_cast<size_t>(i)];
  return ClampToInt(sum);
}

void EquipmentDetailSubPanel_LevelUp_Korvane::RefreshRequireItem() {
  if (requireItemRoot) {
    Engine::World* world = Engine::World::Current();
    while (world && requireItemRoot->childCount() > 0)
      world->DestroyImmediate(requireItemRoot->GetChild(requireItemRoot->childCount() - 1)->gameObject());
  }
  itemIconDict.clear();
  SetShown(requirePanel.get(), false);
  SetShown(reachMaxPanel.get(), false);
  UpdatePriceLabel(GetUpgradeCost());
  const auto& colours = GameConfig::ColorConfig().itemRarityColor;
  const bool noMaterial = static_cast<int>(colours.size()) < currRarity;
  if (noMaterial) SetShown(reachMaxPanel.get(), true);
  SetShown(upgradeUIPanel.get(), !noMaterial);
  // Leaves early with the button still disabled, as the base part of Setup and of
  // UpgradeFinishCallback has switched it off before this runs.
  if (noMaterial) return;
  UpdateLevelLabels();
  IT type = IT::ForgeMaterial;
  int sub = 0;
  // The material key is split into type and sub id for the icon, while the whole key serves for
  // the owned lookup.
  Data::ItemData::DecodeItemID(materialKey, type, sub);
  const int need = RequiredCostAmount(true);
  auto owned = ownedMaterialDict.find(materialKey);
  const int held = owned != ownedMaterialDict.end() && owned->second ? owned->second->quantity : 0;
  if (requireItemRoot)
    if (auto* icon = ItemIcon_Korvane::CreateInstance(requireItemRoot.get())) {
      icon->Setup(type, sub, need, held);
      itemIconDict[materialKey] = icon;
    }
  SetShown(requirePanel.get(), true);
  SetUpgradeInteractable(held >= need);
}

void EquipmentDetailSubPanel_LevelUp_Korvane::UpdateLevelLabels() {
  auto setting = RuntimeData::Setting();
  const int cap = setting ? setting->GetEquipmentLevelClamp(currRarity) : 0;
  // The displayed target stops at the cap of the item's rarity: level 19 plus 3 under a cap of 20
  // shows 20.
  const int target = std::min(currLevel + targetLevel, cap);
  if (currLevelLabel) currLevelLabel->SetText(std::to_string(currLevel));
  if (targetLevelLabel) targetLevelLabel->SetText(std::to_string(target));
  if (target == cap) SetShown(reachMaxPanel.get(), true);
}

void EquipmentDetailSubPanel_LevelUp_Korvane::UpgradeButtonOnClick() {
  Engine::Ref<EquipmentDetailSubPanel_LevelUp_Korvane> self(this);
  GameController::PurchaseItem(IT::Gold, currUpgradeCost, [self] {
    if (!self) return;
    // The request names the level to reach, not the number of levels: level 4 with a targetLevel
    // of 1 sends 5.
    std::make_shared<API::API_LevelUpEquipment_Project>(self->itemID, self->currLevel + self->targetLevel,
                                                        [self](Data::EquipmentServerDataPtr r) {
                                                          if (self && r) self->UpgradeFinishCallback(r);
                                                        })
        ->Request(true);
  });
}

void EquipmentDetailSubPanel_LevelUp_Korvane::UpgradeFinishCallback(Data::ItemDataPtr item) {
  ItemUpgradeSubPanel::UpgradeFinishCallback(item);
  // Reads the labels before the refresh below replaces them, so the pop-up shows the levels of the
  // upgrade just made.
  ShowUpgradeSuccess("UI/GradeUpSuccess", currLevelLabel ? currLevelLabel->text() : std::string(),
                     targetLevelLabel ? targetLevelLabel->text() : std::string());
  // Back to a single level, so the refreshed price and material need refer to the next step from
  // the new level.
  targetLevel = 1;
  if (auto e = AsEquipment(item)) currLevel = e->Level;
  itemData = item;
  RefreshRequireItem();
}

}  // namespace Game
