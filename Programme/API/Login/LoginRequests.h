#pragma once
#include <functional>
#include <string>

#include "Programme/API/ProjectApiBase.h"
#include "Programme/Data/UserData.h"

namespace API {

// The application's version text; sent as Common::GetVersionInt of it.
inline constexpr const char* kApplicationVersion = "1.0.0";

using LoginCallback = std::function<void(Data::UserDataPtr user, const Engine::JSONNode& data)>;

// Base of the three sign-in requests: device token, version and platform, temporary header.
class API_LoginBase : public ProjectApiBase {
 protected:
  static constexpr RequestTraits kTraits{.appendAuthorization = false};
  explicit API_LoginBase(LoginCallback onComplete);
  void OnSuccess(const Engine::JSONNode& data) override;
  // The new record before it is handed on.
  virtual void Adopt(Data::UserData& user) {}

  LoginCallback onComplete_;
};

class API_LoginGuess : public API_LoginBase {
 public:
  explicit API_LoginGuess(LoginCallback onComplete);
  std::string GetApiPath() const override { return "/loginGuess"; }
};

class API_LoginAuthID : public API_LoginBase {
 public:
  explicit API_LoginAuthID(LoginCallback onComplete);
  std::string GetApiPath() const override { return "/loginAuth"; }
};

class API_LoginEmail : public API_LoginBase {
 public:
  API_LoginEmail(std::string email, std::string pwd, LoginCallback onComplete);
  std::string GetApiPath() const override { return "/loginEmail"; }

  std::string email, pwd;
  bool isRevive = false;

 protected:
  void Adopt(Data::UserData& user) override;
};

}  // namespace API
