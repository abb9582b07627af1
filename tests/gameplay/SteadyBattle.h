#pragma once
// A steady battle frame of the game over the shipped content: the game's battle system (run
// flow, player and enemy controls, VFX centre, pop texts) on a flat navigation floor, a party of
// three, enemies running their shipped trees as crowd agents around the player, and endless
// homing Frost Lances flying among them. Nobody dies: the keeper below tops hit points up, so
// the frames after the warm-up repeat the same work. Shared by the battle-frame benchmark and
// its allocation test.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Programme/Core/Controller/GameClasses.h"
#include "Programme/Data/ProjectileDataEx.h"
#include "Programme/Data/UserData.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Data/HitBoxData.h"
#include "combat/GamePlay/Data/ProjectileData.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/Control/NPCControl.h"
#include "combat/GamePlay/Scripts/Character/HitBox/HitBox.h"
#include "combat/GamePlay/Scripts/Character/Skill/SkillControlBase.h"
#include "combat/GamePlay/Scripts/Movement/MovementModuleBase.h"
#include "combat/GamePlay/Scripts/Projectile/Projectile.h"
#include "combat/GamePlay/Scripts/Projectile/ProjectileEmitter.h"
#include "engine/assets/Assets.h"
#include "engine/core/Time.h"
#include "engine/json/JSONNode.h"
#include "engine/math/Random.h"
#include "engine/render/Camera.h"
#include "engine/services/Analytics.h"
#include "engine/services/RemoteConfig.h"
#include "tests/combat/FloorBattle.h"

namespace SteadyBattleTesting {

using namespace Ravik::GamePlay;

// Walks the character on stage round a small circle (the enemies catch up and attack) and keeps
// every character's hit points up and posture whole (a posture break is an event, buffs and an
// interrupt added, not a steady frame: with 80 enemies the player's posture would break).
class Keeper : public Engine::Component {
 public:
  GamePlaySystem* system = nullptr;
  static constexpr int kHP = 1000000000;
  void Update() override {
    for (const auto* dict : {&system->playerDict, &system->enemyDict})
      for (const auto& [id, c] : *dict) {
        if (c && c->characterData) c->characterData->currentHP = kHP;
        if (!c) continue;
        if (auto posture = c->accumulateStatusDict.find("Posture"); posture != c->accumulateStatusDict.end() && posture->second)
          posture->second->ResetAccumulatedValue();
      }
    CharacterBase* player = system->character.get();
    if (!player) return;
    const float t = Engine::Time::time() * 0.5f;
    player->Move(Engine::Vector3(std::cos(t), 0, std::sin(t)), Engine::Time::deltaTime(), true, -1);
  }
};

// Frames of battle after which every one of `enemies` enemies has walked, attacked and been
// staggered and every hit box has met as many hurt boxes at once as it will: a minute up to 40
// enemies, growing with the square of their number beyond (they take turns to attack, and a box
// among more of them meets more at once): four minutes at 80.
inline int WarmUpFrames(int enemies) { return 3600 * std::max(1, (enemies * enemies + 1599) / 1600); }

struct SteadyBattle {
  struct Options {
    std::vector<int> party = {1002, 1001, 1001};  // Rowan on stage: the lances are his
    int enemies = 40;                             // every eighth a Warden, the rest Husks
    int projectiles = 100;                        // in fans of five
    float radius = 10;                            // of the enemies' ring
    bool enemyTrees = true;                       // false: the enemies stand where they are put
  };

  GamePlaySystem_Project* system = nullptr;
  std::vector<CharacterBase*> enemies;
  std::vector<Projectile_MovementModule*> lances;

  SteadyBattle(Engine::World& world, const Options& options) {
    Engine::Random::InitState(7);
    Game::RegisterAllClasses();
    FloorBattle::RegisterClasses();
    Engine::Assets::SetContentRoot({});
    auto& runtime = Game::RuntimeData::GetInstance();
    runtime.SetupOverrideDatabase("Game.RuntimeDB_Project");
    Engine::Analytics::Initialize({{}, false});
    Engine::RemoteConfig::Initialize();
    // The shipped sign-in: the user, the owned characters and the growth rates.
    std::ifstream in(Engine::Assets::ContentRoot() / "payload/SignInPayload.json", std::ios::binary);
    Engine::JSONNode payload;
    if (!in || !Engine::JSONNode::TryParse(std::string(std::istreambuf_iterator<char>(in), {}), payload)) return;
    if (Data::UserDataPtr user = Data::UserData::FromJson(payload["user"])) Game::RuntimeData::UpdateUserData(user);
    Game::RuntimeData::LoadLoginJson(payload);

    FloorBattle::BakeFloor(world, 80);
    system = dynamic_cast<GamePlaySystem_Project*>(FloorBattle::Start<GamePlaySystem_Project>(
        world, options.party, std::make_shared<GamePlaySystem_Project::Setting_Project>()));
    if (!system || !system->character) return;
    CharacterBase* owner = system->character.get();
    // The whole party onto the floor (members in reserve hide after their first frame).
    for (const auto& [id, member] : system->playerDict)
      if (member) member->WarpTo({0, 0, 0});
    if (Engine::Camera* cam = system->MainCam()) {
      cam->transform()->SetPosition({0, 14, -18});
      cam->transform()->SetRotation(Engine::Quaternion::Euler(35, 0, 0));
    }
    for (int i = 0; i < options.enemies; ++i) {
      CharacterBase* enemy = system->CreateEnemy(i % 8 == 0 ? 1021 : 1011, false);
      if (!enemy) continue;
      const float angle = static_cast<float>(i) * 6.2831853f / static_cast<float>(options.enemies);
      enemy->WarpTo({options.radius * std::cos(angle), 0, options.radius * std::sin(angle)});
      if (auto* npc = dynamic_cast<NPCControl*>(enemy); npc && !options.enemyTrees) {
        npc->DisableBehaviourTree();
        npc->behaviorTree = {};
      }
      enemies.push_back(enemy);
    }
    auto* keeper = world.CreateGameObject("Keeper")->AddComponent<Keeper>();
    keeper->system = system;
    for (int i = 0; i < 60; ++i) world.Tick(1.0f / 60.0f);  // born
    if (enemies.empty()) return;

    // The Frost Lance row without a life time or hit limit, so the swarm stays at its size.
    const auto rows = ProjectileEmitter::GetProjectileDataList({130001});
    SkillControlBase* frost = owner->GetSkillControl(12002);
    if (rows.empty() || !rows.front() || !frost) return;
    // A copy of the game's own row type (the damage rule reads its posture and guard values).
    auto endless = std::dynamic_pointer_cast<Data::ProjectileData>(rows.front()->Clone());
    if (!endless) return;
    // No posture damage: a posture break is an event (buffs and an interrupt added), not a
    // steady frame.
    if (auto* ex = dynamic_cast<Data::ProjectileDataEx*>(endless.get())) ex->postureDamage = 0;
    endless->lifeTime = 0;
    endless->killHitCount = 0;
    for (int volley = 0; volley * 5 < options.projectiles; ++volley) {
      owner->transform()->SetRotation(Engine::Quaternion::Euler(0, volley * 18.0f, 0));
      ProjectileEmitter* fan =
          frost->CreateProjectileEmitter(ProjectileEmitter::GetEmitterData(2), {}, owner->transform(), nullptr);
      if (!fan) return;
      fan->projectileDataList = {endless};
      fan->Fire();
    }
    // The lances home in on the Wardens (their posture holds a lance's stagger), so the Husks
    // stay free to attack the player.
    std::vector<CharacterBase*> targets;
    for (CharacterBase* e : enemies)
      if (e->characterData && e->characterData->id == 1021) targets.push_back(e);
    if (targets.empty()) targets = enemies;
    for (const auto& p : owner->projectileList)
      if (auto* lance = dynamic_cast<Projectile_MovementModule*>(p.get()))
        if (auto* trace = dynamic_cast<TraceTargetMovement*>(lance->movementModule.get())) {
          trace->lifeTime = 0;  // never ends
          trace->SetTarget(targets[lances.size() % targets.size()]->CenterRoot());
          // Its attack hits its target again after the row's interval, without a cap.
          if (lance->hitBox) {
            auto repeating = std::make_shared<Data::HitBoxData>(lance->hitBoxData);
            repeating->maxHitPerTarget = -1;
            lance->hitBox->AttackEnd();
            lance->hitBox->Attack(lance->SkillID, lance->projectileData, repeating);
          }
          lances.push_back(lance);
        }
  }
};

}  // namespace SteadyBattleTesting
