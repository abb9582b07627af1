/*
 * Fills and animates the pop-up with the draw chances of one gacha, and sets the title and the
 * empty hint of the draw record pop-up. Setup takes the gacha, makes a row per sorted entry and
 * points both close buttons at Kill. Show and Dismiss scale the panel up from zero and back down
 * through one shared tween handle, so a new animation replaces a running one.
 */
#include "Programme/ViewController/Gacha/GachaPool_View.h"

#include <algorithm>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Scripts/Translate.h"

namespace Game {

std::vector<Data::GachaPoolEntryDataPtr> GachaPool_View::SortedRows(const std::vector<Data::GachaPoolEntryDataPtr>& pool) {
  std::vector<Data::GachaPoolEntryDataPtr> rows;
  for (const auto& e : pool)
    if (e && e->ratio > 0) rows.push_back(e);
  // A character at 2 gets 1000 + 98 = 1098, equipment at 0.5 gets 99.5 and equipment at 30 gets
  // 70, which is also their order. The 1000 separates the kinds as long as ratios stay within 0 to
  // 100. An entry without an item counts as no character.
  auto key = [](const Data::GachaPoolEntryDataPtr& e) {
    const bool character = e->item && e->item->ItemType() == GameEnum::ItemType::Character;
    return (character ? 1000.0 : 0.0) + (100.0 - static_cast<double>(e->ratio));
  };
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return key(a) > key(b); });
  return rows;
}

void GachaPool_View::Setup(const std::any& obj) {
  // The pointer form of any_cast gives null on another type, so a gacha set earlier stays in use;
  // with none at all the view closes itself.
  if (const auto* given = std::any_cast<Data::GachaDataPtr>(&obj)) gachaData = *given;
  if (!gachaData) {
    Kill();
    return;
  }
  if (titleLabel) titleLabel->SetText(Translate::T(gachaData->nameKey) + "\n" + Translate::T("Gacha/SummonProbability"));
  rows_.clear();
  if (contentRoot)
    for (const auto& entry : SortedRows(gachaData->pool)) {
      GachaPoolUnit* row = GachaPoolUnit::CreateInstace(contentRoot.get());
      if (!row) continue;
      row->Setup(entry);
      rows_.emplace_back(row);
    }
  Engine::Ref<GachaPool_View> self(this);
  auto kill = [self] {
    if (self) self->Kill();
  };
  if (closeButton) closeButton->Setup(kill);
  if (blockButton) blockButton->Setup(kill);
}

void GachaPool_View::Show(std::function<void()> onComplete) {
  if (highlightPanelScrollRect) highlightPanelScrollRect->SetEnabled(false);
  // Content scrolling is off while the panel grows; both the path without a panel and the tween's
  // end turn it on again.
  if (contentScrollRect) contentScrollRect->SetEnabled(false);
  if (!panelRoot) {
    if (contentScrollRect) contentScrollRect->SetEnabled(true);
    if (onComplete) onComplete();
    return;
  }
  panelRoot->SetLocalScale({0, 0, 0});
  Engine::Ref<GachaPool_View> self(this);
  scale_.Kill();
  scale_ = Engine::Tween::Scale(panelRoot.get(), 1.0f, AnimationTime);
  scale_.OnComplete([self, onComplete = std::move(onComplete)] {
    // Runs even if the view is gone by then. The view is checked after this call because the
    // callback may itself close it.
    if (onComplete) onComplete();
    if (self && self->contentScrollRect) self->contentScrollRect->SetEnabled(true);
  });
}

void GachaPool_View::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier) {
  if (!panelRoot) {
    if (onComplete) onComplete();
    return;
  }
  scale_.Kill();
  scale_ = Engine::Tween::Scale(panelRoot.get(), 0.0f, AnimationTime);
  scale_.OnComplete([onComplete = std::move(onComplete)] {
    if (onComplete) onComplete();
  });
}

void GachaPool_View::Kill() {
  // Two buttons lead here, so a second tap during closing must not ask for another close.
  if (killed_) return;
  killed_ = true;
  RavikCommon::ViewController::ClosePopupView(this);
}

void GachaRecord_View::Setup(const std::any& obj) {
  if (const auto* given = std::any_cast<Param>(&obj)) {
    if (titleLabel) titleLabel->SetText(given->poolName);
    records = given->records;
  }
  // Follows whatever records holds, also when no Param came and the list is still empty.
  if (emptyRecordObject) emptyRecordObject->SetActive(records.empty());
}

}  // namespace Game
