/*
 * Keeps one NPC's picture of its allies, its own combat zone and how eager it is to attack. Setup
 * stores the owner and its allied parties; Refresh then walks the matching character maps,
 * rebuilds the ally list, tallies those sharing the owner's target and calls
 * UpdateAttackIntention. The kinds worked out on that walk are kept, and GetAllyAttackPhaseCount
 * uses them again between refreshes. The camera and player queries start from System(), so a
 * missing owner or system gives false or None.
 */
#include "combat/GamePlay/Scripts/AI/BattleSituation.h"

#include <cmath>

#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/Control/NPCControl.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Entity/ITargetable.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"

namespace Ravik::GamePlay {

// Only x and z take part, so height differences are ignored. With forward (0, 0, 1) and direction
// (1, 0, 0) the call becomes atan2(1, 0), which is +90.
float GroundAngle::Signed(Engine::Vector3 forward, Engine::Vector3 direction) {
  const double fx = forward.x, fz = forward.z, dx = direction.x, dz = direction.z;
  if ((fx * fx + fz * fz) < 1e-12 || (dx * dx + dz * dz) < 1e-12) return 0;
  // Ground angles grow from +z toward +x, so "right of forward" is the positive side.
  const double angle = std::atan2(fz * dx - fx * dz, fx * dx + fz * dz) * 180.0 / 3.14159265358979323846;
  return static_cast<float>(angle);
}

void BattleSituation::Setup(CharacterBase* owner) {
  character = owner;
  allyParties_ = owner ? owner->GetAllyIFF() : std::vector<EntityParty>{};
}

GamePlaySystem* BattleSituation::System() const {
  CharacterBase* owner = character.get();
  return owner ? owner->gpSystem.get() : nullptr;
}

void BattleSituation::Refresh() {
  // Clearing comes before the early return, so a lost owner or system leaves empty lists and zero
  // counts. attackIntention keeps its earlier value in that case.
  allyList.clear();
  allyIsTracingList_DebugUse.clear();
  allyAtLeft = allyAtRight = currentHotZoneCount = 0;
  CharacterBase* owner = character.get();
  GamePlaySystem* system = System();
  if (!owner || !system) return;

  int left = 0, right = 0, hot = 0;
  const EntityBase* ownTarget = owner->aimingTarget.get();
  const Engine::Vector3 ownPos = owner->transform()->position();
  const Engine::Vector3 forward = owner->transform()->forward();
  size_t k = 0;  // position in the kept kinds of the characters walked
  for (EntityParty party : allyParties_) {
    const GamePlaySystem::CharacterMap* map = nullptr;
    switch (party) {
      case EntityParty::Player: map = &system->playerDict; break;
      case EntityParty::Ally: map = &system->allyDict; break;
      case EntityParty::Enemy: map = &system->enemyDict; break;
      case EntityParty::Neutral: map = &system->neutralCharacterDict; break;
      default: break;  // scene objects are no characters
    }
    if (!map) continue;
    for (const auto& [id, ref] : *map) {
      CharacterBase* ally = ref.get();
      // Skipped before k advances, so neither an empty reference nor the owner takes up a slot in
      // kinds_.
      if (!ally || ally == owner) continue;
      // The kinds of a character never change: they are worked out when it first shows here.
      if (k == kinds_.size()) kinds_.emplace_back();
      Kind& kind = kinds_[k++];
      // The instance id is compared too, because a new character can sit at the address of a
      // destroyed one. When a spawn or removal shifts the walk, the slots after it stop matching
      // and are worked out again.
      if (kind.character != ally || kind.id != ally->GetInstanceID()) {
        kind.character = ally;
        kind.id = ally->GetInstanceID();
        kind.targetable = dynamic_cast<ITargetable*>(ally) != nullptr;
        kind.npc = dynamic_cast<NPCControl*>(ally);
      }
      if (!kind.targetable || !ally->isActiveAndEnabled()) continue;
      allyList.emplace_back(ally);
      NPCControl* npc = kind.npc;
      if (!npc) {
        allyIsTracingList_DebugUse.push_back(ally->runtimeState && ally->runtimeState->isAttacking);
        continue;
      }
      // Allies with another target stay in allyList but add nothing to the debug list, so the two
      // cannot be matched by index. When neither side has a target the pointers are equal and the
      // ally is counted.
      if (npc->aimingTarget.get() != ownTarget) continue;
      allyIsTracingList_DebugUse.push_back(npc->IsInAttackPhase());
      const float angle = GroundAngle::Signed(forward, npc->transform()->position() - ownPos);
      const float magnitude = std::fabs(angle);
      // At 75 degrees an ally counts as right, at -75 as left. 60.0005 is within the tolerance of
      // the bound and counts as neither.
      if (magnitude > LeftRightCheckAngle_Min + GroundAngle::kBoundTolerance &&
          magnitude < LeftRightCheckAngle_Max - GroundAngle::kBoundTolerance) {
        if (angle > 0)
          ++right;
        else
          ++left;
      }
      if (npc->BattleZone() == BattleZoneType::Hot) ++hot;
    }
  }
  // This virtual call runs before the counts are stored: an override sees the three counts as 0
  // but a filled allyList. The owner's own zone is read afterwards, so a zone changed by the
  // override is the one counted.
  UpdateAttackIntention();
  allyAtLeft = left;
  allyAtRight = right;
  currentHotZoneCount = hot + (battleZoneType == BattleZoneType::Hot ? 1 : 0);
}

void BattleSituation::UpdateAttackIntention() {
  if (IsInCameraView() && battleZoneType == BattleZoneType::Hot)
    attackIntention = IsPlayerAimingMe() ? 0.8f : 0.1f;
  else
    attackIntention = -1;
}

int BattleSituation::GetAllyAttackPhaseCount() const {
  int count = 0;
  // Each match moves k one past its slot, so a list in refresh order costs a single pass over
  // kinds_. With kinds A, B, C and a list of A, C, A matches slot 0 and C is found at slot 2 by
  // scanning from 1. A failed search leaves k alone, so the next ally can still match.
  size_t k = 0;  // the refresh listed the allies in the order of its kept kinds
  for (const auto& ref : allyList) {
    const CharacterBase* ally = ref.get();
    if (!ally) continue;
    const NPCControl* npc = nullptr;
    size_t at = k;
    while (at < kinds_.size() && kinds_[at].character != ally) ++at;
    if (at < kinds_.size() && kinds_[at].id == ally->GetInstanceID()) {
      npc = kinds_[at].npc;
      k = at + 1;
    } else {
      npc = dynamic_cast<const NPCControl*>(ally);  // added since, or out of the refresh's order
    }
    if (npc)
      count += npc->IsInAttackPhase();
    else
      count += ally->runtimeState && ally->runtimeState->isAttacking;
  }
  return count;
}

bool BattleSituation::IsPlayerAimingMe() const {
  GamePlaySystem* system = System();
  const CharacterBase* player = system ? system->character.get() : nullptr;
  // The test for a target comes first, so a player without one never matches an owner reference
  // that is itself empty.
  return player && player->aimingTarget && player->aimingTarget.get() == character.get();
}

bool BattleSituation::IsInCameraView() const {
  GamePlaySystem* system = System();
  Engine::Camera* cam = system ? system->MainCam() : nullptr;
  const CharacterBase* owner = character.get();
  if (!cam || !owner) return false;
  const Engine::Vector3 p = cam->WorldToScreenPoint(owner->transform()->position());
  // A point behind the camera could still project inside the pixel rectangle, so depth is checked
  // as well. Points on the edges count as visible.
  return p.z > 0 && p.x >= 0 && p.x <= static_cast<float>(cam->pixelWidth()) && p.y >= 0 &&
         p.y <= static_cast<float>(cam->pixelHeight());
}

// The angle runs from the camera's forward to the owner. With an acceptance of 10, an owner at 25
// gives Right, at -25 Left, and at exactly 10 None.
RavikCommon::Direction BattleSituation::WalkAroundDirectionToFaceCamera(float acceptanceAngle) const {
  GamePlaySystem* system = System();
  Engine::Camera* cam = system ? system->MainCam() : nullptr;
  const CharacterBase* owner = character.get();
  if (!cam || !owner) return RavikCommon::Direction::None;
  const Engine::Transform* camT = cam->transform();
  const float angle = GroundAngle::Signed(camT->forward(), owner->transform()->position() - camT->position());
  if (angle > acceptanceAngle) return RavikCommon::Direction::Right;
  if (angle < -acceptanceAngle) return RavikCommon::Direction::Left;
  return RavikCommon::Direction::None;
}

// Removing first keeps a character from being listed twice and moves it to the end. The entry
// lasts until the next Refresh, which rebuilds the list.
void BattleSituation::AddAlly(CharacterBase* ch) {
  RemoveAlly(ch);
  if (ch) allyList.emplace_back(ch);
}

void BattleSituation::RemoveAlly(CharacterBase* ch) {
  std::erase_if(allyList, [ch](const Engine::Ref<CharacterBase>& r) { return r.get() == ch; });
}

}  // namespace Ravik::GamePlay
