/*
 * Runs the shop screen with its main tabs for month passes, bundles, store products and exchanges.
 * Setup sorts the incoming offers into dictionaries by sub-page or group, builds the tabs and
 * opens a first page; each tab change then rebuilds the visible page from those dictionaries.
 * Cells go back to a pool and are reused instead of being created anew. Tapping a month pass or
 * bundle opens the detail popup, whose buy button leads back to a purchase method here, while an
 * exchange cell starts the exchange directly. Answers arrive in callbacks that test the view
 * before touching it.
 */
#include "Programme/ViewController/Shop/Shop_View.h"

#include <algorithm>
#include <climits>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/IAPManager.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/UI/Items/ItemWidgetParts.h"
#include "Programme/ViewController/Shop/ShopPopUps.h"
#include "combat/Core/Scripts/RuntimeData.h"

namespace Game {

namespace Parts = ItemWidgetParts;
using RavikCommon::ViewController;
using Offer = std::shared_ptr<Data::ProductDataBase>;

namespace {
// Must stay the id under which ProductDetail_View is registered, as ShowProductDetailPopUp passes
// that view's Param.
constexpr int kProductDetailViewId = 51;
constexpr int kEventItemType = 14;

// Hides the cells of a page and moves them to the pool. The dictionary is emptied afterwards, so a
// cell isn't listed as shown and free at the same time.
template <class Cell>
void ReturnToPool(std::map<std::string, Engine::Ref<Cell>>& dict, std::vector<Engine::Ref<Cell>>& pool) {
  for (auto& [id, cell] : dict) {
    if (!cell) continue;
    cell->gameObject()->SetActive(false);
    pool.push_back(cell);
  }
  dict.clear();
}

// Takes the most recently returned cell, dropping pool entries whose cell no longer exists, and
// creates a new one when none is left. Gives null only if that creation fails.
template <class Cell>
Cell* PopCell(std::vector<Engine::Ref<Cell>>& pool, Engine::RectTransform* root) {
  Cell* cell = nullptr;
  while (!cell && !pool.empty()) {
    cell = pool.back().get();
    pool.pop_back();
  }
  if (!cell) cell = Cell::CreateInstance(root);
  if (!cell) return nullptr;
  cell->transform()->SetParent(root, false);
  // A reused cell keeps its old place among its siblings; moving it to the end makes the display
  // order follow the order of the calls.
  cell->transform()->SetAsLastSibling();
  cell->gameObject()->SetActive(true);
  return cell;
}
}  // namespace

// Maps a bundle type to its sub-page: 1 to 3 are Regular, 4 is Rank and 5 is Event. For other
// types it returns false and leaves page unset, so the result has to be tested before page is
// read.
bool Shop_View::SubPageOf(int type, BundleSubPage& page) {
  switch (type) {
    case 1:
    case 2:
    case 3: page = BundleSubPage::Regular; return true;
    case 4: page = BundleSubPage::Rank; return true;
    case 5: page = BundleSubPage::Event; return true;
    default: return false;
  }
}

// Lists the group names by their earliest end time, the latest first. Groups ending at {100, 300}
// and {200} get the keys 100 and 200, so the second comes first. Equal keys keep the order in
// which the groups first appeared.
std::vector<std::string> Shop_View::GroupOrder(const API::Exchanges& exchanges) {
  std::map<std::string, long long> earliest;
  std::vector<std::string> order;
  for (const auto& e : exchanges) {
    if (!e) continue;
    auto [it, added] = earliest.emplace(e->groupNameKey, e->endTime);
    if (added)
      order.push_back(e->groupNameKey);
    else
      it->second = std::min<long long>(it->second, e->endTime);
  }
  // Lowers the regular group's key so that it sorts behind the others: an end time of 500 becomes
  // -999999499. The keys are long long, so the subtraction can't overflow.
  for (auto& [name, key] : earliest)
    if (name == kRegularGroup) key -= 999999999LL;
  std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) { return earliest[a] > earliest[b]; });
  return order;
}

void Shop_View::Setup(const std::any& obj) {
  if (const auto* given = std::any_cast<Param>(&obj))
    param = *given;
  else
    param = Param{};
  // Works on a copy, which leaves the order of param.bundleList as the caller gave it.
  auto bundles = param.bundleList;
  // Null entries must go before the sort, because its comparison dereferences both sides.
  bundles.erase(std::remove(bundles.begin(), bundles.end(), nullptr), bundles.end());
  std::stable_sort(bundles.begin(), bundles.end(), [](const auto& a, const auto& b) { return a->weight > b->weight; });
  bundleDataDict.clear();
  for (const auto& b : bundles) {
    BundleSubPage page;
    // emplace keeps the first bundle of an id within a sub-page. As the list is sorted by weight,
    // of two entries with one id and weights 9 and 5 the one with 9 stays. Bundles of an unmapped
    // type are left out.
    if (SubPageOf(b->type, page)) bundleDataDict[page].emplace(b->id, b);
  }
  exchangeDataGroupNameList = GroupOrder(param.exchangeDataList);
  exchangeDataGroupNameToIndexDict.clear();
  exchangeDataGroupNameToDataDict.clear();
  exchangeDataSubTabDict.clear();
  for (std::size_t i = 0; i < exchangeDataGroupNameList.size(); ++i)
    exchangeDataGroupNameToIndexDict[exchangeDataGroupNameList[i]] = static_cast<int>(i);
  for (const auto& e : param.exchangeDataList) {
    if (!e) continue;
    exchangeDataGroupNameToDataDict[e->groupNameKey].push_back(e);
    // GroupOrder has listed the group of every non-null exchange, so this lookup finds a real
    // index and doesn't insert a 0. Unlike with bundles, a later exchange with the same id
    // replaces the earlier one.
    exchangeDataSubTabDict[exchangeDataGroupNameToIndexDict[e->groupNameKey]][e->id] = e;
  }

  Engine::Ref<Shop_View> self(this);
  // Exchange tabs, one per group.
  const bool hasExchanges = !exchangeDataGroupNameList.empty();
  if (exchangeSubToggleGroup) {
    // The tabs are made from the data, so whatever the toggle list held before is dropped first.
    exchangeSubToggleGroup->toggleList.clear();
    for (std::size_t i = 0; i < exchangeDataGroupNameList.size(); ++i) {
      auto* tab = ExchangeEventTab::CreateInstance(exchangeSubToggleGroup->transform());
      if (!tab) continue;
      const auto& list = exchangeDataGroupNameToDataDict[exchangeDataGroupNameList[i]];
      int end = INT_MAX;
      // The tab gets the end time of whichever exchange in its group runs out first.
      for (const auto& e : list) end = std::min(end, e->endTime);
      if (tab->targetLabel) tab->targetLabel->SetText(Translate::T(exchangeDataGroupNameList[i]));
      tab->Setup(end == INT_MAX ? 0 : end);
      exchangeTabs.emplace_back(tab);
      exchangeSubToggleGroup->toggleList.emplace_back(tab);
    }
    if (hasExchanges)
      exchangeSubToggleGroup->Setup(0, [self](int index, bool on) {
        if (self && on) self->OnExchangeSubTab(index);
      });
  }
  // Without exchanges the fourth main tab can't be pressed. This has to happen before the default
  // tab is chosen below, which reads the same flag.
  if (toggleGroup && toggleGroup->toggleList.size() > 3 && toggleGroup->toggleList[3] &&
      toggleGroup->toggleList[3]->button && !hasExchanges)
    toggleGroup->toggleList[3]->button->interactable = false;
  // Bundle sub-tabs.
  if (bundleSubToggleGroup && bundleSubToggleGroup->toggleList.size() == 3) {
    // The position of a toggle is cast straight to BundleSubPage, so the three toggles must stand
    // in the order of the enum values.
    auto& tabs = bundleSubToggleGroup->toggleList;
    if (tabs[0]) tabs[0]->gameObject()->SetActive(!bundleDataDict[BundleSubPage::Event].empty());
    if (tabs[1]) tabs[1]->gameObject()->SetActive(!bundleDataDict[BundleSubPage::Rank].empty());
    // The first visible sub-tab wins. With no event bundles but some rank bundles the loop stops
    // at 1; if no tab is active, the last one is used.
    int first = 2;
    for (int i = 0; i < 3; ++i)
      if (tabs[i] && tabs[i]->gameObject()->activeSelf()) {
        first = i;
        break;
      }
    currBundlePage = static_cast<BundleSubPage>(first);
    bundleSubToggleGroup->Setup(first, [self](int index, bool on) {
      if (self && on) self->OnBundleSubTab(static_cast<BundleSubPage>(index));
    });
  }
  // Main tabs.
  int tab = 0;
  const int count = toggleGroup ? static_cast<int>(toggleGroup->toggleList.size()) : 4;
  // An index outside the toggles falls back to tab 0, as does a tab that can't be pressed: asking
  // for tab 3 while there are no exchanges opens tab 0.
  if (param.defaultMainTabIndex >= 0 && param.defaultMainTabIndex < count) {
    const bool interactable = !toggleGroup || !toggleGroup->toggleList[param.defaultMainTabIndex] ||
                              !toggleGroup->toggleList[param.defaultMainTabIndex]->button ||
                              toggleGroup->toggleList[param.defaultMainTabIndex]->button->interactable;
    if (interactable) tab = param.defaultMainTabIndex;
  }
  if (toggleGroup)
    toggleGroup->Setup(tab, [self](int index, bool on) {
      if (self && on) self->OnMainTab(index);
    });
  // Opens the page directly, so the shop also has contents when there is no toggle group to report
  // a change.
  OnMainTab(tab);
  IAPManager::IsBundleAvailable([self](bool available) {
    // The answer may come after the shop has been closed, so the view is tested before its red
    // dots are touched.
    if (!self) return;
    for (auto& dot : self->freeBundleRedDots) Parts::Show(dot.get(), available);
  }, "FreeBundle");
  if (closeButton) closeButton->Setup([] { ViewController::Show(0); });
}

// Gives back the assets loaded under this view's profile, then leaves the closing itself and
// onComplete to the base view.
void Shop_View::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) {
  RavikCommon::ResourcesController::AddressableManager::ReleaseProfile(ResourceProfileName);
  View::Dismiss(std::move(onComplete), nextViewID);
}

// Switches to a main page: shows its sub-tabs and scroll view, hides those of the others and
// refreshes the contents.
void Shop_View::OnMainTab(int index) {
  // Must come before the cast, which would otherwise turn any number into a page that doesn't
  // exist.
  if (index < 0 || index > 3) return;
  currMainPage = static_cast<MainPage>(index);
  if (bundleSubToggleGroup) bundleSubToggleGroup->gameObject()->SetActive(currMainPage == MainPage::Bundle);
  if (iapSubToggleGroup) iapSubToggleGroup->gameObject()->SetActive(currMainPage == MainPage::IAP);
  if (exchangeSubToggleGroup) exchangeSubToggleGroup->gameObject()->SetActive(currMainPage == MainPage::Exchange);
  // Each page is the scroll view that holds its cell root.
  auto showPage = [](Engine::RectTransform* root, bool on) {
    // Goes two levels up from the cell root. If either level is missing, the page is left as it
    // is.
    Engine::Transform* page = root && root->parent() ? root->parent()->parent() : nullptr;
    if (page) page->gameObject()->SetActive(on);
  };
  showPage(monthlyPassRoot.get(), currMainPage == MainPage::MonthlyPass);
  showPage(bundleCellRoot.get(), currMainPage == MainPage::Bundle);
  showPage(exchangeCellRoot.get(), currMainPage == MainPage::Exchange);
  switch (currMainPage) {
    case MainPage::MonthlyPass: RefreshMonthlyPage(); break;
    case MainPage::Bundle: RefreshBundlePage(); break;
    case MainPage::IAP: IAPManager::GetProductList([](const auto&) {}); break;
    case MainPage::Exchange:
      // No group has been opened yet, so the first is taken; a group chosen earlier is kept when
      // the player returns to this page.
      if (currExchangePageIndex < 0 && !exchangeDataGroupNameList.empty()) currExchangePageIndex = 0;
      RefreshExchangePage();
      break;
  }
}

void Shop_View::OnBundleSubTab(BundleSubPage page) {
  currBundlePage = page;
  RefreshBundlePage();
}

void Shop_View::OnExchangeSubTab(int index) {
  currExchangePageIndex = index;
  RefreshExchangePage();
}

// Shows the loading label and asks for the product list; the cells are built when the answer
// arrives. Until then the old cells stay, since they are returned to the pool inside the callback.
void Shop_View::RefreshMonthlyPage() {
  Parts::Show(monthlyPassLoadingLabel.get(), true);
  Engine::Ref<Shop_View> self(this);
  IAPManager::GetProductList([self](const std::vector<Data::IAPProductDataPtr>& products) {
    if (!self) return;
    Parts::Show(self->monthlyPassLoadingLabel.get(), false);
    ReturnToPool(self->monthlyPassCellDict, self->monthlyPassCellPool);
    for (const auto& p : products) {
      if (!p || !p->IsMonthPass()) continue;
      auto* cell = PopCell(self->monthlyPassCellPool, self->monthlyPassRoot.get());
      if (!cell) break;
      // Remembers the cell next to the offer, so that the detail popup can grow out of the one
      // that was tapped.
      Engine::Ref<Engine::Component> tapped(cell);
      cell->Setup(p, [self, tapped](const Offer& offer) {
        if (!self) return;
        self->lastTappedCell = tapped;
        self->ShowProductDetailPopUp(offer);
      }, true);
      self->monthlyPassCellDict[p->id] = Engine::Ref<MonthlyPassProductCell>(cell);
    }
  });
}

// Gives a sub-page's bundles in display order, or an empty list when it has none.
std::vector<Data::BundleDataPtr> Shop_View::BundlesOf(BundleSubPage page) const {
  std::vector<Data::BundleDataPtr> list;
  auto it = bundleDataDict.find(page);
  if (it == bundleDataDict.end()) return list;
  for (const auto& [id, b] : it->second) list.push_back(b);
  // Weight order first (the map is by id), then the sub-page's own key, highest first.
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->weight > b->weight; });
  // Being stable, this sort keeps the weight order among equal keys. Regular bundles with type and
  // weight (3, 1), (1, 9) and (3, 5) come out as (3, 5), (3, 1), (1, 9).
  std::stable_sort(list.begin(), list.end(), [page](const auto& a, const auto& b) {
    switch (page) {
      case BundleSubPage::Regular: return a->type > b->type;
      case BundleSubPage::Rank: return a->rankRequire > b->rankRequire;
      case BundleSubPage::Event: return a->endTime > b->endTime;
    }
    return false;
  });
  return list;
}

// Rebuilds the bundle page from scratch. The shown cells go to the pool first, so PopCell can hand
// them out again for the new sub-page.
void Shop_View::RefreshBundlePage() {
  ReturnToPool(bundleCellDict, bundleCellPool);
  Engine::Ref<Shop_View> self(this);
  for (const auto& b : BundlesOf(currBundlePage)) {
    auto* cell = PopCell(bundleCellPool, bundleCellRoot.get());
    if (!cell) break;
    Engine::Ref<Engine::Component> tapped(cell);
    cell->Setup_Lazy(b, [self, tapped](const Offer& offer) {
      if (!self) return;
      // Must be set before the popup is opened, which reads it to find its starting position.
      self->lastTappedCell = tapped;
      self->ShowProductDetailPopUp(offer);
    }, true);
    bundleCellDict[b->id] = Engine::Ref<BundleProductCell>(cell);
  }
}

// Gives a group's exchanges, heaviest first; equal weights stay in id order, the order of the map.
// An unknown index such as -1 gives an empty list, which clears the page and hides the currency
// panel.
API::Exchanges Shop_View::ExchangesOf(int index) const {
  API::Exchanges list;
  auto it = exchangeDataSubTabDict.find(index);
  if (it == exchangeDataSubTabDict.end()) return list;
  for (const auto& [id, e] : it->second) list.push_back(e);
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->weight > b->weight; });
  return list;
}

// Fills the page for the current group. Unlike the other pages, a tap here goes to Exchange
// without a detail popup in between.
void Shop_View::RefreshExchangePage() {
  ReturnToPool(exchangeCellDict, exchangeCellPool);
  Engine::Ref<Shop_View> self(this);
  for (const auto& e : ExchangesOf(currExchangePageIndex)) {
    auto* cell = PopCell(exchangeCellPool, exchangeCellRoot.get());
    if (!cell) break;
    Engine::Ref<Engine::Component> tapped(cell);
    cell->Setup(e, [self, tapped](const Offer& offer) {
      if (!self) return;
      self->lastTappedCell = tapped;
      self->Exchange(offer);
    }, false);
    exchangeCellDict[e->id] = Engine::Ref<ExchangeProductCell>(cell);
  }
  // The currency depends on the group, so the panel has to follow each rebuild.
  RefreshCurrencyPanel();
}

// Shows how much the player owns of the page's currency. It is read from the first exchange in
// display order, so one currency stands for the whole group.
void Shop_View::RefreshCurrencyPanel() {
  const auto list = ExchangesOf(currExchangePageIndex);
  Parts::Show(exchangeCurrencyPanel.get(), !list.empty());
  if (list.empty() || !list.front()->cost) return;
  const int subID = list.front()->cost->subID;
  // The inventory is reached only when the runtime data exists; without it, or without the item,
  // the label reads 0.
  auto inventory = RuntimeData::InstanceExist() ? RuntimeData::Inventory() : nullptr;
  auto owned = inventory ? inventory->GetInventoryItem(static_cast<GameEnum::ItemType>(kEventItemType), subID) : nullptr;
  if (exchangeCurrencyLabel) exchangeCurrencyLabel->SetText(std::to_string(owned ? owned->quantity : 0));
  if (exchangeCurrencyIcon)
    exchangeCurrencyIcon->SetSprite(Parts::ItemSpriteOrDefault(static_cast<GameEnum::ItemType>(kEventItemType), subID));
}

// Opens the detail popup for an offer and gives it the matching way to buy. The buy callback tests
// the view, as the shop may be gone when it runs.
void Shop_View::ShowProductDetailPopUp(const Offer& offer) {
  if (!offer) return;
  ProductDetail_View::Param detail;
  detail.product = offer;
  Engine::Ref<Shop_View> self(this);
  // The offer's real type decides: store products go through the store purchase, everything else
  // through PurchaseBundle, which in turn ignores offers that aren't bundles.
  if (std::dynamic_pointer_cast<Data::IAPProductData>(offer))
    detail.purchaseButtonOnClick = [self](const Offer& o) {
      if (self) self->PurchaseStoreProduct(o);
    };
  else
    detail.purchaseButtonOnClick = [self](const Offer& o) {
      if (self) self->PurchaseBundle(o);
    };
  // If the cell's transform isn't a RectTransform the cast gives null, and the popup grows from
  // its default position.
  if (lastTappedCell) detail.masterRoot = Engine::Ref<Engine::RectTransform>(dynamic_cast<Engine::RectTransform*>(lastTappedCell->transform()));
  // The any must hold exactly ProductDetail_View::Param; with another type the popup would fall
  // back to an empty product.
  ViewController::ShowPopupView(kProductDetailViewId, std::any(detail), false);
}

// Updates the purchase limit on the cell showing this id, without rebuilding the page. Bundles are
// searched first, then month passes, then products, and the first hit ends the search; an id with
// no cell on show changes nothing.
void Shop_View::RefreshLimit(const std::string& id) {
  if (auto it = bundleCellDict.find(id); it != bundleCellDict.end() && it->second) return it->second->UpdatePurchaseLimit();
  if (auto it = monthlyPassCellDict.find(id); it != monthlyPassCellDict.end() && it->second)
    return it->second->UpdatePurchaseLimit();
  if (auto it = productCellDict.find(id); it != productCellDict.end() && it->second) it->second->UpdatePurchaseLimit();
}

// Buys a bundle in two steps: PurchaseItem gets the cost first, and its callback sends the
// purchase request. A bundle without a cost passes a default-built ItemData.
void Shop_View::PurchaseBundle(const Offer& offer) {
  auto bundle = std::dynamic_pointer_cast<Data::BundleData>(offer);
  if (!bundle) return;
  Engine::Ref<Shop_View> self(this);
  // The callbacks carry a copy of the id, so they don't need the offer to stay around.
  const std::string id = bundle->id;
  GameController::PurchaseItem(bundle->cost ? *bundle->cost : Data::ItemData{}, [self, id] {
    std::make_shared<API::API_PurchaseBundle>(id, [self, id] {
      if (!self) return;
      self->RefreshLimit(id);
      // The free bundle has just been taken, so its red dots go out without another availability
      // query.
      if (id == "FreeBundle")
        for (auto& dot : self->freeBundleRedDots) Parts::Show(dot.get(), false);
    })->Request(true);
  }, "", true);
}

// Buys a store product: the server is asked first, and the store purchase starts in the callback
// of that request. Offers of another type are ignored.
void Shop_View::PurchaseStoreProduct(const Offer& offer) {
  auto product = std::dynamic_pointer_cast<Data::IAPProductData>(offer);
  if (!product) return;
  Engine::Ref<Shop_View> self(this);
  const std::string id = product->id;
  std::make_shared<API::API_TryPurchaseIAP>(id, [self, id] {
    IAPManager::PurchaseItem(id, [self, id](bool ok) {
      // Comes before the result is looked at, so a failure after the shop has closed shows no
      // message.
      if (!self) return;
      if (!ok) {
        GameController::ShowQuickMessage(Translate::T("ServerErrorMessage/IAPNotAvailable"));
        return;
      }
      self->RefreshLimit(id);
    });
  })->Request(true);
}

// Trades event items for an offer. An offer of another type or without a cost is ignored; then the
// balance is checked, and after it the limit.
void Shop_View::Exchange(const Offer& offer) {
  auto exchange = std::dynamic_pointer_cast<Data::ExchangeData>(offer);
  if (!exchange || !exchange->cost) return;
  auto inventory = RuntimeData::InstanceExist() ? RuntimeData::Inventory() : nullptr;
  auto owned = inventory ? inventory->GetInventoryItem(static_cast<GameEnum::ItemType>(kEventItemType), exchange->cost->subID)
                         : nullptr;
  // A missing item counts as too few. Owning 5 at a cost of 10 shows the message with the item's
  // name and stops; owning exactly 10 goes on.
  if (!owned || owned->quantity < exchange->cost->quantity) {
    const std::string name = GameCommon::GetItemText(static_cast<GameEnum::ItemType>(kEventItemType), exchange->cost->subID);
    GameController::ShowQuickMessage(Translate::T("Dialog/InsufficientItem", name));
    return;
  }
  // An unlimited exchange runs too; only a used-up limit stops it.
  if (exchange->limitedCount > 0 && exchange->RemainPurchaseCount() <= 0) return;
  Engine::Ref<Shop_View> self(this);
  const std::string id = exchange->id;
  GameController::EventItemExchange(exchange, owned, [self, id] {
    if (!self) return;
    // The player may have changed groups meanwhile, in which case the cell is no longer in the
    // dictionary and needs no update.
    if (auto it = self->exchangeCellDict.find(id); it != self->exchangeCellDict.end() && it->second)
      it->second->UpdatePurchaseLimit();
    // The balance has changed, but a hidden panel is left alone, because refreshing it could show
    // it again.
    if (self->exchangeCurrencyPanel && self->exchangeCurrencyPanel->activeSelf()) self->RefreshCurrencyPanel();
  });
}

}  // namespace Game
