/*
 * Adds the game's own progress to the waves of a battle spot. RunWave starts a wave, records its
 * analytics, resets the kill count and picks the music; OnDieReport raises that count and
 * refreshes the view; NextWave puts an ability pick before the next RunWave. The overrides of
 * RunWave, ProcessNewEnemy and OnDieReport also call the base, the first two before their own work
 * and the last after it.
 */
#include "Programme/GamePlay/Scripts/BattleObjectControl/BattleSpot_Project.h"

#include <climits>

#include "Programme/Data/TheaterData.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleFlowHost.h"
#include "Programme/GamePlay/Scripts/GamePlaySystem/GamePlaySystem_Project.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Data/SpotData.h"
#include "combat/GamePlay/Data/WaveData.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/BuffControlBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"

namespace Ravik::GamePlay {

namespace {
constexpr int kAddTeamStep = 6;
constexpr int kCoinTutorialStep = 5;

// Empty when there is no system or no game setting.
std::string TheaterID() {
  GamePlaySystem* gp = GamePlaySystem::GetInstance();
  return gp && gp->gameSetting ? gp->gameSetting->theaterID : std::string();
}
}  // namespace

bool BattleSpot_Project::EarlyTutorial() {
  const TutorialStateSource& t = TutorialStateSource::Get();
  return t.IsInTutorial() && t.CurrentStep() < kAddTeamStep;
}

std::string BattleSpot_Project::AnalyticsName() { return EarlyTutorial() ? "Tutorial" : TheaterID(); }

void BattleSpot_Project::RunWave(int index) {
  // The base call may end this spot, so the reference is tested before any member is used again.
  const Engine::Ref<BattleSpot_Project> self(this);
  BattleSpot::RunWave(index);
  if (!self) return;
  GamePlaySystem* gp = GamePlaySystem::GetInstance();
  const std::string name = AnalyticsName();
  const std::string stageKey = gp ? gp->StageKey_WhenSetup() : std::string();
  const std::string wave = "Wave" + std::to_string(index);

  // The key names the theater, stage and wave, so each wave has its own entry. With nothing
  // stored, -1 is below index 0, so the event is sent and 0 saved; on a replay 0 is not below 0
  // and nothing is sent.
  const std::string guard = "GA_WaveStart_" + name + "_Stage_" + stageKey + "_" + wave;
  if (Engine::PlayerPrefs::GetInt(guard, -1) < index) {
    Engine::PlayerPrefs::SetInt(guard, index);
    GAEvents::Design(EarlyTutorial() ? name + "_" + wave + "_Started"
                                     : name + "_Stage_" + stageKey + "_" + wave + "_Started");
  }

  // Counts a play only at the first wave of the first stage. The stored number is reported before
  // it is raised: the first play reports 1 and saves 2. At INT_MAX it stays put instead of
  // overflowing.
  if (!EarlyTutorial() && index == 0 && gp && gp->currentStageIndex == 0) {
    const std::string countKey = "GA_PlayedCount_" + name;
    const int count = Engine::PlayerPrefs::GetInt(countKey, 1);
    GAEvents::Design(name + "_PlayedCount", static_cast<float>(count));
    Engine::PlayerPrefs::SetInt(countKey, count == INT_MAX ? count : count + 1);
  }

  // Must come before UpdateWaveProgressUI, which would otherwise show the previous wave's kills.
  expCount = 0;
  BattleFlowHost& host = BattleFlowHost::Get();
  if (host.IsBattleViewCurrent()) UpdateWaveProgressUI();
  if (const Data::WaveData* w = CurrentWave(); w && w->HasBoss())
    host.PlayBossBGM();
  else
    host.PlayBattleBGM();
}

void BattleSpot_Project::NextWave() {
  // With three waves and a current index of 2, 2 + 1 reaches the size and nothing more is started.
  if (!data() || currentWaveIndex + 1 >= static_cast<int>(data()->waveList.size())) return;
  auto* gp = GamePlaySystem_Project::GetProjectInstance();
  const Engine::Ref<BattleSpot_Project> self(this);
  // Handed to the ability pick as its follow-up, so it may run later; it therefore tests the spot,
  // its data and the wave limit again. The index is raised only here, so it keeps its value until
  // the follow-up runs.
  auto advance = [self] {
    if (!self || !self->data() || self->currentWaveIndex + 1 >= static_cast<int>(self->data()->waveList.size())) return;
    ++self->currentWaveIndex;
    self->RunWave(self->currentWaveIndex);
    BattleFlowHost::Get().UpdateTotalStackedCoin();
  };
  if (gp)
    gp->PickStageAbility_Recursive(1, advance);
  else
    advance();
}

void BattleSpot_Project::ProcessNewEnemy(CharacterBase* enemy) {
  BattleSpot::ProcessNewEnemy(enemy);
  GamePlaySystem* gp = GamePlaySystem::GetInstance();
  if (!enemy || !gp) return;
  BuffSystem::BuffControlBase* buffs = enemy->BuffControl();
  if (!buffs) return;
  // One call per stage index: an enemy in stage index 2 gets the buff added twice, one in stage
  // index 0 not at all.
  for (int i = 0; i < gp->currentStageIndex; ++i) buffs->AddBuff(StageBuffKey, nullptr, 1);
}

void BattleSpot_Project::OnDieReport(EntityBase* victim) {
  auto* c = dynamic_cast<CharacterBase*>(victim);
  if (c && c->entityParty != EntityParty::Player) {
    // Only this spot's current wave counts toward its display.
    const auto found = waveCharacterInstanceID_WaveDict.find(c->instanceID);
    if (found != waveCharacterInstanceID_WaveDict.end() && found->second == currentWaveIndex) {
      ++expCount;
      BattleFlowHost& host = BattleFlowHost::Get();
      host.UpdateWaveProgress(expCount, currentWaveEnemyTotalCount);
      const TutorialStateSource& t = TutorialStateSource::Get();
      // During the tutorial the coin text waits until the step is past 5, so step 6 is the first
      // to update it.
      if (!t.IsInTutorial() || t.CurrentStep() > kCoinTutorialStep) {
        Data::TheaterDataPtr theater;
        if (Game::RuntimeData::GetInstance().theaterDict.TryGetValue(TheaterID(), theater) && theater)
          host.UpdateWaveStackedCoinText(theater->GetCoinDropAmount(expCount, currentWaveEnemyTotalCount));
        else
          Engine::Log::Error("_theater is null in Update Stacked Coin UI");
      }
    }
  } else if (c && c->entityParty == EntityParty::Player) {
    GamePlaySystem* gp = GamePlaySystem::GetInstance();
    const std::string stageKey = gp ? gp->StageKey_WhenSetup() : std::string();
    GAEvents::Design("PlayerDefeated:" + TheaterID() + ":StageName" + stageKey + "_Wave" +
                     std::to_string(currentWaveIndex));
  }
  // The base comes last, so the code above reads the wave index and the dictionary as they stood
  // when the report arrived.
  BattleSpot::OnDieReport(victim);
}

void BattleSpot_Project::UpdateWaveProgressUI() {
  BattleFlowHost& host = BattleFlowHost::Get();
  // The index counts from zero but the text from one: index 0 of three waves is passed as 1 and 3.
  // Without data the total is 0.
  host.UpdateWaveText(currentWaveIndex + 1, data() ? static_cast<int>(data()->waveList.size()) : 0);
  host.UpdateWaveProgress(expCount, currentWaveEnemyTotalCount);
}

}  // namespace Ravik::GamePlay
