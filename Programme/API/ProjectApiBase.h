#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "GeneralModule/API/APICore/ApiBase.h"
#include "engine/json/JSONNode.h"

namespace API {

using RavikCommon::API::HTTPMethod;

// What a request class decides about itself before any of its parameters is added: whether it
// sends the login token, and its method. Each class passes its own to the base constructor.
struct RequestTraits {
  bool appendAuthorization = true;
  HTTPMethod method = HTTPMethod::POST;
};

// The game's request base: the login-token header, the {code, data} envelope, the result-code
// policy, the 503 retries, the connection dialog and the count behind the API loading overlay.
class ProjectApiBase : public RavikCommon::API::ApiBase {
 public:
  enum class ResultCode : int {
    Success = 0,
    Fail = 1,
    BadRequest = 2,
    Maintain = 3,
    ForceLogout = 4,
    OldAppVersion = 5,
    Unavailable = 6,
    AuthFail = 11,
    SessionExpire = 12,
    NewDeviceLogin = 13,
    AccountIsSuspended = 21,
    AccountIsBanned = 22,
  };

  static int LoadingCount;
  static constexpr int ServiceUnavailableRetryMaxCount = 3;
  static constexpr float AutoRetryTimeGap = 1.0f;
  // The temporary token's rule, agreed with the server: its first digit and the sum of the others.
  static constexpr int kTempTokenLeadDigit = 7;
  static constexpr int kTempTokenDigitSum = 9;
  static constexpr const char* kRequestIdHeader = "x-request-id";

  int serviceUnavailableTryCount = 0;

  bool AppendAuthorization() const { return traits_.appendAuthorization; }
  std::string GetApiPath() const override;
  // Sent with every transfer of this object, retries included; the server replays its answer.
  const std::string& requestId() const { return requestId_; }

  // "authorization": "Bearer " and a new temporary token.
  void AddTempHeader();
  static std::string MakeTempToken();
  static std::array<int, 5> GetIntArray();

  // The localization term of a result code's own dialog; null for codes without one.
  static const char* ResultCodeTerm(int code);

 protected:
  explicit ProjectApiBase(RequestTraits traits = {});

  void OnApiCallback(const std::string& apiResult) override;
  void OnApiCallback_Exception(std::int64_t responseCode, const std::string& errorMessage) override;
  void OnNetworkErrorRetry(const std::string& error, const std::string& responseStr) override;
  void OnWait() override;
  void OnWaitEnd() override;

  virtual void OnSuccess(const Engine::JSONNode& data) {}
  virtual void OnErrorCodeRecevied(int code, const Engine::JSONNode& json);
  virtual void DefaultErrorCodeHandle(int code, const Engine::JSONNode& json);

  // Sends this request again, as a dialog's "Retry" does.
  void Resend();

 private:
  // The connection-failure dialog: "Cancel" restarts, "Retry" resends.
  void ShowRetryDialog();

  RequestTraits traits_;
  std::string requestId_;
};

}  // namespace API
