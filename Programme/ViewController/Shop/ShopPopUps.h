/*
 * Declares the shop's popup views, with the Param structs their callers fill and the widget
 * references their Setup methods use. The views share a pattern: VisitFields exposes the widgets
 * by name, Setup reads a Param from a std::any, and closing goes through ViewController. Widget
 * references may be empty, and the code in the source file tests them before use. The two
 * owned-pass lists come from one class template, instantiated once per record type.
 */
#pragma once
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Core/Controller/PopUpPresenter.h"
#include "Programme/Data/ForeverPassRecordData.h"
#include "Programme/Data/IAPProductData.h"
#include "Programme/Data/MonthPassRecordData.h"
#include "Programme/UI/ShopProductCell/ProductCells.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Game {

// Forward declarations are enough here, as the header holds these types only by reference or
// pointer; the source file includes their definitions.
class ItemListCell;
class MonthlyPassRewardUnit;

// One pass's daily items after a new sign-in (view 227); closable half a second after set-up.
class PassRewardDailyPopUp_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<PassRewardDailyPopUp_View, RavikCommon::View>;
  using Param = PassRewardDailyPopUpParam;

  Engine::Ref<RavikCommon::ButtonEx> closeButton;
  Engine::Ref<Engine::RectTransform> rewardRoot;
  Engine::Ref<Engine::Text> productNameLabel, closeButtonLabel, remainDaysLabel;
  // Seconds before a tap can close the popup. It is visited below like the widgets, so the value
  // here is a default.
  float closeDelay = 0.5f;
  template <class V>
  void VisitFields(V& v) {
    // Visits the base view's fields before its own. The visitor knows a field by its string, so
    // renaming a member leaves the key alone, while changing the string changes what the visitor
    // sees.
    View::VisitFields(v);
    v("closeButton", closeButton);
    v("rewardRoot", rewardRoot);
    v("productNameLabel", productNameLabel);
    v("closeButtonLabel", closeButtonLabel);
    v("remainDaysLabel", remainDaysLabel);
    v("closeDelay", closeDelay);
  }
  Param param;

  void Setup(const std::any& obj) override;
  // Adds one icon under rewardRoot; a null item or a missing root adds nothing.
  void CreateRewardUnit(const Data::ItemDataPtr& item);
  // Runs once closeDelay has passed. Calling it earlier would let a tap meant for the previous
  // screen skip the rewards.
  void SetUpCloseButton();
  bool CloseArmed() const { return closeArmed_; }

 private:
  // False from Setup until SetUpCloseButton has run, then true; CloseArmed lets other code read
  // it.
  bool closeArmed_ = false;
};

// The owned passes of one kind, one row each, closed by either button; the month and forever
// pass lists (views 72 and 73) share it and their template.
template <class Record>
class PassRewardList_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<PassRewardList_View<Record>, RavikCommon::View>;
  using RecordPtr = std::shared_ptr<Record>;
  // Belongs to the template, so the month and forever lists have distinct Param types, and a
  // std::any holding one can't be read as the other.
  struct Param {
    std::vector<RecordPtr> recordList;
  };
  Engine::Ref<Engine::RectTransform> contentRoot;
  Engine::Ref<RavikCommon::ButtonEx> closeButton, blockButton;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("contentRoot", contentRoot);
    v("closeButton", closeButton);
    v("blockButton", blockButton);
  }
  Param param;
  std::vector<Engine::Ref<MonthlyPassRewardUnit>> rewardUnitList;

  void Setup(const std::any& obj) override;
  // Gives the new row, or null when the record, the root or the row itself is missing.
  MonthlyPassRewardUnit* CreateRewardUnit(const RecordPtr& record);
  void Kill();
};
// Tells including files not to instantiate the template themselves. The bodies aren't in this
// header, so another record type needs a line here and a matching one in the source file.
extern template class PassRewardList_View<Data::MonthPassRecordData>;
extern template class PassRewardList_View<Data::ForeverPassRecordData>;

// The owned month passes (view 72); nothing opens it.
class MonthlyPassReward_View : public PassRewardList_View<Data::MonthPassRecordData> {
 public:
  using Extends = Engine::Extends<MonthlyPassReward_View, PassRewardList_View<Data::MonthPassRecordData>>;
};

// The owned forever passes (view 73, the same template); nothing opens it.
class ForeverPassReward_View : public PassRewardList_View<Data::ForeverPassRecordData> {
 public:
  using Extends = Engine::Extends<ForeverPassReward_View, PassRewardList_View<Data::ForeverPassRecordData>>;
};

// A pass's contents as text; it has no view id and sets nothing up.
class MonthlyPassContent_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<MonthlyPassContent_View, RavikCommon::View>;
  struct Param {
    std::shared_ptr<Data::IAPProductData> product;
  };
  Engine::Ref<Engine::Text> productNameLabel, productContentLabel;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("productNameLabel", productNameLabel);
    v("productContentLabel", productContentLabel);
  }
  void Setup(const std::any&) override {}
};

// One offer in a large cell with what it gives at once and daily (view 51); it grows out of the
// tapped cell and buys through the caller's callback.
class ProductDetail_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<ProductDetail_View, RavikCommon::View>;
  struct Param {
    // Never null in a default-built Param. Setup replaces a null given by the caller, so later
    // code can read the product without a test.
    std::shared_ptr<Data::ProductDataBase> product = std::make_shared<Data::IAPProductData>();
    // Receives the offer when the buy button is pressed; the popup closes itself afterwards, so
    // the callback need not do it.
    ProductCallback purchaseButtonOnClick;
    // The tapped cell, from whose position the popup grows. When empty, the scale centre stays
    // where it is.
    Engine::Ref<Engine::RectTransform> masterRoot;
  };
  // Height the contents may take before the panel has to grow; anything above it is added to the
  // panel one to one.
  static constexpr float kContentHeightLimit = 350;

  Engine::Ref<Engine::RectTransform> scaleCenterRoot, panelRectTrans, contentRoot;
  Engine::Ref<ProductDataCell> viewDataCell;
  Engine::Ref<Engine::Image> monthlyPassImage, bundleImage, blockImage;
  Engine::Ref<Engine::Text> monthlyPassNameLabel, bundleNameLabel;
  Engine::Ref<RavikCommon::ButtonEx> closeButton, blockButton;
  // Element 0 must be a template already in place; it serves as the first label, and clones are
  // appended behind it. contentCells follows the same rule.
  std::vector<Engine::Ref<Engine::Text>> contentLabels;
  std::vector<Engine::Ref<ItemListCell>> contentCells;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("scaleCenterRoot", scaleCenterRoot);
    v("panelRectTrans", panelRectTrans);
    v("contentRoot", contentRoot);
    v("viewDataCell", viewDataCell);
    v("monthlyPassImage", monthlyPassImage);
    v("bundleImage", bundleImage);
    v("blockImage", blockImage);
    v("monthlyPassNameLabel", monthlyPassNameLabel);
    v("bundleNameLabel", bundleNameLabel);
    v("closeButton", closeButton);
    v("blockButton", blockButton);
    v("contentLabels", contentLabels);
    v("contentCells", contentCells);
  }
  // Filled entries, not the sizes of the vectors. Zero means the template is still unused, which
  // tells AddLabel and AddRow whether to fill it or clone it.
  int contentCellCount = 0, contentLabelCount = 0;
  Param param;
  // Panel height as Setup found it, before any growth for long contents.
  float templatePanelHeight = 0;

  void Setup(const std::any& obj) override;
  void LateSetup() override;
  void Show(std::function<void()> onComplete) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
  void OnDestroy() override;
  void Kill();

 private:
  // Takes a translation key, not finished text.
  void AddLabel(const std::string& term);
  void AddRow(const Data::ItemDataPtr& item);
  // Shared by Show and Dismiss, each of which stops the previous tween before starting its own;
  // OnDestroy stops the last one.
  Engine::Tweener scaleTween_;
};

// The rules of one forever pass (view 226, dialog layer).
class PopUp_View_ForeverPassInfo : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<PopUp_View_ForeverPassInfo, RavikCommon::View>;
  struct Param {
    std::string foreverPassID;
    std::string productKey;
  };
  Engine::Ref<Engine::RectTransform> panelRoot;
  Engine::Ref<Engine::Text> productNameLabel;
  // Runs parallel to foreverPassIDArray: entry i holds the rules of the id at i, so both must be
  // kept in the same order.
  std::vector<Engine::Ref<Engine::GameObject>> ruleRoots;
  Engine::Ref<RavikCommon::ButtonEx> closeButton, blockButton;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("panelRoot", panelRoot);
    v("productNameLabel", productNameLabel);
    v("ruleRoots", ruleRoots);
    v("closeButton", closeButton);
    v("blockButton", blockButton);
  }
  std::vector<std::string> foreverPassIDArray{"ForeverPassStone", "ForeverPassNoAds"};
  Param param;
  // Position of the shown pass in foreverPassIDArray, or -1 when its id isn't there.
  int _index = -1;

  void Setup(const std::any& obj) override;
  void Show(std::function<void()> onComplete) override;
  void Kill();

 private:
  Engine::Tweener scaleTween_;
};

}  // namespace Game
