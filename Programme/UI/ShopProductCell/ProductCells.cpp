/*
 * Fills shop cells from offer data and keeps their sold-out state, remaining count and time labels
 * current. A Setup call stores the offer, writes the labels, binds the button and ends by
 * refreshing the purchase limit, so the limit logic sees the new offer. Most cells share the
 * ProductDataCell base, whose Setup reaches derived behaviour through the virtual
 * UpdatePurchaseLimit and SetSoldOut; derived Setups then add their own contents on top. Sold-out
 * state has no flag of its own: it lives in whether the purchased cover is active. The exchange
 * tab instead refreshes itself from a per-second event that it must unregister on destruction.
 */
#include "Programme/UI/ShopProductCell/ProductCells.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "GeneralModule/Scripts/Core/GameBase.h"
#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/IAPManager.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/GameSettingData.h"
#include "Programme/Data/UserData.h"
#include "Programme/UI/Items/CharacterIcons.h"
#include "Programme/UI/Items/ItemIcons.h"
#include "Programme/UI/Items/ItemWidgetParts.h"
#include "Programme/ViewController/Shop/ShopPopUps.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/World.h"

namespace Game {

namespace Parts = ItemWidgetParts;
using IT = GameEnum::ItemType;

namespace {

// Shared body of the CreateInstance methods. It takes the first entry of the type's resource
// attributes, so T must declare at least one, and returns null when creation fails.
template <class T>
T* CreateCell(Engine::Transform* parent) {
  T* cell = RavikCommon::ResourcesController::Create<T>(T::ResourceInfoAttributes()[0].ResourceID(), parent, true);
  if (!cell) return nullptr;
  // Sets unit scale once the cell is under its parent, so its size does not depend on the scale it
  // was created with.
  cell->transform()->SetLocalScale({1, 1, 1});
  return cell;
}

std::string Lower(std::string s) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // plain char can hold for non-ASCII bytes.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The size test must come first: with a shorter s the unsigned subtraction would wrap and compare
// would throw. "gem_x2" with tail "_x2" compares from index 3.
bool EndsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Null until a RuntimeData instance exists, so callers must test the result before reading a
// record from it.
const Data::UserData* User() { return RuntimeData::InstanceExist() ? RuntimeData::UserData().get() : nullptr; }

// Callers keep the returned shared_ptr in a local while they use iterators into its dictionaries,
// which keeps the settings alive for the whole lookup.
std::shared_ptr<const Data::GameSettingData> Setting() { return Data::AccountSource::Get().Setting(); }

}  // namespace

// Rounds to two decimals and then trims: 19.96 stays "19.96", 4.50 becomes "4.5" and 5 goes from
// "5.00" through "5." to "5".
std::string PriceNumberText(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  std::string text = buffer;
  // Default decimal form: no trailing zeros, no lone point.
  while (!text.empty() && text.back() == '0') text.pop_back();
  // The point stops the zero trimming above, so the zeros of a whole number such as 100 survive;
  // only the point itself is left to remove.
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text.empty() ? "0" : text;
}

std::string StorePriceText(const Data::IAPProductData& product) {
  if (auto meta = IAPManager::GetProductLocalizedData(product.storeProductKey))
    return meta->isoCurrencyCode + " " + PriceNumberText(meta->localizedPrice);
  return product.placeholderPrice;
}

// With store data the localized price is multiplied by 4 and keeps its currency code. Without it
// the number is parsed out of the placeholder: "$4.99" becomes 4.99, then "$ 19.96".
std::string StoreFakePriceText(const Data::IAPProductData& product) {
  if (auto meta = IAPManager::GetProductLocalizedData(product.storeProductKey))
    return meta->isoCurrencyCode + " " + PriceNumberText(meta->localizedPrice * 4);
  std::string digits;
  for (char c : product.placeholderPrice)
    if (c != '$') digits.push_back(c);
  // strtod leaves end at the start of the text when it finds no number. The value is then 0, so
  // the label reads "$ 0" and the warning names the placeholder.
  char* end = nullptr;
  const double value = std::strtod(digits.c_str(), &end);
  if (end == digits.c_str()) RavikCommon::EditorDebug::LogWarning("ProductDataCell: no price in \"" + product.placeholderPrice + "\"");
  return "$ " + PriceNumberText(value * 4);
}

// ---- ProductDataCell

ProductDataCell* ProductDataCell::CreateInstance(Engine::Transform* parent) { return CreateCell<ProductDataCell>(parent); }

// RemainTime_DHM gets plain letters as units here, and the translated unit words go to the
// UI/RemainTime term as separate arguments after the time text.
std::string ProductDataCell::RemainTimeText(std::int64_t endTime) {
  const std::string left = Common::RemainTime_DHM(endTime, "D", "H", "M");
  return Translate::T("UI/RemainTime", left, Translate::T("UI/time_day"), Translate::T("UI/time_hour"),
                      Translate::T("UI/time_minute"));
}

// Both a missing asset and bytes that give no sprite are logged and return an empty string; an
// empty address returns the same without a log, since an offer may have no image.
std::string ProductDataCell::ProductImageSprite(const std::string& address) {
  if (address.empty()) return {};
  auto asset = RavikCommon::ResourcesController::LoadAsset_Addressable<Engine::BinaryAsset>(address, ImageProfileName);
  if (!asset) {
    RavikCommon::EditorDebug::LogWarning("Shop: no product image at " + address);
    return {};
  }
  // The view does not copy the asset's bytes, so asset has to stay in scope until the sprite has
  // been made.
  const std::string_view bytes(reinterpret_cast<const char*>(asset->bytes.data()), asset->bytes.size());
  std::string sprite = Parts::SingleSpriteFromPng(address, bytes);
  if (sprite.empty()) RavikCommon::EditorDebug::LogWarning("Shop: the product image at " + address + " is no picture");
  return sprite;
}

// Hides the image when there is no sprite. BundleProductCell relies on that: SetupCellContent
// takes a hidden product image as the sign to borrow an item icon.
void ProductDataCell::SetupImage(const std::string& resourcePath) {
  if (!productImage) return;
  const std::string sprite = ProductImageSprite(resourcePath);
  if (sprite.empty()) {
    Parts::Show(productImage.get(), false);
    return;
  }
  productImage->SetSprite(sprite);
  Parts::Show(productImage.get(), true);
}

// The handler reads productData when clicked rather than capturing the offer, so it hands over
// whatever the cell holds at that moment. The self test comes before that read.
void ProductDataCell::BindPurchase(ProductCallback callback) {
  if (!purchaseButton) return;
  Engine::Ref<ProductDataCell> self(this);
  purchaseButton->Setup([self, callback] {
    if (self && callback) callback(self->productData);
  });
}

// Setup for offers paid with an in-game item. A null offer is stored and the method stops there,
// leaving the visible widgets as they were.
void ProductDataCell::Setup(const std::shared_ptr<Data::BundleData>& data, ProductCallback callback,
                            bool alwaysClickable) {
  buttonAlwaysClickable = alwaysClickable;
  productData = data;
  if (!data) return;
  if (productNameLabel) productNameLabel->SetText(data->GetBundleName());
  if (productPriceLabel) {
    // Only gems and gold get an inline sprite tag before the number; other cost types show the
    // bare quantity. A missing cost shows "0" without a tag.
    std::string prefix;
    if (data->cost && data->cost->ItemType() == IT::Gem) prefix = "<sprite name=\"gem\">";
    if (data->cost && data->cost->ItemType() == IT::Gold) prefix = "<sprite name=\"gold\">";
    productPriceLabel->SetText(prefix + std::to_string(data->cost ? data->cost->quantity : 0));
  }
  if (priceIconImage && data->cost) {
    priceIconImage->SetSprite(Parts::ItemSpriteOrDefault(data->cost->ItemType(), data->cost->subID));
    Parts::Show(priceIconImage.get(), true);
  }
  SetupImage(data->resourcePath);
  // Binding comes before UpdatePurchaseLimit, because that call can clear the button's click
  // events for an exhausted offer. In the other order the handler would be put back.
  BindPurchase(std::move(callback));
  Parts::Show(x2Object.get(), false);
  UpdatePurchaseLimit();
}

// Setup for store products. The price text already carries its currency, so the price icon is
// hidden, and the x2 mark depends only on the product id ending in "_x2".
void ProductDataCell::Setup(const std::shared_ptr<Data::IAPProductData>& product, ProductCallback callback,
                            bool alwaysClickable) {
  buttonAlwaysClickable = alwaysClickable;
  productData = product;
  if (!product) return;
  if (productNameLabel) productNameLabel->SetText(product->GetProductName());
  if (productPriceLabel) productPriceLabel->SetText(StorePriceText(*product));
  Parts::Show(priceIconImage.get(), false);
  SetupImage(product->resourcePath);
  // Clears the state a reused cell may still carry from its previous product; UpdatePurchaseLimit
  // below then decides the real one.
  SetSoldOut(false);
  BindPurchase(std::move(callback));
  Parts::Show(x2Object.get(), EndsWith(product->id, "_x2"));
  UpdatePurchaseLimit();
}

// The cover's active flag doubles as the stored state that IsSoldOut reads, so a cell without a
// cover never reports itself as sold out.
void ProductDataCell::SetSoldOut(bool soldOut) {
  Parts::Show(purchasedCover.get(), soldOut);
  if (purchaseButton) purchaseButton->interactable = !soldOut;
}

bool ProductDataCell::IsSoldOut() const { return purchasedCover && purchasedCover->activeSelf(); }

bool ProductDataCell::isReachedPurchaseLimit() const {
  return productData && productData->PurchaseCount() >= productData->limitedCount;
}

// Month passes are judged by the user's pass record and return early; other offers are judged by
// their purchase count against limitedCount, where 0 or less means no limit. SetSoldOut is
// virtual, so derived cells add their own changes at each decision.
void ProductDataCell::UpdatePurchaseLimit() {
  if (purchaseButton) purchaseButton->interactable = true;
  if (!productData) return;
  if (auto product = std::dynamic_pointer_cast<Data::IAPProductData>(productData); product && product->IsMonthPass()) {
    Parts::Show(remainCountObject.get(), false);
    const Data::UserData* user = User();
    // Without a user the iterator is only a placeholder. The test below checks user first and
    // short-circuits, so the placeholder is never compared or dereferenced.
    auto it = user ? user->monthPassRecordDict.find(product->monthPassID) : decltype(user->monthPassRecordDict)::const_iterator{};
    // A missing user, a missing entry and a null record all count as not owning the pass.
    if (!user || it == user->monthPassRecordDict.end() || !it->second) {
      Parts::Show(expireTimeObject.get(), false);
      SetSoldOut(false);
      return;
    }
    Parts::Show(expireTimeObject.get(), true);
    if (purchaseButton) purchaseButton->interactable = buttonAlwaysClickable;
    if (expireTimeLabel) expireTimeLabel->SetText(RemainTimeText(it->second->endTime));
    SetSoldOut(true);
    return;
  }
  if (expireTimeObject && expireTimeLabel) {
    if (productData->endTime <= 0)
      Parts::Show(expireTimeObject.get(), false);
    else
      expireTimeLabel->SetText(RemainTimeText(productData->endTime));
  }
  Parts::Show(remainCountObject.get(), productData->limitedCount > 0);
  // Unlimited offers stop here, after their count object has been hidden, so the remaining-count
  // text is never computed from a limit of 0.
  if (productData->limitedCount <= 0) {
    SetSoldOut(false);
    return;
  }
  if (productData->PurchaseCount() < productData->limitedCount) {
    SetSoldOut(false);
  } else {
    SetSoldOut(true);
    if (!buttonAlwaysClickable && purchaseButton) {
      purchaseButton->ResetAllClickEvent(true);
      purchaseButton->interactable = false;
    }
  }
  // With a limit of 5 and 2 purchases the term receives 3 and 5.
  if (remainCountLabel)
    remainCountLabel->SetText(Translate::T("ShopRelated/RemainPurchaseCount",
                                           productData->limitedCount - productData->PurchaseCount(),
                                           productData->limitedCount));
}

// ---- BundleProductCell

BundleProductCell* BundleProductCell::CreateInstance(Engine::Transform* parent) { return CreateCell<BundleProductCell>(parent); }

// The result is an index into rewardRoot; SetupItemList clamps it when a cell has fewer roots.
int BundleProductCell::RewardLayout(int n) {
  if (n <= 3) return 0;
  if (n == 4) return 1;
  if (n <= 6) return 2;
  return 3;
}

// Picks the Setup overload from the offer's dynamic type. Null, or a type that is neither of the
// two, matches no branch and leaves the cell unchanged.
void BundleProductCell::Setup_Lazy(const std::shared_ptr<Data::ProductDataBase>& data, ProductCallback callback,
                                   bool alwaysClickable) {
  if (auto bundle = std::dynamic_pointer_cast<Data::BundleData>(data))
    Setup(bundle, std::move(callback), alwaysClickable);
  else if (auto product = std::dynamic_pointer_cast<Data::IAPProductData>(data))
    Setup(product, std::move(callback), alwaysClickable);
}

void BundleProductCell::Setup(const std::shared_ptr<Data::BundleData>& data, ProductCallback callback,
                              bool alwaysClickable) {
  // The base Setup must run before SetupItemList: it decides whether the product image is visible,
  // which the item icons then react to.
  ProductDataCell::Setup(data, std::move(callback), alwaysClickable);
  Parts::Show(fakePriceObject.get(), false);
  SetupItemList(data);
}

void BundleProductCell::Setup(const std::shared_ptr<Data::IAPProductData>& product, ProductCallback callback,
                              bool alwaysClickable) {
  ProductDataCell::Setup(product, std::move(callback), alwaysClickable);
  Parts::Show(fakePriceObject.get(), true);
  if (fakePriceLabel && product) fakePriceLabel->SetText(StoreFakePriceText(*product));
  SetupItemList(product);
}

// Called from the base class's UpdatePurchaseLimit. For an owned month pass that method shows the
// expire time just before this call, which hides it again, so these cells show no time once sold
// out.
void BundleProductCell::SetSoldOut(bool soldOut) {
  ProductDataCell::SetSoldOut(soldOut);
  for (auto& obj : soldOutHideObjs) Parts::Show(obj.get(), !soldOut);
  if (soldOut) Parts::Show(expireTimeObject.get(), false);
}

// Rebuilds the icon row for an offer: current icons return to the pool, the pass's own items are
// looked up and sorted apart from the product's items, a layout is chosen for the combined count,
// and icons are filled with product items first and pass items after them.
void BundleProductCell::SetupItemList(const std::shared_ptr<Data::ProductDataBase>& data) {
  for (auto& icon : itemIconList)
    if (icon) itemIconPool.push_back(icon);
  itemIconList.clear();
  // Everything in the pool is hidden up front, so icons the new offer does not need stay
  // invisible; SetupCellContent shows the ones it takes.
  for (auto& icon : itemIconPool) Parts::Show(icon.get(), false);
  if (!data) return;
  const std::vector<Data::ItemDataPtr> productItems = GameCommon::SortProductItemList(data->itemList);
  std::vector<Data::ItemDataPtr> passItems;
  bool hasPassItems = false;
  if (auto product = std::dynamic_pointer_cast<Data::IAPProductData>(data)) {
    auto setting = Setting();
    if (setting && product->IsMonthPass()) {
      auto it = setting->monthPassItemDict.find(product->monthPassID);
      if (it != setting->monthPassItemDict.end()) {
        hasPassItems = true;
        passItems = it->second;
      }
    } else if (setting && product->IsForeverPass()) {
      auto it = setting->foreverPassItemDict.find(product->foreverPassID);
      if (it != setting->foreverPassItemDict.end()) {
        hasPassItems = true;
        passItems = it->second;
        // The no-ads pass lists its unlimited ad skip as a Stone; the cell adds it to its own copy.
        const bool hasStone = std::any_of(passItems.begin(), passItems.end(),
                                          [](const Data::ItemDataPtr& i) { return i && i->ItemType() == IT::Stone; });
        // The id is lowered first so the match ignores case. The hasStone test prevents a second
        // Stone when the settings already list one.
        if (Lower(product->id).find("noads") != std::string::npos && !hasStone) {
          auto stone = std::make_shared<Data::ItemData>(IT::Stone, 0, -1, 3);
          passItems.push_back(stone);
        }
      }
    }
    if (hasPassItems) passItems = GameCommon::SortProductItemList(passItems);
  }
  const int n = static_cast<int>(productItems.size() + passItems.size());
  // Clamped to the last root: 7 items ask for layout 3, but a cell with three roots uses index 2.
  // With no roots the index is -1, selectedRewardRoot is empty and SetupCellContent creates
  // nothing.
  selectedLayout = rewardRoot.empty() ? -1 : std::min<int>(RewardLayout(n), static_cast<int>(rewardRoot.size()) - 1);
  for (int i = 0; i < static_cast<int>(rewardRoot.size()); ++i) Parts::Show(rewardRoot[i].get(), i == selectedLayout);
  selectedRewardRoot = selectedLayout >= 0 ? rewardRoot[selectedLayout] : Engine::Ref<Engine::RectTransform>();
  for (const auto& item : productItems)
    if (auto* icon = SetupCellContent(item)) icon->SetupExtraInfo(hasPassItems, false);
  for (const auto& item : passItems)
    if (auto* icon = SetupCellContent(item)) icon->SetupExtraInfo(item && item->ItemType() != IT::Stone, true);
  // Runs once the list is complete, since only then is the last icon known. Three icons get a
  // plus, a plus and none.
  for (std::size_t i = 0; i < itemIconList.size(); ++i) {
    if (!itemIconList[i]) continue;
    itemIconList[i]->SetupPlusIcon(i + 1 < itemIconList.size());
    // Pooled icons are taken from the back and may already sit under this root in another order,
    // so the sibling index is set to match the list.
    itemIconList[i]->transform()->SetSiblingIndex(static_cast<int>(i));
  }
}

// Reuses a pooled icon or creates one, fills it and appends it to itemIconList. Returns null for a
// null item, no selected root or a failed creation, which callers must check.
ItemIcon_BundleReward* BundleProductCell::SetupCellContent(const Data::ItemDataPtr& item) {
  if (!item || !selectedRewardRoot) return nullptr;
  ItemIcon_BundleReward* icon = nullptr;
  // Refs that no longer point to an icon are dropped here until a live one turns up or the pool is
  // empty.
  while (!icon && !itemIconPool.empty()) {
    icon = itemIconPool.back().get();
    itemIconPool.pop_back();
  }
  if (icon) {
    icon->transform()->SetParent(selectedRewardRoot.get(), false);
    Parts::Show(icon, true);
  } else {
    icon = ItemIcon_BundleReward::CreateInstace(selectedRewardRoot.get());
    if (!icon) return nullptr;
  }
  icon->Setup(item);
  itemIconList.emplace_back(icon);
  // Gives an offer without a picture the sprite of its first icon that has an image. Showing
  // productImage makes the test fail for later items, so they do not replace it.
  if (productImage && !productImage->gameObject()->activeSelf() && icon->iconImage) {
    productImage->SetSprite(icon->iconImage->sprite());
    Parts::Show(productImage.get(), true);
  }
  return icon;
}

// ---- CurrencyProductCell

CurrencyProductCell* CurrencyProductCell::CreateInstance(Engine::Transform* parent) {
  return CreateCell<CurrencyProductCell>(parent);
}

// Must follow the base Setup, because it reads productData and the active state of x2Object that
// were set there. The amount is the quantity of the first item after sorting, or "0" when there is
// none.
void CurrencyProductCell::SetupAmount() {
  const auto items = productData ? GameCommon::SortProductItemList(productData->itemList) : std::vector<Data::ItemDataPtr>{};
  const std::string amount = items.empty() || !items.front() ? "0" : std::to_string(items.front()->quantity);
  if (CurrencyAmountText) CurrencyAmountText->SetText(amount);
  if (FirstPurchaseExtraAmountText) FirstPurchaseExtraAmountText->SetText("<sprite name=\"gem\"><size=38>+</size>" + amount);
  if (x2Object) {
    const bool shown = x2Object->activeSelf();
    Parts::Show(FirstTimeDoubleAmountObject.get(), shown);
    if (shown && FirstTimeDoubleAmountText) FirstTimeDoubleAmountText->SetText(Translate::T("ShopRelated/PurchaseGetBonus", amount));
  }
}

void CurrencyProductCell::Setup(const std::shared_ptr<Data::IAPProductData>& product, ProductCallback callback,
                                bool alwaysClickable) {
  ProductDataCell::Setup(product, std::move(callback), alwaysClickable);
  SetupAmount();
}

void CurrencyProductCell::Setup(const std::shared_ptr<Data::BundleData>& data, ProductCallback callback,
                                bool alwaysClickable) {
  // The callback is copied, not moved, because the ad button below needs it as well.
  ProductDataCell::Setup(data, callback, alwaysClickable);
  SetupAmount();
  // Cells without an ad button keep the normal purchase button; the rest of the method swaps it
  // for the ad button and must come after the base Setup, whose count text it overwrites.
  if (!AdPurchaseButton || !data) return;
  Parts::Show(purchaseButton.get(), false);
  Parts::Show(AdPurchaseButton.get(), true);
  Parts::Show(remainCountObject.get(), true);
  const Data::UserData* user = User();
  const int remain = data->RemainPurchaseCount();
  // With 2 of 5 purchases left the text is an icon followed by "2/5"; the icon depends on whether
  // the user skips ads.
  if (remainCountLabel)
    remainCountLabel->SetText(std::string("<sprite name=\"") + (user && user->IsSkipAds() ? "NoAdsIcon" : "WatchAdsIcon") +
                              "\">" + std::to_string(remain) + "/" + std::to_string(data->limitedCount));
  Engine::Ref<CurrencyProductCell> self(this);
  AdPurchaseButton->Setup([self, callback] {
    if (self && callback) callback(self->productData);
  });
  if (AdPurchaseText) AdPurchaseText->SetText(Translate::T("ShopRelated/FreeItem"));
  if (remain <= 0) SetSoldOut(true);
}

// Runs the common rules first, then replaces the count text of the "CoinFree" offer with the short
// form, such as "2/5".
void CurrencyProductCell::UpdatePurchaseLimit() {
  ProductDataCell::UpdatePurchaseLimit();
  if (!productData) return;
  const int remain = productData->RemainPurchaseCount();
  if (productData->id == "CoinFree" && remainCountLabel)
    remainCountLabel->SetText(std::to_string(remain) + "/" + std::to_string(productData->limitedCount));
  // The limit test keeps unlimited offers available whatever their remaining count is. When used
  // up, "CoinFree" disappears as a whole cell while other offers stay visible as sold out.
  if (remain <= 0 && productData->limitedCount > 0) {
    if (productData->id == "CoinFree")
      gameObject()->SetActive(false);
    else
      SetSoldOut(true);
  }
}

// ---- ExchangeProductCell

ExchangeProductCell* ExchangeProductCell::CreateInstance(Engine::Transform* parent) {
  return CreateCell<ExchangeProductCell>(parent);
}

// Does not go through a base Setup, since an exchange is neither a bundle nor a store product.
// productData points to the same object as exchangeData, so the inherited BindPurchase and
// UpdatePurchaseLimit work on it.
void ExchangeProductCell::Setup(const std::shared_ptr<Data::ExchangeData>& exchange, ProductCallback callback,
                                bool alwaysClickable) {
  exchangeData = exchange;
  productData = exchange;
  buttonAlwaysClickable = alwaysClickable;
  if (!exchange) return;
  if (productNameLabel) productNameLabel->SetText(exchange->GetExchangeName());
  if (productPriceLabel) productPriceLabel->SetText(std::to_string(exchange->cost ? exchange->cost->quantity : 0));
  if (priceIconImage && exchange->cost) {
    priceIconImage->SetSprite(Parts::ItemSpriteOrDefault(exchange->cost->ItemType(), exchange->cost->subID));
    Parts::Show(priceIconImage.get(), true);
  }
  const Data::ItemDataPtr item = exchange->GetItem();
  if (icon && item) {
    icon->Setup(item);
    icon->BlockRaycast(false);
  }
  BindPurchase(std::move(callback));
  if (purchaseButton && item) {
    // The values are copied out so the hold handler depends on neither the item nor the cell.
    const IT type = item->ItemType();
    const int subID = item->subID, quantity = item->quantity;
    purchaseButton->SetupOnHoldEvent([type, subID, quantity] { GameController::ShowItemDetailPopUp(type, subID, quantity); }, 0.5f);
  }
  Parts::Show(x2Object.get(), false);
  UpdatePurchaseLimit();
  SetupRefillLabel();
}

// Types 2, 3 and 4 show a daily, weekly or monthly refill text and type 1 hides the label's root.
// Any other type returns with the root unchanged, so term is never null when translated.
void ExchangeProductCell::SetupRefillLabel() {
  if (!exchangeData) return;
  const char* term = nullptr;
  switch (exchangeData->type) {
    case 1:
      Parts::Show(refillRoot.get(), false);
      return;
    case 2: term = "UI/RefillEveryDay"; break;
    case 3: term = "UI/RefillEveryWeek"; break;
    case 4: term = "UI/RefillEveryMonth"; break;
    default: return;
  }
  Parts::Show(refillRoot.get(), true);
  if (refillLabel) refillLabel->SetText(Translate::T(term));
}

// ---- MonthlyPassProductCell

MonthlyPassProductCell* MonthlyPassProductCell::CreateInstance(Engine::Transform* parent) {
  return CreateCell<MonthlyPassProductCell>(parent);
}

void MonthlyPassProductCell::Setup(const std::shared_ptr<Data::IAPProductData>& product, ProductCallback callback,
                                   bool alwaysClickable) {
  ProductDataCell::Setup(product, std::move(callback), alwaysClickable);
  if (product) SetupContent(*product);
}

// Lists the items granted at once, then the pass's daily items with a multiplier of 30. The first
// cell is kept when clearing because SetupCellContent clones the others from it.
void MonthlyPassProductCell::SetupContent(const Data::IAPProductData& product) {
  while (passContentCells.size() > 1) {
    if (passContentCells.back()) Engine::Destroy(passContentCells.back()->gameObject());
    passContentCells.pop_back();
  }
  contentCellCount = 0;
  for (const auto& item : product.itemList) SetupCellContent(item, 1);
  if (!product.IsMonthPass()) return;
  auto setting = Setting();
  if (!setting) return;
  auto it = setting->monthPassItemDict.find(product.monthPassID);
  if (it == setting->monthPassItemDict.end()) return;
  for (const auto& item : it->second) SetupCellContent(item, 30);
}

// The first call fills the existing cell and later calls clone it, so one direct item and two
// daily ones end as three cells. Without a live first cell nothing can be shown. The counter rises
// only when a cell was filled, so a failed clone is not counted.
void MonthlyPassProductCell::SetupCellContent(const Data::ItemDataPtr& item, int multiplier) {
  if (!item || passContentCells.empty() || !passContentCells[0]) return;
  if (contentCellCount == 0) {
    passContentCells[0]->Setup(*item, 1);
  } else {
    auto* copy = RavikCommon::ResourcesController::Create<ItemListCell>(passContentCells[0]->gameObject(),
                                                                        passContentRoot ? passContentRoot.get() : nullptr);
    if (!copy) return;
    copy->Setup(*item, multiplier);
    passContentCells.emplace_back(copy);
  }
  ++contentCellCount;
}

MonthlyPassProductCell* MonthlyPassProductCell_Korvane::CreateInstance(Engine::Transform* parent) {
  return CreateCell<MonthlyPassProductCell>(parent);
}

void MonthlyPassProductCell_Korvane::Setup(const std::shared_ptr<Data::IAPProductData>& product, ProductCallback callback,
                                           bool alwaysClickable) {
  ProductDataCell::Setup(product, std::move(callback), alwaysClickable);
  contentCellCount = 0;
}

// ---- ForeverPassProductCell

ForeverPassProductCell* ForeverPassProductCell::CreateInstance(Engine::Transform* parent) {
  return CreateCell<ForeverPassProductCell>(parent);
}

// Clears the sold-out look and binds both buttons before UpdatePurchaseLimit checks ownership.
// Both handlers read productData at click time.
void ForeverPassProductCell::Setup(const std::shared_ptr<Data::IAPProductData>& product, ProductCallback callback) {
  productData = product;
  if (!product) return;
  if (productNameLabel) productNameLabel->SetText(product->GetProductName());
  if (productPriceLabel) productPriceLabel->SetText(StorePriceText(*product));
  SetSoldOut(false);
  Engine::Ref<ForeverPassProductCell> self(this);
  if (purchaseButton)
    purchaseButton->Setup([self, callback] {
      if (self && callback) callback(self->productData);
    });
  if (infoButton)
    infoButton->Setup([self] {
      if (!self || !self->productData) return;
      PopUp_View_ForeverPassInfo::Param param{self->productData->foreverPassID, self->productData->id};
      RavikCommon::ViewController::ShowPopupViewInDialogLayer(RavikCommon::ViewIdentifier(226), std::any(param), false);
    });
  UpdatePurchaseLimit();
}

// Hides the purchase button outright, unlike ProductDataCell, which only makes it not clickable.
void ForeverPassProductCell::SetSoldOut(bool soldOut) {
  Parts::Show(purchasedCover.get(), soldOut);
  Parts::Show(purchaseButton.get(), !soldOut);
  for (auto& obj : soldOutHideObjs) Parts::Show(obj.get(), !soldOut);
}

bool ForeverPassProductCell::IsSoldOut() const { return purchasedCover && purchasedCover->activeSelf(); }

// Ownership is simply an entry for this pass id in the user's records. With no user loaded the
// pass counts as not owned and stays on sale.
void ForeverPassProductCell::UpdatePurchaseLimit() {
  const Data::UserData* user = User();
  SetSoldOut(user && productData && user->foreverPassRecordDict.count(productData->foreverPassID) > 0);
}

// ---- ExchangeEventTab

ExchangeEventTab* ExchangeEventTab::CreateInstance(Engine::Transform* parent) { return CreateCell<ExchangeEventTab>(parent); }

// An end time of 0 or less means no countdown, so the info area is hidden. Otherwise the text is
// written at once instead of waiting for the first tick.
void ExchangeEventTab::Setup(int end) {
  endTime = end;
  if (endTime <= 0) {
    DisableExtraInfo();
    return;
  }
  EnableExtraInfo(GetRemainTimeText(endTime));
  // ticking_ keeps repeated Setup calls from registering twice. The handler reads the endTime
  // member on each tick, so a later Setup changes the countdown without a new registration.
  if (auto* base = GameBase::Instance(); base && !ticking_) {
    Engine::Ref<ExchangeEventTab> self(this);
    tickToken_ = base->RegisterPerSecondEvent([self] {
      if (self) self->RefreshTimeLabel();
    });
    ticking_ = true;
  }
}

void ExchangeEventTab::EnableExtraInfo(const std::string& text) {
  Parts::Show(extraInfoRoot.get(), true);
  if (extraInfoLabel) extraInfoLabel->SetText(text);
}

void ExchangeEventTab::DisableExtraInfo() { Parts::Show(extraInfoRoot.get(), false); }

std::string ExchangeEventTab::GetRemainTimeText(int end) {
  return Translate::T("UI/RemainTime_Short",
                      Common::RemainTime_Short(end, Translate::T("UI/time_day"), Translate::T("UI/time_hour"),
                                               Translate::T("UI/time_minute"), Translate::T("UI/time_second")));
}

// Runs from the per-second event; a standard exception while building the text is logged here
// rather than passed on to the event's caller.
void ExchangeEventTab::RefreshTimeLabel() {
  try {
    if (extraInfoLabel) extraInfoLabel->SetText(GetRemainTimeText(endTime));
  } catch (const std::exception& e) {
    RavikCommon::EditorDebug::LogWarning(std::string("ExchangeEventTab: ") + e.what());
  }
}

// Unregisters only if a registration was made and GameBase still exists, then clears the flag and
// lets the base class finish its own teardown.
void ExchangeEventTab::OnDestroy() {
  if (ticking_)
    if (auto* base = GameBase::Instance()) base->UnregisterPerSecondEvent(tickToken_);
  ticking_ = false;
  ToggleEx::OnDestroy();
}

}  // namespace Game
