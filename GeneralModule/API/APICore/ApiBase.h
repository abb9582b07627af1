#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "GeneralModule/Scripts/JsonExtension.h"
#include "engine/core/Component.h"
#include "engine/json/JSONNode.h"

namespace Engine::Net {
struct HttpResult;
}

namespace RavikCommon::API {

enum class HTTPMethod { GET = 0, POST = 1, PUT = 2, DELETE = 3 };

enum class ResponseCode {
  OK = 200,
  Created = 201,
  Accepted = 202,
  Deleted = 204,
  BadRequest = 400,
  Forbidden = 403,
  NotFound = 404,
};

// The texts of the keys that never appear in a log line or an inspection copy: the value of
// each such member (at any depth) reads "***". A text that is not JSON is cut to its length.
std::string MaskSecrets(std::string_view jsonText);
bool IsSecretKey(std::string_view key);

// What one request sends: address, path, method, extra headers and body parameters.
class ApiURL {
 public:
  static std::string ApiServerAddress;  // shared by every request; "" until start-up sets it

  explicit ApiURL(HTTPMethod method) : httpMethod(method) {}

  std::string serverAddressOverride;
  std::string apiPath;
  HTTPMethod httpMethod = HTTPMethod::POST;
  std::vector<std::pair<std::string, std::string>> extraHeader;  // insertion order
  JsonPairDict jsonPairDict;                                     // insertion order
  Engine::JSONNode jsonRaw;                                      // absent unless set
  std::string encodedRequestBody;

  std::string GetServerAddress() const {
    return serverAddressOverride.empty() ? ApiServerAddress : serverAddressOverride;
  }
  std::string FullPath() const { return GetServerAddress() + apiPath; }
  std::string HTTPMethodString() const;
  // Adds the header unless the key is present.
  void AddExtraHeader(std::string key, std::string value);
  std::vector<std::pair<std::string, std::string>> GetExtraHeader() const { return extraHeader; }
  bool UseEncodedRequestBody() const { return !encodedRequestBody.empty(); }
  // `jsonRaw` (or a new object) plus every non-null parameter, in insertion order.
  Engine::JSONNode GetRequestBodyJson() const;
  // The extra headers as a JSON object text, each value a string.
  std::string GetDisplayExtraHeader() const;
};

class ApiRequest;

// Base of every server request. Held by shared_ptr: a transfer keeps its request alive until
// the answer has been handled. The method is given to the constructor, so the description is
// right from the first header or parameter a subclass adds.
class ApiBase : public std::enable_shared_from_this<ApiBase> {
 public:
  static constexpr int HTTP_TIMEOUT = 60;

  virtual ~ApiBase() = default;
  ApiBase(const ApiBase&) = delete;
  ApiBase& operator=(const ApiBase&) = delete;

  ApiURL& GetApiURL() { return apiURL_; }
  const ApiURL& GetApiURL() const { return apiURL_; }
  std::string GetHTTPMethodString() const;

  void SetServerAddressOverride(std::string address) { apiURL_.serverAddressOverride = std::move(address); }
  void AddHeader(std::string key, std::string value) { apiURL_.AddExtraHeader(std::move(key), std::move(value)); }
  // Keeps the first value of a key.
  void AddParam(std::string key, JsonValue value);
  void AddParam(Engine::JSONNode jsonClass) { apiURL_.jsonRaw = std::move(jsonClass); }
  void AddEncodedRequestBody(std::string encodedStr) { apiURL_.encodedRequestBody = std::move(encodedStr); }

  // Starts a transfer of the description as it stands; may be called again (a retry).
  void Request(bool waitForResponse);
  bool shouldWaitForResponses() const { return shouldWaitForResponses_; }

  virtual std::string GetApiPath() const = 0;
  HTTPMethod GetHTTPMethod() const { return apiURL_.httpMethod; }

  // Sorts a status: 200, 201, 202 and 204 go to OnApiCallback, any other to the exception hook.
  virtual void OnResponse(std::int64_t responseCode, const std::string& responseStr);

 protected:
  explicit ApiBase(HTTPMethod method) : apiURL_(method) {}

  virtual void OnApiCallback(const std::string& apiResult) = 0;
  virtual void OnApiCallback_Exception(std::int64_t responseCode, const std::string& errorMessage) {}
  virtual void OnNetworkErrorRetry(const std::string& error, const std::string& responseStr) {}
  virtual void OnWait() {}
  virtual void OnWaitEnd() {}

 private:
  friend class ApiRequest;
  void OnTransferEnd(const Engine::Net::HttpResult& result, ApiRequest* request);

  bool shouldWaitForResponses_ = false;
  ApiURL apiURL_;
};

// The scene object of one transfer, "ApiRequest #n" under "ApiRequestRoot", with its
// inspection copies (secrets masked). The last kKept of them are kept.
class ApiRequest : public Engine::Component {
 public:
  static constexpr int kKept = 32;
  static int instanceCount;  // number of the next request object; 1 at start

  std::shared_ptr<ApiBase> apiBase;  // while the transfer runs
  HTTPMethod HttpMethod = HTTPMethod::POST;
  std::string fullPath, heading, requestJson, response;
  bool finished = false;

  static ApiRequest* CreateApiRequest(const std::shared_ptr<ApiBase>& api);
  static Engine::GameObject* ApiRequestRoot();
  // The kept request objects, oldest first.
  static std::vector<ApiRequest*> Kept();

  void StartRequest();

 protected:
  bool ReceivesUpdates() const override { return false; }
};

void RegisterApiStatics();

}  // namespace RavikCommon::API
