/*
 * Holds the bound scene fields, working state and handlers of a tabbed shop screen. VisitFields
 * exposes the scene fields by name, while the dictionaries keep data and cells keyed by string or
 * tab index. Param carries the bundles, the exchanges and a starting tab, and the static functions
 * decide which sub-page a bundle type belongs to and in which order exchange groups appear. The
 * purchase and exchange handlers share one base product pointer type.
 */
#pragma once
#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/UIComponent/Toggle/ToggleEx.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/API/Shop/ShopRequests.h"
#include "Programme/UI/ShopProductCell/ProductCells.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Game {

// The earlier shop (view 50): month passes, bundles by type, store products and event-item
// exchanges by group; every pass and bundle opens the product detail first.
class Shop_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<Shop_View, RavikCommon::View>;
  static constexpr const char* ResourceProfileName = "Local Group";
  static constexpr const char* kRegularGroup = "ShopRelated/Regular";

  struct Param {
    API::Bundles bundleList;
    API::Exchanges exchangeDataList;
    // Minus one lies outside the MainPage values 0 to 3, so a caller that leaves it alone names no
    // tab.
    int defaultMainTabIndex = -1;
  };
  enum class MainPage { MonthlyPass = 0, Bundle = 1, IAP = 2, Exchange = 3 };
  enum class BundleSubPage { Event = 0, Rank = 1, Regular = 2 };
  // The numbers do not line up with MainPage: Bundle is 1 there and 2 here, and MonthlyPass is 0
  // there and 1 here. Convert between the two by name, not by a cast.
  enum class CellType { Normal = 0, MonthlyPass = 1, Bundle = 2, Exchange = 3 };

  Engine::Ref<RavikCommon::ToggleGroupEx> toggleGroup, bundleSubToggleGroup, exchangeSubToggleGroup, iapSubToggleGroup;
  Engine::Ref<Engine::RectTransform> monthlyPassRoot, bundleCellRoot, exchangeCellRoot;
  std::vector<Engine::Ref<Engine::GameObject>> freeBundleRedDots;
  Engine::Ref<Engine::GameObject> exchangeCurrencyPanel;
  Engine::Ref<Engine::Image> exchangeCurrencyIcon;
  Engine::Ref<Engine::Text> exchangeCurrencyLabel, monthlyPassLoadingLabel;
  Engine::Ref<RavikCommon::ButtonEx> closeButton;
  // The visitor is called with a name and a reference, so it can read a field or overwrite it. A
  // field added to the class is reached by visitors only once it also gets a line here.
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("toggleGroup", toggleGroup);
    v("bundleSubToggleGroup", bundleSubToggleGroup);
    v("exchangeSubToggleGroup", exchangeSubToggleGroup);
    v("iapSubToggleGroup", iapSubToggleGroup);
    v("monthlyPassRoot", monthlyPassRoot);
    v("bundleCellRoot", bundleCellRoot);
    v("exchangeCellRoot", exchangeCellRoot);
    v("freeBundleRedDots", freeBundleRedDots);
    v("exchangeCurrencyPanel", exchangeCurrencyPanel);
    v("exchangeCurrencyIcon", exchangeCurrencyIcon);
    v("exchangeCurrencyLabel", exchangeCurrencyLabel);
    v("monthlyPassLoadingLabel", monthlyPassLoadingLabel);
    v("closeButton", closeButton);
  }

  // The sub-page of a bundle type; false for types no sub-page lists.
  static bool SubPageOf(int bundleType, BundleSubPage& page);
  // Group names in tab order: by earliest end time, latest first, the regular group last.
  static std::vector<std::string> GroupOrder(const API::Exchanges& exchanges);

  Param param;
  // Both levels iterate in key order, which is not the display order. BundlesOf returns a vector
  // because a map cannot hold the order a sub-page needs.
  std::map<BundleSubPage, std::map<std::string, Data::BundleDataPtr>> bundleDataDict;
  std::map<std::string, Engine::Ref<MonthlyPassProductCell>> monthlyPassCellDict;
  std::map<std::string, Engine::Ref<BundleProductCell>> bundleCellDict;
  std::map<std::string, Engine::Ref<ExchangeProductCell>> exchangeCellDict;
  std::map<std::string, Engine::Ref<ProductDataCell>> productCellDict;
  std::vector<Engine::Ref<MonthlyPassProductCell>> monthlyPassCellPool;
  std::vector<Engine::Ref<BundleProductCell>> bundleCellPool;
  std::vector<Engine::Ref<ExchangeProductCell>> exchangeCellPool;
  MainPage currMainPage = MainPage::MonthlyPass;
  BundleSubPage currBundlePage = BundleSubPage::Regular;
  // Minus one is no valid position in a vector, so test this before using it as an index.
  int currExchangePageIndex = -1;
  std::vector<std::string> exchangeDataGroupNameList;
  std::map<std::string, int> exchangeDataGroupNameToIndexDict;
  std::map<std::string, API::Exchanges> exchangeDataGroupNameToDataDict;
  std::map<int, std::map<std::string, Data::ExchangeDataPtr>> exchangeDataSubTabDict;
  std::vector<Engine::Ref<ExchangeEventTab>> exchangeTabs;
  // Kept as the base component type so that cells of different classes fit in the one field.
  Engine::Ref<Engine::Component> lastTappedCell;

  // The argument's type is hidden from the compiler, so a caller that passes the wrong type is
  // noticed only at run time.
  void Setup(const std::any& obj) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
  void OnMainTab(int index);
  void OnBundleSubTab(BundleSubPage page);
  void OnExchangeSubTab(int index);
  void RefreshMonthlyPage();
  void RefreshBundlePage();
  void RefreshExchangePage();
  void ShowProductDetailPopUp(const std::shared_ptr<Data::ProductDataBase>& offer);
  // Takes the base product type like the other offer handlers, so one callback signature fits
  // them; data specific to a bundle needs a cast.
  void PurchaseBundle(const std::shared_ptr<Data::ProductDataBase>& offer);
  void PurchaseStoreProduct(const std::shared_ptr<Data::ProductDataBase>& offer);
  void Exchange(const std::shared_ptr<Data::ProductDataBase>& offer);
  // The bundles of a sub-page in its order: Regular by type, Rank by rank, Event by end time.
  std::vector<Data::BundleDataPtr> BundlesOf(BundleSubPage page) const;
  // The exchanges of a tab by weight, highest first.
  API::Exchanges ExchangesOf(int index) const;

 private:
  void RefreshLimit(const std::string& id);
  void RefreshCurrencyPanel();
};

}  // namespace Game
