#pragma once
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "combat/GamePlay/Scripts/Character/HitBox/AttackInfo.h"
#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Tween.h"

namespace Ravik::GamePlay {

namespace CompoundCollider {
class CompoundColliderTrigger;
}
class CharacterBase;
class DamageInfo;
class HurtBox;

// An attacking volume of a character, a weapon or a projectile. Attacks opened on it collect
// the hurt boxes it touches and decide, per attack and hurt box, whether and how often a hit
// lands; each landed hit goes to hit resolution through the hurt box's damage notice.
class HitBox : public Engine::Component {
 public:
  using Extends = Engine::Extends<HitBox, Engine::Component>;
  using AttackInfo = HitBoxAttackInfo;
  enum class FillDirection { RightToLeft = 0, LeftToRight = 1, TopToBottom = 2, BottomToTop = 3, BackToFront = 4, FrontToBack = 5 };

  // The owner of a hit box hears of every step of its attacks.
  class IAttackerBase {
   public:
    virtual ~IAttackerBase() = default;
    virtual void OnAttack(HitBox* hitBox) {}
    virtual void OnAttackHit(HitBox* hitBox, HurtBox* hurtBox) {}
    virtual void OnAttackHitNonCharacter(HitBox* hitBox, HurtBox* hurtBox) {}
    virtual void OnAttackDamageDealed(HitBox* hitBox, HurtBox* hurtBox, DamageInfo* damageInfo) {}
    virtual void OnAttackTargetExit(HitBox* hitBox, HurtBox* hurtBox) {}
    virtual void OnAttackUpdate(HitBox* hitBox, float time) {}
    virtual void OnAttackEnd(int skillID) {}
  };
  class IAttacker : public IAttackerBase {
   public:
    virtual int GetOwnerID() = 0;
  };

  static constexpr int kMaxAttemptsPerPass = 100;

  // ---- authored
  bool isSilentAttack = false;
  float damageMultiplier = 1;
  bool useDistanceDamageGraph = false;
  // Fall-off by horizontal distance: (distance / scaler, factor) points, read linearly between
  // them and flat beyond the ends.
  std::vector<Engine::Vector2> distanceDamageGraph;
  float distanceDamageGraphScaler = 1;
  Engine::Ref<CompoundCollider::CompoundColliderTrigger> compoundColliderOverride;
  Engine::Ref<Engine::Transform> directionIndicator;
  bool isDynamicHitBox = false;
  FillDirection fillDir = FillDirection::RightToLeft;
  int fillEaseType = 21;
  bool drawGizmoDebug = false;
  int groupID = -1;  // -1: no group
  Engine::Ref<Engine::Collider> attackCollider;  // the own collider; looked up when unset

  // ---- run time
  Engine::Vector3 lastIndicatorPos_Debug, lastIndicatorPos, currentIndicatorPos;
  std::optional<float> dynamicMaxLastingTime, dynamicRemainTime;
  Engine::EaseFunction dynamicEasingFunc = nullptr;
  Engine::Vector3 hitBoxCenter_Origin, hitBoxSize_Origin;
  std::vector<AttackInfoPtr> attackInfoList;  // open attacks in opening order
  std::function<bool(AttackInfo&, HurtBox*)> ExtraShouldDamageDealChecking;
  bool isColliderEnabled = false;
  int attackFrame = 0;
  bool isPendingAttackEnd = false;
  std::function<void()> PendingAttackAction;
  std::vector<Engine::Ref<HurtBox>> stayHurtBoxList;  // in entry order; may repeat
  std::vector<std::pair<Engine::Ref<HurtBox>, Engine::Vector3>> hitWorldPosDict;

  HitBox();

  // ---- set-up
  void Setup(IAttackerBase* attacker);
  void Setup(IAttackerBase* attacker, CharacterBase* character);
  void SetAttacker(IAttackerBase* value);
  void SetOwner(CharacterBase* character);
  IAttackerBase* attacker() const;
  CharacterBase* OwnerCharacter() const;

  // ---- attacks
  void Attack(int skillID, std::shared_ptr<const Data::AttackData> attackData,
              std::shared_ptr<const Data::HitBoxData> hitBoxData);
  void SkillAttackEnd(int skillID);
  void AttackEnd();
  void ResetInstance();
  bool IsAttacking() const { return !attackInfoList.empty(); }
  bool IsAttacking(int skillID) const;
  std::vector<AttackInfoPtr> GetAttackInfo_SkillID(int skillID) const;
  std::vector<int> GetHittedIDList(int skillID) const;
  void OmitTarget(int id);
  void OmitTarget(class HurtBox* damageableOwner);
  int AttackID() const { return attackID_; }
  int currentSkillID() const { return currentSkillID_; }
  Engine::Vector3 lastHitPoint;
  Engine::Vector3 CurrentIndicatorDirection() const { return currentIndicatorDirection_; }
  // Where the last hit on the hurt box landed; false without a record.
  bool TryGetHitWorldPos(const HurtBox* hurtBox, Engine::Vector3& pos) const;

  // ---- volume
  void EnableCollider();
  void DisableCollider();
  void SetIgnoreCollision(Engine::Collider* col, bool ignore);
  Engine::Collider* AttackCollider();
  void IterateAttackColliders(const std::function<void(Engine::Collider*)>& iterator);
  Engine::BoxCollider* DynamicBoxCollider();
  bool IsDynamicActing() const { return dynamicMaxLastingTime.has_value() && dynamicRemainTime.has_value(); }
  // Kept for callers that switch the volume directly.
  void SetAttackColliderEnabled(bool value) { value ? EnableCollider() : DisableCollider(); }

  // ---- resolution
  float GetHitBoxDamageMultiplier(CharacterBase* victim) const;
  void ResolveAttackDamageDealed(HurtBox* hurtBox, DamageInfo* damageInfo);
  void ResolveOnTriggerEvent();
  void ResolveOnTriggerEvent_Force(const std::vector<AttackInfoPtr>& unused = {});
  bool ShouldDamageDeal(AttackInfo* attackInfo, HurtBox* hurtBox);
  // Number of attempts one pass makes on a target with this row over a step of dt seconds.
  static int AttemptCount(const Data::HitBoxData& row, float dt);

  // ---- contacts
  void OnHitBoxTriggerEnter(Engine::Collider* other);
  void OnHitBoxTriggerExit(Engine::Collider* other);
  void OnTriggerEnter(Engine::Collider* other) override;
  void OnTriggerExit(Engine::Collider* other) override;

  // The deferred end: waits for the next physics step and the end of that frame, then
  // resets; PendingAttackAction runs after.
  Engine::Routine _AttackEnd();
  void ResetDirectionIndicator() {}
  void DetailLog(const std::string&, bool = false) {}

  void Awake() override;
  void Update() override;
  void LateUpdate() override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("attackCollider", attackCollider);
    v("isSilentAttack", isSilentAttack);
    v("damageMultiplier", damageMultiplier);
    v("useDistanceDamageGraph", useDistanceDamageGraph);
    v("distanceDamageGraph", distanceDamageGraph);
    v("distanceDamageGraphScaler", distanceDamageGraphScaler);
    v("compoundColliderOverride", compoundColliderOverride);
    v("directionIndicator", directionIndicator);
    v("isDynamicHitBox", isDynamicHitBox);
    v("fillDir", fillDir);
    v("fillEaseType", fillEaseType);
    v("drawGizmoDebug", drawGizmoDebug);
    v("groupID", groupID);
  }

 private:
  void CheckDynamicHitBox();
  void CommonSetup();
  void ResolvePair(const AttackInfoPtr& attackInfo, HurtBox* hurtBox);
  void PrepareAttackInfoEnd(const std::vector<AttackInfoPtr>& endList);
  void RemoveAttacks(const std::vector<AttackInfoPtr>& endList);
  // Removes the ending attacks of `batch` after the next physics step, at the frame's end.
  Engine::Routine WaitForNextPhysicsCycle(int batch);
  AttackInfoPtr NewAttackInfo();
  void UpdateDynamicHitBox();
  void ResetDynamicHitBox();

  IAttackerBase* attacker_ = nullptr;
  Engine::Ref<Engine::Object> attackerObject_;  // when the attacker is an engine object
  bool attackerIsObject_ = false;
  Engine::Ref<CharacterBase> ownerCharacter_;
  int attackID_ = 0;
  int currentSkillID_ = -1;
  Engine::Vector3 currentIndicatorDirection_;
  std::vector<AttackInfoPtr> endScratch_;  // reused by the per-frame pass
  std::vector<AttackInfoPtr> endHandOff_;  // the pass's ended attacks, handed to the end
  struct EndingAttack {
    AttackInfoPtr attack;
    int batch;
  };
  std::vector<EndingAttack> ending_;  // attacks waiting for the next physics step to end
  std::vector<AttackInfoPtr> endBatch_;
  int nextEndBatch_ = 0;
};

// Hands the colliders hit by the particles of its object to a hit box as contacts.
class HitBox_particleCollision : public Engine::Component, public Engine::IParticleCollisionReceiver {
 public:
  using Extends = Engine::Extends<HitBox_particleCollision, Engine::Component>;
  Engine::Ref<HitBox> hitBox;
  void OnParticleCollision(Engine::GameObject* other) override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("hitBox", hitBox);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }
};

// One part to shake when a hurt box takes a damaging hit.
struct HurtShakeInfo {
  enum class ShakeType { Rotation = 0, Scale = 1 };
  Engine::Ref<Engine::GameObject> shakeTarget;
  ShakeType shakeType = ShakeType::Rotation;
  float duration = 0.2f;
  Engine::Vector3 strength{25, 10, 25};
  int vibrato = 10;

  template <class V>
  void VisitFields(V& v) {
    v("shakeTarget", shakeTarget);
    v("shakeType", shakeType);
    v("duration", duration);
    v("strength", strength);
    v("vibrato", vibrato);
  }
};

// The volume through which a character, a scene object or a parryable projectile takes hits.
class HurtBox : public Engine::Component {
 public:
  using Extends = Engine::Extends<HurtBox, Engine::Component>;
  // The receiver of the resolved hits.
  class IDamageableBase {
   public:
    virtual ~IDamageableBase() = default;
    virtual void OnDamaged(DamageInfo* damageInfo) = 0;
  };
  class IDamageable : public IDamageableBase {
   public:
    virtual int GetOwnerID() = 0;
  };

  float damageMultiplier = 1;
  std::vector<HurtShakeInfo> hurtShakeInfoList;
  Engine::Ref<Engine::Collider> damageCollider;  // looked up when unset

  void Setup(IDamageableBase* damageable);
  void Setup(IDamageableBase* damageable, CharacterBase* character);
  void SetOwner(CharacterBase* owner);
  void SetCallbackDamageable(IDamageableBase* damageable);
  IDamageableBase* damageable() const;
  CharacterBase* OwnerCharacter() const { return ownerCharacter_.get(); }
  // -1 without a damageable that has an owner id.
  int GetOwnerID() const;
  Engine::Collider* DamageCollider();
  bool IsCharacter() const;
  void SetIgnoreCollision(Engine::Collider* col, bool ignore);
  void SetDamageColliderEnabled(bool value) {
    if (Engine::Collider* c = DamageCollider()) c->SetEnabled(value);
  }
  bool IsDamageColliderEnabled() {
    Engine::Collider* c = DamageCollider();
    return c && c->enabled();
  }

  // A hit box landed a hit here: hit resolution runs.
  void OnDamageNotice(const AttackInfoPtr& attackInfo, HitBox* sController);
  // Hit resolution's result: shake unless fully stopped by immunity, then the damageable.
  void ResolveDamageInfo(DamageInfo* damageInfo);
  void RunHurtShake();

  void OnTriggerEnter(Engine::Collider* other) override;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("damageCollider", damageCollider);
    v("damageMultiplier", damageMultiplier);
    v("hurtShakeInfoList", hurtShakeInfoList);
  }

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  IDamageableBase* damageable_ = nullptr;
  IDamageable* ownerSource_ = nullptr;            // damageable_ when it has an owner id
  CharacterBase* damageableCharacter_ = nullptr;  // damageable_ when it is a character
  Engine::Ref<Engine::Object> damageableObject_;
  bool damageableIsObject_ = false;
  Engine::Ref<CharacterBase> ownerCharacter_;
};

// The short rotation shake or scale punch of one model part. It stays on the part once added
// and replays its kept tweens for every hit, so a hit makes no tween of its own.
class HurtShake : public Engine::Component {
 public:
  using Extends = Engine::Extends<HurtShake, Engine::Component>;
  Engine::TweenHandle tween;  // the shake playing, or the last one played
  // Ends the shake still playing on the part (on its start value), then plays this one.
  void Setup(const HurtShakeInfo& info);
  bool IsShaking() const { return tween.IsPlaying(); }

  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  Engine::Tweener rotation_, scale_;  // kept (no auto-kill), made on first use
};

}  // namespace Ravik::GamePlay

namespace Engine {
template <>
struct EnumNames<Ravik::GamePlay::HitBox::FillDirection> {
  using E = Ravik::GamePlay::HitBox::FillDirection;
  static constexpr std::pair<E, std::string_view> entries[] = {
      {E::RightToLeft, "RightToLeft"}, {E::LeftToRight, "LeftToRight"}, {E::TopToBottom, "TopToBottom"},
      {E::BottomToTop, "BottomToTop"}, {E::BackToFront, "BackToFront"}, {E::FrontToBack, "FrontToBack"}};
};
template <>
struct EnumNames<Ravik::GamePlay::HurtShakeInfo::ShakeType> {
  using E = Ravik::GamePlay::HurtShakeInfo::ShakeType;
  static constexpr std::pair<E, std::string_view> entries[] = {{E::Rotation, "Rotation"}, {E::Scale, "Scale"}};
};
}  // namespace Engine
