#pragma once
#include <functional>
#include <vector>

#include "GeneralModule/View/DialogSystem/Dialog.h"

#include "engine/ui/Image.h"

namespace DialogSystem {

// The game's dialog: button themes, a quicker exit, and the tutorial's step at set-up.
class Dialog_Project : public Dialog {
 public:
  using Extends = Engine::Extends<Dialog_Project, Dialog>;
  enum class ButtonTheme { Light = 0, LightWithGreenLine = 1, Brown = 2, Red = 3 };

  Engine::Ref<Engine::Component> headerVerticalLayoutGroup;
  Engine::Ref<Engine::Image> titleBG;
  std::vector<DialogButtonTheme> buttonThemeSettings;
  template <class V>
  void VisitFields(V& v) {
    Dialog::VisitFields(v);
    v("headerVerticalLayoutGroup", headerVerticalLayoutGroup);
    v("titleBG", titleBG);
    v("buttonThemeSettings", buttonThemeSettings);
  }

  // The tutorial's part of the set-up (summon confirmation); empty until the tutorial sets it.
  static std::function<void(Dialog_Project&)> TutorialSetupHook;

  Dialog* Setup(const DialogSetting& setting) override;
  ButtonExBase* CreateButton(const DialogSetting::ButtonSetting& btn) override;
  void _Dismiss() override;
};

void RegisterDialogProjectClasses();

}  // namespace DialogSystem
