/*
 * Sets up the shop's popups from a Param passed in a std::any: the daily pass rewards, the
 * owned-pass lists, the product detail and the forever pass rules. The Setup methods unpack the
 * Param, fill the labels and rows and wire the buttons, whose handlers close the view through
 * ViewController. The detail popup does the most: it builds its contents from template objects,
 * sizes its panel to them and scales out of the tapped cell. Its Show and Dismiss share one tween,
 * so starting either first stops the other.
 */
#include "Programme/ViewController/Shop/ShopPopUps.h"

#include <algorithm>
#include <cctype>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/UI/Items/CharacterIcons.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "Programme/UI/Items/ItemWidgetParts.h"
#include "Programme/UI/Shop/MonthlyPassRewardUnit.h"

namespace Game {

namespace Parts = ItemWidgetParts;
using RavikCommon::ViewController;

namespace {
// Used for both growing and shrinking the detail popup, so the two take equally long.
constexpr float kScaleSeconds = 0.15f;

// Copies the Param out of the argument. The stored type must be exactly P; anything else,
// including an empty any, gives a default-built P rather than an exception.
template <class P>
P TakeParam(const std::any& obj) {
  if (const auto* given = std::any_cast<P>(&obj)) return *given;
  return P{};
}
}  // namespace

// ---- PassRewardDailyPopUp_View

void PassRewardDailyPopUp_View::Setup(const std::any& obj) {
  param = TakeParam<Param>(obj);
  if (productNameLabel) productNameLabel->SetText(Translate::T("IAPProductName/" + param.productKey));
  if (closeButtonLabel) {
    // With several popups in a row, the last one offers to close and the earlier ones to go on to
    // the next.
    closeButtonLabel->SetText(Translate::T(param.isLast ? "UI/TapToClose" : "UI/TapToNext"));
    Parts::Show(closeButtonLabel.get(), false);
  }
  if (remainDaysLabel) {
    // Zero or fewer remaining days hides the label, so no "0 days" text appears.
    Parts::Show(remainDaysLabel.get(), param.remainDays > 0);
    if (param.remainDays > 0) remainDaysLabel->SetText(Translate::T("UI/RemainDayShort", param.remainDays));
  }
  for (const auto& item : param.itemDataList) CreateRewardUnit(item);
  closeArmed_ = false;
  // Old click handlers go before the delay starts; otherwise a tap during closeDelay could still
  // run one of them.
  if (closeButton) closeButton->ResetAllClickEvent(true);
  RunAfter([this] { SetUpCloseButton(); }, closeDelay);
}

void PassRewardDailyPopUp_View::CreateRewardUnit(const Data::ItemDataPtr& item) {
  if (!item || !rewardRoot) return;
  if (auto* icon = ItemIcon_Korvane::CreateInstance(rewardRoot.get())) icon->Setup(item);
}

// Ends the waiting time begun in Setup: from here on the hint is visible and a tap closes the
// popup.
void PassRewardDailyPopUp_View::SetUpCloseButton() {
  closeArmed_ = true;
  Parts::Show(closeButtonLabel.get(), true);
  Engine::Ref<PassRewardDailyPopUp_View> self(this);
  if (closeButton)
    closeButton->Setup([self] {
      if (self) ViewController::ClosePopupView(self.get());
    });
}

// ---- the owned-pass lists

template <class Record>
void PassRewardList_View<Record>::Setup(const std::any& obj) {
  // The template's Param type differs per record type, so an argument built for the other list
  // doesn't match and leaves this list empty.
  param = TakeParam<Param>(obj);
  Engine::Ref<PassRewardList_View> self(this);
  auto kill = [self] {
    if (self) self->Kill();
  };
  if (closeButton) closeButton->Setup(kill);
  if (blockButton) blockButton->Setup(kill);
  for (const auto& record : param.recordList) CreateRewardUnit(record);
}

// Adds one row for a record. Gives null when the record or contentRoot is missing or the row can't
// be created; Setup ignores the result, so one bad record doesn't stop the others.
template <class Record>
MonthlyPassRewardUnit* PassRewardList_View<Record>::CreateRewardUnit(const RecordPtr& record) {
  if (!record || !contentRoot) return nullptr;
  auto* unit = MonthlyPassRewardUnit::CreateInstance(contentRoot.get());
  if (unit) unit->Setup(*record);
  return unit;
}

template <class Record>
void PassRewardList_View<Record>::Kill() {
  ViewController::ClosePopupView(this);
}

// The member definitions live in this source file, so each record type used elsewhere needs an
// instantiation here, matched by an extern declaration in the header.
template class PassRewardList_View<Data::MonthPassRecordData>;
template class PassRewardList_View<Data::ForeverPassRecordData>;

// ---- ProductDetail_View

void ProductDetail_View::AddLabel(const std::string& term) {
  // Entry 0 is the template. Without it there is nothing to fill or clone, and the label is
  // skipped.
  if (contentLabels.empty() || !contentLabels[0]) return;
  Engine::Text* label = contentLabels[0].get();
  // The first label reuses the template itself and later ones are clones of it, so three calls
  // leave three labels and not a spare fourth.
  if (contentLabelCount > 0) {
    label = RavikCommon::ResourcesController::Create<Engine::Text>(contentLabels[0]->gameObject(),
                                                                   contentRoot ? contentRoot.get() : nullptr);
    // Leaving before the count goes up keeps contentLabelCount equal to the labels really filled,
    // which the height sum in Setup relies on.
    if (!label) return;
    contentLabels.emplace_back(label);
  }
  label->SetText(Translate::T(term));
  // Labels and rows are moved to the end as they are filled, so on screen they follow the order of
  // the AddLabel and AddRow calls.
  label->transform()->SetAsLastSibling();
  ++contentLabelCount;
}

// Works like AddLabel, with the first cell as both template and first row. A null item takes no
// row and doesn't count towards the height.
void ProductDetail_View::AddRow(const Data::ItemDataPtr& item) {
  if (!item || contentCells.empty() || !contentCells[0]) return;
  ItemListCell* row = contentCells[0].get();
  if (contentCellCount > 0) {
    row = RavikCommon::ResourcesController::Create<ItemListCell>(contentCells[0]->gameObject(),
                                                                 contentRoot ? contentRoot.get() : nullptr);
    if (!row) return;
    contentCells.emplace_back(row);
  }
  row->Setup(*item, 1);
  row->transform()->SetAsLastSibling();
  ++contentCellCount;
}

void ProductDetail_View::Setup(const std::any& obj) {
  param = TakeParam<Param>(obj);
  // The caller may have passed a null product explicitly; the id and itemList reads below need an
  // object.
  if (!param.product) param.product = std::make_shared<Data::IAPProductData>();
  Parts::Show(monthlyPassImage.get(), false);
  Parts::Show(bundleImage.get(), false);
  Engine::Ref<ProductDetail_View> self(this);
  // The purchase callback runs before the popup is closed, while param is still there to be read.
  ProductCallback buy = [self](const std::shared_ptr<Data::ProductDataBase>& offer) {
    if (!self) return;
    if (self->param.purchaseButtonOnClick) self->param.purchaseButtonOnClick(offer);
    self->Kill();
  };
  Engine::Image* largeArt = nullptr;
  Engine::Text* caption = nullptr;
  auto product = std::dynamic_pointer_cast<Data::IAPProductData>(param.product);
  auto bundle = std::dynamic_pointer_cast<Data::BundleData>(param.product);
  std::string lowerId = param.product->id;
  // Lower-cased so that the search for "bundle" matches ids such as "StarterBundle" as well.
  std::transform(lowerId.begin(), lowerId.end(), lowerId.begin(), [](unsigned char c) { return std::tolower(c); });
  if (product) {
    if (viewDataCell) viewDataCell->Setup(product, buy, false);
    // The month pass test comes first, so a month pass whose id contains "bundle" still gets the
    // pass art. A product matching neither test keeps the cell's own image.
    if (product->IsMonthPass()) {
      largeArt = monthlyPassImage.get();
      caption = monthlyPassNameLabel.get();
    } else if (lowerId.find("bundle") != std::string::npos) {
      largeArt = bundleImage.get();
      caption = bundleNameLabel.get();
    }
  } else if (bundle) {
    if (viewDataCell) viewDataCell->Setup(bundle, buy, false);
    largeArt = bundleImage.get();
    caption = bundleNameLabel.get();
  }
  if (largeArt && viewDataCell) {
    // The sprite and name are copied from the cell, so this has to follow the cell's Setup above.
    // The parent of the cell's image is hidden because the large art takes its place.
    if (viewDataCell->productImage) {
      if (auto* parent = viewDataCell->productImage->transform()->parent()) parent->gameObject()->SetActive(false);
      largeArt->SetSprite(viewDataCell->productImage->sprite());
    }
    Parts::Show(largeArt, true);
    if (caption && viewDataCell->productNameLabel) caption->SetText(viewDataCell->productNameLabel->text());
  }
  auto kill = [self] {
    if (self) self->Kill();
  };
  if (closeButton) closeButton->Setup(kill);
  if (blockButton) blockButton->Setup(kill);

  AddLabel("ShopRelated/Detail_GetImmediately");
  for (const auto& item : param.product->itemList) AddRow(item);
  if (product && product->IsMonthPass()) {
    auto setting = Data::AccountSource::Get().Setting();
    if (setting) {
      // A pass without an entry in the settings shows just its immediate items, with neither of
      // the two daily labels.
      auto it = setting->monthPassItemDict.find(product->monthPassID);
      if (it != setting->monthPassItemDict.end()) {
        AddLabel("ShopRelated/Detail_GetDaily");
        for (const auto& item : it->second) AddRow(item);
        AddLabel("ShopRelated/Detail_LoginToiGetDaily");
      }
    }
  }
  if (panelRectTrans) {
    templatePanelHeight = panelRectTrans->sizeDelta().y;
    const float labelH = !contentLabels.empty() && contentLabels[0]
                             ? static_cast<Engine::RectTransform*>(contentLabels[0]->transform())->sizeDelta().y
                             : 0;
    const float rowH = !contentCells.empty() && contentCells[0]
                           ? static_cast<Engine::RectTransform*>(contentCells[0]->transform())->sizeDelta().y
                           : 0;
    // Only filled entries count. With labels 30 high and rows 80 high, three labels and four rows
    // give 90 + 320 = 410, which is 60 over the limit of 350, so the panel grows by 60.
    const float h = labelH * contentLabelCount + rowH * contentCellCount;
    if (h > kContentHeightLimit) {
      Engine::Vector2 size = panelRectTrans->sizeDelta();
      size.y += h - kContentHeightLimit;
      panelRectTrans->SetSizeDelta(size);
    }
  }
  if (param.masterRoot && scaleCenterRoot) {
    scaleCenterRoot->SetPosition(param.masterRoot->position());
    // Taking over the cell's world position can also change the depth; z is reset to keep the
    // popup in its own plane.
    Engine::Vector3 local = scaleCenterRoot->localPosition();
    local.z = 0;
    scaleCenterRoot->SetLocalPosition(local);
    if (panelRectTrans) {
      // The opposite offset cancels the shift of the scale centre: a centre at (120, -80) puts the
      // panel at (-120, 80). The popup thus grows out of the cell yet ends up in its usual place.
      const Engine::Vector2 centre = scaleCenterRoot->anchoredPosition();
      panelRectTrans->SetAnchoredPosition({-centre.x, -centre.y});
    }
  }
}

// Prepares the state Show starts from: a fully transparent backdrop and a scale of zero.
void ProductDetail_View::LateSetup() {
  if (blockImage) {
    Engine::Color c = blockImage->color();
    c.a = 0;
    blockImage->SetColor(c);
  }
  if (scaleCenterRoot) scaleCenterRoot->SetLocalScale({0, 0, 0});
}

void ProductDetail_View::Show(std::function<void()> onComplete) {
  if (blockImage) {
    Engine::Color c = blockImage->color();
    c.a = 0.6f;
    blockImage->SetColor(c);
  }
  // Without a root there is nothing to animate, but the caller still waits for onComplete, so it
  // runs at once.
  if (!scaleCenterRoot) {
    if (onComplete) onComplete();
    return;
  }
  // Stops a tween still running on the same root, so that two don't pull its scale in different
  // directions.
  scaleTween_.Kill();
  scaleTween_ = Engine::Tween::Scale(scaleCenterRoot.get(), Engine::Vector3{1, 1, 1}, kScaleSeconds);
  scaleTween_.SetTarget(static_cast<const Engine::Object*>(this)).OnComplete([onComplete = std::move(onComplete)] {
    if (onComplete) onComplete();
  });
}

// Mirrors Show by shrinking to zero, and reports completion when the tween ends, or at once
// without a root.
void ProductDetail_View::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier) {
  if (!scaleCenterRoot) {
    if (onComplete) onComplete();
    return;
  }
  scaleTween_.Kill();
  scaleTween_ = Engine::Tween::Scale(scaleCenterRoot.get(), Engine::Vector3{0, 0, 0}, kScaleSeconds);
  scaleTween_.SetTarget(static_cast<const Engine::Object*>(this)).OnComplete([onComplete = std::move(onComplete)] {
    if (onComplete) onComplete();
  });
}

void ProductDetail_View::OnDestroy() {
  // A running tween must not go on scaling the root once the view is being destroyed.
  scaleTween_.Kill();
  View::OnDestroy();
}

void ProductDetail_View::Kill() { ViewController::ClosePopupView(this); }

// ---- PopUp_View_ForeverPassInfo

void PopUp_View_ForeverPassInfo::Setup(const std::any& obj) {
  param = TakeParam<Param>(obj);
  if (productNameLabel) productNameLabel->SetText(Translate::T("IAPProductName/" + param.productKey));
  Engine::Ref<PopUp_View_ForeverPassInfo> self(this);
  auto kill = [self] {
    if (self) self->Kill();
  };
  if (closeButton) closeButton->Setup(kill);
  if (blockButton) blockButton->Setup(kill);
  auto it = std::find(foreverPassIDArray.begin(), foreverPassIDArray.end(), param.foreverPassID);
  // The position in foreverPassIDArray picks the rule root: "ForeverPassNoAds" gives 1 and shows
  // ruleRoots[1] alone, while an id not in the array gives -1, which matches no root.
  _index = it == foreverPassIDArray.end() ? -1 : static_cast<int>(it - foreverPassIDArray.begin());
  // An unknown pass shows the name alone.
  for (int i = 0; i < static_cast<int>(ruleRoots.size()); ++i) Parts::Show(ruleRoots[i].get(), i == _index);
}

void PopUp_View_ForeverPassInfo::Show(std::function<void()> onComplete) {
  if (!panelRoot) {
    if (onComplete) onComplete();
    return;
  }
  // The zero scale is set here, right before the tween, so the panel grows from nothing whenever
  // it is shown.
  panelRoot->SetLocalScale({0, 0, 0});
  scaleTween_.Kill();
  scaleTween_ = Engine::Tween::Scale(panelRoot.get(), Engine::Vector3{1, 1, 1}, 0.2f);
  scaleTween_.SetTarget(static_cast<const Engine::Object*>(this)).OnComplete([onComplete = std::move(onComplete)] {
    if (onComplete) onComplete();
  });
}

void PopUp_View_ForeverPassInfo::Kill() { ViewController::ClosePopupView(this); }

}  // namespace Game
