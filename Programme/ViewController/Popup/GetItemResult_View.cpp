/*
 * Shows a list of obtained items as icons and plays an opening animation before the player may
 * close it. Setup picks the layout from the number of entries, fills it and hides the content;
 * Show then animates the same layout, so rootIndex must be settled before either Prepare or Show
 * reads it. The close button stays locked until the opening has run to its end. Closing runs the
 * caller's callback at most once.
 */
#include "Programme/ViewController/Popup/GetItemResult_View.h"

#include <algorithm>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "engine/ui/UIAnimation.h"

namespace Game {

void GetItemResult_View::Setup(const std::any& obj) {
  // A parameter of another type leaves param as it was.
  if (const auto* given = std::any_cast<Param>(&obj)) param = *given;
  SetupItems();
  Engine::Ref<GetItemResult_View> self(this);
  if (closeButton)
    closeButton->Setup(Translate::T("UI/OK"), [self] {
      if (self) self->Close();
    });
  // Comes after SetupItems, because it activates the frame that rootIndex selects.
  Prepare();
}

void GetItemResult_View::SetupItems() {
  for (auto& root : scaleRoot)
    if (root) root->gameObject()->SetActive(false);
  shown_ = param.showItemSeperate ? param.items : GameCommon::GroupItemList(param.items);
  // Null entries go before the count is taken, so they cannot tip the choice of layout: five items
  // and one null still use layout 0, while six items use layout 1.
  std::erase(shown_, nullptr);
  rootIndex = static_cast<int>(shown_.size()) > kSmallLayoutMax ? 1 : 0;
  if (static_cast<size_t>(rootIndex) >= itemRoot.size() || !itemRoot[static_cast<size_t>(rootIndex)]) {
    RavikCommon::EditorDebug::LogError("GetItemResult_View: the template has no item root for layout " +
                                       std::to_string(rootIndex));
    return;
  }
  Engine::RectTransform* parent = itemRoot[static_cast<size_t>(rootIndex)].get();
  Engine::ScrollRect* scrollView =
      static_cast<size_t>(rootIndex) < scroll.size() ? scroll[static_cast<size_t>(rootIndex)].get() : nullptr;
  for (const Data::ItemDataPtr& item : shown_) {
    ItemIcon_Korvane* icon = ItemIcon_Korvane::CreateInstance(parent);
    if (!icon) continue;
    icon->Setup(item);
    // scrollView is null when the layout has no scroll rect of its own.
    if (icon->button) icon->button->ManualSetupScrollRect(scrollView);
  }
}

void GetItemResult_View::Prepare() {
  if (canvasGroup) canvasGroup->alpha = 0;
  if (closeButton) closeButton->interactable = false;
  for (size_t i = 0; i < scaleRoot.size(); ++i)
    if (scaleRoot[i]) scaleRoot[i]->gameObject()->SetActive(static_cast<int>(i) == rootIndex);
}

void GetItemResult_View::Show(std::function<void()> onComplete) {
  const size_t i = static_cast<size_t>(rootIndex);
  Engine::RectTransform* frame = i < scaleRoot.size() ? scaleRoot[i].get() : nullptr;
  Engine::RectTransform* items = i < itemRoot.size() ? itemRoot[i].get() : nullptr;
  Engine::Ref<GetItemResult_View> self(this);
  // A repeated Show drops the opening still running, so two sequences never drive the same frame.
  opening_.Kill();
  opening_ = Engine::Sequence::Create();
  if (frame) opening_.Append(Engine::Tween::ScaleX(frame, 1.0f, 0.1f));
  if (selfCanvasGroup) opening_.Append(Engine::UITween::Fade(selfCanvasGroup.get(), 1.0f, 0.25f));
  opening_.AppendInterval(0.1f);
  Engine::Ref<Engine::RectTransform> itemsRef(items);
  // The item area grows from no height to contentSizeY while its width is kept: at t = 0.5 and a
  // contentSizeY of 400 it is 200 high. With frame and canvas group present, this step begins 0.45
  // s in and ends at 0.55 s.
  opening_.Append(Engine::Tween::Value(0.0f, 1.0f, 0.1f, [self, itemsRef](float t) {
    if (!self) return;
    if (itemsRef) {
      const Engine::Vector2 size = itemsRef->sizeDelta();
      itemsRef->SetSizeDelta({size.x, std::clamp(t, 0.0f, 1.0f) * self->contentSizeY});
    }
    if (self->canvasGroup) self->canvasGroup->alpha = t;
  }));
  // The caller hears of the end first; the view is checked again afterwards, since that callback
  // may have removed it.
  opening_.AppendCallback([self, onComplete = std::move(onComplete)] {
    if (onComplete) onComplete();
    if (self && self->closeButton) self->closeButton->interactable = true;
  });
  opening_.SetTarget(static_cast<const Engine::Object*>(this));
}

void GetItemResult_View::Close() {
  // A second tap ends here, so OnComplete is not run twice.
  if (closed_) return;
  closed_ = true;
  RavikCommon::ViewController::ClosePopupView(this);
  if (param.OnComplete) param.OnComplete();
}

void GetItemResult_View::OnDestroy() {
  opening_.Kill();
  View::OnDestroy();
}

}  // namespace Game
