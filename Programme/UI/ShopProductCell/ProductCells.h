#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/UIComponent/Toggle/ToggleEx.h"
#include "Programme/Core/Scripts/ResourceID.h"
#include "Programme/Data/BundleData.h"
#include "Programme/Data/ExchangeData.h"
#include "Programme/Data/IAPProductData.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Game {

class ItemIcon_BundleReward;
class ItemIcon_Korvane;
class ItemListCell;

using ProductCallback = std::function<void(const std::shared_ptr<Data::ProductDataBase>&)>;

// The price text of a store product: the store's currency code and price, else its placeholder.
std::string StorePriceText(const Data::IAPProductData& product);
// Four times the price, crossed out beside the real one.
std::string StoreFakePriceText(const Data::IAPProductData& product);
// A decimal in the default text form ("19.96", "5").
std::string PriceNumberText(double value);

// One shop offer: name, price, image, remaining count and time, purchase button. The button hands
// the offer to the screen's callback; the screen refreshes the cell after a purchase.
class ProductDataCell : public Engine::Component {
 public:
  using Extends = Engine::Extends<ProductDataCell, Engine::Component>;
  GAME_RESOURCE_INFO(ProductDataCell)
  // Product images are catalogue assets held by this profile; the shop releases it on leaving.
  static constexpr const char* ImageProfileName = "shop";
  // The sprite of the product image at `address`, loaded under the profile; empty when the
  // catalogue has no picture there.
  static std::string ProductImageSprite(const std::string& address);

  std::string overrideProductID;
  Engine::Ref<Engine::Image> productImage;
  Engine::Ref<Engine::GameObject> remainCountObject;
  Engine::Ref<Engine::Text> remainCountLabel;
  Engine::Ref<Engine::GameObject> expireTimeObject;
  Engine::Ref<Engine::Text> expireTimeLabel;
  Engine::Ref<Engine::Text> productNameLabel;
  Engine::Ref<Engine::Text> productPriceLabel;
  Engine::Ref<Engine::Image> priceIconImage;
  Engine::Ref<RavikCommon::ButtonEx> purchaseButton;
  Engine::Ref<Engine::GameObject> purchasedCover;
  Engine::Ref<Engine::GameObject> x2Object;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("overrideProductID", overrideProductID);
    v("productImage", productImage);
    v("remainCountObject", remainCountObject);
    v("remainCountLabel", remainCountLabel);
    v("expireTimeObject", expireTimeObject);
    v("expireTimeLabel", expireTimeLabel);
    v("productNameLabel", productNameLabel);
    v("productPriceLabel", productPriceLabel);
    v("priceIconImage", priceIconImage);
    v("purchaseButton", purchaseButton);
    v("purchasedCover", purchasedCover);
    v("x2Object", x2Object);
  }

  std::shared_ptr<Data::ProductDataBase> productData;
  bool buttonAlwaysClickable = false;

  static ProductDataCell* CreateInstance(Engine::Transform* parent);

  virtual void Setup(const std::shared_ptr<Data::BundleData>& data, ProductCallback purchaseOnClickCallback,
                     bool buttonAlwaysClickable);
  virtual void Setup(const std::shared_ptr<Data::IAPProductData>& iapProduct, ProductCallback purchaseOnClickCallback,
                     bool buttonAlwaysClickable);
  virtual void SetSoldOut(bool soldOut);
  virtual void UpdatePurchaseLimit();
  bool isReachedPurchaseLimit() const;
  bool IsSoldOut() const;

 protected:
  bool ReceivesUpdates() const override { return false; }
  void SetupImage(const std::string& resourcePath);
  void BindPurchase(ProductCallback callback);
  static std::string RemainTimeText(std::int64_t endTime);
};

// The cell of the monthly, character and bundle pages: the offer's contents in one of four
// layouts by count, and a crossed-out price for store products.
class BundleProductCell : public ProductDataCell {
 public:
  using Extends = Engine::Extends<BundleProductCell, ProductDataCell>;
  GAME_RESOURCE_INFO(BundleProductCell)

  std::vector<Engine::Ref<Engine::GameObject>> soldOutHideObjs;
  std::vector<Engine::Ref<Engine::RectTransform>> rewardRoot;
  Engine::Ref<Engine::GameObject> fakePriceObject;
  Engine::Ref<Engine::Text> fakePriceLabel;
  template <class V>
  void VisitFields(V& v) {
    ProductDataCell::VisitFields(v);
    v("soldOutHideObjs", soldOutHideObjs);
    v("rewardRoot", rewardRoot);
    v("fakePriceObject", fakePriceObject);
    v("fakePriceLabel", fakePriceLabel);
  }

  std::vector<Engine::Ref<ItemIcon_BundleReward>> itemIconPool, itemIconList;
  bool excludeFromPool = false;
  Engine::Ref<Engine::RectTransform> selectedRewardRoot;
  int selectedLayout = -1;

  static BundleProductCell* CreateInstance(Engine::Transform* parent);
  // The layout of n items: 0 up to 3, 1 for 4, 2 for 5 and 6, 3 from 7.
  static int RewardLayout(int itemCount);

  void Setup_Lazy(const std::shared_ptr<Data::ProductDataBase>& data, ProductCallback callback,
                  bool buttonAlwaysClickable);
  using ProductDataCell::Setup;
  void Setup(const std::shared_ptr<Data::BundleData>& data, ProductCallback purchaseOnClickCallback,
             bool buttonAlwaysClickable) override;
  void Setup(const std::shared_ptr<Data::IAPProductData>& iapProduct, ProductCallback purchaseOnClickCallback,
             bool buttonAlwaysClickable) override;
  void SetSoldOut(bool soldOut) override;
  void SetupItemList(const std::shared_ptr<Data::ProductDataBase>& data);
  ItemIcon_BundleReward* SetupCellContent(const Data::ItemDataPtr& item);
};

// The cell of the gem page and of the fixed gold offers; the free gold offer has an ad button.
class CurrencyProductCell : public ProductDataCell {
 public:
  using Extends = Engine::Extends<CurrencyProductCell, ProductDataCell>;
  GAME_RESOURCE_INFO(CurrencyProductCell)

  Engine::Ref<Engine::Text> CurrencyAmountText, FirstPurchaseExtraAmountText, FirstTimeDoubleAmountText;
  Engine::Ref<Engine::GameObject> FirstTimeDoubleAmountObject;
  Engine::Ref<RavikCommon::ButtonEx> AdPurchaseButton;
  Engine::Ref<Engine::Text> AdPurchaseText;
  template <class V>
  void VisitFields(V& v) {
    ProductDataCell::VisitFields(v);
    v("CurrencyAmountText", CurrencyAmountText);
    v("FirstPurchaseExtraAmountText", FirstPurchaseExtraAmountText);
    v("FirstTimeDoubleAmountText", FirstTimeDoubleAmountText);
    v("FirstTimeDoubleAmountObject", FirstTimeDoubleAmountObject);
    v("AdPurchaseButton", AdPurchaseButton);
    v("AdPurchaseText", AdPurchaseText);
  }

  static CurrencyProductCell* CreateInstance(Engine::Transform* parent);
  using ProductDataCell::Setup;
  void Setup(const std::shared_ptr<Data::BundleData>& data, ProductCallback purchaseOnClickCallback,
             bool buttonAlwaysClickable) override;
  void Setup(const std::shared_ptr<Data::IAPProductData>& iapProduct, ProductCallback purchaseOnClickCallback,
             bool buttonAlwaysClickable) override;
  void UpdatePurchaseLimit() override;

 private:
  void SetupAmount();
};

// An event-item exchange: the item, its cost and how often it refills.
class ExchangeProductCell : public ProductDataCell {
 public:
  using Extends = Engine::Extends<ExchangeProductCell, ProductDataCell>;
  GAME_RESOURCE_INFO(ExchangeProductCell)

  Engine::Ref<ItemIcon_Korvane> icon;
  Engine::Ref<Engine::GameObject> refillRoot;
  Engine::Ref<Engine::Text> refillLabel;
  template <class V>
  void VisitFields(V& v) {
    ProductDataCell::VisitFields(v);
    v("icon", icon);
    v("refillRoot", refillRoot);
    v("refillLabel", refillLabel);
  }
  std::shared_ptr<Data::ExchangeData> exchangeData;

  static ExchangeProductCell* CreateInstance(Engine::Transform* parent);
  using ProductDataCell::Setup;
  void Setup(const std::shared_ptr<Data::ExchangeData>& exchange, ProductCallback callback, bool buttonAlwaysClickable);
  void SetupRefillLabel();
};

// A month pass with what it gives at once and over its 30 days (the older shop's cell).
class MonthlyPassProductCell : public ProductDataCell {
 public:
  using Extends = Engine::Extends<MonthlyPassProductCell, ProductDataCell>;
  GAME_RESOURCE_INFO(MonthlyPassProductCell)

  Engine::Ref<Engine::RectTransform> passContentRoot;
  std::vector<Engine::Ref<ItemListCell>> passContentCells;
  template <class V>
  void VisitFields(V& v) {
    ProductDataCell::VisitFields(v);
    v("passContentRoot", passContentRoot);
    v("passContentCells", passContentCells);
  }
  int contentCellCount = 0;

  static MonthlyPassProductCell* CreateInstance(Engine::Transform* parent);
  using ProductDataCell::Setup;
  void Setup(const std::shared_ptr<Data::IAPProductData>& iapProduct, ProductCallback purchaseOnClickCallback,
             bool buttonAlwaysClickable) override;
  void SetupContent(const Data::IAPProductData& product);
  void SetupCellContent(const Data::ItemDataPtr& item, int multiplier);
};

// The later month pass cell, which lists no contents.
class MonthlyPassProductCell_Korvane : public ProductDataCell {
 public:
  using Extends = Engine::Extends<MonthlyPassProductCell_Korvane, ProductDataCell>;
  GAME_RESOURCE_INFO(MonthlyPassProductCell_Korvane)

  Engine::Ref<Engine::RectTransform> passContentRoot;
  template <class V>
  void VisitFields(V& v) {
    ProductDataCell::VisitFields(v);
    v("passContentRoot", passContentRoot);
  }
  int contentCellCount = 0;

  static MonthlyPassProductCell* CreateInstance(Engine::Transform* parent);
  using ProductDataCell::Setup;
  void Setup(const std::shared_ptr<Data::IAPProductData>& iapProduct, ProductCallback purchaseOnClickCallback,
             bool buttonAlwaysClickable) override;
  void SetupContent(const Data::IAPProductData&) { contentCellCount = 0; }
};

// A forever pass: bought once, then shown among the owned passes; its info button opens its rules.
class ForeverPassProductCell : public Engine::Component {
 public:
  using Extends = Engine::Extends<ForeverPassProductCell, Engine::Component>;
  GAME_RESOURCE_INFO(ForeverPassProductCell)

  Engine::Ref<Engine::Text> productNameLabel, productPriceLabel;
  Engine::Ref<RavikCommon::ButtonEx> purchaseButton, infoButton;
  Engine::Ref<Engine::GameObject> purchasedCover;
  std::vector<Engine::Ref<Engine::GameObject>> soldOutHideObjs;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("productNameLabel", productNameLabel);
    v("productPriceLabel", productPriceLabel);
    v("purchaseButton", purchaseButton);
    v("infoButton", infoButton);
    v("purchasedCover", purchasedCover);
    v("soldOutHideObjs", soldOutHideObjs);
  }
  bool excludeFromPool = true;
  std::shared_ptr<Data::IAPProductData> productData;

  static ForeverPassProductCell* CreateInstance(Engine::Transform* parent);
  virtual void Setup(const std::shared_ptr<Data::IAPProductData>& product, ProductCallback callback);
  virtual void SetSoldOut(bool soldOut);
  virtual void UpdatePurchaseLimit();
  bool IsSoldOut() const;

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// A tab of one exchange group with the time left until the group ends, rewritten every second.
class ExchangeEventTab : public RavikCommon::ToggleEx {
 public:
  using Extends = Engine::Extends<ExchangeEventTab, RavikCommon::ToggleEx>;
  GAME_RESOURCE_INFO(ExchangeEventTab)

  Engine::Ref<Engine::GameObject> extraInfoRoot;
  Engine::Ref<Engine::Text> extraInfoLabel;
  template <class V>
  void VisitFields(V& v) {
    ToggleEx::VisitFields(v);
    v("extraInfoRoot", extraInfoRoot);
    v("extraInfoLabel", extraInfoLabel);
  }
  int endTime = 0;

  static ExchangeEventTab* CreateInstance(Engine::Transform* parent);
  void Setup(int endTime);
  void EnableExtraInfo(const std::string& text);
  void DisableExtraInfo();
  static std::string GetRemainTimeText(int endTime);
  void RefreshTimeLabel();
  bool IsTicking() const { return ticking_; }
  void OnDestroy() override;

 private:
  bool ticking_ = false;
  std::uint64_t tickToken_ = 0;
};

}  // namespace Game
