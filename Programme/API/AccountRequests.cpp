/*
 * Builds the account requests and handles their answers. Constructors add the parameters, and
 * those of requests made before sign-in also add the temporary header. The registration and email
 * handlers update the shared user data, save it to the device and only then call back. The request
 * for the API address checks the URL it receives and answers failures with its own retry dialog.
 */
#include "Programme/API/AccountRequests.h"

#include <algorithm>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "Programme/API/Login/LoginRequests.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Core/Scripts/Translate.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/Log.h"

namespace API {

namespace {
void AddVersionAndPlatform(ProjectApiBase& api) {
  api.AddParam("version", Game::Common::GetVersionInt(kApplicationVersion));
  api.AddParam("platform", static_cast<int>(Game::Common::GetPlatform()));
}
}  // namespace

API_Register::API_Register(std::string name, std::function<void(Data::UserDataPtr)> onComplete)
    : ProjectApiBase(kTemporaryAuth), onComplete_(std::move(onComplete)) {
  AddParam("name", std::move(name));
  AddVersionAndPlatform(*this);
  AddTempHeader();
}

void API_Register::OnSuccess(const Engine::JSONNode& data) {
  // Checked before the user data is touched, so an incomplete answer overwrites nothing and takes
  // the network error path instead of calling back.
  if (data["id"].Value().empty() || data["guessToken"].Value().empty()) {
    Engine::Log::Error("API_Register: the answer has no account id or guest token");
    OnNetworkErrorRetry("DataProcessingError: incomplete registration answer", "");
    return;
  }
  Data::UserDataPtr user = Game::RuntimeData::UserData();
  user->id = data["id"].Value();
  user->name = data["name"].Value();
  user->guessToken = data["guessToken"].Value();
  user->SaveToDevice();
  if (onComplete_) onComplete_(user);
}

API_BindEmail::API_BindEmail(std::string email, std::string pwd, std::function<void()> onComplete)
    : ProjectApiBase(), email_(email), onComplete_(std::move(onComplete)) {
  AddParam("email", std::move(email));
  AddParam("pwd", std::move(pwd));
}

void API_BindEmail::OnSuccess(const Engine::JSONNode& data) {
  Data::UserDataPtr user = Game::RuntimeData::UserData();
  // The address comes from the request, not from the answer; email_ was copied before the
  // parameter was moved into the request.
  user->email = email_;
  user->authID = data["authID"].Value();
  user->SaveToDevice();
  if (onComplete_) onComplete_();
}

API_ForgetPassword::API_ForgetPassword(std::string email, std::function<void()> onComplete)
    : API_PlainRequest(kTemporaryAuth, std::move(onComplete)) {
  AddParam("email", std::move(email));
  AddTempHeader();
}

API_GetApiURL::API_GetApiURL(std::function<void(std::string)> onComplete)
    : ProjectApiBase(kTemporaryAuth), onComplete_(std::move(onComplete)) {
  AddVersionAndPlatform(*this);
  AddTempHeader();
}

bool API_GetApiURL::IsAcceptableUrl(std::string_view url) {
  if (url.empty() || url.size() > 2048) return false;
  // Refuses blanks, control characters and DEL. Without the cast, bytes from 0x80 up could be
  // negative where char is signed and would be refused too.
  if (std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }))
    return false;
  const bool https = url.starts_with("https://");
  if (!https && !url.starts_with("http://")) return false;
  std::string_view rest = url.substr(https ? 8 : 7);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // A user part is refused because the cut at ":" below would read "localhost:1@other" as the host
  // "localhost".
  if (authority.empty() || authority.find('@') != std::string_view::npos) return false;
  if (https) return true;
  std::string_view host = authority;
  // An IPv6 host contains colons itself, so it is cut after the bracket: "[::1]:8080" gives
  // "[::1]".
  if (host.starts_with("[")) {
    const size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    host = host.substr(0, close + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

void API_GetApiURL::OnSuccess(const Engine::JSONNode& data) {
  std::string url = data["url"].Value();
  if (!IsAcceptableUrl(url)) {
    RavikCommon::EditorDebug::LogWarning("API_GetApiURL: the address given is neither https nor loopback; kept " +
                                         GetApiURL().GetServerAddress());
    // The callback still runs after a refusal, with the address already in use.
    url = GetApiURL().GetServerAddress();
  }
  if (onComplete_) onComplete_(url);
}

void API_GetApiURL::ShowRetryDialog(const char* term) {
  // The button's callback holds this pointer, so the request stays alive for Resend() as long as
  // the dialog keeps the callback. The request must already be owned by a shared_ptr.
  auto self = std::static_pointer_cast<API_GetApiURL>(shared_from_this());
  Game::TutorialManager::LostFocus();
  DialogSystem::DialogSetting setting;
  setting.content = Game::Translate::T(term);
  setting.haveExitButton = false;
  setting.AddButton(Game::Translate::T("Dialog/Retry"), [self] { self->Resend(); }, true, 2);
  DialogSystem::DialogController::Show(setting);
}

// Every status that arrives here shows the same 503 text; the real code goes only to the log.
void API_GetApiURL::OnApiCallback_Exception(std::int64_t responseCode, const std::string&) {
  RavikCommon::EditorDebug::Log("API_GetApiURL: status " + std::to_string(responseCode));
  ShowRetryDialog("Dialog/ServerError_503");
}

void API_GetApiURL::OnNetworkErrorRetry(const std::string& error, const std::string&) {
  RavikCommon::EditorDebug::Log("API_GetApiURL: " + error);
  ShowRetryDialog("Dialog/ServerError_Timeout");
}

}  // namespace API
