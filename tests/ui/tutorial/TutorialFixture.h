/*
 * Gives the tutorial tests a screen with the game's services installed and, on request, a battle
 * wired by hand. SetUp installs the database, the account source and the pop-up presenter on top
 * of the base screen. A test then calls Battle, which has MiniBattle create its objects in the
 * test's world and keeps the pointers in battle_. The characters stay inactive, so state changes
 * come from the test itself, by writing to the objects or sending a hit to the event handler.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameClasses.h"
#include "Programme/Core/Controller/RuntimeAccountSource.h"
#include "Programme/Core/Scripts/Translate.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "Programme/ViewController/Tutorial/Narrative_View.h"
#include "Programme/ViewController/ViewPopUpPresenter.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Data/AttackData.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterSetup.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GamePlayEventHandlerBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystemSetup.h"
#include "combat/GamePlay/Scripts/Core/TimeScaleController.h"
#include "combat/Input/InputController.h"
#include "tests/Programme/ScreenFixture.h"

namespace Korvane::Testing {

// A battle of the project layer stood up by hand: the battle system with its rig and event
// handler, the player character (instance 1, controlled), a second player (2) and an enemy (3),
// each with a buff control, and the input controller. Nothing steps the fight itself.
struct MiniBattle {
  // These are plain pointers to components that belong to the world; MiniBattle does not destroy
  // them.
  Ravik::GamePlay::GamePlaySystem_Project* system = nullptr;
  Ravik::GamePlay::GamePlayEventHandlerBase* handler = nullptr;
  Ravik::GamePlay::CharacterBase* me = nullptr;
  // Set only when the party has a second entry, so a test with a party of one must not rely on it.
  Ravik::GamePlay::CharacterBase* ally = nullptr;
  Ravik::GamePlay::CharacterBase* enemy = nullptr;
  Ravik::InputSystem::InputController* input = nullptr;

  // Makes one inactive character with its rig, buff control and data linked. It reads the system
  // pointer for the back link, so Build has to create the system first.
  Ravik::GamePlay::CharacterBase* Character(Engine::World& world, int instanceID, int characterID) {
    Engine::GameObject* go = world.CreateGameObject("Character" + std::to_string(instanceID));
    go->SetActive(false);
    auto* rig = go->AddComponent<Ravik::GamePlay::CharacterSetup>();
    auto* buffs = go->AddComponent<Ravik::GamePlay::BuffSystem::BuffControlBase>();
    auto* c = go->AddComponent<Ravik::GamePlay::CharacterBase>();
    rig->buffControl = Engine::Ref<Ravik::GamePlay::BuffSystem::BuffControlBase>(buffs);
    c->rig = Engine::Ref<Ravik::GamePlay::CharacterSetup>(rig);
    c->gpSystem = Engine::Ref<Ravik::GamePlay::GamePlaySystem>(system);
    c->instanceID = instanceID;
    auto data = std::make_shared<Data::CharacterDataBase>();
    // Only the ID is filled in; the other fields of the record keep their defaults.
    data->id = characterID;
    c->characterData = data;
    buffs->SetEnabled(false);
    c->SetEnabled(false);
    return c;
  }

  // Wires the system first and then adds the characters. A party of {2001, 1002} gives me 2001
  // under key 1, ally 1002 under key 2 and the enemy 1011 under key 3. An empty party falls back
  // to 2001, and entries after the second are ignored.
  void Build(Engine::World& world, const std::string& theaterID, std::vector<int> party) {
    Engine::GameObject* go = world.CreateGameObject("GamePlaySystem");
    // The object stays inactive until the rig, the event handler and the game setting are linked,
    // so whatever activation runs finds them in place.
    go->SetActive(false);
    system = go->AddComponent<Ravik::GamePlay::GamePlaySystem_Project>();
    auto* setup = go->AddComponent<Ravik::GamePlay::GamePlaySystemSetup>();
    setup->gpSystem = Engine::Ref<Ravik::GamePlay::GamePlaySystem>(system);
    system->rig = Engine::Ref<Ravik::GamePlay::GamePlaySystemSetup>(setup);
    // The handler sits under the system's object and therefore goes away with it when a test
    // destroys the system.
    Engine::GameObject* handlerObject = world.CreateGameObject("EventHandler", go->transform());
    handler = handlerObject->AddComponent<Ravik::GamePlay::GamePlayEventHandlerBase>();
    setup->eventHandler = Engine::Ref<Ravik::GamePlay::GamePlayEventHandlerBase>(handler);
    auto setting = std::make_shared<Ravik::GamePlay::GamePlaySystem_Project::Setting_Project>();
    setting->theaterID = theaterID;
    system->gameSetting = setting;
    go->SetActive(true);
    // Only the system component is switched off again; the object stays active, and so does the
    // handler below it.
    system->SetEnabled(false);

    me = Character(world, 1, party.empty() ? 2001 : party[0]);
    system->character = Engine::Ref<Ravik::GamePlay::CharacterBase>(me);
    // The dictionary key has to match the instanceID given to Character, and the controlled
    // character is entered both here and as the system's character.
    system->playerDict[1] = Engine::Ref<Ravik::GamePlay::CharacterBase>(me);
    if (party.size() > 1) {
      ally = Character(world, 2, party[1]);
      system->playerDict[2] = Engine::Ref<Ravik::GamePlay::CharacterBase>(ally);
    }
    enemy = Character(world, 3, 1011);
    system->enemyDict[3] = Engine::Ref<Ravik::GamePlay::CharacterBase>(enemy);

    input = world.CreateGameObject("InputController")->AddComponent<Ravik::InputSystem::InputController>();
  }

  // A resolved hit on `victim` (null: a scene object) with the attack's tags.
  void Hit(Ravik::GamePlay::CharacterBase* victim, std::vector<std::string> tags = {}) {
    // The info lives on the stack and is passed by address, so it is valid only while
    // ResolveDamageInfo runs.
    Ravik::GamePlay::DamageInfo info;
    info.victimBase = Engine::Ref<Ravik::GamePlay::EntityBase>(victim);
    auto attack = std::make_shared<Data::AttackData>();
    attack->tagList = std::move(tags);
    info.SetAttackData(attack);
    // The hit goes straight to the handler, so a test sees the reaction to a resolved hit without
    // a fight that leads up to it.
    handler->ResolveDamageInfo(&info);
  }
};

// The screen root with the game's classes, the runtime sources and the view pop-up presenter.
class TutorialScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Game::RuntimeData::GetInstance().SetupOverrideDatabase("Game.RuntimeDB_Project");
    Game::InstallRuntimeAccountSource();
    Game::InstallViewPopUpPresenter();
  }
  void TearDown() override {
    // The pause is static state that outlives the test's world, so a test that ends paused would
    // otherwise hand the pause to the next one.
    Ravik::GamePlay::TimeScaleController::ResumeGame();
    ScreenTest::TearDown();
  }
  // Turns translation keys into a collection. The keys are looked up during this call, so the
  // language has to be set before it.
  static Game::NarrativeCollectionPtr Lines(std::vector<std::string> terms) {
    auto collection = std::make_shared<Game::NarrativeCollection>();
    for (auto& term : terms) collection->AddEntry(Game::Translate::T(term));
    return collection;
  }
  // Moves the parameter into a std::any, whose stored type has to be exactly Param for the view to
  // read it back. The open view is then looked up separately, so the result can be null if none
  // was opened.
  Game::Narrative_View* OpenNarrative(Game::Narrative_View::Param param) {
    RavikCommon::ViewController::ShowPopupView(RavikCommon::ViewIdentifier(Game::Narrative_View::kViewId),
                                               std::any(std::move(param)), false);
    return Game::Narrative_View::Open();
  }
  // Builds into the single battle_ member, so a second call redirects references kept from the
  // first. The first battle's objects stay in the world until the test destroys them.
  MiniBattle& Battle(const std::string& theaterID = "Sample_1", std::vector<int> party = {1001}) {
    battle_.Build(world(), theaterID, std::move(party));
    return battle_;
  }
  MiniBattle battle_;
};

}  // namespace Korvane::Testing
