/*
 * Shows one level of a mission pass as a row of reward cells, with class locks and a button for
 * buying the next level. The row's Setup hands each cell its reward, and the cell works out its
 * status from the pass and the player's record. A second form of Setup mirrors another row or cell
 * by copying what it currently shows, without needing the record. Taps and holds are forwarded
 * from the cell's button to the stored callback and to the item icon.
 */
#include "Programme/UI/MissionPass/MissionPassRewardUnit.h"

#include "GeneralModule/Scripts/ResourcesController.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "Programme/UI/Items/ItemWidgetParts.h"
#include "engine/core/GameObject.h"

namespace Game {

namespace Parts = ItemWidgetParts;
using PassClass = GameEnum::MissionPassClass;

// ---------------------------------------------------------------- MissionPassRewardCell

MissionPassRewardCell::Status MissionPassRewardCell::StatusOf(const Data::MissionPassData& pass, const std::string& rewardID,
                                                              const Data::MissionRecordData* record) {
  bool reached = false, unlocked = false, claimed = false;
  // A true result covers claimed rewards too, so the claimed flag decides between the two states.
  // When it is false, a reward that is reached but not unlocked is Locked, and everything else is
  // WIP.
  if (Data::MissionPassData::RewardCanClaim(pass, rewardID, record, reached, unlocked, claimed))
    return claimed ? Status::Claimed : Status::CanClaim;
  return reached && !unlocked ? Status::Locked : Status::WIP;
}

void MissionPassRewardCell::ShowItems(const std::vector<Data::ItemDataPtr>& items) {
  // Created once under the root and refilled later, so switching rewards does not stack up icons.
  if (!itemIcon && itemIconRoot) {
    itemIcon = ItemIcon_Korvane::CreateInstance(itemIconRoot.get());
    if (itemIcon) itemIcon->FitToParentRect();
  }
  if (itemIcon) itemIcon->Setup(items);
}

void MissionPassRewardCell::BindButton() {
  if (!cellButton) return;
  Engine::Ref<MissionPassRewardCell> self(this);
  cellButton->Setup([self] {
    // The handler reads the callback, pass id and reward when the tap happens, so it uses whatever
    // the cell holds by then. The Ref covers a cell destroyed in between.
    if (self && self->onTap) self->onTap(self->missionPassID, self->rewardData);
  });
  // Holding the cell for 0.5 s runs the item icon's own hold handler, if it has one, because the
  // press lands on the cell's button.
  cellButton->SetupOnHoldEvent(
      [self] {
        if (self && self->itemIcon && self->itemIcon->button && self->itemIcon->button->OnHold) self->itemIcon->button->OnHold();
      },
      0.5f);
}

void MissionPassRewardCell::Setup(const Data::MissionPassData& pass, const Data::MissionPassLevelRewardDataPtr& reward,
                                  const Data::MissionRecordData* record, TapAction onClassCellTap) {
  rewardData = reward;
  missionPassID = pass.id;
  onTap = std::move(onClassCellTap);
  ShowItems(reward ? reward->itemList : std::vector<Data::ItemDataPtr>{});
  // A null reward shows no items and counts as WIP.
  SetupStatus(reward ? StatusOf(pass, reward->id(), record) : Status::WIP);
  BindButton();
}

void MissionPassRewardCell::Setup(const MissionPassRewardCell& other) {
  rewardData = other.rewardData;
  missionPassID = other.missionPassID;
  onTap = other.onTap;
  ShowItems(rewardData ? rewardData->itemList : std::vector<Data::ItemDataPtr>{});
  // The status is taken over as it stands, since neither the pass nor the record is at hand to
  // derive it again. The button is still bound to this cell, not to the source.
  SetupStatus(other.status_);
  BindButton();
}

void MissionPassRewardCell::SetupStatus(Status status) {
  status_ = status;
  Parts::Show(claimedRoot.get(), status == Status::Claimed);
  Parts::Show(claimableRedDot.get(), status == Status::CanClaim);
  // The lock icon covers both unreached and class-locked rewards; only the stored status tells
  // them apart.
  Parts::Show(lockedIconObject.get(), status == Status::WIP || status == Status::Locked);
  // Every state except Claimed stays tappable, so the callback must expect rewards that cannot be
  // claimed yet.
  if (cellButton) cellButton->SetEnabled(status != Status::Claimed);
}

// ---------------------------------------------------------------- MissionPassRewardUnit

MissionPassRewardUnit* MissionPassRewardUnit::CreateInstance(Engine::Transform* parent) {
  return RavikCommon::ResourcesController::Create<MissionPassRewardUnit>(ResourceInfoAttributes()[0].ResourceID(), parent, true);
}

void MissionPassRewardUnit::Setup(const Data::MissionPassData& pass, int lv, const std::vector<Data::MissionPassLevelRewardDataPtr>& rewards,
                                  const Data::MissionRecordData* record, MissionPassRewardCell::TapAction onClassCellTap,
                                  std::function<void()> onPurchaseLevel) {
  level = lv;
  if (levelLabel) levelLabel->SetText(std::to_string(lv));
  // One reward per cell, in order; a cell without a reward is hidden.
  for (size_t i = 0; i < cells.size(); ++i) {
    if (!cells[i]) continue;
    cells[i]->gameObject()->SetActive(i < rewards.size());
    // The callback is passed as a copy because each cell in the row needs its own.
    if (i < rewards.size()) cells[i]->Setup(pass, rewards[i], record, onClassCellTap);
  }
  // Without a record neither class counts as owned, so both locks show.
  Parts::Show(vipLockT.get(), !(record && record->OwnsPassClass(static_cast<int>(PassClass::VIP))));
  Parts::Show(vvipLockT.get(), !(record && record->OwnsPassClass(static_cast<int>(PassClass::VVIP))));
  int reached = 0, score = 0;
  pass.GetLevelAndScore(record ? record->totalScore : 0, reached, score);
  // Only the row just above the reached level offers the purchase: with level 4 reached, that is
  // the row for level 5. A pass whose levelScore is 0 or less never offers it.
  const bool next = pass.levelScore > 0 && lv - reached == 1;
  if (purchaseLevelUpButton) {
    purchaseLevelUpButton->gameObject()->SetActive(next);
    if (next && pass.levelUpGem) {
      purchaseLevelUpButton->Setup(GameCommon::GetItemIconText(static_cast<GameEnum::ItemType>(pass.levelUpGem->itemType), pass.levelUpGem->subID) + " " +
                                       std::to_string(pass.levelUpGem->quantity),
                                   std::move(onPurchaseLevel));
    } else {
      // Rows can be set up again for another level, so an old purchase handler must not stay on
      // the button.
      purchaseLevelUpButton->ResetAllClickEvent();
    }
  }
}

// Reads the other row's label and active flags, so that row has to be set up first. Cells are
// paired by index, and those beyond the shorter row are left as they are.
void MissionPassRewardUnit::Setup(const MissionPassRewardUnit& other) {
  level = other.level;
  if (levelLabel && other.levelLabel) levelLabel->SetText(other.levelLabel->text());
  for (size_t i = 0; i < cells.size() && i < other.cells.size(); ++i) {
    if (!cells[i] || !other.cells[i]) continue;
    cells[i]->gameObject()->SetActive(other.cells[i]->gameObject()->activeSelf());
    cells[i]->Setup(*other.cells[i]);
  }
  Parts::Show(vipLockT.get(), other.vipLockT && other.vipLockT->gameObject()->activeSelf());
  Parts::Show(vvipLockT.get(), other.vvipLockT && other.vvipLockT->gameObject()->activeSelf());
  // The mirrored row has no purchase callback to bind, so it does not show the button.
  if (purchaseLevelUpButton) purchaseLevelUpButton->gameObject()->SetActive(false);
}

bool MissionPassRewardUnit::IsAutoScrollUnit() const {
  for (const auto& cell : cells)
    if (cell && cell->gameObject()->activeSelf() &&
        (cell->status() == MissionPassRewardCell::Status::WIP || cell->status() == MissionPassRewardCell::Status::CanClaim))
      return true;
  return false;
}

bool MissionPassRewardUnit::PurchaseShown() const {
  return purchaseLevelUpButton && purchaseLevelUpButton->gameObject()->activeSelf();
}

}  // namespace Game
