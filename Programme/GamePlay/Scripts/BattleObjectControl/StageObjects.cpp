/*
 * Gives stage objects their behaviour: blocks that appear as walls with a scrolling material,
 * trigger zones that buff or bounce characters, a chest that flies to the player, and decorations
 * kept in a list. The components work independently of one another; the trigger zones act on the
 * character found on the touching collider. The scroll tween and the decoration list are
 * class-wide state, and both are emptied by a reset registered with Engine::Singletons. The
 * registration function at the end binds classes and some methods to strings, which is how stage
 * events reach them.
 */
#include "Programme/GamePlay/Scripts/BattleObjectControl/StageObjects.h"

#include <cmath>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/Interrupt/InterruptControlBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlayCommon.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectInstancePool.h"
#include "engine/assets/AssetTypes.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"

namespace Ravik::GamePlay {

namespace {
// Looks only on the collider's own object, so a collider on a child object without the component
// yields null; callers test for that.
CharacterBase* CharacterOf(Engine::Collider* c) {
  return c ? c->gameObject()->GetComponent<CharacterBase>() : nullptr;
}

// The constant exists so that its initialiser runs during static initialisation. That only
// registers the inner lambda; the statics it resets are touched when the reset itself runs.
const bool kResetRegistered = [] {
  Engine::Singletons::Register([] {
    AreaBlock::offsetTweener = {};
    StageDecoration::ActiveStageDecorationList.clear();
  });
  return true;
}();
}  // namespace

// ---------------------------------------------------------------- AreaBlock

Engine::Tweener AreaBlock::offsetTweener;

void AreaBlock::Start() { Deactivae(); }

void AreaBlock::Deactivae() {
  gameObject()->SetActive(false);
  for (const auto& o : navMeshObstacleList)
    if (o) o->SetEnabled(false);
}

void AreaBlock::Activate() {
  gameObject()->SetActive(true);
  // Built only while there is no renderer, so a renderer assigned in the data keeps its own mesh,
  // and changing size after the first activation has no effect.
  if (!meshRenderer) {
    auto* filter = gameObject()->GetComponent<Engine::MeshFilter>();
    if (!filter) filter = gameObject()->AddComponent<Engine::MeshFilter>();
    meshRenderer = gameObject()->AddComponent<Engine::MeshRenderer>();
    meshRenderer->SetSharedMaterial(areaBlockMat);
    // The height, size.y, is passed last, after the two ground extents.
    filter->SetSharedMesh(GamePlayCommon::GenerateAreaBlockMesh(size.x, size.z, size.y, heightBasedUniformUV));
  }
  for (const auto& o : navMeshObstacleList)
    if (o) o->SetEnabled(true);
}

void AreaBlock::StartOffsetAnimation() {
  // The renderer usually comes from Activate, so a call before it does nothing.
  if (!meshRenderer) return;
  // The tween is static: starting the scroll on one block ends the one started by another.
  StopOffsetAnimation();
  if (offsetXPerSecond == 0 && offsetYPerSecond == 0) return;
  Engine::MaterialPtr material = meshRenderer->sharedMaterial();
  if (!material) return;
  // This is the shared material, so the offset shows on everything drawn with it, not just on this
  // block.
  material->SetMainTextureOffset({0, 0});
  const float sx = offsetXPerSecond, sy = offsetYPerSecond;
  // The tweened value is ignored; the endless loop serves only as a tick that moves the offset by
  // speed times frame time. fmod drops whole turns: at speed 0.5 and a frame of 0.2, an offset of
  // 0.95 becomes 1.05 and then 0.05. Negative speeds keep the offset between -1 and 0.
  offsetTweener = Engine::Tween::Value(0, 1, 1,
                                       [material, sx, sy](float) {
                                         const float dt = Engine::Time::deltaTime();
                                         Engine::Vector2 o = material->mainTextureOffset();
                                         o.x = std::fmod(o.x + sx * dt, 1.0f);
                                         o.y = std::fmod(o.y + sy * dt, 1.0f);
                                         material->SetMainTextureOffset(o);
                                       })
                      .SetEase(Engine::Ease::Linear)
                      .SetLoops(-1, Engine::LoopType::Restart)
                      .SetTarget(this);
}

void AreaBlock::StopOffsetAnimation() {
  // Ends the shared scroll whichever block started it; the material keeps the offset it had
  // reached.
  if (offsetTweener) offsetTweener.Kill();
  offsetTweener = {};
}

// ---------------------------------------------------------------- BuffArea

void BuffArea::OnTriggerEnter(Engine::Collider* other) {
  CharacterBase* c = CharacterOf(other);
  if (!c || c->entityParty != targetParty) return;
  if (BuffSystem::BuffControlBase* buffs = c->BuffControl()) buffs->AddBuff(buffKey, nullptr, 1);
  Engine::Log::Info("Character Buffed! : " + buffKey);
}

// ---------------------------------------------------------------- ReboundingBlock

void ReboundingBlock::OnTriggerEnter(Engine::Collider* other) {
  CharacterBase* c = CharacterOf(other);
  if (!c) return;
  // Only a character in a blow-off rebounds, and only if its extra force is longer than 1; the
  // check below compares squares to spare the root.
  auto* blowOff = dynamic_cast<Character::Interrupt::BlowOff*>(c->GetInterrupt("BlowOff"));
  if (!blowOff) return;
  const Engine::Vector3 f = c->ExtraForce();
  if (f.sqrMagnitude() <= 1) return;

  const float fLength = f.magnitude();
  // The default answer is straight back: d is the unit direction for the push, e the direction
  // reported to listeners. A wall hit below replaces both.
  Engine::Vector3 d = fLength > 0.00001f ? -f / fLength : Engine::Vector3::zero();
  Engine::Vector3 e = -f;
  const Engine::Transform* centre = c->CenterRoot();
  const Engine::Vector3 p = centre ? centre->position() : c->transform()->position();

  // A mask of 0 turns the wall probe off and leaves the straight rebound.
  if (physicsCheckLayer != 0) {
    Engine::RaycastHit hit;
    if (Engine::Physics::Raycast(c->transform()->position(), f, hit, WallProbeDistance, physicsCheckLayer)) {
      const Engine::Vector3 n = hit.normal;
      // Mirrors the force about the wall's normal. For f = (3, 0, -4) and n = (0, 0, 1) the dot
      // product is -4, so r = (3, 0, 4), and dividing by its length 5 gives d = (0.6, 0, 0.8).
      // Listeners get the wall's normal instead of that direction.
      const Engine::Vector3 r = f - 2 * Engine::Vector3::Dot(f, n) * n;
      const float rLength = r.magnitude();
      d = rLength > 0.00001f ? r / rLength : Engine::Vector3::zero();
      e = n;
    }
  }

  // The old blow-off is ended before the new push is applied; f and fLength were copied earlier,
  // so they still describe the incoming flight.
  blowOff->ForceEnd(forceReboundScaler);
  // With the default scaler 0.3 and minimum 1, a force of length 5 pushes 1.5 back, while one of
  // length 2 would give 0.6 and is raised to 1.
  c->ApplyExtraForce(d, std::max(minReboundDistance, fLength * forceReboundScaler), blowOff->blowingLastTime,
                     Engine::Ease::Linear);
  // Both records are locals, so a listener that needs them later must copy the values, not keep
  // the pointers.
  onReboundEvent.Invoke(&p, &e);
}

// ---------------------------------------------------------------- DropChest

std::shared_ptr<const Engine::ObjectTemplate> DropChest::GetPrefab(std::string_view resourcePath) {
  auto asset = RavikCommon::ResourcesController::LoadAsset_Addressable<Engine::TemplateAsset>(
      resourcePath, GamePlaySystem::AddressableProfileName);
  return asset ? asset->objectTemplate : nullptr;
}

void DropChest::Setup(Engine::Vector3 pos) {
  Engine::Transform* t = transform();
  t->SetPosition(pos);
  // The target is fixed here, before the drop begins, so the chest doesn't follow a player who
  // walks on. Without a system, character or centre it flies back to pos.
  Engine::Vector3 collectAt = pos;
  if (GamePlaySystem* sys = GamePlaySystem::GetInstance())
    if (sys->character)
      if (const Engine::Transform* centre = sys->character->CenterRoot()) collectAt = centre->position();
  const Engine::Ref<DropChest> self(this);
  Engine::Sequence seq = Engine::Sequence::Create();
  // The steps run one after another: with a collectDelay of 1 the chest reaches the pool after 2 +
  // 1 + 0.5 = 3.5 seconds. groundHeight is a local height, so it depends on the parent.
  seq.Append(Engine::Tween::LocalMoveY(t, groundHeight, 2).SetEase(Engine::Ease::EaseOutElastic))
      .AppendInterval(collectDelay)
      .Append(Engine::Tween::Move(t, collectAt, 0.5f))
      .AppendCallback([self] {
        // The chest may have been destroyed while the sequence ran.
        if (!self) return;
        if (ObjectPool::ObjectInstancePool* pool = ObjectPool::ObjectInstancePool::GetInstance()) pool->AddItemToPool(self->gameObject());
      })
      .SetTarget(this);
}

// ---------------------------------------------------------------- StageDecoration

std::vector<Engine::Ref<StageDecoration>> StageDecoration::ActiveStageDecorationList;

std::vector<Engine::Ref<StageDecoration>>& StageDecoration::GetActiveStageDecorationList() {
  // Pruning happens on each call, and the caller gets the list itself, not a copy. Calling this
  // again while looping over the result can erase entries and invalidate the loop's iterators.
  std::erase_if(ActiveStageDecorationList, [](const Engine::Ref<StageDecoration>& d) { return !d; });
  return ActiveStageDecorationList;
}

void StageDecoration::Start() {
  // Keeps each decoration in the list once, even if Start runs again.
  for (const auto& d : ActiveStageDecorationList)
    if (d.get() == this) return;
  GetActiveStageDecorationList().emplace_back(this);
}

void StageDecoration::OnDestroy() {
  std::erase_if(ActiveStageDecorationList, [this](const Engine::Ref<StageDecoration>& d) { return d.get() == this; });
}

// Only fires the event; the decoration stays in the list until it is destroyed.
void StageDecoration::Dismiss() { onDismissEvent.Invoke(); }

// ---------------------------------------------------------------- LookPlayerOnGenerate

void LookPlayerOnGenerate::Start() {
  GamePlaySystem* sys = GamePlaySystem::GetInstance();
  if (!sys || !sys->character) return;
  const Engine::Vector3 p = sys->character->transform()->position();
  // Aiming at the object's own height keeps it upright: from height 2, a character at (3, 0, 5) is
  // looked at as (3, 2, 5).
  transform()->LookAt(Engine::Vector3(p.x, transform()->position().y, p.z));
}

void RegisterStageObjectClasses() {
  using Engine::ClassRegistry;
  ClassRegistry::Register<AreaBlock>("Ravik.GamePlay.AreaBlock");
  // The strings are tied to the C++ names by hand only, so renaming a method doesn't rename what
  // events call. These wrappers ignore their arguments.
  ClassRegistry::RegisterMethod<AreaBlock>("Activate", [](AreaBlock& b, std::span<const Engine::MessageArg>) { b.Activate(); });
  ClassRegistry::RegisterMethod<AreaBlock>("Deactivae", [](AreaBlock& b, std::span<const Engine::MessageArg>) { b.Deactivae(); });
  ClassRegistry::RegisterMethod<AreaBlock>("StartOffsetAnimation",
                                           [](AreaBlock& b, std::span<const Engine::MessageArg>) { b.StartOffsetAnimation(); });
  ClassRegistry::RegisterMethod<AreaBlock>("StopOffsetAnimation",
                                           [](AreaBlock& b, std::span<const Engine::MessageArg>) { b.StopOffsetAnimation(); });
  ClassRegistry::Register<BuffArea>("Ravik.GamePlay.BuffArea");
  ClassRegistry::Register<ReboundingBlock>("Ravik.GamePlay.ReboundingBlock");
  ClassRegistry::Register<DropChest>("Ravik.GamePlay.DropChest");
  // From a stage's event list: at a point record (a rebound's), at an object's position, or
  // where the chest stands.
  ClassRegistry::RegisterMethod<DropChest>("Setup", [](DropChest& c, std::span<const Engine::MessageArg> args) {
    Engine::Vector3 at = c.transform()->position();
    // Only the first argument counts, and one of another type leaves the chest's own position in
    // force.
    if (!args.empty()) {
      if (const auto* point = Engine::ArgAs<const Engine::Vector3>(args.front()))
        at = *point;
      else if (const auto* go = Engine::ArgAs<Engine::GameObject>(args.front()))
        at = go->transform()->position();
      else if (const auto* t = Engine::ArgAs<Engine::Transform>(args.front()))
        at = t->position();
    }
    c.Setup(at);
  });
  ClassRegistry::Register<StageDecoration>("Ravik.GamePlay.StageDecoration");
  ClassRegistry::RegisterMethod<StageDecoration>("Dismiss",
                                                 [](StageDecoration& d, std::span<const Engine::MessageArg>) { d.Dismiss(); });
  ClassRegistry::Register<LookPlayerOnGenerate>("Ravik.GamePlay.LookPlayerOnGenerate");
}

}  // namespace Ravik::GamePlay
