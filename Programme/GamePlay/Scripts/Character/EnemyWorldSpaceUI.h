#pragma once
#include "combat/GamePlay/Scripts/Character/AccumulateStatus/AccumulateStatusBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace Ravik::GamePlay {

// The world-space widgets over an enemy: the small health bar (with the posture bar among its
// children on the blocking kinds) and the floating indicator while the player aims at it. A bar
// shows its fill as the x scale of `foreground`.
class EnemyBarBase : public Engine::Component {
 public:
  using Extends = Engine::Extends<EnemyBarBase, Engine::Component>;
  Engine::Ref<Engine::Transform> foreground;
  Engine::Ref<Engine::Transform> foreground_Shadow;
  float minValue = 0, maxValue = 1, value = 0;

  // The range, showing the minimum.
  void SetRange(float min, float max);
  void SetValue(float v);
  // Fill 0..1 of the current value; 0 for an empty range.
  float Fill() const;
  // The foreground's parent object (the part that shows only while the enemy is targeted).
  Engine::GameObject* ForegroundParent() const;
  static void SetShown(const Engine::Ref<Engine::Transform>& t, bool shown) {
    if (t) t->gameObject()->SetActive(shown);
  }

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("foreground", foreground);
    v("foreground_Shadow", foreground_Shadow);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

class MiniHPBar_GamePlay : public EnemyBarBase, public ICharacterEventListener {
 public:
  using Extends = Engine::Extends<MiniHPBar_GamePlay, EnemyBarBase>;
  static constexpr const char* ResourcePath = "UI/WorldSpace/MiniHPBar_GamePlay";

  // Range 0..base HP, full, facing the battle camera, foreground parent hidden.
  void Setup(CharacterBase* character);
  void OnCharacterHpUpdate(CharacterBase* character, float newHP, float delta) override;
  // Keeps the minimum; the new maximum.
  void OnCharacterMaxHpUpdate(CharacterBase* character, float maxHP) override;
  void OnDestroy() override;

 private:
  Engine::Ref<CharacterBase> character_;
};

class TargetIndicator;

// The posture gauge of a blocking enemy; it follows the "Posture" gauge.
class PostureBarMini : public EnemyBarBase, public IAccumulateStatusEventListener {
 public:
  using Extends = Engine::Extends<PostureBarMini, EnemyBarBase>;
  Engine::Ref<TargetIndicator> targetIndicator;

  void Setup(CharacterBase* character);
  void OnValueUpdate(float v, float max) override;
  void OnTrigger(int) override {}
  void OnDestroy() override;

  template <class V>
  void VisitFields(V& v) {
    EnemyBarBase::VisitFields(v);
    v("targetIndicator", targetIndicator);
  }

 private:
  Engine::Ref<CharacterBase> character_;
};

// The floating marker over the aimed enemy; the kill icon tells that a finisher is possible.
class TargetIndicator : public Engine::Component {
 public:
  using Extends = Engine::Extends<TargetIndicator, Engine::Component>;
  static constexpr const char* ResourcePath = "UI/WorldSpace/TargetIndicator";
  Engine::Ref<Engine::GameObject> canKillIcon;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("canKillIcon", canKillIcon);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

void RegisterEnemyWorldSpaceUIClasses();

}  // namespace Ravik::GamePlay
