/*
 * Turns each answer of the game server into a success call, a dialog or a resend, on behalf of the
 * request classes derived from this base. The constructor prepares the token and request-id
 * headers. OnApiCallback opens the envelope and passes its data to OnSuccess, or a nonzero code to
 * OnErrorCodeRecevied. Error statuses go to OnApiCallback_Exception, where a 503 may be resent
 * automatically before the player is asked. LoadingCount is shared by the requests, so OnWait and
 * OnWaitEnd have to come in pairs. The resend paths need the object to be owned by a shared_ptr.
 */
#include "Programme/API/ProjectApiBase.h"

#include <random>

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "Programme/Core/Controller/GameBase_Project.h"
#include "Programme/Core/Controller/GameFlow.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/Translate.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"

namespace API {

using RavikCommon::EditorDebug;
using RavikCommon::API::MaskSecrets;

int ProjectApiBase::LoadingCount = 0;

namespace {

std::mt19937_64& Rng() {
  // The second draw is widened to 64 bits before the shift, because shifting a 32-bit value by 32
  // is undefined. The two draws then fill the two halves of the seed.
  static std::mt19937_64 rng{std::random_device{}() ^ (static_cast<std::uint64_t>(std::random_device{}()) << 32)};
  return rng;
}

// Both ends are included, so an index into n characters takes 0 to n - 1: 0 to 15 for the hex
// digits, 0 to 51 for the letters, which leaves out the terminating null.
int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(Rng()); }

std::string NewRequestId() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id(32, '0');
  for (char& c : id) c = kHex[Uniform(0, 15)];
  return id;
}

void RegisterStatics() {
  // The local static makes the registration happen once, however many requests are built.
  static bool once = [] {
    Engine::Singletons::Register([] { ProjectApiBase::LoadingCount = 0; });
    return true;
  }();
  (void)once;
}

}  // namespace

ProjectApiBase::ProjectApiBase(RequestTraits traits) : ApiBase(traits.method), traits_(traits) {
  RegisterStatics();
  if (traits_.appendAuthorization) {
    // The token is read once, when the request is built, so a request that sends it must be
    // created after the user data exists.
    const std::string& jwt = Game::RuntimeData::UserData()->jsonWebToken;
    if (jwt.empty()) EditorDebug::Log("JWT is null!");
    AddHeader("authorization", "Bearer " + jwt);
  }
  // Made per object and not per transfer, so that a resend carries the same id.
  requestId_ = NewRequestId();
  AddHeader(kRequestIdHeader, requestId_);
}

std::string ProjectApiBase::GetApiPath() const {
  Engine::Log::Error("ProjectApiBase: GetApiPath is not implemented");
  return "";
}

// Splits kTempTokenDigitSum over the last four digits. Each draw is capped by what is left, and
// the last digit takes the remainder. Draws of 4, 8 and 3 give 4, then min(8, 5) = 5, then 0, and
// a remainder of 0: the result is 7, 4, 5, 0, 0.
std::array<int, 5> ProjectApiBase::GetIntArray() {
  std::array<int, 5> digits{kTempTokenLeadDigit, 0, 0, 0, 0};
  int left = kTempTokenDigitSum;
  for (int i = 1; i < 4; ++i) {
    digits[i] = std::min(Uniform(0, 9), left);
    left -= digits[i];
  }
  digits[4] = left;
  return digits;
}

std::string ProjectApiBase::MakeTempToken() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string token;
  token.reserve(24);
  for (int i = 0; i < 19; ++i) token.push_back(kLetters[Uniform(0, 51)]);
  // The 19 letters and 5 digits make 24 characters. The highest insert position is before the
  // current last character, so the token still ends in a letter.
  for (int d : GetIntArray())
    token.insert(token.begin() + Uniform(0, static_cast<int>(token.size()) - 1), static_cast<char>('0' + d));
  return token;
}

void ProjectApiBase::AddTempHeader() { AddHeader("authorization", "Bearer " + MakeTempToken()); }

const char* ProjectApiBase::ResultCodeTerm(int code) {
  switch (static_cast<ResultCode>(code)) {
    case ResultCode::Maintain: return "Dialog/ServerError_Maintain";
    case ResultCode::ForceLogout: return "Dialog/ServerError_ForceLogout";
    case ResultCode::OldAppVersion: return "Dialog/ServerError_OldAppVersion";
    case ResultCode::Unavailable: return "Dialog/ServerError_Unavailable";
    case ResultCode::AuthFail: return "Dialog/ServerError_AuthFail";
    case ResultCode::SessionExpire: return "Dialog/ServerError_SessionExpired";
    case ResultCode::NewDeviceLogin: return "Dialog/ServerError_NewDeviceLogin";
    case ResultCode::AccountIsSuspended: return "Dialog/ServerError_AccountIsSuspended";
    case ResultCode::AccountIsBanned: return "Dialog/ServerError_AccountIsBanned";
    // Codes such as Fail (1) and BadRequest (2) land here, as do numbers outside the enum; null
    // sends them to DefaultErrorCodeHandle.
    default: return nullptr;
  }
}

void ProjectApiBase::OnApiCallback(const std::string& apiResult) {
  EditorDebug::Log(MaskSecrets(apiResult));
  Engine::JSONNode envelope;
  if (!Engine::JSONNode::TryParse(apiResult, envelope) || !envelope.IsObject()) {
    // A success status without the envelope: nothing to hand on, so offer the retry.
    OnNetworkErrorRetry("DataProcessingError: the answer is not an envelope", apiResult);
    return;
  }
  const int code = envelope["code"].AsInt();
  if (code != 0)
    OnErrorCodeRecevied(code, envelope);
  else
    OnSuccess(envelope["data"]);
}

void ProjectApiBase::OnErrorCodeRecevied(int code, const Engine::JSONNode& json) {
  const char* term = ResultCodeTerm(code);
  if (!term) {
    DefaultErrorCodeHandle(code, json);
    return;
  }
  Game::TutorialManager::LostFocus();
  // An outdated app leads to the store dialog; the other codes that have a term force a restart.
  if (code == static_cast<int>(ResultCode::OldAppVersion))
    Game::GameFlow::ShowGoStoreDialog(Game::Translate::T(term));
  else
    Game::GameFlow::ShowForceRestartDialog(Game::Translate::T(term));
}

void ProjectApiBase::DefaultErrorCodeHandle(int code, const Engine::JSONNode& json) {
  Game::TutorialManager::LostFocus();
  const Engine::JSONNode data = json["data"];
  // The message is chosen by the envelope's data, not by the code. A plain value is used as it is,
  // so the string "NoAvailableAds" gives the term "ServerErrorMessage/NoAvailableAds"; an object
  // or array is used as its JSON text.
  const std::string key = data.IsString() || data.IsNumber() || data.IsBool() ? data.Value() : data.ToString();
  DialogSystem::DialogController::Show(Game::Translate::T("ServerErrorMessage/" + key));
}

void ProjectApiBase::Resend() { Request(shouldWaitForResponses()); }

void ProjectApiBase::OnApiCallback_Exception(std::int64_t responseCode, const std::string& errorMessage) {
  if (responseCode != 503) {
    // Any other error status is a failure the player hears of, as a lost connection is: left
    // silent, a flow waiting on the answer would stay behind its cover.
    EditorDebug::Log("OnApiCallback_Exception " + std::to_string(responseCode) + ": " + MaskSecrets(errorMessage));
    ShowRetryDialog();
    return;
  }
  auto self = std::static_pointer_cast<ProjectApiBase>(shared_from_this());
  // Three 503 answers in a row are each followed by an automatic resend, and the fourth falls
  // through to the dialog. A request that does not wait for its response goes to the dialog at
  // once.
  if (shouldWaitForResponses() && serviceUnavailableTryCount < ServiceUnavailableRetryMaxCount) {
    Game::GameBase_Project::ShowApiLoading();
    ++serviceUnavailableTryCount;
    // The lambda holds a shared_ptr, which keeps the request alive until the delayed resend has
    // run.
    RavikCommon::CoroutineReceiver::Register([self] { self->Resend(); }, AutoRetryTimeGap, true);
    return;
  }
  // Reset so that a Retry from the dialog starts with a full set of automatic resends.
  serviceUnavailableTryCount = 0;
  DialogSystem::DialogSetting setting;
  setting.content = Game::Translate::T("Dialog/ServerError_503");
  setting.haveExitButton = false;
  Game::TutorialManager::LostFocus();
  // In the tutorial the only choice is to restart; outside it the player may also resend.
  if (Game::TutorialManager::IsInTutorial()) {
    setting.AddButton(Game::Translate::T("UI/Confirm"), [] { Game::GameFlow::Restart(); }, true, 2);
  } else {
    setting.AddButton(Game::Translate::T("UI/Cancel"), [] { Game::GameFlow::Restart(); }, true, -1);
    setting.AddButton(Game::Translate::T("Dialog/Retry"), [self] { self->Resend(); }, true, 2);
  }
  DialogSystem::DialogController::Show(setting);
}

void ProjectApiBase::OnNetworkErrorRetry(const std::string& error, const std::string& responseStr) {
  EditorDebug::Log("OnApiCallback_Exception " + error + ": " + MaskSecrets(responseStr));
  ShowRetryDialog();
}

void ProjectApiBase::ShowRetryDialog() {
  auto self = std::static_pointer_cast<ProjectApiBase>(shared_from_this());
  Game::TutorialManager::LostFocus();
  DialogSystem::DialogSetting setting;
  setting.content = Game::Translate::T("Dialog/ServerError_Timeout");
  setting.haveExitButton = false;
  setting.AddButton(Game::Translate::T("UI/Cancel"), [] { Game::GameFlow::Restart(); }, true, -1);
  setting.AddButton(Game::Translate::T("Dialog/Retry"), [self] { self->Resend(); }, true, 2);
  DialogSystem::DialogController::Show(setting);
}

void ProjectApiBase::OnWait() {
  // Overlapping requests share one overlay. With two in flight the count goes 1, 2, 1, 0, and the
  // overlay closes only at the last step.
  ++LoadingCount;
  Game::GameBase_Project::ShowApiLoading();
}

void ProjectApiBase::OnWaitEnd() {
  // The count may have been zeroed by the registered reset while a request was still out. Its end
  // would then give -1, which is put back to 0 so that the next request counts from the right
  // place.
  if (--LoadingCount <= 0) {
    LoadingCount = 0;
    Game::GameBase_Project::CloseApiLoading();
  }
}

}  // namespace API
