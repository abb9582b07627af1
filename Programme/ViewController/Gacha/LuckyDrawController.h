/*
 * Declares the state of one chest draw. Param brings the items and the end callback,
 * luckyDrawCount and currentDrawIndex track progress through them, and delay_ carries the draw
 * from one timed step to the next. Setup has to run before Next, since it fills the item list and
 * wires the buttons.
 */
#pragma once
#include <any>
#include <functional>
#include <string_view>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Data/GachaPoolEntryData.h"
#include "Programme/UI/GachaMachine/GachaWidgets.h"
#include "engine/anim/Animator.h"
#include "engine/render/VirtualCamera.h"
#include "engine/tween/Tween.h"

namespace Game {

class ItemIcon_Korvane;

// The shop's chest-opening draw (view 10003): one chest opening per item, a counter of draws
// left, a skip, then the obtained items (view 40); closing that ends the draw.
class LuckyDrawController : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<LuckyDrawController, RavikCommon::View>;
  struct Param {
    std::vector<Data::GachaPoolEntryDataPtr> gachaEntryList;
    // One entry per draw, revealed in this order; its size becomes luckyDrawCount.
    std::vector<Data::ItemDataPtr> itemList;
    // May be empty. Runs when the result pop-up completes, before this view closes.
    std::function<void()> OnGachaEnd;
    bool isEpicPool = false;
  };
  // Waits before the first continue prompt, before the next button returns after a card, and
  // before the results follow the last card.
  static constexpr float kContinueDelay = 1.0f, kNextDelay = 0.3f, kResultDelay = 1.2f;
  Engine::Ref<Engine::GameObject> drawCountPanel, continueButton, cardPopObject;
  Engine::Ref<Engine::Text> luckyDrawCountText;
  Engine::Ref<RavikCommon::ButtonEx> nextButton, skipButton;
  Engine::Ref<Engine::Animator> luckyCardPopAnimator;
  Engine::Ref<ItemIcon_Korvane> itemCard;
  // Index 0 is the ordinary chest and index 1 the epic one; a missing entry is skipped.
  std::vector<Engine::Ref<LuckyChest>> luckyChests;
  Engine::Ref<Engine::CameraImpulseSource> impulseSource;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("drawCountPanel", drawCountPanel);
    v("luckyDrawCountText", luckyDrawCountText);
    v("nextButton", nextButton);
    v("continueButton", continueButton);
    v("skipButton", skipButton);
    v("luckyCardPopAnimator", luckyCardPopAnimator);
    v("cardPopObject", cardPopObject);
    v("itemCard", itemCard);
    v("luckyChests", luckyChests);
    v("impulseSource", impulseSource);
  }
  // The total for the whole draw. It does not go down: the number left is worked out in Next.
  int luckyDrawCount = 1;
  // Index of the item the next tap reveals, so also the number already revealed.
  int currentDrawIndex = 0;
  int chestToOpen = 0;
  Param param;

  // Once per device: the key "GA_LuckyDrawView_<moment>" below 0 sends "LuckyDrawView_<moment>".
  static void SendOnce(std::string_view moment);

  void Setup(const std::any& obj) override;
  void OnEnable() override;
  void ShowContinue();
  void Next();
  void EnableNextButton();
  void ShowResultView();
  void SetupTutorial();

  void OnDestroy() override;

 private:
  void WriteCount(int n);
  Engine::Tween delay_;
  // Both turn true once and are not reset by Setup, so an instance plays one draw.
  bool resultShown_ = false, ended_ = false;
};

}  // namespace Game
