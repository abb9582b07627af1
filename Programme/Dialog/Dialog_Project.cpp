/*
 * Extends the base dialog with themed buttons, a tutorial callback and a scaling exit.
 */
#include "Programme/Dialog/Dialog_Project.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace DialogSystem {

std::function<void(Dialog_Project&)> Dialog_Project::TutorialSetupHook;

Dialog* Dialog_Project::Setup(const DialogSetting& setting) {
  Dialog::Setup(setting);
  // Runs after the base set-up, so the hook gets a dialog that is already set up; calling an empty
  // std::function would throw.
  if (TutorialSetupHook) TutorialSetupHook(*this);
  return this;
}

ButtonExBase* Dialog_Project::CreateButton(const DialogSetting::ButtonSetting& btn) {
  ButtonExBase* button = Dialog::CreateButton(btn);
  // An index outside the list keeps the base look: with four themes, -1 and 4 both return the
  // button unthemed.
  if (!button || btn.themeIndex < 0 || btn.themeIndex >= static_cast<int>(buttonThemeSettings.size())) return button;
  const DialogButtonTheme& theme = buttonThemeSettings[btn.themeIndex];
  if (auto* image = button->GetComponent<Engine::Image>()) {
    image->SetSprite(theme.buttonSprite);
    image->SetColor(theme.buttonColor);
  }
  if (Engine::Text* label = button->Label()) label->SetColor(theme.labelColor);
  return button;
}

void Dialog_Project::_Dismiss() { ScaleOutThenKill(0.1f, Engine::Ease::EaseOutQuart); }

void RegisterDialogProjectClasses() {
  RegisterDialogClasses();
  Engine::ClassRegistry::Register<Dialog_Project>("DialogSystem.Dialog_Project");
}

}  // namespace DialogSystem
