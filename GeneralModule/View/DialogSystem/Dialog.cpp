/*
 * Shows modal dialogs stacked under one root, with a shared blocker kept behind the top one.
 * DialogController::Show opens an instance from the template, fills it from a DialogSetting and
 * starts its pop-in. Closing runs from Dismiss through a shrink tween to Kill, whose OnKill event
 * lets the controller drop the dialog from dialogList and move the blocker. The static calls work
 * on a single controller instance and do nothing useful without one. Content items at the end are
 * created from resources and can be placed in a dialog.
 */
#include "GeneralModule/View/DialogSystem/Dialog.h"

#include <algorithm>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/UIComponent/Toggle/ToggleEx.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"

namespace DialogSystem {

using Engine::Ref;
using RavikCommon::ResourcesController;

int DialogSetting::DefaultButtonThemeIndex = -1;
DialogController* DialogController::instance = nullptr;

DialogSetting::DialogSetting(std::string in_content, std::function<void()> btnAction) : content(std::move(in_content)) {
  // A setting built from text gets one closing button by default, so the dialog can be dismissed
  // without further setup.
  AddButton(OK_String, std::move(btnAction), true, DefaultButtonThemeIndex);
}

DialogSetting::DialogSetting(std::string in_title, std::string in_content, std::function<void()> btnAction)
    : DialogSetting(std::move(in_content), std::move(btnAction)) {
  title = std::move(in_title);
}

void DialogSetting::AddButton(std::string btnText, std::function<void()> btnAction, bool closeDialog, int btnThemeIndex) {
  buttonList.push_back({std::move(btnText), std::move(btnAction), closeDialog, btnThemeIndex});
}

// ---- Dialog

namespace {
// Empty text hides the label's object, and a later non-empty text shows it again.
void SetLabel(Engine::Text* label, const std::string& text) {
  if (!label) return;
  label->gameObject()->SetActive(!text.empty());
  if (!text.empty()) label->SetText(text);
}
}  // namespace

// Fills a fresh dialog. Buttons are appended and not replaced, so a second call on the same dialog
// would add them again.
Dialog* Dialog::Setup(const DialogSetting& setting) {
  SetLabel(titleText.get(), setting.title);
  SetLabel(contentText.get(), setting.content);
  int i = 0;
  for (const auto& item : setting.addOnList) {
    Engine::RectTransform* t = item.get();
    if (!t || !addOnContentRoot) continue;
    // Moves the caller's object into this dialog, so one setting with add-ons cannot serve two
    // dialogs at once. The local transform is then normalised; x and y are kept and z is
    // flattened.
    t->SetParent(addOnContentRoot.get(), false);
    // The index counts placed items alone, so skipped null entries leave no gap in the order.
    t->SetSiblingIndex(i++);
    Engine::Vector3 p = t->localPosition();
    t->SetLocalPosition({p.x, p.y, 0});
    t->SetLocalScale({1, 1, 1});
    t->SetLocalRotation(Engine::Quaternion::identity());
  }
  for (const auto& btn : setting.buttonList) CreateButton(btn);
  if (ButtonEx* exit = exitButton.get()) {
    exit->gameObject()->SetActive(setting.haveExitButton);
    if (setting.haveExitButton) exit->Setup([this] { Dismiss(); });
  }
  if (setting.canTapSpaceToClose) DialogController::EnableBlockCloseDialog(this);
  ignoreTimeScale = setting.ignoreTimeScale;
  return this;
}

ButtonExBase* Dialog::CreateButton(const DialogSetting::ButtonSetting& btn) {
  if (!dialogButtonTemplate) {
    Engine::Log::Warning("Dialog: no button template on " + gameObject()->name());
    return nullptr;
  }
  // Made without a parent and attached to buttonRoot further down, once its component has been
  // found and set up.
  Engine::GameObject* go = ResourcesController::Create(dialogButtonTemplate.get(), nullptr);
  auto* button = go ? go->GetComponent<ButtonExBase>() : nullptr;
  if (!button) {
    if (go) Engine::Destroy(go);
    return nullptr;
  }
  go->SetActive(true);
  auto action = btn.action;
  bool close = btn.shouldCloseDialog;
  // The action runs before the dialog starts to close, so it can still read the dialog's contents.
  button->Setup(btn.text, [this, action, close] {
    if (action) action();
    if (close) Dismiss();
  });
  if (buttonRoot) {
    // Positioned first, because the parenting below keeps the world transform.
    go->transform()->SetPosition(buttonRoot->position());
    go->transform()->SetParent(buttonRoot.get(), true);
  }
  buttonList.push_back(Ref<ButtonExBase>(button));
  return button;
}

void Dialog::_Show() {
  // Hidden at zero scale for the frame before the pop-in begins.
  transform()->SetLocalScale({0, 0, 0});
  RunNextFrame([this] {
    // A dialog dismissed before its first frame must not start growing, or it would compete with
    // the closing tween.
    if (dismissing_) return;
    Engine::Tween::Scale(transform(), 1.0f, 0.25f)
        .SetEase(Engine::Ease::EaseOutBack)
        .SetUpdate(ignoreTimeScale)
        .SetTarget(transform());
  });
}

// Can be called repeatedly: the flag lets the first call through and ignores the rest. The buttons
// are disabled at once, so no action can be clicked during the closing animation.
void Dialog::Dismiss() {
  if (dismissing_) return;
  dismissing_ = true;
  for (auto& b : buttonList)
    if (b) b->interactable = false;
  _Dismiss();
}

void Dialog::ScaleOutThenKill(float time, Engine::Ease ease) {
  RunNextFrame([this, time, ease] {
    // Ends a pop-in that is still running before the shrink starts, since both write the scale.
    StopTweens();
    Engine::Tween::Scale(transform(), 0.0f, time)
        .SetEase(ease)
        .SetUpdate(ignoreTimeScale)
        .SetTarget(transform())
        .OnComplete([this] { Kill(); });
  });
}

void Dialog::_Dismiss() { ScaleOutThenKill(0.25f, Engine::Ease::EaseInBack); }

// The flag makes OnKill fire once per dialog. Subscribers run before Destroy, so the dialog is
// still a child of its root when AfterDismiss counts children.
void Dialog::Kill() {
  if (killed_) return;
  killed_ = true;
  OnKill.Invoke();
  Engine::Destroy(gameObject());
}

void Dialog::UpdateContent(const std::string& str) { SetLabel(contentText.get(), str); }

// ---- DialogController

void DialogController::Awake() {
  // A newer controller replaces the older one.
  if (instance && instance != this) Engine::Destroy(instance->gameObject());
  instance = this;
  if (block) block->SetActive(false);
}

void DialogController::OnDestroy() {
  // The test matters after a replacement: the old controller's destruction must not clear the
  // pointer to the new one.
  if (instance == this) instance = nullptr;
}

ButtonEx* DialogController::BlockButton() {
  if (!_blockButton && block) _blockButton = block->GetComponent<ButtonEx>();
  return _blockButton.get();
}

Dialog* DialogController::Open() {
  if (!dialogRoot) {
    Engine::Log::Error("DialogController: no dialog root");
    return nullptr;
  }
  Dialog* dialog = ResourcesController::Create<Dialog>(dialogTemplate, nullptr);
  if (!dialog) {
    Engine::Log::Error("DialogController: cannot create the dialog " + dialogTemplate);
    return nullptr;
  }
  dialog->transform()->SetParent(dialogRoot.get(), false);
  dialog->transform()->SetLocalPosition({0, 0, 0});
  if (auto* rt = dynamic_cast<Engine::RectTransform*>(dialog->transform())) {
    rt->SetAnchoredPosition({0, 0});
  }
  dialogList.push_back(Ref<Dialog>(dialog));
  if (block) {
    block->SetActive(true);
    // Puts the blocker directly below the new dialog, which was added last. With the blocker and
    // two dialogs under the root, 3 - 2 gives index 1, between the two.
    block->transform()->SetSiblingIndex(std::max(0, dialogRoot->childCount() - 2));
  }
  Ref<Dialog> ref(dialog);
  // The subscription holds a Ref and not a bare pointer, and AfterDismiss also clears out entries
  // that have become null.
  dialog->OnKill.Subscribe([this, ref] { AfterDismiss(ref.get()); });
  return dialog;
}

void DialogController::AfterDismiss(Dialog* dialog) {
  std::erase_if(dialogList, [&](const Ref<Dialog>& d) { return !d || d.get() == dialog; });
  if (block && dialogRoot) {
    // Subtracts 3 because the dying dialog is still counted. With the blocker, two live dialogs
    // and the dying one, 4 - 3 gives index 1, just below the remaining top dialog.
    block->transform()->SetSiblingIndex(std::max(0, dialogRoot->childCount() - 3));
    if (dialogList.empty()) block->SetActive(false);
  }
}

// Returns null when there is no controller or the dialog cannot be created, so callers must test
// the result before using it.
Dialog* DialogController::Show(const DialogSetting& setting) {
  if (!instance) {
    Engine::Log::Error("DialogController: no controller to show a dialog");
    return nullptr;
  }
  Dialog* dialog = instance->Open();
  if (!dialog) return nullptr;
  dialog->Setup(setting);
  dialog->Show();
  return dialog;
}

Dialog* DialogController::Show(const std::string& content) { return Show(DialogSetting(content)); }

Dialog* DialogController::Show(const std::string& content, const std::string& buttonText,
                               std::function<void()> buttonAction) {
  DialogSetting setting;
  setting.content = content;
  setting.AddButton(buttonText, std::move(buttonAction), true, -1);
  return Show(setting);
}

// Ignores a dialog that is not in the list, and compares pointers before touching it. Returning
// right after the call avoids walking a list that the dismissal may have changed.
void DialogController::Dismiss(Dialog* dialog) {
  if (!instance || !dialog) return;
  for (auto& d : instance->dialogList)
    if (d.get() == dialog) {
      dialog->Dismiss();
      return;
    }
}

void DialogController::DismissLastOne() {
  if (!instance || instance->dialogList.empty()) return;
  // A closing dialog stays in the list until Kill, so a second call during its animation reaches
  // the same dialog and has no effect.
  if (Dialog* d = instance->dialogList.back().get()) d->Dismiss();
}

void DialogController::DismissAll() {
  if (!instance) return;
  // Works on a copy because AfterDismiss erases from dialogList, which would invalidate the loop's
  // iterators.
  auto list = instance->dialogList;
  for (auto& d : list)
    if (d) d->Dismiss();
}

void DialogController::EnableBlockCloseDialog(Dialog* dialog) {
  if (!instance) return;
  ButtonEx* blockButton = instance->BlockButton();
  if (!blockButton) return;
  Ref<Dialog> target(dialog);
  Ref<ButtonEx> button(blockButton);
  // Goes through the controller's Dismiss, which tolerates a null target if the dialog is already
  // gone, then clears the click handler from the blocker.
  blockButton->Setup([target, button] {
    DialogController::Dismiss(target.get());
    if (ButtonEx* b = button.get()) b->ResetAllClickEvent(true);
  });
}

void RegisterDialogClasses() {
  using Engine::ClassRegistry;
  // Dialogs use button components, so this call brings in the button and toggle classes as well
  // and the caller need not register them separately.
  RavikCommon::RegisterButtonExClasses();
  RavikCommon::RegisterToggleClasses();
  ClassRegistry::Register<Dialog>("DialogSystem.Dialog");
  ClassRegistry::Register<DialogController>("DialogSystem.DialogController");
  ClassRegistry::Register<DialogContent>("DialogContent");
  ClassRegistry::Register<DialogCheckBox>("DialogCheckBox");
  ClassRegistry::Register<DialogButtonArtControl>("DialogButtonArtControl");
  ResourcesController::DeclareResourceClass<DialogContent>();
  ResourcesController::DeclareResourceClass<DialogCheckBox>();
}

}  // namespace DialogSystem

// ---- content items

namespace {
template <class T>
T* CreateItem(Engine::Transform* parent) {
  // Uses the first resource declared for the type, so T must declare at least one.
  T* item = RavikCommon::ResourcesController::Create<T>(T::ResourceInfoAttributes()[0].ResourceID(), parent, true);
  if (!item) return nullptr;
  if (auto* rt = dynamic_cast<Engine::RectTransform*>(item->transform())) rt->SetAnchoredPosition({0, 0});
  item->transform()->SetLocalScale({1, 1, 1});
  return item;
}
}  // namespace

DialogContent* DialogContent::CreateInstance(Engine::Transform* parent) { return CreateItem<DialogContent>(parent); }

void DialogContent::Setup(const std::string& content) {
  if (label) label->SetText(content);
}

DialogCheckBox* DialogCheckBox::CreateInstance(Engine::Transform* parent) { return CreateItem<DialogCheckBox>(parent); }

// The mark object's own active flag is the stored state. activeSelf is used so that hiding a
// parent does not change the answer.
bool DialogCheckBox::isChecked() const { return checkedObject && checkedObject->activeSelf(); }

void DialogCheckBox::Setup(const std::string& content, std::function<void(bool)> onValueChange, bool defaultBool) {
  if (label) label->SetText(content);
  if (checkedObject) checkedObject->SetActive(defaultBool);
  if (!button) return;
  button->Setup([this, onValueChange] {
    // The new state is applied before the callback, so isChecked already agrees with the value
    // passed to it. The initial defaultBool is set without a callback.
    bool now = !isChecked();
    if (checkedObject) checkedObject->SetActive(now);
    if (onValueChange) onValueChange(now);
  });
}
