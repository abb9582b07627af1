/*
 * Applies the server's shop answers to the player's local data and then tells the caller. The list
 * requests decode offers and bring the purchase counts in line with the server through ReadOffers.
 * The purchase requests go through BuyOffer, which debits, credits and counts. API_ClaimIAP
 * credits a store product and, for a pass, hands the extra result to ApplyPassResult. The local
 * changes come before the completion callback, so the callback can read the updated user data.
 */
#include "Programme/API/Shop/ShopRequests.h"

#include <map>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/API/AnswerReading.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Data/ForeverPassRecordData.h"
#include "Programme/Data/InventoryData.h"
#include "Programme/Data/MonthPassRecordData.h"
#include "Programme/Data/UserData.h"
#include "combat/Core/Scripts/RuntimeData.h"

namespace API {

using Game::GameController;

namespace {

// May be null, so the callers here test it before touching a record.
Data::UserDataPtr User() { return Game::RuntimeData::UserData(); }

// The device platform this build runs on.
constexpr const char* kPlatformName = "Linux";

// Reads an offer list and its record object; the player's count of each listed offer becomes the
// server's (none when the server has none, as after a daily reset).
template <class T>
std::vector<std::shared_ptr<T>> ReadOffers(const Engine::JSONNode& list, const Engine::JSONNode& record,
                                           std::map<std::string, int>* purchases) {
  // Members that are not numeric are left out, so their offers are treated as having no count.
  std::map<std::string, int> counts;
  for (const auto& member : record.AsObject())
    if (int n = 0; NumericMember(record, member.key, n)) counts[member.key] = n;
  std::vector<std::shared_ptr<T>> out;
  for (const Engine::JSONNode& element : list.AsArray().Children()) {
    auto offer = T::DecodeFromJson(element);
    // An element that cannot be decoded is dropped, and the rest of the list is still returned.
    if (!offer) continue;
    // Only listed offers are changed. With local counts A = 2, B = 1, C = 4, a list of A and B and
    // a server record of A = 3, A becomes 3, B is erased and C stays 4. A null map, meaning no
    // user, skips this but still returns the offers.
    if (purchases) {
      if (auto c = counts.find(offer->id); c != counts.end())
        (*purchases)[offer->id] = c->second;
      else
        purchases->erase(offer->id);
    }
    out.push_back(offer);
  }
  return out;
}

// The pointer to member selects which of the user's purchase dictionaries to use, so one helper
// serves bundles, exchanges and store products. The result points into the user data and is meant
// for immediate use.
std::map<std::string, int>* Record(std::map<std::string, int> Data::UserData::*dict) {
  auto user = User();
  return user ? &((*user).*dict) : nullptr;
}

// Debits the bundle's cost, credits its items and counts the purchase; then the got-items pop-up.
void BuyOffer(const Data::BundleDataPtr& bundle, std::map<std::string, int> Data::UserData::*dict, int count) {
  // An answer without a readable bundle changes nothing here; the caller's completion callback
  // still runs.
  if (!bundle) return;
  // A free offer has no cost or a quantity of zero, and nothing is debited for it.
  if (bundle->cost && bundle->cost->quantity > 0) GameController::ConsumeItem(bundle->cost);
  for (const auto& item : bundle->itemList) GameController::AddItem(item, true);
  // Adds to the stored count: a record of 2 and an exchange of 5 give 7. A first purchase starts
  // from 0, because the map creates the missing entry.
  if (auto* record = Record(dict)) (*record)[bundle->id] += count;
  GameController::ShowLastAddedItem(true);
}

// A pass bought with the product: its own items (kept off the got-items pop-up, which the
// pass's pop-up replaces), its record, and its daily reward at the end of the frame.
template <class Record>
void ApplyPassResult(const Engine::JSONNode& result, const char* itemKey, const char* idKey, const char* recordKey,
                     std::map<std::string, std::shared_ptr<Record>>& records) {
  Data::InventoryData* inventory = Game::RuntimeData::GetInstance().inventory.get();
  // Remembers the length of the pop-up list so that only what the pass adds is cut off again. With
  // 3 entries before and 5 after crediting, the list goes back to 3 while the items themselves
  // stay credited.
  const size_t shownBefore = inventory ? inventory->addedItemInFrame.size() : 0;
  CreditItems(result[itemKey]);
  if (inventory && inventory->addedItemInFrame.size() > shownBefore)
    inventory->addedItemInFrame.resize(shownBefore);
  // The items are already credited at this point; without an id and a readable record, only the
  // record and the daily reward are skipped.
  if (!result[idKey].IsString() || !result[recordKey].Exists()) return;
  auto record = Record::DecodeFromJson(result[recordKey]);
  if (!record) return;
  const std::string id = result[idKey].AsString();
  record->SetID(id);
  // Replaces any record the player already holds under this id.
  records[id] = record;
  // The lambda shares ownership of the record, so it is still valid at the end of the frame even
  // if the dictionary entry has been replaced.
  GameController::RunAtEndOfFrame([record] { GameController::ShowPassDailyReward(record, true); }, "API_ClaimIAP");
}

}  // namespace

void API_GetBundleList::OnSuccess(const Engine::JSONNode& data) {
  auto bundles = ReadOffers<Data::BundleData>(data["bundleData"], data["bundleRecord"],
                                              Record(&Data::UserData::bundlePurchaseRecordDict));
  if (onComplete_) onComplete_(std::move(bundles));
}

void API_GetIAPProductList::OnSuccess(const Engine::JSONNode& data) {
  auto products = ReadOffers<Data::IAPProductData>(data["productData"], data["IAPRecord"],
                                                   Record(&Data::UserData::IAPPurchaseRecordDict));
  if (onComplete_) onComplete_(std::move(products));
}

void API_GetShopFullList::OnSuccess(const Engine::JSONNode& data) {
  // The three lists are read into three separate dictionaries, and all of them are up to date
  // before the single callback runs.
  auto products = ReadOffers<Data::IAPProductData>(data["productData"], data["IAPRecord"],
                                                   Record(&Data::UserData::IAPPurchaseRecordDict));
  auto bundles = ReadOffers<Data::BundleData>(data["bundleData"], data["bundleRecord"],
                                              Record(&Data::UserData::bundlePurchaseRecordDict));
  auto exchanges = ReadOffers<Data::ExchangeData>(data["exchangeData"], data["exchangeRecord"],
                                                  Record(&Data::UserData::exchangePurchaseRecordDict));
  if (onComplete_) onComplete_(std::move(products), std::move(bundles), std::move(exchanges));
}

API_PurchaseBundle::API_PurchaseBundle(std::string bundleID, std::function<void()> onComplete)
    : onComplete_(std::move(onComplete)) {
  AddParam("bundleID", std::move(bundleID));
}

void API_PurchaseBundle::OnSuccess(const Engine::JSONNode& data) {
  BuyOffer(Data::BundleData::DecodeFromJson(data["bundleData"]), &Data::UserData::bundlePurchaseRecordDict, 1);
  if (onComplete_) onComplete_();
}

API_PurchaseExchange::API_PurchaseExchange(std::string exchangeID, int count, std::function<void()> onComplete)
    : count_(count), onComplete_(std::move(onComplete)) {
  AddParam("exchangeID", std::move(exchangeID));
  AddParam("count", count);
}

void API_PurchaseExchange::OnSuccess(const Engine::JSONNode& data) {
  // The answer carries the exchange in bundle form, so it shares BuyOffer; only the dictionary and
  // the count differ.
  BuyOffer(Data::BundleData::DecodeFromJson(data["exchangeData"]), &Data::UserData::exchangePurchaseRecordDict, count_);
  if (onComplete_) onComplete_();
}

API_TryPurchaseIAP::API_TryPurchaseIAP(std::string id, std::function<void()> onComplete)
    : onComplete_(std::move(onComplete)) {
  AddParam("IAPID", std::move(id));
}

// The answer's data is not read and nothing is credited here; items and records change in
// API_ClaimIAP.
void API_TryPurchaseIAP::OnSuccess(const Engine::JSONNode&) {
  if (onComplete_) onComplete_();
}

API_ClaimIAP::API_ClaimIAP(std::string id, std::string storeProductKey, std::string receipt,
                           std::function<void(Data::IAPProductDataPtr)> onComplete, std::function<void()> onFail)
    : onComplete_(std::move(onComplete)), onFail_(std::move(onFail)) {
  AddParam("IAPID", std::move(id));
  AddParam("storeProductKey", std::move(storeProductKey));
  AddParam("receipt", std::move(receipt));
  AddParam("platform", static_cast<int>(Game::Common::GetPlatform()));
  AddParam("platformName", std::string(kPlatformName));
}

void API_ClaimIAP::OnSuccess(const Engine::JSONNode& data) {
  auto product = Data::IAPProductData::DecodeFromJson(data["IAPData"]);
  if (!product) {
    RavikCommon::EditorDebug::LogWarning("API_ClaimIAP: the answer has no readable IAPData");
    // The server accepted the claim, so this path ends in onComplete with a null product and not
    // in onFail. Callers must accept null.
    if (onComplete_) onComplete_(nullptr);
    return;
  }
  for (const auto& item : product->itemList) GameController::AddItem(item, true);
  auto user = User();
  // Counts one purchase locally; the next product list that contains this offer overwrites the
  // number with the server's.
  if (user) ++user->IAPPurchaseRecordDict[product->id];
  // Comes before the pass is applied, so the pop-up is requested for the product's own items only.
  if (!product->itemList.empty()) GameController::ShowLastAddedItem(true);
  // The month pass is tested first, so at most one pass result is applied per claim. Without a
  // user there is no dictionary to write to, and both branches are skipped.
  if (user && product->IsMonthPass() && data["monthPassResult"].IsObject())
    ApplyPassResult(data["monthPassResult"], "monthPassItem", "monthPassID", "monthPassRecord", user->monthPassRecordDict);
  else if (user && product->IsForeverPass() && data["foreverPassResult"].IsObject())
    ApplyPassResult(data["foreverPassResult"], "foreverPassItem", "foreverPassID", "foreverPassRecord",
                    user->foreverPassRecordDict);
  if (onComplete_) onComplete_(product);
}

void API_ClaimIAP::OnErrorCodeRecevied(int code, const Engine::JSONNode& json) {
  // The base shows its dialog first, then the caller is told. Connection failures and unreadable
  // envelopes do not come through here, so onFail does not run for them.
  ProjectApiBase::OnErrorCodeRecevied(code, json);
  if (onFail_) onFail_();
}

}  // namespace API
