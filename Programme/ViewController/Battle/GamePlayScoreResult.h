#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/UI/ProgressBars.h"
#include "engine/core/Event.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Data {
class CharacterDataBase;
}
namespace Ravik::GamePlay {
class CharacterBase;
class InterruptControlBase;
}

namespace Game {

// A battle's score with its MVP, counted from the battle's events: a time score, a survival
// multiplier, posture breaks of enemies and immune hits.
class GamePlayScoreResult : public std::enable_shared_from_this<GamePlayScoreResult> {
 public:
  int baseScore = 0;
  float characterSurviveBonus = 0;
  int postureBreakScore = 0;
  int attackImmunedScore = 0;
  int finalScore = 0;
  std::shared_ptr<Data::CharacterDataBase> mvp;
  int deathCharacterCount = 0;
  int attackImmunedCount = 0;
  int postureBreakCount = 0;
  // Damage by attacker's data, in first-hit order.
  std::vector<std::pair<std::shared_ptr<Data::CharacterDataBase>, int>> damageDealers;

  // Subscribes to the running battle's events (nothing without a battle). The listeners hold
  // the calculator weakly: it must be owned by a shared_ptr.
  void SetupListener();
  // From the counts and the battle's time (the running battle's, unless given).
  void CalculateScore();
  void CalculateScore(float battleTimeSeconds);
  void OnInterrupt(Ravik::GamePlay::CharacterBase* character, Ravik::GamePlay::InterruptControlBase* interrupt);
  void OnHPUpdate(Ravik::GamePlay::CharacterBase* character, int currHP, int delta);
  void OnAttackImmuned();
  void OnDamageDealed(const std::shared_ptr<Data::CharacterDataBase>& attacker, int damage);

  static int PostureBreakScore(int breaks);
  static int AttackImmunedScore(int n);
};

// The score pop-up (view 1010).
class GamePlayScoreResult_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<GamePlayScoreResult_View, RavikCommon::View>;
  static constexpr int kViewId = 1010;
  struct Param {
    std::shared_ptr<GamePlayScoreResult> scoreResult = std::make_shared<GamePlayScoreResult>();
    std::string stageName;
    std::function<void()> screenOnClickAction;
  };
  Engine::Ref<Engine::Text> stageNameLabel;
  Engine::Ref<DigitJumpText> baseScoreLabel, breakBonusLabel, attackImmunedBonusLabel;
  Engine::Ref<Engine::Text> characterSurviveBonusLabel, finalScoreLabel;
  Engine::Ref<Engine::GameObject> newHighScoreObject;
  Engine::Ref<Engine::RectTransform> mvpRoot;
  Engine::Ref<RavikCommon::ButtonEx> closeButton;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("stageNameLabel", stageNameLabel);
    v("baseScoreLabel", baseScoreLabel);
    v("breakBonusLabel", breakBonusLabel);
    v("attackImmunedBonusLabel", attackImmunedBonusLabel);
    v("characterSurviveBonusLabel", characterSurviveBonusLabel);
    v("finalScoreLabel", finalScoreLabel);
    v("newHighScoreObject", newHighScoreObject);
    v("mvpRoot", mvpRoot);
    v("closeButton", closeButton);
  }
  Param param;
  void Setup(const std::any& param) override;
  void Kill();
};

}  // namespace Game
