/*
 * Lists the gifts handed over by the opener and removes rows as they are claimed. Setup creates
 * one row per gift id, and a row's callback or the claim-all reply leads back to RemoveRow, then
 * FollowRowCount, then KeepOpenGifts. That order updates the list first, then the button and empty
 * label that depend on its size, and last the runtime gift table and the home dot.
 */
#include "Programme/ViewController/Mission/GiftBox_View.h"

#include <algorithm>

#include "GeneralModule/UIComponent/UIAnimationHelpers.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Mission/MissionRequests.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Data/UserData.h"
#include "Programme/ViewController/Mission/HomeMissionHost.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace Game {

void GiftBox_View::Setup(const std::any& obj) {
  if (const auto* given = std::any_cast<Param>(&obj)) giftDataList = given->giftDataList;
  Engine::Ref<GiftBox_View> self(this);
  if (claimAllButton)
    claimAllButton->Setup([self] {
      if (self) self->ClaimAllGifts();
    });
  auto close = [self] {
    if (self) RavikCommon::ViewController::ClosePopupView(self.get());
  };
  if (closeButton) closeButton->Setup(close);
  if (blockButton) blockButton->Setup(close);
  for (const Data::GiftDataPtr& gift : giftDataList) {
    // Null gifts are skipped, and an id that already has a row gets no second one, whether it
    // repeats in the list or Setup runs again.
    if (!gift || !contentRoot || giftUnitDict.count(gift->id)) continue;
    GiftBoxUnit* row = GiftBoxUnit::CreateInstance(contentRoot.get());
    if (!row) continue;
    row->Setup(gift, [self](const std::string& id, const std::vector<Data::ItemDataPtr>& items) {
      if (self) self->OnClaimSuccess(id, items);
    });
    giftUnitDict[gift->id] = row;
  }
  FollowRowCount(true);
}

void GiftBox_View::FollowRowCount(bool claimAllUsable) {
  if (emptyGiftBoxLabelObject) emptyGiftBoxLabelObject->SetActive(giftUnitDict.empty());
  // Three conditions must hold. After a claim-all that leaves two rows, claimAllUsed_ keeps the
  // button off even when a later single claim passes true.
  if (claimAllButton) claimAllButton->interactable = claimAllUsable && !claimAllUsed_ && !giftUnitDict.empty();
}

void GiftBox_View::RemoveRow(const std::string& giftID) {
  // An unknown id is ignored, so removing the same row twice does no harm.
  auto it = giftUnitDict.find(giftID);
  if (it == giftUnitDict.end()) return;
  if (it->second) Engine::Destroy(it->second->gameObject());
  giftUnitDict.erase(it);
}

namespace {

// The runtime gift table keeps the gifts the server still lists as open, and the home screen's
// dot follows it at once.
void KeepOpenGifts() {
  auto user = RuntimeData::UserData();
  auto& table = RuntimeData::GetInstance().giftDataDict;
  // Survivors are collected in a new dictionary, which avoids erasing from the table during the
  // walk. With table ids A, B, C and open gifts C, A, the result holds A and C. Without user data
  // nothing is kept and the dot goes off.
  Game::OrderedDictionary<std::string, Data::GiftDataPtr> kept;
  for (const auto& [id, gift] : table)
    if (user && std::find(user->gifts.begin(), user->gifts.end(), id) != user->gifts.end()) kept.TryAdd(id, gift);
  table = std::move(kept);
  if (IHomeMissionHost* home = IHomeMissionHost::Current()) home->SetGiftDot(!table.empty());
}

}  // namespace

void GiftBox_View::OnClaimSuccess(const std::string& giftID, const std::vector<Data::ItemDataPtr>&) {
  RemoveRow(giftID);
  FollowRowCount(true);
  KeepOpenGifts();
}

void GiftBox_View::ClaimAllGifts() {
  Engine::Ref<GiftBox_View> self(this);
  std::make_shared<API::API_ClaimAllGift>([self](std::vector<Data::ItemDataPtr>) {
    if (!self) return;
    auto user = RuntimeData::UserData();
    // Ids are gathered first because RemoveRow erases from giftUnitDict, which would invalidate
    // the iterator of this loop. Rows whose id is still among the user's gifts stay.
    std::vector<std::string> gone;
    for (const auto& [id, row] : self->giftUnitDict)
      if (!user || std::find(user->gifts.begin(), user->gifts.end(), id) == user->gifts.end()) gone.push_back(id);
    for (const std::string& id : gone) self->RemoveRow(id);
    self->claimAllUsed_ = true;
    self->FollowRowCount(false);
    KeepOpenGifts();
  })->Request(true);
}

void GiftBox_View::Show(std::function<void()> onComplete) {
  if (!panelRoot) {
    if (onComplete) onComplete();
    return;
  }
  RavikCommon::GameAnimation::ScaleIn(panelRoot.get(), std::move(onComplete));
}

void GiftBox_View::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier) {
  GameFlow::ResumePauseGame();
  // The dot follows the runtime table, not the rows on screen, so it is also right when nothing
  // was claimed.
  if (IHomeMissionHost* home = IHomeMissionHost::Current()) home->SetGiftDot(!RuntimeData::GetInstance().giftDataDict.empty());
  if (!panelRoot) {
    if (onComplete) onComplete();
    return;
  }
  RavikCommon::GameAnimation::ScaleOut(panelRoot.get(), std::move(onComplete));
}

}  // namespace Game
