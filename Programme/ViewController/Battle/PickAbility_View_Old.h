#pragma once
#include <functional>
#include <vector>

#include "Programme/ViewController/Battle/PickAbility_View.h"

namespace Game {

// The older ability pick: the parameter's abilities listed as cells (a tap selects, the confirm
// hands the selection back), without the dial, the tutorial or the "new" badges. Its reroll
// closes it and opens the dial pick over the same ability pool and callback. No view id
// opens it.
class PickAbility_View_Old : public PickAbilityViewBase {
 public:
  using Extends = Engine::Extends<PickAbility_View_Old, PickAbilityViewBase>;
  struct Parameter {
    std::vector<AbilityPtr> runtimeAbilityDataList;
    std::function<void(const Data::RuntimeAbilityData*)> OnAbilityPicked;
    Ravik::GamePlay::RuntimeAbilitySystem* abilitySystem = nullptr;
  };
  // Each cell's cover opens this much later than the one before.
  static constexpr float CoverStagger = 0.1f;

  Engine::Ref<Engine::RectTransform> unitRoot;
  template <class V>
  void VisitFields(V& v) {
    PickAbilityViewBase::VisitFields(v);
    v("unitRoot", unitRoot);
  }

  Parameter param;
  std::vector<Engine::Ref<PickAbilityUnit>> units;

  void Setup(const std::any& param) override;
  void Show(std::function<void()> onComplete) override;
  void AfterShow() override;

  void OnUnitSelected(AbilityPtr ability, PickAbilityUnit* unit);
  // Refused while nothing is selected.
  void OnConfirm();
  void ReRoll();
  void Kill();
};

}  // namespace Game
