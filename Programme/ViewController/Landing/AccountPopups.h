/*
 * Lets the player sign in by e-mail, register a name or bind an e-mail, each through its own
 * pop-up view, with one set of input rules beside them. A view's opening argument reaches Setup as
 * a std::any; registration and binding look for their own Param in it, and sign-in ignores it.
 * From then on control runs from a button handler to a request, to a success handler and finally
 * to Kill.
 */
#pragma once
#include <functional>
#include <string>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Data/UserData.h"
#include "engine/ui/Widgets.h"

namespace Game {

// The typed account inputs: spaces are dropped; an address needs an "@" and a "." somewhere.
struct AccountInput {
  static std::string WithoutSpaces(std::string_view text);
  static bool IsEmailAccepted(std::string_view email);
  // The term of the quick message that refuses the pair, or empty when both are accepted.
  static std::string CheckEmailAndPassword(std::string_view email, std::string_view password);
};

// Sign-in by e-mail and the forgotten-password request (view 13).
class LoginEmail_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<LoginEmail_View, RavikCommon::View>;
  Engine::Ref<Engine::InputField> emailField, emailPwdField;
  Engine::Ref<RavikCommon::ButtonEx> okButton, cancelButton, closeButton, blockButton, forgetPwdButton;
  // Visits the base view's fields first, then pairs each widget with a key equal to its member
  // name. A new widget reference needs its own line here, or visitors will not see it.
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("emailField", emailField);
    v("emailPwdField", emailPwdField);
    v("okButton", okButton);
    v("cancelButton", cancelButton);
    v("closeButton", closeButton);
    v("blockButton", blockButton);
    v("forgetPwdButton", forgetPwdButton);
  }
  void Setup(const std::any& param) override;
  void LoginEMail();
  void ForgetPwd();
  void OnForgetPassword();
  // The user is not used here; success just closes the pop-up.
  void OnLoginSuccess(const Data::UserDataPtr& user);
  void Kill();
};

// Name registration (view 11).
class Register_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<Register_View, RavikCommon::View>;
  // The callback may be left empty; the view tests it before calling.
  struct Param {
    std::function<void(Data::UserDataPtr)> OnRegisterSuccess;
  };
  Engine::Ref<Engine::InputField> nameField;
  Engine::Ref<RavikCommon::ButtonEx> okButton, cancelButton;
  Param param;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("nameField", nameField);
    v("okButton", okButton);
    v("cancelButton", cancelButton);
  }
  void Setup(const std::any& param) override;
  void OnConfirm();
  void OnRegisterSuccess(const Data::UserDataPtr& user);
  // Cancelling closes the view without running param.OnRegisterSuccess, so an opener must not
  // count on that callback to learn that the pop-up has gone.
  void OnCancel() { Kill(); }
  void Kill();
};

// Binding an e-mail to the account (view 12).
class BindEmail_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<BindEmail_View, RavikCommon::View>;
  struct Param {
    std::function<void()> OnComplete;
  };
  Engine::Ref<Engine::InputField> emailField, emailPwdField;
  Engine::Ref<RavikCommon::ButtonEx> okButton, cancelButton, closeButton, blockButton;
  Param param;
  // Set once Setup has found a Param. It says nothing about whether OnComplete holds a function.
  bool hasParam = false;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("emailField", emailField);
    v("emailPwdField", emailPwdField);
    v("okButton", okButton);
    v("cancelButton", cancelButton);
    v("closeButton", closeButton);
    v("blockButton", blockButton);
  }
  void Setup(const std::any& param) override;
  void BindEMail();
  void OnBindSuccess();
  void Kill();
};

}  // namespace Game
