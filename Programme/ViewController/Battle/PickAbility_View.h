#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/UI/PickAbility/PickAbilityWidgets.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIAnimation.h"

namespace Ravik::GamePlay {
class RuntimeAbilitySystem;
}
namespace Ravik::InputSystem {
struct DragEventData;
}

namespace Game {

// What the two ability pick screens share: the sliding panel over a dimmed background, the
// confirm and reroll switches, and the title, description and icon of the ability shown.
class PickAbilityViewBase : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<PickAbilityViewBase, RavikCommon::View>;
  Engine::Ref<Engine::RectTransform> deviceRoot;
  Engine::Ref<Engine::CanvasGroup> bgCanvasGroup;
  Engine::Ref<RavikCommon::ButtonEx> rerollButton;
  Engine::Ref<Engine::Image> rerollBlocker;
  Engine::Ref<RavikCommon::ButtonEx> confirmButton;
  Engine::Ref<Engine::Image> confirmBlocker;
  Engine::Ref<Engine::CanvasGroup> abilityContentCanvasGroup;
  Engine::Ref<Engine::Text> abilityTitleLabel, abilityContentLabel;
  Engine::Ref<Engine::Image> descImage;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("deviceRoot", deviceRoot);
    v("bgCanvasGroup", bgCanvasGroup);
    v("rerollButton", rerollButton);
    v("rerollBlocker", rerollBlocker);
    v("confirmButton", confirmButton);
    v("confirmBlocker", confirmBlocker);
    v("abilityContentCanvasGroup", abilityContentCanvasGroup);
    v("abilityTitleLabel", abilityTitleLabel);
    v("abilityContentLabel", abilityContentLabel);
    v("descImage", descImage);
  }

  std::vector<AbilityPtr> runtimeAbilityDataList;
  AbilityPtr pickedAbility;
  std::map<int, std::string> abilityDescCache;

  // Background in over 0.25 s, the panel up from y -400 over 0.2 s; done at once.
  void Show(std::function<void()> onComplete) override;
  // Background out, then the panel down to y -1200; done when it is down.
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;

  void Refresh(const AbilityPtr& ability);
  void SwitchConfirmButton(bool on);
  void SwitchRerollButton(bool on);
  const std::string& Description(const AbilityPtr& ability);

 protected:
  bool confirmed_ = false;
};

// The in-run ability pick (view 1004): three rolled abilities on a dial of three arcs, chosen by
// a tap (a second tap confirms) or a drag of the needle (confirmed when the drag ends on an
// arc), with up to three rerolls paid by a rewarded ad, by stone, or free in a development run.
// The chosen ability goes to the parameter's callback once, before the pop-up closes.
class PickAbility_View : public PickAbilityViewBase {
 public:
  using Extends = Engine::Extends<PickAbility_View, PickAbilityViewBase>;
  static constexpr int kViewId = 1004;
  static constexpr const char* TutorialPickAbilityKey = "TutorialPickAbility";

  struct Parameter {
    std::function<void(const Data::RuntimeAbilityData*)> OnAbilityPicked;
    Ravik::GamePlay::RuntimeAbilitySystem* abilitySystem = nullptr;
    int rerollCount = 3;
  };

  Engine::Ref<Engine::RectTransform> rotationPanelRoot, rotationFinger;
  std::vector<Engine::Ref<PickAbilityArc>> unitList;
  Engine::Ref<Engine::Image> block;
  Engine::Ref<Engine::Text> rerollLabel;
  Engine::Ref<Engine::RectTransform> instructionRoot;
  Engine::Ref<Engine::Image> instructionArrow, instructionFinger;
  Engine::Ref<Engine::UIClipPlayer> rerollAnimation;
  Engine::Ref<Engine::Image> debugImage;
  template <class V>
  void VisitFields(V& v) {
    PickAbilityViewBase::VisitFields(v);
    v("rotationPanelRoot", rotationPanelRoot);
    v("rotationFinger", rotationFinger);
    v("unitList", unitList);
    v("block", block);
    v("rerollLabel", rerollLabel);
    v("instructionRoot", instructionRoot);
    v("instructionArrow", instructionArrow);
    v("instructionFinger", instructionFinger);
    v("rerollAnimation", rerollAnimation);
    v("debugImage", debugImage);
  }

  Parameter param;
  bool isRerollAvailable = false;
  // The arc index under the needle; kNoArc before the first sample of a drag on this roll.
  static constexpr int kNoArc = 100;
  int currentIndex = kNoArc;
  bool isDragged = false;
  std::function<void()> OnComplete;
  Engine::Vector2 startDragPos;

  // The raw dial step of a drag from `start` to `p`: the direction's angle (atan2 in degrees,
  // minus 90) over -30, halves to even. -1..1 pick the left, middle and right arcs, 2 and 3
  // the right, -2 and -3 the left; anything else is outside the dial.
  static int DialStep(Engine::Vector2 start, Engine::Vector2 p);

  void Setup(const std::any& param) override;
  void Show(std::function<void()> onComplete) override;
  void AfterShow() override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
  void OnDestroy() override;

  void SetReroll(bool available);
  void SetupInstruction();
  void EndTutorial();
  void OnUnitSelected(AbilityPtr ability, PickAbilityArc* arc);
  // Refused (nothing happens) while no ability of the current roll is selected.
  void OnConfirm();
  void Kill();
  void SetupInputEvent();
  void CleanUpInputEvent();
  void AskReRoll();
  void ReRoll();
  void ResetToIndex(int index);
  void SpinFinishShake(float targetRotation, std::function<void()> onComplete);
  void OnDrag(const Ravik::InputSystem::DragEventData& dragEvent, bool isHeld);
  void OnEnd(Engine::Vector2 position);
  // The ability on the arc of dial index -1, 0 or 1 (null when the roll has none there).
  AbilityPtr AbilityAt(int index) const;
  PickAbilityArc* ArcAt(int index) const;

 private:
  void SetupRoll();
  void WriteRerollLabel();
  bool nothingOnOffer_ = false;
  bool hasDragToken_ = false;
  std::uint64_t dragToken_ = 0, endToken_ = 0;
};

}  // namespace Game
