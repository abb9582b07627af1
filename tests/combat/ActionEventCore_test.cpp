/*
 * Drives event binding, conditions, the preset library and the buff verb "lib" in a live battle
 * with Kaede as the owner. Binding walks an event list, hands each event its character and returns
 * what it gathered; the runs that follow depend on that owner. Many checks read state left by the
 * call before them, such as a cached dictionary, a flag or an owner already set, so the statements
 * inside a test cannot be reordered freely. Log captures and the random state serve as evidence
 * for things that must not have happened.
 */
#include <memory>
#include <string>
#include <vector>

#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/TriggerEventKey.h"
#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/services/RemoteConfig.h"
#include "tests/combat/ActionEventFixture.h"

using namespace ActionEventTesting;
using Ravik::GamePlay::BuffSystem::TriggerEventKey;

namespace {

TEST_F(ActionEventTest, BindingTableOnTheFrostWardTemplate) {
  // The capture has to be open before the template is instantiated, or the warnings of the load
  // would go uncounted.
  Engine::LogCapture loading;
  Engine::GameObject* skill = FrostWard(kaede_->transform());
  ASSERT_TRUE(skill);
  EXPECT_EQ(loading.Count(Engine::LogLevel::Warning), 0) << "the template loads cleanly";
  auto* module = skill->GetComponent<BaseSkill>();
  ASSERT_TRUE(module);
  const Engine::EventList& start = module->onStartEvent.callbackList;
  // Four listeners turn into five names below: Glint.Play is a plain method and adds no event,
  // while Burst brings in its nested Pulse and Shard, so 4 - 1 + 2 = 5.
  ASSERT_EQ(start.size(), 4u) << "[Gate, Ward, Burst, Glint.Play]";

  // [Switch, Retrieve, Compose{Sequence, Instantiate}, plain method] binds to five events.
  const std::vector<std::string> all = {"Gate", "Ward", "Burst", "Pulse", "Shard"};
  EXPECT_EQ(Names(ActionEventUtil::InitActionEvent(start, kaede_, -1)), all) << "the switch appends nothing";
  auto* burst = skill->transform()->Find("Burst")->gameObject()->GetComponent<ActionEvent_Compose>();
  ASSERT_TRUE(burst && burst->allActionList);
  EXPECT_EQ(Names(*burst->allActionList), all) << "the compose keeps the binding's own list";
  EXPECT_EQ(burst->character.get(), kaede_);
  auto* shard = skill->transform()->Find("Burst/Shard")->gameObject()->GetComponent<ActionEventBase>();
  for (const auto& c : shard->conditionList) EXPECT_EQ(c->character.get(), kaede_) << "conditions take the owner";

  // The same owner again: no InitWithOwner, so the compose's nested events are not gathered.
  EXPECT_EQ(Names(ActionEventUtil::InitActionEvent(start, kaede_, -1)),
            (std::vector<std::string>{"Gate", "Ward", "Burst"}));
  // The skipped binding returned three names but left the list stored by the first binding alone,
  // so a later reset through the compose would still reach all five events.
  EXPECT_EQ(burst->allActionList->size(), 5u);
  CharacterBase* husk = system_->CreateEnemy(1011, false);
  ASSERT_TRUE(husk);
  // A change of owner is what makes the compose gather again, so the result grows from three names
  // back to five.
  EXPECT_EQ(Names(ActionEventUtil::InitActionEvent(start, husk, -1)), all) << "another owner re-binds";
  EXPECT_EQ(burst->character.get(), husk);

  // Firing the list still reaches the plain method (the glint's animation starts).
  auto* glint = skill->transform()->Find("Glint")->gameObject()->GetComponent<RavikCommon::CustomAnimation>();
  ASSERT_TRUE(glint);
  // Binding alone must not start the animation; without this check the one after Invoke could pass
  // for the wrong reason.
  EXPECT_FALSE(glint->seq.IsPlaying());
  start.Invoke();
  EXPECT_TRUE(glint->seq.IsPlaying());

  // A typed list is bound by Invoke and not fired.
  Engine::EventListOf<CharacterBase*> typed;
  auto* probe = Counter("Typed");
  typed.Add(probe, "RunAction");
  // Binding shows in the probe's character and firing in its incrementID, so the two effects of
  // Invoke can be told apart.
  ActionEventUtil::Invoke(typed, kaede_, -1);
  EXPECT_EQ(probe->character.get(), kaede_);
  EXPECT_EQ(probe->incrementID, 0);
  Engine::EventList plain;
  plain.Add(probe, "RunAction");
  // The probe already belongs to this owner from the typed call. It still fires, so an unchanged
  // binding does not suppress the run.
  ActionEventUtil::Invoke(plain, kaede_, -1);
  EXPECT_EQ(probe->incrementID, 1) << "the plain list fires";
  EXPECT_TRUE(ActionEventUtil::InitActionEvent(Engine::EventList{}, kaede_, -1).empty());
}

TEST_F(ActionEventTest, UnboundEventFindsTheCharacterAboveIt) {
  // The event hangs below Kaede and is never passed to InitActionEvent, so the only way to an
  // owner is the search up its parents.
  ActionEvent_Debug* ev = world().CreateGameObject("Loose", kaede_->transform())->AddComponent<ActionEvent_Debug>();
  auto* cond = ev->gameObject()->AddComponent<IsHasTarget>();
  ev->conditionList.emplace_back(cond);
  // This call does the late setup as a side effect: it finds the character, passes it and the
  // event to the condition and sets conditionInited. The three checks below read what it left
  // behind, so it has to come first.
  EXPECT_FALSE(ev->IsConditionValid());
  EXPECT_EQ(cond->character.get(), kaede_);
  EXPECT_EQ(cond->ownerActionEvent.get(), ev);
  EXPECT_TRUE(ev->conditionInited);
}

TEST_F(ActionEventTest, ConditionsStopAtTheFirstFailure) {
  auto* ev = Counter("Gated");
  Engine::GameObject* go = ev->gameObject();
  auto* first = go->AddComponent<ActionEventConditionBase>();  // holds
  auto* second = go->AddComponent<IsHasTarget>();               // no target: fails
  auto* third = go->AddComponent<IsProbabilityEnable>();
  // A chance of 1 makes the condition hold but still draws a random number, so the random state
  // reveals whether the third condition was asked at all.
  third->chance = 1;
  ev->conditionList = {first, second, third};
  // The lambda builds a throwaway list just to bind the event. The owner stays set in the event
  // after the list is gone.
  ActionEventUtil::InitActionEvent([&] {
    Engine::EventList l;
    l.Add(ev, "RunAction");
    return l;
  }(), kaede_, -1);
  kaede_->aimingTarget = nullptr;
  // The state is taken right before the run, so a difference afterwards can come only from the
  // conditions or the action.
  const auto before = Engine::Random::state();
  ev->RunAction();
  EXPECT_EQ(ev->incrementID, 0) << "RunActionCore did not run";
  EXPECT_EQ(Engine::Random::state(), before) << "the third condition drew nothing";

  // An empty entry counts as holding, with one warning for the event.
  ev->conditionList = {first, nullptr, third};
  // The list has been replaced without a new binding. Two runs give incrementID 2 but one warning,
  // so the warning is given once for the event and not once for each run.
  Engine::LogCapture log;
  ev->RunAction();
  ev->RunAction();
  EXPECT_EQ(ev->incrementID, 2);
  EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
  EXPECT_NE(Engine::Random::state(), before) << "now the draw is reached";
}

TEST_F(ActionEventTest, TheTenConditionsAtTheirBoundaries) {
  CharacterBase* husk = system_->CreateEnemy(1011, false);
  ASSERT_TRUE(husk && kaede_->BuffControl());
  Engine::GameObject* holder = world().CreateGameObject("Conditions");
  // Conditions are given their character directly here, with no event around them. Those whose
  // names are filled in later get a second Setup below, because the first one ran before the name
  // was known.
  auto add = [&](auto* c) {
    c->character = kaede_;
    c->Setup();
    return c;
  };
  auto* distance = add(holder->AddComponent<IsDistanceUnder>());
  auto* health = add(holder->AddComponent<IsHealthUnder>());
  // The limit is a fraction of the maximum. With baseHP 100 and extraHP 0 below, 29 is under 0.3
  // and 30 is not, so the comparison is strict.
  health->health = 0.3f;
  auto* count = add(holder->AddComponent<IsCountBuff>());
  // Only "Focus" is ever added in this test; the unheld "Missing" comes first to show that the
  // search goes on past a name without a buff.
  count->targetbuffNames = {"Missing", "Focus"};
  auto* has = add(holder->AddComponent<IsHasBuff>());
  has->targetbuffNames = {"Missing", "Focus"};
  auto* ab = add(holder->AddComponent<ActionEventCondition_IsABTest>());
  ab->abTestName = "FrostWardGroup";
  ab->abTestValue = "A";
  auto* target = add(holder->AddComponent<IsHasTarget>());
  auto* locking = add(holder->AddComponent<IsLockingTarget>());
  auto* chance = add(holder->AddComponent<IsProbabilityEnable>());
  auto* state = add(holder->AddComponent<IsInAnimationState>());
  state->animationStateName = "NoSuchState";
  state->Setup();
  auto* param = add(holder->AddComponent<CheckAnimatorBoolParameter>());
  param->animatorParamName = "NoSuchParameter";
  // A parameter the animator does not know reads false, so asking for false holds here, while
  // bossParam with its default checkValue does not.
  param->checkValue = false;
  param->Setup();
  auto* bossParam = add(holder->AddComponent<CheckAnimatorBoolParameter>());
  bossParam->animatorParamName = "NoSuchParameter";
  bossParam->Setup();
  EXPECT_EQ(param->targetParamHash, Engine::Animator::StringToHash("NoSuchParameter"));
  auto* cancel = add(holder->AddComponent<CheckAnimatorBoolParameter>());
  cancel->animatorParamName = "CanBlowOffCancel";
  cancel->Setup();
  auto* idle = add(holder->AddComponent<IsInAnimationState>());
  idle->animationStateName = "Idle";
  idle->Setup();
  Engine::Animator* animator = kaede_->AnimControl()->animator.get();
  ASSERT_TRUE(animator);
  Frames(2);  // the animator enters its default state

  Data::CharacterDataBase& data = *kaede_->characterData;
  data.baseHP = 100;
  data.extraHP = 0;
  BuffSystem::BuffControlBase* buffs = kaede_->BuffControl();
  // Standing at the origin makes the distances exact: (3, 0, 4) is 5 away, since 9 + 16 = 25, and
  // that is already not under the limit.
  kaede_->transform()->SetPosition({0, 0, 0});
  // One row is a step and its expected answer. The steps run in table order and their changes
  // stay, so a row may rely on the ones above it.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    ActionEventConditionBase* condition;
    bool holds;
  };
  // Rows cannot be moved or dropped on their own. The "2 stacks" row writes into the entry added
  // by the "1 stack" row, the "notHas" row needs that same buff, and the "no target" row clears a
  // target that "has a target" sets again.
  const Case cases[] = {
      {"target exactly 5 away", [&] { kaede_->aimingTarget = husk; husk->transform()->SetPosition({3, 0, 4}); }, distance, false},
      {"target 4.9 away", [&] { husk->transform()->SetPosition({0, 0, 4.9f}); }, distance, true},
      {"no target answers not", [&] { kaede_->aimingTarget = nullptr; distance->isNot = true; }, distance, true},
      {"29% HP", [&] { data.currentHP = 29; }, health, true},
      {"30% HP", [&] { data.currentHP = 30; }, health, false},
      {"30% HP, not", [&] { health->isNot = true; }, health, true},
      {"no buff counts 0", [] {}, count, false},
      {"1 stack", [&] { buffs->AddBuff("Focus", nullptr, 1); }, count, false},
      {"2 stacks", [&] { buffs->GetBuffEntry("Focus")->stackCount = 2; }, count, true},
      {"a listed buff is held", [] {}, has, true},
      {"held, notHas", [&] { has->notHas = true; }, has, false},
      {"A/B without a remote value", [] {}, ab, true},
      {"A/B with another value",
       [] {
         // The row before this one asks while no remote value is set and expects the condition to
         // hold; a value that differs from abTestValue is what makes it fail.
         Engine::RemoteConfig::SetValue("FrostWardGroup", "B");
         Engine::RemoteConfig::MakeReady();
       },
       ab, false},
      {"has a target", [&] { kaede_->aimingTarget = husk; }, target, true},
      {"not locking", [] {}, locking, false},
      {"locking", [&] { kaede_->currentControlCondition.forceMoveLookAtTarget = true; }, locking, true},
      {"chance 0", [&] { chance->chance = 0; }, chance, false},
      {"chance 0, not", [&] { chance->isNot = true; }, chance, true},
      {"chance 1", [&] { chance->chance = 1; chance->isNot = false; }, chance, true},
      {"another animation state", [] {}, state, false},
      {"the current state", [] {}, idle, true},
      {"bool parameter off", [] {}, cancel, false},
      {"bool parameter on", [&] { animator->SetBool("CanBlowOffCancel", true); }, cancel, true},
      {"unknown bool reads false", [] {}, param, true},
      {"unknown bool is not true", [] {}, bossParam, false},
  };
  for (const Case& c : cases) {
    c.arrange();
    EXPECT_EQ(c.condition->CheckIsValid(), c.holds) << c.name;
  }

  // Without a character.
  struct Bare {
    ActionEventConditionBase* condition;
    bool holds;
    bool logs;
  };
  chance->isNot = false;
  // The table left "B" as the remote value. Clearing it brings the A/B condition back to its
  // answer without a value, which is the true expected below.
  Engine::RemoteConfig::Reset();
  // The isNot flags of distance and health and the notHas flag of has are still set from the
  // table, yet all three are false here: negation does not turn a missing character into a pass.
  // The animation checks go the other way and hold without one.
  const Bare bare[] = {{distance, false, false}, {health, false, true},  {count, false, true},  {has, false, true},
                       {ab, true, false},        {target, false, false}, {locking, false, false}, {chance, true, false},
                       {state, true, false},     {param, true, false}};
  for (const Bare& b : bare) {
    b.condition->character = nullptr;
    Engine::LogCapture log;
    EXPECT_EQ(b.condition->CheckIsValid(), b.holds) << Engine::ClassRegistry::NameOf(*b.condition);
    EXPECT_EQ(log.Contains("character is null"), b.logs) << Engine::ClassRegistry::NameOf(*b.condition);
  }
}

TEST_F(ActionEventTest, LibraryOnTheShippedPresets) {
  ActionEventLibrary* library = ActionEventLibrary::GetInstance();
  ASSERT_TRUE(library);
  EXPECT_EQ(library->gameObject()->name(), "ActionEventLibrary(Instance)");
  // With an empty presetList the two keys below can be answered only by loading resources, and
  // PresetDict staying empty shows that such loads are not kept there.
  EXPECT_TRUE(library->presetList.empty());
  EXPECT_EQ(ActionEventLibrary::GetInstance(), library);
  for (const char* key : {"KatanaShieldSuccess", "KatanaShieldSuccess_Prefect"}) {
    Engine::LogCapture loading;
    ActionEventBase* preset = library->GetActionEvent(key);
    EXPECT_TRUE(dynamic_cast<ActionEvent_Compose*>(preset)) << key;
    EXPECT_EQ(loading.Count(Engine::LogLevel::Warning), 0) << key;
  }
  EXPECT_TRUE(library->PresetDict().empty()) << "resource loads stay out of the dictionary";
  EXPECT_FALSE(library->GetActionEvent("NoSuchPreset"));

  // Keys from data that would leave the folder are refused.
  for (const char* key : {"", "../ActionEventPresets/KatanaShieldSuccess", "/KatanaShieldSuccess",
                          "..\\KatanaShieldSuccess", "Sub/../KatanaShieldSuccess"}) {
    // A fresh capture for each key ties the "refused" message to that key and not to an earlier
    // one.
    Engine::LogCapture log;
    EXPECT_FALSE(library->GetActionEvent(key)) << key;
    EXPECT_TRUE(log.Contains("refused")) << key;
  }

  // A bound copy of a container gathers only its own nested events.
  auto* bound = dynamic_cast<ActionEvent_Compose*>(
      ActionEventUtil::CloneActionEvent(library->GetActionEvent("KatanaShieldSuccess_Prefect"), kaede_, 11002));
  ASSERT_TRUE(bound);
  EXPECT_EQ(bound->skillControl.get(), kaede_->GetSkillControl(11002));
  // The container is not in its own list here, while in a binding that starts from an event list
  // it is gathered with the rest, as Burst was in the first test.
  EXPECT_EQ(Names(*bound->allActionList), (std::vector<std::string>{"Spark", "Flash"}));

  // The copy is bound to the skill control's owner, unparented and active.
  SkillControlBase* skill = kaede_->GetLastSkillControl();
  ASSERT_TRUE(skill);
  ActionEventBase* copy = library->LoadCloneActionEvent("KatanaShieldSuccess", skill);
  ASSERT_TRUE(copy);
  EXPECT_EQ(dynamic_cast<ActionEvent_Compose*>(copy)->character.get(), kaede_);
  EXPECT_EQ(copy->transform()->parent(), nullptr);
  EXPECT_TRUE(copy->gameObject()->activeInHierarchy());
  // The copy carries the preset's plain name with no suffix, which is what lets a running copy be
  // found by its key under the skill root.
  EXPECT_EQ(library->LoadCloneActionEvent("KatanaShieldSuccess", nullptr)->name(), "KatanaShieldSuccess");
  EXPECT_FALSE(dynamic_cast<ActionEvent_Compose*>(library->LoadCloneActionEvent("KatanaShieldSuccess", nullptr))
                   ->character)
      << "no skill control: unbound";
}

TEST_F(ActionEventTest, BuffLibVerbRunsThePresetAndDestroysItAfterItsKillTime) {
  BuffSystem::BuffControlBase* buffs = kaede_->BuffControl();
  // The action text names the preset key first and then the time in seconds after which the copy
  // is destroyed.
  buffs->AddBuff(Acting("Shield", TriggerEventKey::OnSkillStart, "lib(KatanaShieldSuccess, 0.5)"), nullptr, 1);
  buffs->InvokeBuffTrigger(TriggerEventKey::OnSkillStart);
  Engine::Transform* root = kaede_->SkillLoadingRoot();
  // The same fallback is needed in the search, as a character without a skill root has its own
  // transform as the place to look.
  if (!root) root = kaede_->transform();
  Engine::Transform* placed = root->Find("KatanaShieldSuccess");
  ASSERT_TRUE(placed) << "the copy runs under the character's skill root";
  auto* copy = placed->gameObject()->GetComponent<ActionEvent_Compose>();
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->gameObject()->activeInHierarchy());
  EXPECT_EQ(copy->transform()->localPosition(), Engine::Vector3(0, 0, 0));
  // The spark came from the pool, under the battlefield, at the preset's spark point.
  Engine::Transform* spark = system_->battleField()->transform()->Find("FX_KatanaShieldSpark");
  ASSERT_TRUE(spark);
  EXPECT_TRUE(spark->gameObject()->activeInHierarchy());
  EXPECT_LT(Engine::Vector3::Distance(spark->position(), copy->transform()->Find("Spark")->position()), 1e-4f);
  // The reference turns false once the object is destroyed, so the lifetime can be tested without
  // touching a dangling pointer.
  const Engine::Ref<ActionEvent_Compose> ref(copy);
  Frames(20);  // a third of a second
  EXPECT_TRUE(ref) << "kept for its kill time";
  // Forty frames in all make about 0.67 s, past the 0.5 s limit, while the first twenty ended at
  // about 0.33 s.
  Frames(20);
  EXPECT_FALSE(ref) << "gone after 0.5 s";
}

TEST_F(ActionEventTest, SceneLibraryDuplicatesAndGuardedRetrieve) {
  Engine::GameObject* libGo = world().CreateGameObject("Library");
  // The library stays switched off until its children stand below it, so its activation meets the
  // complete set.
  libGo->SetActive(false);
  auto* library = libGo->AddComponent<ActionEventLibrary>();
  auto* first = Counter("Dup", libGo->transform());
  auto* second = Counter("Dup", libGo->transform());
  world().CreateGameObject("NoEvent", libGo->transform());
  auto* guarded = Counter("Guarded", libGo->transform());
  guarded->conditionList.emplace_back(guarded->gameObject()->AddComponent<IsHasTarget>());
  libGo->SetActive(true);
  EXPECT_EQ(ActionEventLibrary::instance.get(), library) << "the newest library is the instance";

  std::vector<ActionEventBase*> duplicates;
  Engine::LogCapture log;
  library->LoadAllActionEvent([&](ActionEventBase* e) { duplicates.push_back(e); });
  EXPECT_TRUE(log.Contains("[ActionEventLibrary] \"Dup\" is duplicated"));
  EXPECT_EQ(duplicates, std::vector<ActionEventBase*>{second});
  // Four children give two entries: "NoEvent" carries no event and the second "Dup" is handed to
  // the callback instead of being stored.
  ASSERT_EQ(library->presetList.size(), 2u);
  // This lookup also fills the dictionary, and the check after the rename depends on that having
  // happened.
  EXPECT_EQ(library->GetActionEvent("Dup"), first);

  // A rebuilt list does not change the dictionary.
  first->gameObject()->SetName("Renamed");
  // After the rename a fresh scan would find only the second counter under "Dup". The lookup still
  // gives the first one, so it is answered from the dictionary and not from the rebuilt list.
  library->LoadAllActionEvent();
  EXPECT_EQ(library->GetActionEvent("Dup"), first);

  // A saved list with a key twice: the first entry wins, warned.
  Engine::GameObject* savedGo = world().CreateGameObject("Saved");
  auto* saved = savedGo->AddComponent<ActionEventLibrary>();
  saved->presetList = {ActionEventLibrary::PresetEntry(first), ActionEventLibrary::PresetEntry(second)};
  // The keys are overwritten after the entries are built, which yields a duplicate that no scan of
  // children produced.
  saved->presetList[0].key = "Twice";
  saved->presetList[1].key = "Twice";
  log.Clear();
  EXPECT_EQ(saved->GetActionEvent("Twice"), first);
  EXPECT_TRUE(log.Contains("\"Twice\" is duplicated"));

  // Retrieve with failing conditions: a copy is made and destroyed, nothing runs.
  ActionEventLibrary::instance = library;
  // The event looks its key up in the current instance. Creating "Saved" brought in a newer
  // library, so the one that holds "Guarded" had to be set back first.
  auto* retrieve = world().CreateGameObject("Retrieve")->AddComponent<ActionEvent_RetrieveLibrary>();
  retrieve->retrieveKey = "Guarded";
  // Copies are unparented: the scene's roots named so, and how many of them are on their way out.
  auto roots = [&](const char* name, bool pending) {
    int n = 0;
    for (Engine::GameObject* go : world().activeScene()->GetRootGameObjects())
      if (go->name() == name && go->IsDestroyPending() == pending) ++n;
    return n;
  };
  const int objects = world().objectCount();
  log.Clear();
  retrieve->RunAction();
  // Destruction is deferred and no frame runs in between, so the copy still counts as an object
  // while already marked as pending.
  EXPECT_EQ(world().objectCount(), objects + 1) << "a copy was made";
  EXPECT_EQ(roots("Guarded", true), 1) << "and is already on its way out";
  EXPECT_EQ(roots("Guarded", false), 0);
  EXPECT_FALSE(log.Contains("Invoked[")) << "nothing ran";
  // This counter is the original's and says nothing about the copy; that the copy did not run
  // follows from the missing "Invoked[" line.
  EXPECT_EQ(guarded->incrementID, 0);
}

}  // namespace
