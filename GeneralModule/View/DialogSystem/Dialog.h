/*
 * Describes modal dialogs as data and declares the parts that display them. A caller fills a
 * DialogSetting with texts, buttons and extra items, and passes it to the static
 * DialogController::Show, which hands back the Dialog. The controller keeps the open dialogs in a
 * list and shares one backdrop among them, while a Dialog owns its buttons, its entrance and its
 * exit. DialogContent and DialogCheckBox are ready-made extra items; their rects go into addOnList
 * before the dialog is shown.
 */
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/UIComponent/UIComponent.h"
#include "engine/core/Event.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace DialogSystem {

using RavikCommon::ButtonEx;
using RavikCommon::ButtonExBase;

// What a caller asks of one dialog.
class DialogSetting {
 public:
  struct ButtonSetting {
    std::string text;
    // May be empty: AddButton defaults to an empty function, and the redirect pop-up passes one
    // for its cancel button.
    std::function<void()> action;
    bool shouldCloseDialog = true;
    // The default of -1 is no valid index, so it can be told apart from a chosen theme such as the
    // 2 that the redirect pop-up passes for its confirm button.
    int themeIndex = -1;
  };
  static constexpr const char* OK_String = "OK";
  static int DefaultButtonThemeIndex;

  std::string title;
  std::string content;
  // These items exist before the dialog does. The caller creates them without a parent and stores
  // their rects here, as ViewController::ShowRedirectPopUp does with a text line and a tick box.
  std::vector<Engine::Ref<Engine::RectTransform>> addOnList;
  std::vector<ButtonSetting> buttonList;
  bool haveExitButton = true;
  bool canTapSpaceToClose = false;
  bool ignoreTimeScale = true;

  DialogSetting() = default;
  // Explicit, so a std::string does not turn silently into a whole setting; the string overloads
  // of DialogController::Show stay separate from the one that takes a DialogSetting.
  explicit DialogSetting(std::string in_content, std::function<void()> btnAction = {});
  // The action has no default here, so a caller that wants a title but no action passes an empty
  // function.
  DialogSetting(std::string in_title, std::string in_content, std::function<void()> btnAction);

  void AddButton(std::string btnText, std::function<void()> btnAction = {}, bool closeDialog = true,
                 int btnThemeIndex = -1);
};

struct DialogButtonTheme {
  std::string buttonSprite;
  Engine::Color buttonColor = Engine::Color::white();
  Engine::Color labelColor = Engine::Color::white();
  // The visitor receives each field as a name and an lvalue, so the same template can serve a
  // visitor that reads the fields and one that writes them.
  template <class V>
  void VisitFields(V& v) {
    v("buttonSprite", buttonSprite);
    v("buttonColor", buttonColor);
    v("labelColor", labelColor);
  }
};

// One modal dialog: title, body, extra content items and buttons; scales in, and scales out and
// destroys itself when dismissed.
class Dialog : public RavikCommon::UIComponent {
 public:
  using Extends = Engine::Extends<Dialog, RavikCommon::UIComponent>;
  Engine::Ref<Engine::GameObject> dialogButtonTemplate;  // an inactive child
  Engine::Ref<Engine::RectTransform> addOnContentRoot, buttonRoot;
  Engine::Ref<Engine::Text> titleText, contentText;
  Engine::Ref<ButtonEx> exitButton;
  template <class V>
  void VisitFields(V& v) {
    // The base class fields are visited first, then the ones added here.
    UIComponent::VisitFields(v);
    v("dialogButtonTemplate", dialogButtonTemplate);
    v("addOnContentRoot", addOnContentRoot);
    v("buttonRoot", buttonRoot);
    v("titleText", titleText);
    v("contentText", contentText);
    v("exitButton", exitButton);
  }

  // This list, OnKill and ignoreTimeScale are run-time state: VisitFields leaves them out, so a
  // visitor does not see them.
  std::vector<Engine::Ref<ButtonExBase>> buttonList;
  Engine::Event<> OnKill;
  bool ignoreTimeScale = true;

  virtual Dialog* Setup(const DialogSetting& setting);
  virtual ButtonExBase* CreateButton(const DialogSetting::ButtonSetting& btn);
  virtual void _Show();
  virtual void _Dismiss();

  // Not virtual itself; a derived dialog changes the entrance by overriding _Show.
  void Show() { _Show(); }
  void Dismiss();
  void Kill();
  void UpdateContent(const std::string& str);
  bool dismissing() const { return dismissing_; }

 protected:
  // The exit tween: its time and ease.
  void ScaleOutThenKill(float time, Engine::Ease ease);

 private:
  // Two separate states, because the exit tween runs between the start of a dismissal and the
  // kill. Callers can read the first through dismissing().
  bool dismissing_ = false, killed_ = false;
};

// The dialogs of the process: opened on top of each other with the shared backdrop (the block)
// right below the topmost one.
class DialogController : public Engine::Component {
 public:
  using Extends = Engine::Extends<DialogController, Engine::Component>;
  static DialogController* instance;
  std::string dialogTemplate;  // resource path
  Engine::Ref<Engine::RectTransform> dialogRoot;
  Engine::Ref<Engine::GameObject> block;
  int index = 0;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("dialogTemplate", dialogTemplate);
    v("dialogRoot", dialogRoot);
    v("block", block);
    v("index", index);
  }

  std::vector<Engine::Ref<Dialog>> dialogList;
  Engine::Ref<Dialog> lastDialog;

  ButtonEx* BlockButton();

  static Dialog* Show(const DialogSetting& setting);
  static Dialog* Show(const std::string& content);
  static Dialog* Show(const std::string& content, const std::string& buttonText, std::function<void()> buttonAction);
  static void Dismiss(Dialog* dialog);
  static void DismissLastOne();
  static void DismissAll();
  static void EnableBlockCloseDialog(Dialog* dialog);
  // Returns the pointer as it stands, without creating a controller, so the caller must allow for
  // null.
  static DialogController* GetInstance() { return instance; }

  void Awake() override;
  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  Dialog* Open();
  void AfterDismiss(Dialog* dialog);
  Engine::Ref<ButtonEx> _blockButton;
};

}  // namespace DialogSystem

// One text line added under a dialog's body.
class DialogContent : public RavikCommon::UIComponent {
 public:
  using Extends = Engine::Extends<DialogContent, RavikCommon::UIComponent>;
  RESOURCE_INFO(DialogContent, {10053, "DialogContent"})
  Engine::Ref<Engine::Text> label;
  template <class V>
  void VisitFields(V& v) {
    UIComponent::VisitFields(v);
    v("label", label);
  }
  static DialogContent* CreateInstance(Engine::Transform* parent = nullptr);
  void Setup(const std::string& content);
};

// A tick box added under a dialog's body; each click flips it and reports the new state.
class DialogCheckBox : public RavikCommon::UIComponent {
 public:
  using Extends = Engine::Extends<DialogCheckBox, RavikCommon::UIComponent>;
  RESOURCE_INFO(DialogCheckBox, {10052, "DialogCheckBox"})
  Engine::Ref<Engine::GameObject> checkedObject;
  Engine::Ref<Engine::Text> label;
  Engine::Ref<RavikCommon::ButtonEx> button;
  template <class V>
  void VisitFields(V& v) {
    UIComponent::VisitFields(v);
    v("checkedObject", checkedObject);
    v("label", label);
    v("button", button);
  }
  static DialogCheckBox* CreateInstance(Engine::Transform* parent = nullptr);
  void Setup(const std::string& content, std::function<void(bool)> onValueChange, bool defaultBool = false);
  // The class declares no flag of its own for the ticked state.
  bool isChecked() const;
};

// The art of a dialog button per theme; no behaviour of its own.
class DialogButtonArtControl : public Engine::Component {
 public:
  using Extends = Engine::Extends<DialogButtonArtControl, Engine::Component>;
  // The numbers are written out because currTheme holds a theme as a plain int; a reordering must
  // keep them.
  enum class Theme { Light = 0, Brown = 1, LightWithGreenLine = 2, Red = 3 };
  // A distinct type with the same fields as its base. Inside this class the unqualified name means
  // this one, not the one in DialogSystem.
  struct DialogButtonTheme : DialogSystem::DialogButtonTheme {};
  Engine::Ref<Engine::Image> buttonImage;
  Engine::Ref<Engine::Text> label;
  // An int rather than a Theme, so comparing it with an enumerator needs a cast.
  int currTheme = 0;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("buttonImage", buttonImage);
    v("label", label);
    v("currTheme", currTheme);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

namespace DialogSystem {
// RegisterViewCoreClasses calls this after the UI components are registered.
void RegisterDialogClasses();
}
