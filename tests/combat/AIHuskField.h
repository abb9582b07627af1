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
#include "tests/combat/FloorBattle.h"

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
    FloorBattle::RegisterClasses();
    Engine::Random::InitState(22);
    FloorBattle::BakeFloor(world, 60);
    system = FloorBattle::Start<HuskFieldTemplate>(world, {1001});
    if (!system) return;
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
