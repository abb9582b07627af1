/*
 * Drives a shop screen with five tabs: passes, character offers, bundles, gacha and gems. Setup
 * sorts the given bundles, binds the coin cells, opens a tab and requests the gacha list.
 * RefreshShopView switches the panels and, except on the gacha tab, asks IAPManager for products
 * and fills the page when they arrive. Taps on cells lead to the purchase handlers, and
 * UpdatePurchaseLimit then refreshes the bought cell and the dots. Ordinary and ad pulls share the
 * gachaing flag, which blocks a second pull until the draw screen ends or the server refuses.
 */
#include "Programme/ViewController/Shop/Shop_View_Korvane.h"

#include <algorithm>
#include <cctype>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/Gacha/GachaRequests.h"
#include "Programme/API/Shop/ShopRequests.h"
#include "Programme/Advertisement/AdvertisementManager.h"
#include "Programme/Core/Controller/GameBase_Project.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/IAPManager.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/UserData.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "Programme/UI/Items/ItemWidgetParts.h"
#include "Programme/ViewController/Battle/GamePlay_View.h"
#include "Programme/ViewController/Home/HomeLinks.h"
#include "Programme/ViewController/Home/NavigationBar_View.h"
#include "Programme/ViewController/Tutorial/Narrative_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/World.h"
#include "combat/GamePlay/Scripts/Character/Control/CharacterControl.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"

namespace Game {

namespace Parts = ItemWidgetParts;
using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;
using Offer = std::shared_ptr<Data::ProductDataBase>;

namespace {

constexpr int kBattleViewId = 1001;
constexpr int kLuckyDrawViewId = 10003;
constexpr int kGachaPoolViewId = 98;

std::string Lower(std::string s) {
  // The character is taken as unsigned char because std::tolower is undefined for negative values,
  // which a plain char can hold for non-ASCII bytes.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
// The search is case-sensitive, so callers pass the id through Lower and give the part in lower
// case: "CoinFree" becomes "coinfree" and then matches "free".
bool Has(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

// Null while no runtime data exists. Callers then show 0 gems or treat the player as one who does
// not skip ads.
const Data::UserData* User() { return RuntimeData::InstanceExist() ? RuntimeData::UserData().get() : nullptr; }

// A request that also tells the screen when the server refused it, so guards and covers fall.
template <class Request>
class ReleasingRequest : public Request {
 public:
  // The first argument is the refusal callback; the rest are forwarded unchanged to the wrapped
  // request's constructor.
  template <class... A>
  explicit ReleasingRequest(std::function<void()> onRefused, A&&... args)
      : Request(std::forward<A>(args)...), onRefused_(std::move(onRefused)) {}

 protected:
  void OnErrorCodeRecevied(int code, const Engine::JSONNode& json) override {
    Request::OnErrorCodeRecevied(code, json);
    // The member is emptied before the call, so the callback runs at most once even if a second
    // error code arrives. The base class has already handled the error by then.
    if (auto f = std::exchange(onRefused_, {})) f();
  }

 private:
  std::function<void()> onRefused_;
};

// Tutorial main steps 1 to 8 leave the dots alone.
bool DotsFrozenByTutorial() {
  if (!TutorialManager::IsInTutorial()) return false;
  const int step = static_cast<int>(TutorialManager::CurrentStep());
  return step >= 1 && step <= 8;
}

}  // namespace

// ---- offer choice

Shop_View_Korvane::Bundles Shop_View_Korvane::SortedByWeight(const Bundles& bundles) {
  // Null entries are dropped here, which lets Setup read each bundle's id without a check. The
  // stable sort keeps bundles of equal weight in their given order: weights 5, 9, 5 become 9, then
  // the first 5, then the second.
  Bundles sorted;
  for (const auto& b : bundles)
    if (b) sorted.push_back(b);
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a->weight > b->weight; });
  return sorted;
}

// Keeps the given order and drops products with no purchases left, so a sold-out offer disappears
// the next time the page is filled.
Shop_View_Korvane::Products Shop_View_Korvane::CharacterOffers(const Products& products) {
  Products offers;
  for (const auto& p : products)
    if (p && p->IsInCharacterTab() && p->RemainPurchaseCount() > 0) offers.push_back(p);
  return offers;
}

// Bundles come first in their weight order, followed by store products in the order received. Both
// need "bundle" in the id, in either case. A store product must also have purchases left and not
// belong to the character tab, so the same product is not offered on both pages.
std::vector<Offer> Shop_View_Korvane::BundleOffers(const Bundles& bundlesByWeight, const Products& products) {
  std::vector<Offer> offers;
  for (const auto& b : bundlesByWeight)
    if (b && Has(Lower(b->id), "bundle")) offers.push_back(b);
  for (const auto& p : products)
    if (p && Has(Lower(p->id), "bundle") && p->RemainPurchaseCount() > 0 && !p->IsInCharacterTab()) offers.push_back(p);
  return offers;
}

// Works in two passes. The first collects ids to hide: a product with a hideID that can still be
// bought hides the product named by its own id up to the last underscore. For example
// "gem_5_first" hides "gem_5". Once "gem_5_first" reaches its limit it no longer hides anything,
// so "gem_5" is listed and "gem_5_first" is dropped by the second pass. The text of hideID is not
// compared; it only has to be non-empty.
Shop_View_Korvane::Products Shop_View_Korvane::GemOffers(const Products& products) {
  std::vector<std::string> skip;
  for (const auto& p : products) {
    if (!p || p->hideID.empty() || p->PurchaseLimitReached()) continue;
    const auto cut = p->id.rfind('_');
    // An id with no underscore, or whose only underscore is its first character, leaves no usable
    // prefix and hides nothing.
    if (cut != std::string::npos && cut != 0) skip.push_back(p->id.substr(0, cut));
  }
  Products offers;
  for (const auto& p : products) {
    if (!p || p->PurchaseLimitReached() || p->IsMonthPass()) continue;
    if (std::find(skip.begin(), skip.end(), p->id) != skip.end()) continue;
    const std::string id = Lower(p->id);
    if (Has(id, "bundle") || !Has(id, "gem")) continue;
    offers.push_back(p);
  }
  return offers;
}

// ---- covers

void Shop_View_Korvane::ShowPurchaseCover() {
  // The flag records that this view raised the cover, so Dismiss can lower it if the view goes
  // away before an answer.
  purchaseCoverUp = true;
  if (auto* root = GameBase_Project::Instance()) root->ShowPurchaseCover();
}
void Shop_View_Korvane::ClosePurchaseCover() {
  purchaseCoverUp = false;
  if (auto* root = GameBase_Project::Instance()) root->ClosePurchaseCover();
}
void Shop_View_Korvane::ShowLoadingCover() {
  loadingCoverUp = true;
  if (auto* root = GameBase_Project::Instance()) root->ShowLoading();
}
void Shop_View_Korvane::CloseLoadingCover() {
  loadingCoverUp = false;
  if (auto* root = GameBase_Project::Instance()) root->CloseLoading();
}

// ---- life cycle

void Shop_View_Korvane::Setup(const std::any& obj) {
  // The pointer form of any_cast gives null instead of throwing when the argument is empty or of
  // another type. The view then opens with default parameters rather than those of its previous
  // opening.
  if (const auto* given = std::any_cast<Param>(&obj))
    param = *given;
  else
    param = Param{};
  // The battle may be the last view or still the current one at this moment, so either id counts.
  // The result decides whether the close button is shown and what CloseToBattle does.
  openedFromBattle = ViewController::GetLastViewId() == kBattleViewId || ViewController::CurrentViewId() == kBattleViewId;
  bundleList = SortedByWeight(param.bundleList);
  bundleDataDict.clear();
  // emplace keeps the first entry for an id. As the list is already sorted, the heaviest bundle
  // wins if an id occurs twice.
  for (const auto& b : bundleList) bundleDataDict.emplace(b->id, b);
  SetupCoinCells();
  // Brings an out-of-range tab back to a real one: -1 opens tab 0 and 7 opens tab 4.
  int tab = std::clamp(param.defaultMainTabIndex, 0, 4);
  if (toggleGroup) {
    static constexpr const char* kTabTerms[] = {"ShopRelated/Tab_MonthlyPass", "ShopRelated/Tab_Character",
                                                "ShopRelated/Tab_Bundle", "ShopRelated/Tab_Gacha", "ShopRelated/Tab_IAP"};
    // Stops at five because that is the length of kTabTerms; further toggles keep their own text.
    for (std::size_t i = 0; i < toggleGroup->toggleList.size() && i < 5; ++i)
      if (toggleGroup->toggleList[i] && toggleGroup->toggleList[i]->targetLabel)
        toggleGroup->toggleList[i]->targetLabel->SetText(Translate::T(kTabTerms[i]));
    Engine::Ref<Shop_View_Korvane> self(this);
    toggleGroup->Setup(tab, [self](int index, bool toOn) {
      if (self && toOn) self->OnMainTabToggle(index);
    });
  }
  // Called directly as well, so the first page is laid out even when no toggle group is assigned.
  OnMainTabToggle(tab);
  // Runs before the gacha list is requested, because SetupGachaButtons reads the tutorial sub-step
  // that this call may advance to decide whether the tutorial button appears.
  if (TutorialManager::IsInTutorial()) SetupGachaTutorial();
  RefreshGachaDataList();
  Parts::Show(monthlyPassObject.get(), true);
  Parts::Show(bundleCellObject.get(), true);
  if (GemLabel) {
    const Data::UserData* user = User();
    GemLabel->SetText(std::to_string(user ? user->TotalGem() : 0) + "<sprite name=\"TopPanelGem\">");
  }
  // Clears a guard left over from an earlier opening, which would otherwise block pulls.
  gachaing = false;
  if (closeButton) {
    Parts::Show(closeButton.get(), openedFromBattle);
    Engine::Ref<Shop_View_Korvane> self(this);
    closeButton->Setup([self] {
      if (self) self->CloseToBattle();
    });
  }
}

void Shop_View_Korvane::Show(std::function<void()> onComplete) {
  // Walks in from a fifth of its height below its place while it fades in.
  auto* rt = dynamic_cast<Engine::RectTransform*>(transform());
  const Engine::Vector2 place = rt ? rt->anchoredPosition() : Engine::Vector2{0, 0};
  const float drop = rt ? rt->rect().height * 0.2f : 0;
  if (selfCanvasGroup) selfCanvasGroup->alpha = 0;
  Engine::Ref<Shop_View_Korvane> self(this);
  // The view reference is tested on every tick because the view can be gone before the quarter
  // second ends; the raw transform pointer is used only after that test.
  Engine::Tween::Value(0, 1, 0.25f, [self, rt, place, drop](float t) {
    if (!self) return;
    if (self->selfCanvasGroup) self->selfCanvasGroup->alpha = t;
    // Cubic ease-out: fast at first, slowing towards the end. With a height of 1000 the drop is
    // 200; at t = 0.5, k is 0.875 and the view is still 25 below its place, and at t = 1 it rests
    // exactly there.
    const float k = 1 - (1 - t) * (1 - t) * (1 - t);
    if (rt) rt->SetAnchoredPosition({place.x, place.y - drop * (1 - k)});
  })
      .SetUpdate(true)
      .SetTarget(static_cast<const Engine::Object*>(this))
      .OnComplete([onComplete = std::move(onComplete)] {
        if (onComplete) onComplete();
      });
}

// Lowers only the covers this view raised itself, since they live on the game root and would
// outlast the view. The base class runs last and receives the completion callback.
void Shop_View_Korvane::Dismiss(std::function<void()> onComplete, ViewIdentifier nextViewID) {
  RavikCommon::ResourcesController::AddressableManager::ReleaseProfile(ResourceProfileName);
  if (purchaseCoverUp) ClosePurchaseCover();
  if (loadingCoverUp) CloseLoadingCover();
  View::Dismiss(std::move(onComplete), nextViewID);
}

void Shop_View_Korvane::OnMainTabToggle(int index) {
  // The range check must stay ahead of the cast below, which turns the tab position straight into
  // a MainPage.
  if (index < 0 || index > 4) return;
  if (toggleGroup && index < static_cast<int>(toggleGroup->toggleList.size())) toggleGroup->OnToggle(index, true, true);
  currMainPage = static_cast<MainPage>(index);
  RefreshShopView();
}

// The panels are mutually exclusive: each is shown or hidden by comparing it with the one given
// type, so no earlier panel stays visible.
void Shop_View_Korvane::SwitchCellTypePanels(CellType type) {
  Parts::Show(monthlyPassRootBase.get(), type == CellType::MonthlyPass);
  Parts::Show(characterRootBase.get(), type == CellType::Character);
  Parts::Show(bundleRootBase.get(), type == CellType::Bundle);
  Parts::Show(gachaRootBase.get(), type == CellType::Gahca);
  Parts::Show(currencyRootBase.get(), type == CellType::Currency);
}

void Shop_View_Korvane::RefreshShopView() {
  // Each refresh takes a new number, and an answer is used only if its number is still the latest.
  // If the player goes from tab 0 to tab 2 before the first list arrives, that list carries the
  // older number and is ignored. A repeated refresh of the same page also makes the earlier answer
  // stale.
  const std::uint64_t token = ++pageToken_;
  Engine::Ref<Shop_View_Korvane> self(this);
  // Only the answer for the page still chosen is laid out.
  auto onList = [self, token](void (Shop_View_Korvane::*fill)(const Products&)) {
    return [self, token, fill](const std::vector<Data::IAPProductDataPtr>& products) {
      if (self && self->pageToken_ == token) ((*self).*fill)(products);
    };
  };
  switch (currMainPage) {
    case MainPage::MonthlyPass:
      SwitchCellTypePanels(CellType::MonthlyPass);
      // The panel just chosen is hidden again until its products arrive, and RefreshMonthlyPage
      // shows it. The character page works the same way, while the bundle and gem panels stay
      // visible during the wait.
      Parts::Show(monthlyPassRootBase.get(), false);
      IAPManager::GetProductList(onList(&Shop_View_Korvane::RefreshMonthlyPage));
      break;
    case MainPage::Character:
      SwitchCellTypePanels(CellType::Character);
      Parts::Show(characterRootBase.get(), false);
      IAPManager::GetProductList(onList(&Shop_View_Korvane::RefreshCharacterPage));
      break;
    case MainPage::Bundle:
      SwitchCellTypePanels(CellType::Bundle);
      IAPManager::GetProductList(onList(&Shop_View_Korvane::RefreshBundlePage));
      break;
    case MainPage::Gacha:
      SwitchCellTypePanels(CellType::Gahca);
      // Opening this tab moves the tutorial on to the summon button, but only up to this step;
      // later steps must not have their focus pulled back here.
      if (TutorialManager::IsInTutorial() &&
          static_cast<int>(TutorialManager::CurrentStep()) <= static_cast<int>(TutorialManager::TutorialStep::LeaveStageAndStartGacha))
        SetupGachaTutorial();
      break;
    case MainPage::IAP:
      SwitchCellTypePanels(CellType::Currency);
      IAPManager::GetProductList(onList(&Shop_View_Korvane::RefreshGemPage));
      break;
  }
}

// Remembers the tapped cell before handling the offer. Both references are held as Engine::Ref,
// and the view is tested first because a tap callback can outlive it.
ProductCallback Shop_View_Korvane::TapCallback(Engine::Component* cell) {
  Engine::Ref<Shop_View_Korvane> self(this);
  Engine::Ref<Engine::Component> tapped(cell);
  return [self, tapped](const Offer& offer) {
    if (!self) return;
    self->lastTappedCell = tapped;
    self->ShowProductDetailPopUp(offer);
  };
}

// Replaces a page's cells. Old cells go back to the pool or are destroyed, the pool is topped up
// to the number needed, and each offer then gets a cell in order. The dictionary ends up keyed by
// offer id, which is how UpdatePurchaseLimit finds a cell later. Each page passes its own
// dictionary and pool, so cells do not wander between pages.
void Shop_View_Korvane::RebuildBundleCells(std::map<std::string, Engine::Ref<BundleProductCell>>& dict,
                                           std::vector<Engine::Ref<BundleProductCell>>& pool, Engine::RectTransform* root,
                                           const std::vector<Offer>& offers) {
  for (auto& [id, cell] : dict) {
    if (!cell) continue;
    // A cell built from an offer's own template has a layout that fits only that offer, so it is
    // destroyed rather than reused.
    if (cell->excludeFromPool) {
      Engine::Destroy(cell->gameObject());
    } else {
      cell->gameObject()->SetActive(false);
      pool.push_back(cell);
    }
  }
  dict.clear();
  std::size_t pooled = 0;
  for (const auto& offer : offers) {
    auto product = std::dynamic_pointer_cast<Data::IAPProductData>(offer);
    // Counts the offers that use the standard cell. With five offers, two of which name their own
    // template, the pool must hold three.
    if (!product || product->overridePrefabPath.empty()) ++pooled;
  }
  while (pool.size() < pooled) {
    auto* cell = BundleProductCell::CreateInstance(root);
    // Without this exit a failed creation would loop forever, since the pool would never grow.
    // Offers left without a cell are passed over below.
    if (!cell) break;
    cell->gameObject()->SetActive(false);
    pool.emplace_back(cell);
  }
  for (const auto& offer : offers) {
    if (!offer) continue;
    BundleProductCell* cell = nullptr;
    auto product = std::dynamic_pointer_cast<Data::IAPProductData>(offer);
    if (product && !product->overridePrefabPath.empty()) {
      cell = RavikCommon::ResourcesController::Create<BundleProductCell>(product->overridePrefabPath, root);
      if (!cell) {
        RavikCommon::EditorDebug::LogWarning("Shop: no cell template at " + product->overridePrefabPath);
        continue;
      }
      cell->excludeFromPool = true;
    } else {
      // Pool entries can have become null since they were stored, so this keeps taking from the
      // back until it finds a live cell or the pool is empty.
      while (!cell && !pool.empty()) {
        cell = pool.back().get();
        pool.pop_back();
      }
      if (!cell) continue;
      cell->transform()->SetParent(root, false);
    }
    // Pooled cells come back in no useful order. Moving each one to the end as it is filled makes
    // the order on screen match the order of the offers.
    cell->transform()->SetAsLastSibling();
    cell->gameObject()->SetActive(true);
    cell->Setup_Lazy(offer, TapCallback(cell), true);
    dict[offer->id] = Engine::Ref<BundleProductCell>(cell);
  }
}

void Shop_View_Korvane::RefreshMonthlyPage(const Products& products) {
  // Forever-pass cells come from per-product templates and are not pooled, so they are destroyed
  // and built afresh on each fill.
  for (auto& [id, cell] : foreverPassCellDict)
    if (cell) Engine::Destroy(cell->gameObject());
  foreverPassCellDict.clear();
  Engine::Ref<Shop_View_Korvane> self(this);
  std::vector<Offer> monthPasses;
  for (const auto& p : products) {
    if (!p) continue;
    if (p->IsForeverPass()) {
      // A forever pass has no standard cell to fall back on, so one without a template path is not
      // shown.
      if (p->overridePrefabPath.empty()) continue;
      // A pass that has reached its limit is placed under the owned root, apart from those still
      // for sale.
      Engine::RectTransform* parent = p->PurchaseLimitReached() ? ownedPassRoot.get() : monthlyPassRoot.get();
      auto* cell = RavikCommon::ResourcesController::Create<ForeverPassProductCell>(p->overridePrefabPath, parent);
      if (!cell) {
        RavikCommon::EditorDebug::LogWarning("Shop: no forever pass template at " + p->overridePrefabPath);
        continue;
      }
      cell->transform()->SetAsLastSibling();
      cell->gameObject()->SetActive(true);
      cell->Setup(p, [self](const Offer& offer) {
        if (self) self->ShowProductDetailPopUp(offer);
      });
      foreverPassCellDict[p->id] = Engine::Ref<ForeverPassProductCell>(cell);
    } else if (p->IsMonthPass()) {
      monthPasses.push_back(p);
    }
  }
  // Ordinary month passes use the shared bundle cells. The panel is shown only after this call, so
  // the player does not see a half-built page.
  RebuildBundleCells(monthlyPassCellDict, monthlyPassCellPool, monthlyPassRoot.get(), monthPasses);
  Parts::Show(monthlyPassRootBase.get(), true);
}

void Shop_View_Korvane::RefreshCharacterPage(const Products& products) {
  std::vector<Offer> offers;
  for (const auto& p : CharacterOffers(products)) offers.push_back(p);
  // Decided from the filtered list, so the message also appears when character offers exist but
  // are all used up.
  Parts::Show(noCharacterBundleThxMessageObj.get(), offers.empty());
  RebuildBundleCells(characterCellDict, characterCellPool, characterCellRoot.get(), offers);
  Parts::Show(characterRootBase.get(), true);
}

void Shop_View_Korvane::RefreshBundlePage(const Products& products) {
  // Combines the bundles stored by Setup with the store products just received; the former are not
  // requested again here.
  const std::vector<Offer> offers = BundleOffers(bundleList, products);
  Parts::Show(noBundleThxMessageObj.get(), offers.empty());
  RebuildBundleCells(bundleCellDict, bundleCellPool, bundleCellRoot.get(), offers);
}

void Shop_View_Korvane::RefreshGemPage(const Products& products) {
  // The shown cells return to the pool before the new offers are counted, so a refresh with no
  // more offers than before creates no new cells.
  for (auto& [id, cell] : gemCellDict) {
    if (!cell) continue;
    cell->gameObject()->SetActive(false);
    productCellPool.push_back(cell);
  }
  gemCellDict.clear();
  const Products offers = GemOffers(products);
  while (productCellPool.size() < offers.size()) {
    auto* cell = CurrencyProductCell::CreateInstance(gemRoot.get());
    if (!cell) break;
    cell->gameObject()->SetActive(false);
    productCellPool.emplace_back(cell);
  }
  for (const auto& p : offers) {
    CurrencyProductCell* cell = nullptr;
    while (!cell && !productCellPool.empty()) {
      cell = productCellPool.back().get();
      productCellPool.pop_back();
    }
    // The pool was topped up beforehand, so running dry means that creating a cell failed; the
    // remaining offers could not get one either.
    if (!cell) break;
    cell->transform()->SetAsLastSibling();
    cell->gameObject()->SetActive(true);
    cell->Setup(p, TapCallback(cell), true);
    gemCellDict[p->id] = Engine::Ref<CurrencyProductCell>(cell);
  }
}

// ---- purchases

void Shop_View_Korvane::ShowProductDetailPopUp(const Offer& offer) {
  // The concrete type of the offer picks the route: a store product goes through the platform
  // purchase, a bundle is paid for with items. An offer of another type, or a null one, does
  // nothing.
  if (auto product = std::dynamic_pointer_cast<Data::IAPProductData>(offer))
    IAPProductCellPurchaseOnClickHandle(product);
  else if (std::dynamic_pointer_cast<Data::BundleData>(offer))
    BundleCellPurchaseOnClickHandle(offer);
}

// The server is asked first, and the store purchase starts only from its answer. The cover goes up
// before the request and comes down at either end: when the server refuses, or when the store
// reports success or failure.
void Shop_View_Korvane::IAPProductCellPurchaseOnClickHandle(const Data::IAPProductDataPtr& product) {
  if (!product) return;
  ShowPurchaseCover();
  Engine::Ref<Shop_View_Korvane> self(this);
  const std::string id = product->id;
  auto release = [self] {
    if (self) self->ClosePurchaseCover();
  };
  std::make_shared<ReleasingRequest<API::API_TryPurchaseIAP>>(release, id, [self, id] {
    IAPManager::PurchaseItem(id, [self, id](bool isSuccess) {
      if (!self) return;
      self->ClosePurchaseCover();
      if (!isSuccess) {
        GameController::ShowQuickMessage(Translate::T("ServerErrorMessage/InvalidTransaction"));
        return;
      }
      self->UpdatePurchaseLimit(id);
      // The gem page is filled again because a purchase can change which products it lists, as
      // when an offer reaches its limit and stops hiding another.
      if (self->currMainPage == MainPage::IAP) self->RefreshShopView();
      self->SetupGachaButtons();
    });
  })->Request(true);
}

void Shop_View_Korvane::BundleCellPurchaseOnClickHandle(const Offer& offer) {
  auto bundle = std::dynamic_pointer_cast<Data::BundleData>(offer);
  if (!bundle) return;
  Engine::Ref<Shop_View_Korvane> self(this);
  const std::string id = bundle->id;
  // A bundle without a cost is charged as a default item, so it goes through the same payment step
  // as the rest.
  const Data::ItemData cost = bundle->cost ? *bundle->cost : Data::ItemData{};
  // The purchase request is sent only from the payment callback, and the cell is refreshed only
  // once the server has answered.
  GameController::PurchaseItem(cost, [self, id] {
    std::make_shared<API::API_PurchaseBundle>(id, [self, id] {
      if (self) self->UpdatePurchaseLimit(id);
    })->Request(true);
  }, "", true);
}

// Claims a bundle in return for watching an ad. Players who skip ads claim at once, without a
// video. The tracking call is made on both routes, after the claim, with a key such as
// "FreeBundle_CoinFree".
void Shop_View_Korvane::FreeBundleAdPurchaseOnClickHandle(const Data::BundleDataPtr& bundle) {
  if (!bundle) return;
  Engine::Ref<Shop_View_Korvane> self(this);
  const std::string id = bundle->id;
  const std::string key = "FreeBundle_" + id;
  auto claim = [self, id] {
    // The server's answer carries the balances; nothing is lowered here.
    std::make_shared<API::API_PurchaseBundle>(id, [self, id] {
      if (self) self->UpdatePurchaseLimit(id);
    })->Request(true);
  };
  const Data::UserData* user = User();
  if (user && user->IsSkipAds()) {
    claim();
    AdvertisementManager::TrackingAdsEvent(key);
    return;
  }
  AdvertisementManager::ShowRewardVideo([claim, key] {
    claim();
    AdvertisementManager::TrackingAdsEvent(key);
  }, key);
}

// Binds the coin cells placed in the scene to bundles by their product id. It runs again after
// each purchase update, so the dictionary is rebuilt from scratch. A cell whose id has no bundle
// is left unbound but is still recorded.
void Shop_View_Korvane::SetupCoinCells() {
  coinCellDict.clear();
  Engine::Ref<Shop_View_Korvane> self(this);
  for (auto& cell : coinCells) {
    if (!cell) continue;
    const std::string id = cell->overrideProductID;
    auto it = bundleDataDict.find(id);
    if (!id.empty() && it != bundleDataDict.end()) {
      Engine::Ref<CurrencyProductCell> tapped = cell;
      // An id containing "free" sends the tap to the ad route instead of the paid one.
      const bool free = Has(Lower(id), "free");
      cell->Setup(it->second, [self, tapped, free](const Offer& offer) {
        if (!self) return;
        self->lastTappedCell = tapped;
        if (free)
          self->FreeBundleAdPurchaseOnClickHandle(std::dynamic_pointer_cast<Data::BundleData>(offer));
        else
          self->ShowProductDetailPopUp(offer);
      }, true);
    }
    coinCellDict[id] = cell;
  }
  // The dots follow the first coin cell: they light only while both that cell and its ad button
  // are active, so the first entry in the scene list must be the free one.
  const bool toOn = !coinCells.empty() && coinCells[0] && coinCells[0]->gameObject()->activeSelf() &&
                    coinCells[0]->AdPurchaseButton && coinCells[0]->AdPurchaseButton->gameObject()->activeSelf();
  SetFreeCoinRedDots(toOn);
}

void Shop_View_Korvane::SetFreeCoinRedDots(bool toOn) {
  if (DotsFrozenByTutorial()) return;
  // The second coin cell is shown exactly when the free offer is not available, so it takes the
  // place of the first.
  if (coinCells.size() > 1 && coinCells[1]) coinCells[1]->gameObject()->SetActive(!toOn);
  for (auto& dot : freeCoinRedDots) Parts::Show(dot.get(), toOn);
  // Only removes the notice from the navigation bar when the free coins are gone; turning the dots
  // on does not register one here.
  if (auto* bar = RavikCommon::ViewController::GetStaticView<NavigationBar_View>(102); bar && !toOn)
    bar->UnRegisterShopViewNoti(NavigationBar_View::ShopViewNotiType::freeGold);
}

void Shop_View_Korvane::UpdatePurchaseLimit(const std::string& id) {
  // Reports whether a live cell was found, so the chain below stops at the first dictionary that
  // holds the id. A missing id or a null cell lets the search go on.
  auto refresh = [&id](auto& dict) {
    auto it = dict.find(id);
    if (it == dict.end() || !it->second) return false;
    it->second->UpdatePurchaseLimit();
    return true;
  };
  refresh(bundleCellDict) || refresh(monthlyPassCellDict) || refresh(characterCellDict) ||
      refresh(foreverPassCellDict) || refresh(gemCellDict) || refresh(coinCellDict);
  // Lights the dots while purchases remain: a count of 1 against a limit of 3 gives on, 3 against
  // 3 gives off.
  if (id == "CoinFree") {
    auto it = coinCellDict.find("CoinFree");
    if (it != coinCellDict.end() && it->second && it->second->productData)
      SetFreeCoinRedDots(it->second->productData->PurchaseCount() < it->second->productData->limitedCount);
  }
  SetupCoinCells();
  // A purchase that removes ads changes what the ad pull buttons should say, so their labels are
  // set again.
  if (Has(Lower(id), "noads"))
    for (auto& button : gachaAdsButtons)
      if (button) button->SetupAdLabel();
}

// ---- gacha page

void Shop_View_Korvane::RefreshGachaDataList() {
  Engine::Ref<Shop_View_Korvane> self(this);
  std::make_shared<API::API_GetGachaList>(
      [self](std::vector<Data::GachaDataPtr> list) {
        if (!self) return;
        // The old entries are cleared so that a pool no longer in the list cannot be bound. The
        // buttons are set up only now because they need this data.
        self->gachaDataDict.clear();
        for (const auto& g : list)
          if (g) self->gachaDataDict[g->id] = g;
        self->SetupGachaButtons();
      },
      [] {})
      ->Request(true);
}

// Binds the paid, tutorial and ad buttons to their pools. It can be called repeatedly, and runs
// both when the gacha list arrives and after a successful store purchase. Before the list arrives
// no pool is found, so the buttons stay unbound.
void Shop_View_Korvane::SetupGachaButtons() {
  Engine::Ref<Shop_View_Korvane> self(this);
  auto bind = [this, &self](GachaButton_Korvane* button, void (Shop_View_Korvane::*tap)(GachaButton_Korvane*),
                            bool isAdsButton) {
    if (!button || button->poolKey.empty()) return false;
    auto it = gachaDataDict.find(button->poolKey);
    if (it == gachaDataDict.end()) return false;
    button->Setup(button->gachaBundleIndex, it->second, [self, tap](GachaButton_Korvane* tapped) {
      if (self && tapped) ((*self).*tap)(tapped);
    }, isAdsButton);
    return true;
  };
  for (std::size_t i = 0; i < gachaButtons.size(); ++i) {
    // A button that could not be bound has no current pool to describe, so its detail button is
    // skipped too. The two lists are matched by position.
    if (!bind(gachaButtons[i].get(), &Shop_View_Korvane::OnGachaButtonTap, false)) continue;
    if (i < gachaDetailButtons.size() && gachaDetailButtons[i]) {
      Data::GachaDataPtr gacha = gachaButtons[i]->gachaData;
      gachaDetailButtons[i]->Setup(Translate::T("Gacha/SummonProbability"), [gacha] {
        ViewController::ShowPopupView(kGachaPoolViewId, std::any(gacha));
      });
    }
  }
  const bool tutorialPull = TutorialManager::IsInTutorial() &&
                            TutorialManager::CurrentLeaveStageAndStartGachaSubStep() ==
                                TutorialManager::LeaveStageAndStartGachaSubStep::StartSummon;
  Parts::Show(gachaButtonTutorialObj.get(), tutorialPull);
  if (tutorialPull) {
    // During the tutorial pull the second ordinary button is blocked so that only the tutorial
    // button can be used; OnGachaButtonTapTutorial makes it usable again.
    if (gachaButtons.size() > 1 && gachaButtons[1] && gachaButtons[1]->button) gachaButtons[1]->button->interactable = false;
    bind(gachaButtonTutorial.get(), &Shop_View_Korvane::OnGachaButtonTapTutorial, false);
  }
  for (auto& button : gachaAdsButtons) bind(button.get(), &Shop_View_Korvane::OnAdsGachaButtonTap, true);
  SetFreeGachaRedDots();
}

// Sends one pull and opens the draw screen with the result. withLoading raises the loading cover
// for the wait, and guarded means the caller has raised gachaing, which a refusal must then lower.
// The presence of adButton also marks the request as an ad pull.
void Shop_View_Korvane::SendGacha(const Data::GachaDataPtr& gacha, int count, bool epic, bool withLoading, bool guarded,
                                  GachaButton_Korvane* adButton) {
  if (!gacha) return;
  if (withLoading) ShowLoadingCover();
  Engine::Ref<Shop_View_Korvane> self(this);
  Engine::Ref<GachaButton_Korvane> free(adButton);
  // Undoes only what this pull set up, so a tutorial pull, which uses neither cover nor guard,
  // leaves both alone.
  auto refused = [self, withLoading, guarded] {
    if (!self) return;
    if (withLoading) self->CloseLoadingCover();
    if (guarded) self->gachaing = false;
  };
  std::make_shared<ReleasingRequest<API::API_Gacha>>(
      refused, gacha->id, count, gacha->typeStr,
      [self, epic, withLoading, free](std::vector<Data::GachaPoolEntryDataPtr> entries, std::vector<Data::ItemDataPtr> items) {
        if (!self) return;
        if (withLoading) self->CloseLoadingCover();
        if (free) free->OnDrawAnswered();
        self->gachaItemList = std::move(items);
        self->gachaEntryList = std::move(entries);
        // On success the guard stays up while the draw screen is open; the callback passed here
        // leads to OnGachaControlEnd, which lowers it.
        ShopLuckyDrawParam drawParam{self->gachaEntryList, self->gachaItemList, [self] {
                                       if (self) self->OnGachaControlEnd();
                                     },
                                     epic};
        ViewController::ShowPopupView(kLuckyDrawViewId, std::any(drawParam));
        if (TutorialManager::IsInTutorial()) self->SetupGachaTutorial();
      },
      adButton != nullptr)
      ->Request(true);
}

namespace {

// The pool-key check every pull starts with.
bool HasPoolKey(const GachaButton_Korvane& button) {
  if (!button.poolKey.empty()) return true;
  RavikCommon::EditorDebug::LogError("gacha button missing pool key.");
  return false;
}

}  // namespace

void Shop_View_Korvane::OnGachaButtonTap(GachaButton_Korvane* button) {
  if (!button || !HasPoolKey(*button)) return;
  // Leaves when a pull is already running, or when the button has not yet been given its pool data
  // or has no cost.
  if (gachaing || !button->gachaData || !button->CostItemData()) return;
  Engine::Ref<Shop_View_Korvane> self(this);
  // The values are copied out before payment, so the pull uses the pool and count that were on the
  // button when it was tapped, even if the button is set up again meanwhile.
  Data::GachaDataPtr gacha = button->gachaData;
  const int count = button->gachaCount;
  const bool epic = Has(Lower(button->poolKey), "epic");
  GameController::PurchaseItem(*button->CostItemData(), [self, gacha, count, epic] {
    if (!self) return;
    // The guard rises only once payment has gone through. A payment that does not call back
    // therefore leaves the buttons usable.
    self->gachaing = true;
    self->SendGacha(gacha, count, epic, true, true);
  }, "", true);
}

void Shop_View_Korvane::OnAdsGachaButtonTap(GachaButton_Korvane* button) {
  if (!button || !HasPoolKey(*button)) return;
  if (gachaing || !button->gachaData) return;
  // Raised before the ad rather than after it, so a second tap cannot start another video or a
  // paid pull while the first is under way.
  gachaing = true;
  Engine::Ref<Shop_View_Korvane> self(this);
  Engine::Ref<GachaButton_Korvane> ad(button);
  Data::GachaDataPtr gacha = button->gachaData;
  const int count = button->gachaCount;
  const bool epic = Has(Lower(button->poolKey), "epic");
  const Data::UserData* user = User();
  if (user && user->IsSkipAds()) {
    // With no ad to wait for, the guard stays up and passes to SendGacha, which lowers it on a
    // refusal.
    SendGacha(gacha, count, epic, true, true, button);
    return;
  }
  const std::string key = std::string("FreeGacha_") + (epic ? "Epic" : "Normal");
  if (!AdvertisementManager::IsRewardedVideoAvailable()) {
    // The ad driver shows its own dialog and drops the reward: the guard falls at once.
    gachaing = false;
    // The empty callback means this path cannot give a pull.
    AdvertisementManager::ShowRewardVideo({}, key);
    return;
  }
  // A video closed without its reward, or one that never opened, lowers the guard; a reward
  // (even one after the close) pulls.
  auto rewarded = std::make_shared<bool>(false), opened = std::make_shared<bool>(false);
  // The token sits in shared memory because the handler needs it to unsubscribe, yet its value is
  // known only after the subscription has been made.
  auto token = std::make_shared<Engine::Event<bool>::Token>(0);
  *token = AdvertisementManager::OnVideoShowing() += [self, rewarded, opened, token](bool showing) {
    if (showing) {
      *opened = true;
      return;
    }
    // The first close ends the subscription, so a later video from elsewhere in the game cannot
    // touch this pull's guard.
    AdvertisementManager::OnVideoShowing() -= *token;
    if (self && !*rewarded) self->gachaing = false;
  };
  AdvertisementManager::ShowRewardVideo([self, ad, gacha, count, epic, key, rewarded] {
    *rewarded = true;
    if (!self) return;
    // Raised again because the close may have been reported before the reward and lowered it
    // already.
    self->gachaing = true;
    self->SendGacha(gacha, count, epic, true, true, ad.get());
    AdvertisementManager::TrackingAdsEvent(key);
  }, key);
  // If neither flag is set when the call returns, the subscription and the guard are taken back
  // here.
  if (!*opened && !*rewarded) {
    AdvertisementManager::OnVideoShowing() -= *token;
    gachaing = false;
  }
}

// Runs the tutorial's pull. The step is moved on and the normal buttons are restored before
// payment, and the pull then goes out with neither loading cover nor guard.
void Shop_View_Korvane::OnGachaButtonTapTutorial(GachaButton_Korvane* button) {
  if (!button || !HasPoolKey(*button)) return;
  if (!button->gachaData) return;
  Ravik::GamePlay::SendOnceOnDevice("GA_TutorialChestButtonPressed", "TutorialChestButtonPressed");
  TutorialManager::LostFocus();
  // OnGachaControlEnd checks for this step when the draw screen closes, so it must be set before
  // the pull is sent.
  TutorialManager::SetCurrentStep(TutorialManager::TutorialStep::GotoEquipment);
  Parts::Show(gachaButtonTutorialObj.get(), false);
  if (gachaButtons.size() > 1 && gachaButtons[1]) {
    // The parent is switched on as well, since the button cannot be seen while the object above it
    // is inactive.
    if (auto* parent = gachaButtons[1]->transform()->parent()) parent->gameObject()->SetActive(true);
    if (gachaButtons[1]->button) gachaButtons[1]->button->interactable = true;
  }
  if (!button->CostItemData()) return;
  Engine::Ref<Shop_View_Korvane> self(this);
  Data::GachaDataPtr gacha = button->gachaData;
  const int count = button->gachaCount;
  const bool epic = Has(Lower(button->poolKey), "epic");
  GameController::PurchaseItem(*button->CostItemData(), [self, gacha, count, epic] {
    if (self) self->SendGacha(gacha, count, epic, false, false);
  }, "", true);
}

void Shop_View_Korvane::SetupGachaTutorial() {
  if (!TutorialManager::IsInTutorial()) return;
  using Sub = TutorialManager::LeaveStageAndStartGachaSubStep;
  // Works as a two-stage guide. The first call moves the sub-step on and points at the gacha tab;
  // opening that tab calls this again, and the second stage points at the tutorial summon button.
  const Sub sub = TutorialManager::CurrentLeaveStageAndStartGachaSubStep();
  if (sub == Sub::EnterSummonView) {
    TutorialManager::SetCurrentLeaveStageAndStartGachaSubStep(Sub::StartSummon);
    // Position 3 is the gacha tab, so reordering the toggles would send the player to the wrong
    // one.
    if (toggleGroup && toggleGroup->toggleList.size() > 3 && toggleGroup->toggleList[3])
      TutorialManager::FocusButton(toggleGroup->toggleList[3]->button.get());
  } else if (sub == Sub::StartSummon) {
    if (gachaButtonTutorial && gachaButtonTutorial->button) TutorialManager::FocusButton(gachaButtonTutorial->button.get());
  }
}

void Shop_View_Korvane::OnGachaControlEnd() {
  // Lowered before the tutorial check, because ordinary pulls leave at that check and must be able
  // to start again.
  gachaing = false;
  if (!TutorialManager::IsInTutorial() || TutorialManager::CurrentStep() != TutorialManager::TutorialStep::GotoEquipment)
    return;
  // The first pull is done: the tutorial points at the team editor to place the new character.
  Narrative_View::CompleteStep(Narrative_View::EndCondition::Manual);
  if (auto* bar = ViewController::GetStaticView<NavigationBar_View>(HomeLinks::NavigationBar))
    TutorialManager::FocusButton(bar->teamEditButton.get());
  TutorialManager::SetCurrentAddTeamSubStep(TutorialManager::AddTeamSubStep::ClickEmptySlot);
  TutorialManager::SetCurrentStep(TutorialManager::TutorialStep::GotoEquipment);
}

void Shop_View_Korvane::SetFreeGachaRedDots() {
  if (DotsFrozenByTutorial()) return;
  int ready = 0;
  // The last dot is left out because it sums up the others. With three dots, 0 and 1 follow the ad
  // buttons at the same positions.
  for (std::size_t i = 0; i + 1 < freeGachaRedDots.size(); ++i) {
    if (i >= gachaAdsButtons.size() || !gachaAdsButtons[i]) continue;
    // A button counts as ready unless its cover is showing; one without a cover is always ready.
    const bool on = !(gachaAdsButtons[i]->cover && gachaAdsButtons[i]->cover->activeSelf());
    Parts::Show(freeGachaRedDots[i].get(), on);
    if (on) ++ready;
  }
  // Lit when at least one ad pull is ready: with the first covered and the second not, dot 1 and
  // this one are on.
  if (freeGachaRedDots.size() > 2) Parts::Show(freeGachaRedDots[2].get(), ready > 0);
}

// ---- back to the battle

void Shop_View_Korvane::CloseToBattle() {
  // Outside a battle this simply returns to the previous view; none of the battle steps below
  // apply.
  if (!openedFromBattle) {
    ViewController::Show(ViewController::GetLastViewId());
    return;
  }
  // The battle view is shown before its skill buttons are set up, so that work is done on the view
  // the player returns to.
  ViewController::Show(kBattleViewId, {}, true, true);
  auto* system = Ravik::GamePlay::GamePlaySystem_Project::GetProjectInstance();
  // The view and the battle system are looked up separately, and the buttons need both. The defeat
  // step below needs only the system, so it still runs without a view.
  if (auto* view = GamePlay_View::Instance(); view && system)
    view->SetupSkillButtons(dynamic_cast<Ravik::GamePlay::CharacterControl*>(system->character.get()), false);
  if (system) system->BattleDefeatUIQuick();
}

}  // namespace Game
