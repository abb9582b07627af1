/*
 * Runs three account pop-ups: e-mail sign-in, name registration and e-mail binding. Setup connects
 * the buttons, a confirm handler reads the fields with their spaces dropped and starts a request,
 * and a success handler reports the result where needed and closes the view. Sign-in and binding
 * check the typed pair locally first and show a quick message instead of sending when it is
 * refused, while a name is sent as typed apart from its spaces. The callbacks hold an Engine::Ref
 * to the view and test it before calling into it.
 */
#include "Programme/ViewController/Landing/AccountPopups.h"

#include <memory>

#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/API/AccountRequests.h"
#include "Programme/Core/Controller/GameController.h"
#include "Programme/Core/Controller/LoginManager.h"
#include "Programme/Core/Scripts/Translate.h"
#include "GeneralModule/Scripts/EditorDebug.h"

namespace Game {

using RavikCommon::ViewController;
using RavikCommon::ViewIdentifier;

std::string AccountInput::WithoutSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

// A loose test that ignores order and position: "user@host" fails for want of a ".", while ".@"
// passes.
bool AccountInput::IsEmailAccepted(std::string_view email) {
  return email.find('@') != std::string_view::npos && email.find('.') != std::string_view::npos;
}

// The address is judged first, so two empty fields give "UI/EmailFormatError" and not the password
// term. The result is a term, which the caller has to translate before showing it.
std::string AccountInput::CheckEmailAndPassword(std::string_view email, std::string_view password) {
  if (!IsEmailAccepted(email)) return "UI/EmailFormatError";
  if (password.empty()) return "UI/PasswordMissing";
  return {};
}

namespace {

// An unassigned field reads as empty text, so the caller's checks refuse it and no null reference
// is touched. Passwords lose their spaces here too; sign-in and binding both read through this
// function, so both send the same form of a password.
std::string FieldText(const Engine::Ref<Engine::InputField>& field) {
  return field ? AccountInput::WithoutSpaces(field->text()) : std::string();
}

// Connects a button to a member function that takes no arguments. A missing button is skipped, so
// a layout may leave one out, and the view is tested again at the moment of the press.
template <class T>
void Wire(const Engine::Ref<RavikCommon::ButtonEx>& button, T* view, void (T::*action)()) {
  if (!button) return;
  Engine::Ref<T> self(view);
  button->Setup([self, action] {
    if (self) (self.get()->*action)();
  });
}

}  // namespace

// ---- e-mail sign-in

void LoginEmail_View::Setup(const std::any&) {
  Wire(okButton, this, &LoginEmail_View::LoginEMail);
  Wire(cancelButton, this, &LoginEmail_View::Kill);
  Wire(blockButton, this, &LoginEmail_View::Kill);
  Wire(closeButton, this, &LoginEmail_View::Kill);
  Wire(forgetPwdButton, this, &LoginEmail_View::ForgetPwd);
}

void LoginEmail_View::LoginEMail() {
  const std::string email = FieldText(emailField);
  const std::string password = FieldText(emailPwdField);
  if (std::string refusal = AccountInput::CheckEmailAndPassword(email, password); !refusal.empty()) {
    GameController::ShowQuickMessage(Translate::T(refusal));
    return;
  }
  Engine::Ref<LoginEmail_View> self(this);
  // Only a success callback is passed, so this method leaves the pop-up and its typed text in
  // place until a login succeeds.
  LoginManager::LoginEMail_Revive(email, password, [self](Data::UserDataPtr user) {
    if (self) self->OnLoginSuccess(user);
  });
}

void LoginEmail_View::ForgetPwd() {
  const std::string email = FieldText(emailField);
  // Empty text would also fail the format test below, so it is caught first to give the more exact
  // message. The password field plays no part here.
  if (email.empty()) {
    GameController::ShowQuickMessage(Translate::T("UI/MissingEmail"));
    return;
  }
  if (!AccountInput::IsEmailAccepted(email)) {
    GameController::ShowQuickMessage(Translate::T("UI/EmailFormatError"));
    return;
  }
  Engine::Ref<LoginEmail_View> self(this);
  std::make_shared<API::API_ForgetPassword>(email, [self] {
    if (self) self->OnForgetPassword();
  })->Request(true);
}

// The pop-up is not closed here, so the player can return to it and sign in after the dialog.
void LoginEmail_View::OnForgetPassword() {
  DialogSystem::DialogController::Show(Translate::T("ServerErrorMessage/EmailSentNoti"));
}

void LoginEmail_View::OnLoginSuccess(const Data::UserDataPtr&) { Kill(); }

void LoginEmail_View::Kill() { ViewController::ClosePopupView(this); }

// ---- name registration

void Register_View::Setup(const std::any& p) {
  // The pointer form of any_cast gives null on a type mismatch instead of throwing. Registration
  // then still works with the default Param, but nobody is told of the new user.
  if (const auto* given = std::any_cast<Param>(&p))
    param = *given;
  else
    RavikCommon::EditorDebug::LogError("Register_View: opened without its Param");
  Engine::Ref<Register_View> self(this);
  if (okButton)
    okButton->Setup(Translate::T("UI/Confirm"), [self] {
      if (self) self->OnConfirm();
    });
  if (cancelButton)
    cancelButton->Setup(Translate::T("UI/Cancel"), [self] {
      if (self) self->OnCancel();
    });
}

void Register_View::OnConfirm() {
  Engine::Ref<Register_View> self(this);
  std::make_shared<API::API_Register>(nameField ? AccountInput::WithoutSpaces(nameField->text()) : std::string(),
                                      [self](Data::UserDataPtr user) {
                                        if (self) self->OnRegisterSuccess(user);
                                      })
      ->Request(true);
}

void Register_View::OnRegisterSuccess(const Data::UserDataPtr& user) {
  // The callback runs before Kill, while the view that owns param is still open. It is tested
  // first because calling an empty std::function throws.
  if (param.OnRegisterSuccess) param.OnRegisterSuccess(user);
  Kill();
}

void Register_View::Kill() { ViewController::ClosePopupView(this); }

// ---- e-mail binding

void BindEmail_View::Setup(const std::any& p) {
  // Opening without a Param is accepted silently here, unlike in Register_View; hasParam records
  // which case applies.
  if (const auto* given = std::any_cast<Param>(&p)) {
    param = *given;
    hasParam = true;
  }
  Wire(okButton, this, &BindEmail_View::BindEMail);
  Wire(cancelButton, this, &BindEmail_View::Kill);
  Wire(blockButton, this, &BindEmail_View::Kill);
  Wire(closeButton, this, &BindEmail_View::Kill);
}

void BindEmail_View::BindEMail() {
  const std::string email = FieldText(emailField);
  const std::string password = FieldText(emailPwdField);
  if (std::string refusal = AccountInput::CheckEmailAndPassword(email, password); !refusal.empty()) {
    GameController::ShowQuickMessage(Translate::T(refusal));
    return;
  }
  Engine::Ref<BindEmail_View> self(this);
  std::make_shared<API::API_BindEmail>(email, password, [self] {
    if (self) self->OnBindSuccess();
  })->Request(true);
}

void BindEmail_View::OnBindSuccess() {
  GameController::ShowQuickMessage(Translate::T("UI/EmailBindSuccess"));
  // A Param may be given with no OnComplete set, so both conditions are needed before the call.
  if (hasParam && param.OnComplete) param.OnComplete();
  Kill();
}

void BindEmail_View::Kill() { ViewController::ClosePopupView(this); }

}  // namespace Game
