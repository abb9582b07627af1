/*
 * Sends JSON requests over HTTP and hands each answer to the hooks of the request that asked.
 * ApiBase::Request refreshes the path and calls CreateApiRequest, which makes a scene object whose
 * StartRequest builds the transfer from the ApiURL description. The transfer's callback comes back
 * through OnTransferEnd, which sorts the result into an error status, a connection error or an
 * answer for OnResponse. The scene objects carry masked copies for inspection and sit in one
 * shared list of bounded length.
 */
#include "GeneralModule/API/APICore/ApiBase.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"

namespace RavikCommon::API {

std::string ApiURL::ApiServerAddress;
int ApiRequest::instanceCount = 1;

namespace {

// Keep the 7 in step with the names: too many do not compile, and too few leave an empty entry
// that would match an empty key.
constexpr std::array<std::string_view, 7> kSecretKeys = {"authorization", "pwd",         "jwt",    "guessToken",
                                                         "authID",        "deviceToken", "receipt"};

// A secret key hides its whole value, even an object or array; other values are searched deeper.
// {"a":[{"PWD":"x"}]} becomes {"a":[{"PWD":"***"}]}.
void MaskIn(nlohmann::json& j) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (IsSecretKey(it.key()))
        it.value() = "***";
      else
        MaskIn(it.value());
    }
  } else if (j.is_array()) {
    for (auto& e : j) MaskIn(e);
  }
}

struct KeptList {
  std::deque<Engine::Ref<ApiRequest>> list;
  Engine::Ref<Engine::GameObject> root;
};
// Built on first use, so it does not depend on the order in which static objects are initialised.
KeptList& KeptState() {
  static KeptList k;
  return k;
}

}  // namespace

bool IsSecretKey(std::string_view key) {
  return std::any_of(kSecretKeys.begin(), kSecretKeys.end(), [&](std::string_view k) {
    // The size test must come first: std::equal reads as many characters from key as k has.
    return k.size() == key.size() && std::equal(k.begin(), k.end(), key.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  });
}

std::string MaskSecrets(std::string_view jsonText) {
  // With exceptions off, bad text gives a discarded value instead of a throw; empty text yields
  // "<0 bytes, not JSON>".
  nlohmann::json j = nlohmann::json::parse(jsonText, nullptr, false);
  if (j.is_discarded()) return "<" + std::to_string(jsonText.size()) + " bytes, not JSON>";
  MaskIn(j);
  return j.dump();
}

void RegisterApiStatics() {
  // The static's initialiser runs once, so repeated calls from CreateApiRequest register a single
  // reset callback.
  static bool once = [] {
    Engine::Singletons::Register([] {
      ApiURL::ApiServerAddress.clear();
      KeptState().list.clear();
      KeptState().root.reset();
    });
    return true;
  }();
  (void)once;
}

// ---- ApiURL

std::string ApiURL::HTTPMethodString() const {
  switch (httpMethod) {
    case HTTPMethod::GET: return "GET";
    case HTTPMethod::POST: return "POST";
    case HTTPMethod::PUT: return "PUT";
    case HTTPMethod::DELETE: return "DELETE";
  }
  return "";
}

void ApiURL::AddExtraHeader(std::string key, std::string value) {
  for (const auto& [k, v] : extraHeader)
    if (k == key) return;
  extraHeader.emplace_back(std::move(key), std::move(value));
}

Engine::JSONNode ApiURL::GetRequestBodyJson() const {
  Engine::JSONNode body = jsonRaw.IsObject() ? jsonRaw : Engine::JSONNode::Object();
  for (const auto& [key, value] : jsonPairDict) {
    if (value.IsEmpty()) continue;
    Engine::JSONNode node = JsonExtension::CreateJsonNodeByObject(value);
    if (node.Exists()) body.Add(key, node);
  }
  return body;
}

std::string ApiURL::GetDisplayExtraHeader() const {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const auto& [k, v] : extraHeader) j[k] = v;
  return j.dump();
}

// ---- ApiBase

std::string ApiBase::GetHTTPMethodString() const {
  switch (apiURL_.httpMethod) {
    case HTTPMethod::POST: return "POST";
    case HTTPMethod::PUT: return "PUT";
    case HTTPMethod::DELETE: return "DELETE";
    default: return "GET";
  }
}

void ApiBase::AddParam(std::string key, JsonValue value) {
  for (const auto& [k, v] : apiURL_.jsonPairDict)
    if (k == key) return;
  apiURL_.jsonPairDict.emplace_back(std::move(key), std::move(value));
}

void ApiBase::Request(bool waitForResponse) {
  // lock() gives null for an object that no shared_ptr owns; stopping here, before OnWait, leaves
  // no wait without its OnWaitEnd.
  std::shared_ptr<ApiBase> self = weak_from_this().lock();
  if (!self) {
    Engine::Log::Error("ApiBase: a request must be held by a shared_ptr to be sent");
    return;
  }
  shouldWaitForResponses_ = waitForResponse;
  if (waitForResponse) OnWait();
  // Asked again for every send, so a retry uses the path as it is now.
  apiURL_.apiPath = GetApiPath();
  ApiRequest::CreateApiRequest(self);
}

void ApiBase::OnResponse(std::int64_t responseCode, const std::string& responseStr) {
  if (responseCode == 200 || responseCode == 201 || responseCode == 202 || responseCode == 204)
    OnApiCallback(responseStr);
  else
    OnApiCallback_Exception(responseCode, responseStr);
}

void ApiBase::OnTransferEnd(const Engine::Net::HttpResult& result, ApiRequest* request) {
  using Engine::Net::TransportError;
  if (shouldWaitForResponses_) OnWaitEnd();
  // request is null once its scene object is gone; the hooks still run then. A plain error text is
  // kept only as its length: "timeout" is stored as "<7 bytes, not JSON>".
  auto deliver = [&](const std::string& text) {
    if (request) {
      request->response = MaskSecrets(text);
      request->finished = true;
    }
  };
  // Status 0 is no HTTP error here and falls through to the transport check; 199 and 300 are
  // errors, 200 to 299 are not.
  const bool httpError = result.status >= 300 || (result.status > 0 && result.status < 200);
  if (httpError) {
    // The server answered with an error status: the status decides, with or without a body.
    Engine::Log::Error("request.isHttpError:" + std::to_string(result.status) + ": " + result.errorText + " | " +
                       MaskSecrets(result.body));
    deliver(result.body);
    OnResponse(result.status, result.body);
    return;
  }
  if (result.error != TransportError::None || result.body.empty()) {
    // No answer, a cut connection or a success without a body: the connection-error hook.
    const std::string error =
        result.errorText.empty() ? std::string(Engine::Net::ErrorText(result.error)) : result.errorText;
    Engine::Log::Error(result.body.empty() ? "No data received from WebRequest: " + error : "ConnectionError: " + error);
    deliver(error);
    OnNetworkErrorRetry(error, result.body);
    return;
  }
  deliver(result.body);
  OnResponse(result.status, result.body);
}

// ---- ApiRequest

Engine::GameObject* ApiRequest::ApiRequestRoot() {
  KeptList& k = KeptState();
  if (!k.root) {
    Engine::World& world = Engine::World::Get();
    Engine::GameObject* root = world.CreateGameObject("ApiRequestRoot");
    world.DontDestroyOnLoad(root);
    k.root = root;
    // The listed objects were children of the former root, so the list starts again with the new
    // one.
    k.list.clear();
  }
  return k.root.get();
}

std::vector<ApiRequest*> ApiRequest::Kept() {
  std::vector<ApiRequest*> out;
  for (auto& r : KeptState().list)
    if (r) out.push_back(r.get());
  return out;
}

ApiRequest* ApiRequest::CreateApiRequest(const std::shared_ptr<ApiBase>& api) {
  RegisterApiStatics();
  Engine::GameObject* root = ApiRequestRoot();
  const int n = instanceCount++;
  Engine::GameObject* go = Engine::World::Get().CreateGameObject("ApiRequest #" + std::to_string(n), root->transform());
  auto* request = go->AddComponent<ApiRequest>();
  // Must be set before StartRequest, which returns without sending when apiBase is null.
  request->apiBase = api;
  request->StartRequest();
  const ApiURL& url = api->GetApiURL();
  request->HttpMethod = api->GetHTTPMethod();
  request->requestJson =
      MaskSecrets(url.UseEncodedRequestBody() ? url.encodedRequestBody : url.GetRequestBodyJson().ToString());
  request->heading = MaskSecrets(url.GetDisplayExtraHeader());
  request->fullPath = url.FullPath();

  KeptList& k = KeptState();
  k.list.emplace_back(request);
  // With kKept at 32, the 33rd request destroys the oldest object. The hooks do not depend on that
  // object, because the transfer callback holds the api itself.
  while (k.list.size() > static_cast<size_t>(kKept)) {
    if (ApiRequest* old = k.list.front().get()) Engine::World::Get().Destroy(old->gameObject());
    k.list.pop_front();
  }
  return request;
}

void ApiRequest::StartRequest() {
  std::shared_ptr<ApiBase> api = apiBase;
  if (!api) return;
  const ApiURL& url = api->GetApiURL();
  Engine::Net::HttpRequest req;
  // The cast goes by number, so both enums must give the same value to the same method.
  req.method = static_cast<Engine::Net::HttpMethod>(static_cast<int>(url.httpMethod));
  req.url = url.FullPath();
  req.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
  for (const auto& h : url.extraHeader) req.headers.push_back(h);
  if (url.httpMethod != HTTPMethod::GET) req.body = url.GetRequestBodyJson().ToString();
  Engine::Ref<ApiRequest> self(this);
  auto& client = Engine::Net::HttpClient::Of(Engine::World::Get());
  client.Send(std::move(req), [api, self](const Engine::Net::HttpResult& result) {
    // The request object lives on only where its owner, a retry or a dialog holds it.
    if (ApiRequest* r = self.get()) r->apiBase.reset();
    // Dropping apiBase above does not free the request yet: the captured api still owns it
    // throughout this call.
    api->OnTransferEnd(result, self.get());
  });
}

}  // namespace RavikCommon::API
