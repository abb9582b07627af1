#pragma once
#include <functional>
#include <string>

#include "Programme/Data/UserData.h"
#include "engine/json/JSONNode.h"

namespace Game {

// Sign-in by what the device has stored, and the routing once the server has answered.
class LoginManager {
 public:
  LoginManager() = delete;

  // No stored account: register, then sign in as a guest; a guest: sign in as a guest; an
  // e-mail account: sign in with its auth id. One sign-in at a time: while one is under way
  // (its request not yet answered or given up) another start does nothing.
  static void StartLogin();
  static bool IsLoginInProgress();
  static void API_Register();
  static void OnRegisterComplete(Data::UserDataPtr user);
  static void LoginGuess();
  static void LoginAuthID();
  static void LoginEMail_Revive(const std::string& email, const std::string& emailPwd,
                                std::function<void(Data::UserDataPtr)> onComplete);
  // Adopts the account, loads the payload, reconciles the tutorial record and routes the game.
  static void OnLoginSuccess(Data::UserDataPtr serverUserData, const Engine::JSONNode& json);
};

}  // namespace Game
