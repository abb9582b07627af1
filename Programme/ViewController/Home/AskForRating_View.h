#pragma once
#include <any>
#include <functional>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "engine/ui/Image.h"

namespace Game {

// The once-per-device prompt to rate the app (view 211); every answer ends it for good.
class AskForRating_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<AskForRating_View, RavikCommon::View>;
  static constexpr const char* ASK_FOR_RATING_LEVEL_KEY = "AskForRatingLevel";
  // The theaters whose clearing, in turn, makes the next prompt due.
  static constexpr const char* MilestoneTheaters[] = {"CarPark", "Cliff", "Metro"};
  struct Param {
    std::function<void()> onCloseAction;
  };

  std::vector<Engine::Ref<RavikCommon::ButtonEx>> starButtons;
  std::vector<std::string> starSprites;  // 0 empty, 1 filled
  Engine::Ref<RavikCommon::ButtonEx> confirmButton, laterButton, closeButton;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("starButtons", starButtons);
    v("starSprites", starSprites);
    v("confirmButton", confirmButton);
    v("laterButton", laterButton);
    v("closeButton", closeButton);
  }
  Param param;
  int selectedStar = 0;

  // Set by the battle layer when a battle is won; consumed by a last check.
  static bool isLastBattleWin;
  static bool CheckIfAskForRating(bool lastChecking);

  void Setup(const std::any& obj) override;
  void StarSelected(int index);
  void ConfirmButtonOnClick();
  void LaterButtonOnClick();
  void CloseButtonOnClick();

 private:
  void Answer(const char* designEvent, bool openStore);
};

}  // namespace Game
