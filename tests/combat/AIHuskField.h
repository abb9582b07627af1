#pragma once
// A battle of Husks in a ring around the player on a flat navigation floor, each running its
// shipped tree. The claw's attack ends from its own content (the clip's "end" event).
#include <cmath>
#include <vector>

#include "GeneralModule/ResourceInfo/ResourceInfoAttribute.h"
#include "GeneralModule/Scripts/ResourcesController.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "combat/GamePlay/Scripts/Character/Control/NPCControl.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Core/BattleCoreClasses.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystemSetup.h"
#include "combat/GamePlay/Scripts/Utils/ObjectPool/ObjectPoolClasses.h"
#include "engine/anim/Animator.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/bt/Tree.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderClasses.h"
#include "engine/templates/Templates.h"

namespace AITesting {

using namespace Ravik::GamePlay;

// Counts the NPC's attack ends: its running skill going off.
class AttackEndCounter : public Engine::Component {
 public:
  bool wasOn = false;
  int ends = 0;
  void Update() override {
    auto* npc = GetComponent<NPCControl>();
    SkillControlBase* skill = npc ? npc->GetSkillControl(npc->currentActiveSkillID) : nullptr;
    const bool on = skill && skill->skillOn;
    if (wasOn && !on) ++ends;
    wasOn = on;
  }
};

class HuskFieldTemplate {
 public:
  RESOURCE_INFO(HuskFieldTemplate, {RavikCommon::ResourceIdentifier::GamePlaySystem, "GamePlay/GamePlaySystem_Core"})
};

// `count` Husks on a ring of `radius` around the player at the origin.
struct HuskField {
  GamePlaySystem* system = nullptr;
  std::vector<NPCControl*> husks;

  HuskField(Engine::World& world, int count, float radius = 8) {
    Engine::RegisterPhysicsClasses();
    Engine::RegisterNavClasses();
    Engine::RegisterAnimClasses();
    Engine::RegisterRenderClasses();
    Engine::RegisterTemplateClasses();
    RegisterBattleCoreClasses();
    ObjectPool::RegisterObjectPoolClasses();
    Engine::Random::InitState(22);

    Engine::GameObject* floor = world.CreateGameObject("Floor");
    auto* surface = floor->AddComponent<Engine::NavMeshSurface>();
    Engine::GameObject* box = world.CreateGameObject("Box", floor->transform());
    box->transform()->SetPosition({0, -0.5f, 0});
    box->AddComponent<Engine::BoxCollider>()->SetSize({60, 1, 60});
    surface->BuildNavMesh();

    auto* rig = RavikCommon::ResourcesController::CreateResourceInfoWithType<GamePlaySystemSetup, HuskFieldTemplate>(
        RavikCommon::ResourceIdentifier::GamePlaySystem);
    if (!rig) return;
    system = rig->gpSystem.get();
    auto setting = GamePlaySystem::Setting::CreateDefault();
    setting->characterIDList = {1001};
    setting->battleField = world.CreateGameObject("Field")->AddComponent<BattleField>();
    system->Setup(setting, {}, nullptr);
    system->character->WarpTo({0, 0, 0});
    GamePlaySystem::SetShouldUpdate(true);  // no stage to wait for
    // The battle camera looks down at the ring (a stage's set-up would place it).
    if (Engine::Camera* cam = system->MainCam()) {
      cam->transform()->SetPosition({0, 14, -18});
      cam->transform()->SetRotation(Engine::Quaternion::Euler(35, 0, 0));
    }
    for (int i = 0; i < count; ++i) {
      auto* husk = dynamic_cast<NPCControl*>(system->CreateEnemy(1011, false));
      if (!husk) continue;
      const float angle = static_cast<float>(i) * 6.2831853f / static_cast<float>(count);
      husk->WarpTo({radius * std::sin(angle), 0, radius * std::cos(angle)});
      husk->gameObject()->AddComponent<AttackEndCounter>();
      husks.push_back(husk);
    }
  }
};

}  // namespace AITesting
