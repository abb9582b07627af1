#pragma once
#include <string>
#include <vector>

#include "combat/GamePlay/Data/StageData.h"
#include "combat/GamePlay/Data/WaveData.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleField.h"
#include "combat/GamePlay/Scripts/Battlefield/BattleSpot.h"
#include "combat/GamePlay/Scripts/Character/Control/NPCControl.h"
#include "combat/GamePlay/Scripts/Core/IGamePlayEventListener.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "tests/combat/CharacterFixture.h"

namespace BattlefieldTesting {

// Stops an enemy's behaviour tree for good, so a test can place it and it stays where it stands.
inline void HoldStill(Ravik::GamePlay::CharacterBase* c) {
  if (auto* npc = dynamic_cast<Ravik::GamePlay::NPCControl*>(c)) {
    npc->DisableBehaviourTree();
    npc->behaviorTree = {};
  }
}

using namespace Ravik::GamePlay;
using namespace BattleTesting;

// Writes every battle report it hears, in order.
class ReportLog : public IGamePlayEventListener {
 public:
  std::vector<std::string> lines;
  void OnBossWaveStart(const Data::WaveData*, const std::vector<int>& ids) override {
    lines.push_back("BossWave:" + std::to_string(ids.size()));
  }
  void OnBossKill(CharacterBase*) override { lines.push_back("BossKill"); }
  void OnEnemyKill(CharacterBase*) override { lines.push_back("EnemyKill"); }
  void OnWaveStart(const Data::WaveData*, const std::vector<int>& ids) override {
    lines.push_back("Wave:" + std::to_string(ids.size()));
  }
  void OnSpotStart(BattleSpot* spot) override { lines.push_back("SpotStart:" + std::to_string(spot->spotID)); }
  void OnSpotEnd(BattleSpot* spot) override { lines.push_back("SpotEnd:" + std::to_string(spot->spotID)); }
  void OnSpotLastKill(CharacterBase*) override { lines.push_back("SpotLastKill"); }
  void OnWaveLastKill(CharacterBase*) override { lines.push_back("WaveLastKill"); }
  void OnBattleFieldEnd(BattleField*) override { lines.push_back("BattleFieldEnd"); }
  void OnBattleWin() override { lines.push_back("Win"); }
  void OnBattleDefeated() override { lines.push_back("Defeated"); }
  int Count(const std::string& line) const {
    int n = 0;
    for (const auto& l : lines) n += l == line;
    return n;
  }
};

// The battle over the shipped battlefield and character templates.
class BattlefieldTest : public CharacterTesting::CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    nlohmann::json catalog = Read("catalog.json");
    catalog["assets"]["GamePlay/BattleField/Courtyard"] = {{"file", "templates/battlefields/Courtyard.json"},
                                                            {"type", "template"}};
    catalog["assets"]["GamePlay/BattleField/Gatehouse"] = {{"file", "templates/battlefields/Gatehouse.json"},
                                                            {"type", "template"}};
    Write("catalog.json", catalog.dump());
    Engine::Assets::SetContentRoot(content_.path());
    // The shipped battlefields carry the game's spot, which this layer does not register.
    UseSpot("Ravik.GamePlay.BattleSpot");
  }

  // Gives every spot of the shipped battlefields the class `type`.
  void UseSpot(const std::string& type) {
    for (const char* field : {"templates/battlefields/Courtyard.json", "templates/battlefields/Gatehouse.json"}) {
      nlohmann::json root = Read(field);
      std::vector<nlohmann::json*> open = {&root};
      while (!open.empty()) {
        nlohmann::json* node = open.back();
        open.pop_back();
        if (node->contains("components"))
          for (auto& c : (*node)["components"])
            if (c.value("type", "") == "Ravik.GamePlay.BattleSpot" || c.value("type", "") == "Ravik.GamePlay.BattleSpot_Project")
              c["type"] = type;
        if (node->contains("children"))
          for (auto& child : (*node)["children"]) open.push_back(&child);
      }
      Write(field, root.dump());
    }
  }

  GamePlaySystem* Start(std::vector<GamePlaySystem::StagePtr> stages, std::vector<int> party = {1001, 1002}) {
    system_ = CreateSystem();
    if (!system_) return nullptr;
    system_->RegisterEventListener(&reports_);
    system_->Setup(Party(std::move(party)), std::move(stages), nullptr);
    return system_;
  }

  // Dies as the character's death does on this base: no hit points, the Die interrupt, the report.
  static void KillCharacter(CharacterBase* c) {
    c->characterData->currentHP = 0;
    c->runtimeState->isDied = true;
    c->AddInterrupt("Die");
    c->gpSystem->DieReport(c, nullptr);
  }

  // The spot's living enemies, every wave.
  static std::vector<CharacterBase*> Living(BattleSpot* spot) {
    std::vector<CharacterBase*> out;
    for (const auto& [w, list] : spot->waveCharacterDict)
      for (const auto& c : list)
        if (c && !c->IsDead()) out.push_back(c.get());
    return out;
  }
  static void KillAll(BattleSpot* spot) {
    for (CharacterBase* c : Living(spot)) KillCharacter(c);
  }

  BattleSpot* Spot(int spotID) {
    BattleField* bf = system_ ? system_->battleField() : nullptr;
    if (!bf) return nullptr;
    for (const auto& s : bf->battleSpotList)
      if (s && s->spotID == spotID) return s.get();
    return nullptr;
  }

  // Walks the controlled character into a spot's area.
  void EnterSpot(int spotID) {
    BattleSpot* spot = Spot(spotID);
    ASSERT_TRUE(spot);
    system_->character->WarpTo(spot->transform()->position());
    Frames(3);
  }

  // The Courtyard (stage 101) with `party`, once its navigation is baked and the battle started.
  GamePlaySystem* BakedCourtyard(std::vector<int> party = {1001}) {
    Engine::LogCapture log;
    GamePlaySystem* s = Start({Stage(101)}, std::move(party));
    return s && FramesUntil([&] { return BakeDone(log); }, 240) ? s : nullptr;
  }
  // A point of the battlefield, from its origin (the field stands far out along z).
  Engine::Vector3 At(float x, float z) const {
    return system_->battleField()->transform()->position() + Engine::Vector3(x, 0, z);
  }
  // A Husk held still at `at`.
  static CharacterBase* PlacedHusk(GamePlaySystem* s, Engine::Vector3 at) {
    CharacterBase* c = s->CreateEnemy(1011, false);
    HoldStill(c);
    if (c) c->WarpTo(at);
    return c;
  }

  bool BakeDone(const Engine::LogCapture& log, int times = 1) {
    int n = 0;
    for (const auto& line : log.Lines()) n += line.text.rfind("### Start Battle: ", 0) == 0;
    return n >= times;
  }

  void Seconds(float seconds) {
    const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
    Frames(frames);
  }

  static int LinesWith(const Engine::LogCapture& log, const std::string& fragment) {
    int n = 0;
    for (const auto& line : log.Lines()) n += line.text.find(fragment) != std::string::npos;
    return n;
  }

  GamePlaySystem* system_ = nullptr;
  ReportLog reports_;
};

}  // namespace BattlefieldTesting
