/*
 * Declares the shop's server requests: three that fetch offer lists and four that buy or claim.
 * Each class names its path, adds its parameters in the constructor where it has any, and
 * overrides OnSuccess to apply the answer and then run its callback. Callbacks are tested before
 * use, so an empty one is allowed. They run on success only; error codes stay with the base class,
 * except that API_ClaimIAP adds a failure callback.
 */
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "Programme/API/ProjectApiBase.h"
#include "Programme/Data/BundleData.h"
#include "Programme/Data/ExchangeData.h"
#include "Programme/Data/IAPProductData.h"

namespace API {

using Bundles = std::vector<Data::BundleDataPtr>;
using Products = std::vector<Data::IAPProductDataPtr>;
using Exchanges = std::vector<Data::ExchangeDataPtr>;

// Fetches the bundles and updates the bundle purchase counts before the callback receives the
// list.
class API_GetBundleList : public ProjectApiBase {
 public:
  explicit API_GetBundleList(std::function<void(Bundles)> onComplete) : onComplete_(std::move(onComplete)) {}
  std::string GetApiPath() const override { return "/getBundleList"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  std::function<void(Bundles)> onComplete_;
};

// The same for store products, with their own purchase record.
class API_GetIAPProductList : public ProjectApiBase {
 public:
  explicit API_GetIAPProductList(std::function<void(Products)> onComplete) : onComplete_(std::move(onComplete)) {}
  std::string GetApiPath() const override { return "/getIAPProductList"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  std::function<void(Products)> onComplete_;
};

// Fetches products, bundles and exchanges in one answer; the callback receives them in that order.
class API_GetShopFullList : public ProjectApiBase {
 public:
  using Callback = std::function<void(Products, Bundles, Exchanges)>;
  explicit API_GetShopFullList(Callback onComplete) : onComplete_(std::move(onComplete)) {}
  std::string GetApiPath() const override { return "/getShopFullList"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  Callback onComplete_;
};

// Buys one bundle. The cost and items applied locally are those in the answer, not those of the
// offer the player saw.
class API_PurchaseBundle : public ProjectApiBase {
 public:
  API_PurchaseBundle(std::string bundleID, std::function<void()> onComplete);
  std::string GetApiPath() const override { return "/purchaseBundle"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  std::function<void()> onComplete_;
};

// The answer's cost and items are those of the whole count; the record grows by the count.
class API_PurchaseExchange : public ProjectApiBase {
 public:
  API_PurchaseExchange(std::string exchangeID, int count, std::function<void()> onComplete);
  std::string GetApiPath() const override { return "/purchaseExchange"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  // Kept from the constructor because the purchase record grows by the requested number when the
  // answer arrives.
  int count_ = 0;
  std::function<void()> onComplete_;
};

// Sends only the product id and reports success without granting anything.
class API_TryPurchaseIAP : public ProjectApiBase {
 public:
  API_TryPurchaseIAP(std::string id, std::function<void()> onComplete);
  std::string GetApiPath() const override { return "/tryPurchaseIAP"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  std::function<void()> onComplete_;
};

// Has the server grant a store purchase; the receipt is the store's text of it.
class API_ClaimIAP : public ProjectApiBase {
 public:
  // `onFail` runs after the result-code handling when the server refuses the claim.
  API_ClaimIAP(std::string id, std::string storeProductKey, std::string receipt,
               std::function<void(Data::IAPProductDataPtr)> onComplete, std::function<void()> onFail = {});
  std::string GetApiPath() const override { return "/claimIAP"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  void OnErrorCodeRecevied(int code, const Engine::JSONNode& json) override;
  // Receives null when the claim succeeded but its product could not be read.
  std::function<void(Data::IAPProductDataPtr)> onComplete_;
  std::function<void()> onFail_;
};

}  // namespace API
