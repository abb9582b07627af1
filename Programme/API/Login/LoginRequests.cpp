/*
 * Builds the three sign-in requests and checks their answers. The base constructor adds the device
 * parameters, each subclass adds its own credentials, and one shared handler turns the answer into
 * a new user record. That record passes through Adopt before the callback receives it; nothing
 * here stores it as the current user.
 */
#include "Programme/API/Login/LoginRequests.h"

#include "Programme/Core/Scripts/Common_Project.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "engine/core/Log.h"

namespace API {

API_LoginBase::API_LoginBase(LoginCallback onComplete) : ProjectApiBase(kTraits), onComplete_(std::move(onComplete)) {
  // The local user record must exist before any sign-in request is built, as it is read here.
  AddParam("deviceToken", Game::RuntimeData::UserData()->deviceToken);
  AddParam("version", Game::Common::GetVersionInt(kApplicationVersion));
  AddParam("platform", static_cast<int>(Game::Common::GetPlatform()));
  AddTempHeader();
}

void API_LoginBase::OnSuccess(const Engine::JSONNode& data) {
  // An answer without the account or its token would overwrite the device's identity with
  // nothing: it is refused like an answer that is no envelope.
  const Engine::JSONNode userNode = data["user"];
  if (!userNode.IsObject() || userNode["id"].Value().empty() || !data["jwt"].IsString() ||
      data["jwt"].Value().empty()) {
    Engine::Log::Error("API_LoginBase: the sign-in answer of " + GetApiPath() + " has no account or no login token");
    OnNetworkErrorRetry("DataProcessingError: incomplete sign-in answer", "");
    return;
  }
  Data::UserDataPtr user = Data::UserData::FromJson(userNode);
  // A blank record stands in when decoding yields none, so the token has a holder and the callback
  // gets no null.
  if (!user) user = std::make_shared<Data::UserData>();
  // The token lies beside the user node, not in it, so it is copied separately.
  user->jsonWebToken = data["jwt"].Value();
  Adopt(*user);
  if (onComplete_) onComplete_(user, data);
}

API_LoginGuess::API_LoginGuess(LoginCallback onComplete) : API_LoginBase(std::move(onComplete)) {
  auto local = Game::RuntimeData::UserData();
  AddParam("id", local->id);
  AddParam("guessToken", local->guessToken);
}

API_LoginAuthID::API_LoginAuthID(LoginCallback onComplete) : API_LoginBase(std::move(onComplete)) {
  auto local = Game::RuntimeData::UserData();
  AddParam("id", local->id);
  AddParam("authID", local->authID);
}

API_LoginEmail::API_LoginEmail(std::string email_, std::string pwd_, LoginCallback onComplete)
    : API_LoginBase(std::move(onComplete)), email(std::move(email_)), pwd(std::move(pwd_)), isRevive(true) {
  AddParam("email", email);
  AddParam("pwd", pwd);
}

void API_LoginEmail::Adopt(Data::UserData& user) {
  // The constructor sets isRevive, so the guest token is dropped unless the caller turns the flag
  // off before the answer arrives.
  if (isRevive) user.guessToken.clear();
}

}  // namespace API
