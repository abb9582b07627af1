/*
 * Turns battle events into counts, the counts into a score, and shows the result. SetupListener
 * feeds the On... methods while the battle runs; CalculateScore must run after the last event and
 * before the view opens, since the view only reads the stored results. The calculator is shared by
 * the battle's side and the pop-up through a shared_ptr.
 */
#include "Programme/ViewController/Battle/GamePlayScoreResult.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Controller/GameBase_Project.h"
#include "Programme/Data/CharacterData.h"
#include "Programme/Data/CharacterResourceData.h"
#include "combat/GamePlay/Data/CharacterDataBase.h"
#include "combat/GamePlay/Scripts/Character/CharacterBase.h"
#include "combat/GamePlay/Scripts/Character/Interrupt/InterruptControlBase.h"
#include "combat/GamePlay/Scripts/Core/DamageInfo.h"
#include "combat/GamePlay/Scripts/Core/GamePlayEventHandlerBase.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include <cstdint>

namespace Game {

int GamePlayScoreResult::PostureBreakScore(int breaks) {
  // Each further break adds less, and counts outside the table are clamped: 3 breaks give 16000, 9
  // give the same 20000 as 5.
  static constexpr int kTable[] = {0, 6000, 12000, 16000, 18500, 20000};
  return kTable[std::clamp(breaks, 0, 5)];
}

int GamePlayScoreResult::AttackImmunedScore(int n) {
  // The pieces meet at their borders, so the score never jumps: 10 hits give 9000 by both
  // formulas, 20 give 16000, 30 give 20500 and 40 give 22000, the cap. Change one slope and the
  // constants after it must follow.
  if (n <= 0) return 0;
  if (n <= 10) return 900 * n;
  if (n <= 20) return 700 * n + 2000;
  if (n <= 30) return 450 * n + 7000;
  if (n <= 40) return 150 * n + 16000;
  return 22000;
}

void GamePlayScoreResult::SetupListener() {
  auto* battle = Ravik::GamePlay::GamePlaySystem::GetInstance();
  auto* handler = battle ? battle->eventHandler() : nullptr;
  if (!handler) return;
  // weak_from_this is expired when no shared_ptr owns the object, and the listeners could then
  // never reach it. Call this once per battle; a second call subscribes again and would count
  // events twice.
  std::weak_ptr<GamePlayScoreResult> weak = weak_from_this();
  if (weak.expired()) {
    Engine::Log::Warning("GamePlayScoreResult: listeners need a shared calculator; nothing subscribed");
    return;
  }
  handler->OnInterruptControlTriggerEvent.Subscribe(
      [weak](Ravik::GamePlay::CharacterBase* c, Ravik::GamePlay::InterruptControlBase* i) {
        if (auto self = weak.lock()) self->OnInterrupt(c, i);
      });
  handler->OnControlCharacterHPUpdatedEvent.Subscribe([weak](Ravik::GamePlay::CharacterBase* c, int hp, int delta) {
    if (auto self = weak.lock()) self->OnHPUpdate(c, hp, delta);
  });
  // A resolved hit: immune when its predicted damage was taken away, else damage by its attacker.
  handler->OnResolveDamageInfoEvent.Subscribe([weak](Ravik::GamePlay::DamageInfo* info) {
    auto self = weak.lock();
    if (!self || !info) return;
    if (info->damage == 0 && info->predictDamage > 0) {
      self->OnAttackImmuned();
      return;
    }
    if (info->attacker && info->attacker->characterData)
      self->OnDamageDealed(info->attacker->characterData, info->damage);
  });
}

void GamePlayScoreResult::OnInterrupt(Ravik::GamePlay::CharacterBase* character,
                                      Ravik::GamePlay::InterruptControlBase* interrupt) {
  if (character && !character->IsMe() && dynamic_cast<Ravik::GamePlay::Character::Interrupt::PostureBreak*>(interrupt)) ++postureBreakCount;
}

void GamePlayScoreResult::OnHPUpdate(Ravik::GamePlay::CharacterBase* character, int, int delta) {
  // Only a loss of HP that leaves the character dead counts, so heals and zero changes are
  // ignored.
  if (delta < 0 && character && character->IsDead()) ++deathCharacterCount;
}

void GamePlayScoreResult::OnAttackImmuned() { ++attackImmunedCount; }

void GamePlayScoreResult::OnDamageDealed(const std::shared_ptr<Data::CharacterDataBase>& attacker, int damage) {
  if (!attacker) return;
  // Matches by the identity of the data object: characters that share one object share one total.
  for (auto& [who, total] : damageDealers)
    if (who == attacker) {
      // Saturates rather than overflow on a very long battle.
      total = damage > 0 && total > INT32_MAX - damage ? INT32_MAX : total + damage;
      return;
    }
  damageDealers.emplace_back(attacker, damage);
}

void GamePlayScoreResult::CalculateScore() {
  auto* battle = Ravik::GamePlay::GamePlaySystem::GetInstance();
  CalculateScore(battle ? battle->battleTimeCount : 0.0f);
}

void GamePlayScoreResult::CalculateScore(float battleTime) {
  const float t = std::isfinite(battleTime) ? battleTime : 0.0f;
  // Worth 230 per whole second left of 301, with at least one second: 120.5 s leaves 180.5, cut to
  // 180, so 41400; from 300 s on it stays at 230.
  baseScore = 230 * static_cast<int>(std::trunc(std::max(301.0f - t, 1.0f)));
  // No death gives 1.6, one 1.3, two or more 1.0.
  characterSurviveBonus = 1.6f - 0.3f * static_cast<float>(std::min(deathCharacterCount, 2));
  postureBreakScore = PostureBreakScore(postureBreakCount);
  attackImmunedScore = AttackImmunedScore(attackImmunedCount);
  // With 41400 for time, one death, 3 breaks (16000) and 25 immune hits (18250) the sum is 75650,
  // times 1.3 is 98345.
  const float product = characterSurviveBonus * static_cast<float>(baseScore + postureBreakScore + attackImmunedScore);
  finalScore = static_cast<int>(std::nearbyint(product));
  mvp.reset();
  int best = 0;
  // The strict comparison gives a tie to whoever hit first, and leaves no MVP when nobody has a
  // total above zero.
  for (const auto& [who, total] : damageDealers)
    if (total > best) {
      best = total;
      mvp = who;
    }
}

void GamePlayScoreResult_View::Setup(const std::any& given) {
  if (const auto* p = std::any_cast<Param>(&given)) param = *p;
  if (!param.scoreResult) param.scoreResult = std::make_shared<GamePlayScoreResult>();
  const GamePlayScoreResult& s = *param.scoreResult;
  if (stageNameLabel) stageNameLabel->SetText(param.stageName);
  if (baseScoreLabel) baseScoreLabel->Setup(s.baseScore, 1.4f, 0);
  if (breakBonusLabel) breakBonusLabel->Setup(s.postureBreakScore, 1.4f, 0);
  if (attackImmunedBonusLabel) attackImmunedBonusLabel->Setup(s.attackImmunedScore, 1.4f, 0);
  if (characterSurviveBonusLabel) {
    char text[32];
    // One decimal hides the rounding noise of the float: 1.3 shows as "x1.3".
    std::snprintf(text, sizeof text, "x%.1f", static_cast<double>(s.characterSurviveBonus));
    characterSurviveBonusLabel->SetText(text);
  }
  if (newHighScoreObject) newHighScoreObject->SetActive(false);
  // The cast gives null both without an MVP and for data of another type; the portrait is then
  // left out.
  if (auto data = std::dynamic_pointer_cast<Data::CharacterData>(s.mvp); data && mvpRoot)
    if (auto res = data->ResourceData(); res && !res->largeViewPath.empty())
      RavikCommon::ResourcesController::Create(res->largeViewPath, mvpRoot.get());
  Engine::Ref<GamePlayScoreResult_View> self(this);
  if (closeButton) closeButton->Setup([self] {
      if (self) self->Kill();
    });
}

void GamePlayScoreResult_View::Kill() {
  // The action is copied into the lambda because closing the pop-up may end this view and its
  // param. It runs after the close, so it can open the next view.
  auto onFadedIn = [action = param.screenOnClickAction] {
    RavikCommon::ViewController::ClosePopupView(RavikCommon::ViewIdentifier(kViewId));
    if (action) action();
  };
  if (auto* root = GameBase_Project::Instance())
    root->FadeInOutCover(1, onFadedIn, {});
  else
    onFadedIn();
}

}  // namespace Game
