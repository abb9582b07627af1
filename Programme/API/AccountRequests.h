#pragma once
#include <functional>
#include <string>

#include "Programme/API/ProjectApiBase.h"
#include "Programme/Data/UserData.h"

namespace API {

// Requests sent before sign-in: the temporary header instead of the login token.
inline constexpr RequestTraits kTemporaryAuth{.appendAuthorization = false};

class API_Register : public ProjectApiBase {
 public:
  API_Register(std::string name, std::function<void(Data::UserDataPtr)> onComplete);
  std::string GetApiPath() const override { return "/register"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  std::function<void(Data::UserDataPtr)> onComplete_;
};

class API_BindEmail : public ProjectApiBase {
 public:
  API_BindEmail(std::string email, std::string pwd, std::function<void()> onComplete);
  std::string GetApiPath() const override { return "/bindEmail"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  std::string email_;
  std::function<void()> onComplete_;
};

// A request whose answer carries nothing the client keeps.
class API_PlainRequest : public ProjectApiBase {
 protected:
  API_PlainRequest(RequestTraits traits, std::function<void()> onComplete)
      : ProjectApiBase(traits), onComplete_(std::move(onComplete)) {}
  void OnSuccess(const Engine::JSONNode&) override {
    if (onComplete_) onComplete_();
  }
  std::function<void()> onComplete_;
};

class API_ForgetPassword : public API_PlainRequest {
 public:
  API_ForgetPassword(std::string email, std::function<void()> onComplete);
  std::string GetApiPath() const override { return "/forgetPassword"; }
};

class API_DeleteAccount : public API_PlainRequest {
 public:
  explicit API_DeleteAccount(std::function<void()> onComplete) : API_PlainRequest({}, std::move(onComplete)) {}
  std::string GetApiPath() const override { return "/deleteAccount"; }
};

class API_SuspendAccount : public API_PlainRequest {
 public:
  explicit API_SuspendAccount(std::function<void()> onComplete) : API_PlainRequest({}, std::move(onComplete)) {}
  std::string GetApiPath() const override { return "/suspendAccount"; }
};

class API_CheckJWT : public API_PlainRequest {
 public:
  explicit API_CheckJWT(std::function<void()> onComplete) : API_PlainRequest({}, std::move(onComplete)) {}
  std::string GetApiPath() const override { return "/checkJWT"; }
};

class API_CheckBaseOp : public API_PlainRequest {
 public:
  explicit API_CheckBaseOp(std::function<void()> onComplete) : API_PlainRequest({}, std::move(onComplete)) {}
  std::string GetApiPath() const override { return "/checkBaseOp"; }
};

// The address of every later request. Its own failure dialogs: one "Dialog/Retry" button that
// sends it again, no restart, no automatic retry. An address other than https, or http to a
// loopback host, is refused (logged) and the caller gets the address the request went to.
class API_GetApiURL : public ProjectApiBase {
 public:
  explicit API_GetApiURL(std::function<void(std::string)> onComplete);
  std::string GetApiPath() const override { return "/getApiUrl"; }

  static bool IsAcceptableUrl(std::string_view url);

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  void OnApiCallback_Exception(std::int64_t responseCode, const std::string& errorMessage) override;
  void OnNetworkErrorRetry(const std::string& error, const std::string& responseStr) override;
  void ShowRetryDialog(const char* term);
  std::function<void(std::string)> onComplete_;
};

}  // namespace API
