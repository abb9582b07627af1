/*
 * Declares the shop screen: a view whose pages are filled from product, bundle and gacha data.
 * Static choosers turn those lists into the offers of a page, and per-page refresh methods take
 * the product list and keep their cells in maps keyed by string, with pools beside them for cells
 * to be reused. Tap handlers receive either the offer or the button concerned, while flags on the
 * view record a draw in progress and the covers that are up. Widget references are handed to a
 * visitor by name, separately from the run-time state, which is not visited.
 */
#pragma once
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/UIComponent/Toggle/ToggleEx.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Core/Controller/GameFlowParams.h"
#include "Programme/Data/GachaData.h"
#include "Programme/Data/GachaPoolEntryData.h"
#include "Programme/UI/GachaMachine/GachaButtons.h"
#include "Programme/ViewController/Gacha/LuckyDrawController.h"
#include "Programme/UI/ShopProductCell/ProductCells.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace Game {

// What the lucky draw (view 10003) is opened with after a pull in the shop: its own parameter,
// which it reads back by type.
using ShopLuckyDrawParam = LuckyDrawController::Param;

// The shop (view 10002): passes, character bundles, bundles, the gacha page and currency packs.
class Shop_View_Korvane : public RavikCommon::View, public IShopPage {
 public:
  using Extends = Engine::Extends<Shop_View_Korvane, RavikCommon::View>;
  using Param = ShopViewParam;
  // Aliased from the product cell instead of being spelled out again, so the shop and its cells
  // cannot drift apart on the profile name.
  static constexpr const char* ResourceProfileName = ProductDataCell::ImageProfileName;

  // The int values follow the tab order and match CellType one for one, although the last entry is
  // called IAP here and Currency there. Insert or reorder entries in both enums together, or the
  // same number will mean two different pages.
  enum class MainPage { MonthlyPass = 0, Character = 1, Bundle = 2, Gacha = 3, IAP = 4 };
  enum class CellType { MonthlyPass = 0, Character = 1, Bundle = 2, Gahca = 3, Currency = 4 };

  // From here to closeButton, every field has a matching entry in VisitFields. A field added to
  // this block needs an entry there too, otherwise the visitor never sees it.
  Engine::Ref<Engine::CanvasGroup> selfCanvasGroup;
  Engine::Ref<Engine::GameObject> monthlyPassRootBase, characterRootBase, bundleRootBase, gachaRootBase, currencyRootBase;
  Engine::Ref<RavikCommon::ToggleGroupEx> toggleGroup;
  Engine::Ref<Engine::GameObject> monthlyPassObject, bundleCellObject;
  Engine::Ref<Engine::Text> GemLabel;
  Engine::Ref<Engine::RectTransform> monthlyPassRoot, ownedPassRoot, characterCellRoot, bundleCellRoot, gemRoot;
  std::vector<Engine::Ref<GachaButton_Korvane>> gachaButtons, gachaAdsButtons;
  Engine::Ref<GachaButton_Korvane> gachaButtonTutorial;
  Engine::Ref<Engine::GameObject> gachaButtonTutorialObj;
  std::vector<Engine::Ref<RavikCommon::ButtonEx>> gachaDetailButtons;
  std::vector<Engine::Ref<CurrencyProductCell>> coinCells;
  std::vector<Engine::Ref<Engine::GameObject>> freeCoinRedDots, freeGachaRedDots;
  Engine::Ref<Engine::GameObject> noCharacterBundleThxMessageObj, noBundleThxMessageObj;
  Engine::Ref<RavikCommon::ButtonEx> closeButton;
  template <class V>
  void VisitFields(V& v) {
    // The base class goes first so that the fields View declares are visited as well; without this
    // call only the shop's own would be.
    View::VisitFields(v);
    // Each string repeats the member's spelling and is what the visitor gets to identify the
    // field. Renaming a member therefore means deciding whether the string, and whatever is stored
    // under it, changes too.
    v("selfCanvasGroup", selfCanvasGroup);
    v("monthlyPassRootBase", monthlyPassRootBase);
    v("characterRootBase", characterRootBase);
    v("bundleRootBase", bundleRootBase);
    v("gachaRootBase", gachaRootBase);
    v("currencyRootBase", currencyRootBase);
    v("toggleGroup", toggleGroup);
    v("monthlyPassObject", monthlyPassObject);
    v("bundleCellObject", bundleCellObject);
    v("GemLabel", GemLabel);
    v("monthlyPassRoot", monthlyPassRoot);
    v("ownedPassRoot", ownedPassRoot);
    v("characterCellRoot", characterCellRoot);
    v("bundleCellRoot", bundleCellRoot);
    v("gemRoot", gemRoot);
    v("gachaButtons", gachaButtons);
    v("gachaAdsButtons", gachaAdsButtons);
    v("gachaButtonTutorial", gachaButtonTutorial);
    v("gachaButtonTutorialObj", gachaButtonTutorialObj);
    v("gachaDetailButtons", gachaDetailButtons);
    v("coinCells", coinCells);
    v("freeCoinRedDots", freeCoinRedDots);
    v("freeGachaRedDots", freeGachaRedDots);
    v("noCharacterBundleThxMessageObj", noCharacterBundleThxMessageObj);
    v("noBundleThxMessageObj", noBundleThxMessageObj);
    v("closeButton", closeButton);
  }

  // ---- offer choice of the pages (list order kept)
  using Products = std::vector<Data::IAPProductDataPtr>;
  using Bundles = std::vector<Data::BundleDataPtr>;
  // The choosers are static and take their lists by const reference, so they cannot touch the
  // state of an open shop and they leave the caller's list as it was, returning a new vector.
  static Products CharacterOffers(const Products& products);
  // Returns pointers to the common base because one page mixes bundles with store products. As the
  // parameter name says, the bundles should arrive already ordered, which is what SortedByWeight
  // is for.
  static std::vector<std::shared_ptr<Data::ProductDataBase>> BundleOffers(const Bundles& bundlesByWeight,
                                                                          const Products& products);
  static Products GemOffers(const Products& products);
  static Bundles SortedByWeight(const Bundles& bundles);

  // ---- run-time state
  Param param;
  Bundles bundleList;  // by weight, highest first
  std::map<std::string, Data::BundleDataPtr> bundleDataDict;
  // Cells now in use, one map per page, so the same string key can appear on two pages without a
  // clash. The pools further down hold cells waiting for reuse.
  std::map<std::string, Engine::Ref<BundleProductCell>> monthlyPassCellDict, characterCellDict, bundleCellDict;
  std::map<std::string, Engine::Ref<ForeverPassProductCell>> foreverPassCellDict;
  std::map<std::string, Engine::Ref<CurrencyProductCell>> gemCellDict, coinCellDict;
  std::vector<Engine::Ref<BundleProductCell>> monthlyPassCellPool, characterCellPool, bundleCellPool;
  std::vector<Engine::Ref<CurrencyProductCell>> productCellPool;
  std::map<std::string, Data::GachaDataPtr> gachaDataDict;
  std::vector<Data::ItemDataPtr> gachaItemList;
  std::vector<Data::GachaPoolEntryDataPtr> gachaEntryList;
  // Bundle is the page in force until something else is chosen, not the enum's first value.
  MainPage currMainPage = MainPage::Bundle;
  // Typed as the engine's base component so that it can refer to a bundle, pass or currency cell
  // alike.
  Engine::Ref<Engine::Component> lastTappedCell;
  bool gachaing = false;
  // Whether the screen was opened over a running battle; its close button leads back there.
  bool openedFromBattle = false;
  // The covers this screen raised and has not lowered yet.
  bool purchaseCoverUp = false, loadingCoverUp = false;

  void Setup(const std::any& obj) override;
  void Show(std::function<void()> onComplete) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
  void OnMainTabToggle(int index) override;
  void RefreshShopView();
  void SwitchCellTypePanels(CellType type);
  void UpdatePurchaseLimit(const std::string& id);
  void SetFreeGachaRedDots();
  void SetFreeCoinRedDots(bool toOn);
  void ShowProductDetailPopUp(const std::shared_ptr<Data::ProductDataBase>& offer);
  void IAPProductCellPurchaseOnClickHandle(const Data::IAPProductDataPtr& product);
  // Takes the base pointer type that BundleOffers returns, so one handler can serve bundles and
  // store products.
  void BundleCellPurchaseOnClickHandle(const std::shared_ptr<Data::ProductDataBase>& offer);
  void FreeBundleAdPurchaseOnClickHandle(const Data::BundleDataPtr& bundle);
  void SetupCoinCells();
  void RefreshGachaDataList();
  void SetupGachaButtons();
  void OnGachaButtonTap(GachaButton_Korvane* button);
  void OnAdsGachaButtonTap(GachaButton_Korvane* button);
  void OnGachaButtonTapTutorial(GachaButton_Korvane* button);
  void SetupGachaTutorial();
  void OnGachaControlEnd();
  void CloseToBattle();

 private:
  void RefreshMonthlyPage(const Products& products);
  void RefreshCharacterPage(const Products& products);
  void RefreshBundlePage(const Products& products);
  void RefreshGemPage(const Products& products);
  // Returns the page's cells to its pool (own-template cells are destroyed) and lays out the offers.
  void RebuildBundleCells(std::map<std::string, Engine::Ref<BundleProductCell>>& dict,
                          std::vector<Engine::Ref<BundleProductCell>>& pool, Engine::RectTransform* root,
                          const std::vector<std::shared_ptr<Data::ProductDataBase>>& offers);
  ProductCallback TapCallback(Engine::Component* cell);
  // `adButton`: the free button the draw was made from; it starts its cooldown on the answer.
  void SendGacha(const Data::GachaDataPtr& gacha, int count, bool epic, bool withLoading, bool guarded,
                 GachaButton_Korvane* adButton = nullptr);
  // Each cover has its own raise and lower method and its own flag above, so one can be up while
  // the other is down.
  void ShowPurchaseCover();
  void ClosePurchaseCover();
  void ShowLoadingCover();
  void CloseLoadingCover();
  std::uint64_t pageToken_ = 0;
};

}  // namespace Game
