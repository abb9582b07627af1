/*
 * Calls in a helper character for a single skill and sends it away again. PlaySupporterSkill shows
 * and places it and queues the cast; when the attack ends, OnAttackEnd closes the skill and starts
 * the leaving through OnSupportEnd. A call counter ties each delayed hide to the call it belongs
 * to.
 */
#include "Programme/GamePlay/Scripts/Character/Control/SupporterControl.h"

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystemSetup.h"
#include "combat/GamePlay/Scripts/VFX/GamePlayVFXCenter.h"
#include "engine/core/GameObject.h"

namespace Ravik::GamePlay {

void SupporterControl::Setup(int id, std::shared_ptr<Data::CharacterDataBase> data, CharacterSetup* characterRig,
                             GamePlaySystem* system) {
  CharacterBase::Setup(id, std::move(data), characterRig, system);
  DisableAllHurtBox(-1);
  for (SkillControlBase* control : GetAllSkillControl())
    if (auto* skill = dynamic_cast<SkillControl*>(control)) {
      skill->ignoreCD = true;
      skill->ignoreMP = true;
    }
}

void SupporterControl::OnAttackEnd(int skillID) {
  // Ending the skill may destroy the supporter, so the reference is tested before each later use
  // of its members.
  const Engine::Ref<SupporterControl> self(this);
  SkillControlBase* control = skillID >= 1 ? GetSkillControl(skillID) : GetLastSkillControl();
  if (control && (!dynamic_cast<SkillControl*>(control) || control->skillOn)) {
    control->OnSkillEnd();
    if (self) OnSupportEnd();
  }
  if (self && runtimeState) runtimeState->isAttacking = false;
}

void SupporterControl::PlayInOutFX() {
  GamePlaySystem* system = gpSystem.get();
  GamePlayVFXCenter* center = system && system->rig ? system->rig->vfxCenter.get() : nullptr;
  if (!center) return;
  Engine::GameObject* fx = center->PlayVFX(InOutFXKey);
  // Without a centre root the effect stays where the effect centre played it.
  if (fx)
    if (Engine::Transform* root = CenterRoot()) fx->transform()->SetPosition(root->position());
}

void SupporterControl::PlaySupporterSkill(CharacterBase* master, int skillID) {
  if (!master) return;
  // Makes hides queued by earlier calls stale. If call 1 ends and call 2 comes within 0.3 s, the
  // hide holds 1, finds 2 and leaves the supporter visible.
  ++playCount_;
  const Engine::Transform* m = master->transform();
  // Shown first: a hidden supporter's navigation agent cannot warp.
  gameObject()->SetActive(true);
  // A master at (5, 0, 5) with forward (0, 0, 1) and right (1, 0, 0) puts the supporter at (6, 0,
  // 6).
  WarpTo(m->position() + m->forward() + m->right());
  LookAtLerp(m->forward(), 360);
  PlayInOutFX();
  RavikCommon::CoroutineReceiver::Register(
      [self = Engine::Ref<SupporterControl>(this), skillID] {
        if (self) self->ForceSkillAttack(skillID, true);
      },
      0, false);
}

void SupporterControl::OnSupportEnd() {
  PlayInOutFX();
  RavikCommon::CoroutineReceiver::Register(
      [self = Engine::Ref<SupporterControl>(this), call = playCount_] {
        if (self && self->playCount_ == call) self->gameObject()->SetActive(false);
      },
      HideDelay, false);
}

}  // namespace Ravik::GamePlay
