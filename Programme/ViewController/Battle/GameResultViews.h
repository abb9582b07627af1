/*
 * Declares the screens that follow a battle: the victory, the revive offer, the defeat result and
 * an older revive pop-up, with the rank bar and the rating row they can show. A caller fills the
 * nested parameter struct of a view and passes it to Setup inside a std::any; the view has a param
 * field of the same type, and the std::function members in it carry the player's choice back. Each
 * component names its scene references in VisitFields, so a visitor can reach them by string.
 * RankExpBar is a plain value: From builds it out of an old and a new experience value, and Play
 * applies it to two labels and a bar image.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Data/TheaterData.h"
#include "Programme/Data/TheaterRatingData.h"
#include "Programme/UI/CutInCover.h"
#include "Programme/UI/GamePlay/GamePlayProgressWidgets.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIAnimation.h"

namespace Data {
// Forward declarations are enough because this header only holds these types through shared_ptr.
// Code that reads their members has to include the full definitions itself.
class GamePlayResultData;
class StageData;
}

namespace Game {

// The rank experience bar of the result screens: labels show the final rank and "exp/max" at
// once; the fill animates after `delay` (scaled time), over the old rank's rest and the new
// rank's start on a rank-up, which then opens the rank-up pop-up (view 202). At the maximum rank
// (a span of zero) the bar is full and the label reads the rank's maximum.
struct RankExpBar {
  // These defaults describe a bar with a span of zero: Fill(0, 0) is 1, so an untouched value
  // counts as full, not as empty.
  int rank = 1, exp = 0, maxExp = 0;
  int previousRank = 1, previousExp = 0, previousMaxExp = 0;
  float startFill = 0;
  static RankExpBar From(int previousRankEXP, int rankEXP);
  // Strictly less: equal ranks, as in the defaults of 1 and 1, are no rank-up.
  bool RankUp() const { return previousRank < rank; }
  // The casts come before the division, since 30 / 120 in integers would be 0 while the bar needs
  // 0.25. A max of zero or less gives a full bar instead of a division by zero. The result is not
  // clamped, so a value above max yields more than 1.
  static float Fill(int value, int max) { return max > 0 ? static_cast<float>(value) / static_cast<float>(max) : 1.0f; }
  std::string ProgressText() const;
  // Fills the labels and the bar and plays the sequence.
  Engine::Sequence Play(Engine::Image* bar, Engine::Text* levelLabel, Engine::Text* progressLabel, float delay) const;
};

// A rating row of the victory screen: requirement text, reward items and a star.
class GameVictoryRatingRow : public Engine::Component {
 public:
  using Extends = Engine::Extends<GameVictoryRatingRow, Engine::Component>;
  Engine::Ref<Engine::Text> requirementLabel;
  Engine::Ref<Engine::RectTransform> rewardRoot;
  Engine::Ref<Engine::Image> starImage;
  template <class V>
  void VisitFields(V& v) {
    // The base class fields are visited first, then the row's own as pairs of name and reference.
    // The string is the key a visitor sees, so renaming it changes the name under which the field
    // is found. A new reference has to be listed here too, or no visitor reaches it; status is
    // left out because Setup receives it.
    Component::VisitFields(v);
    v("requirementLabel", requirementLabel);
    v("rewardRoot", rewardRoot);
    v("starImage", starImage);
  }
  Data::TheaterRatingData::Status status = Data::TheaterRatingData::Status::NotComplete;
  // The last parameter has the same name as the field above and hides it, so inside Setup the
  // field is reached only through this->status.
  void Setup(const std::string& requirement, const std::vector<Data::ItemDataPtr>& rewards,
             Data::TheaterRatingData::Status status);
};

// The result of a won run (view 1006), opened behind the loading cover after the report's answer.
class GameVictory_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<GameVictory_View, RavikCommon::View>;
  static constexpr int kViewId = 1006;
  static constexpr const char* ProfileName = "Result";
  // Setup takes this inside a std::any, and any_cast matches the exact type. The Parameter structs
  // of the other views are different types despite the equal name, so one of those does not
  // convert to this one.
  struct Parameter {
    int characterID = -1;
    Data::TheaterDataPtr theaterData;
    // Shared ownership keeps the result data alive for as long as the view holds its param, even
    // if the opener drops its own pointer.
    std::shared_ptr<Data::GamePlayResultData> resultData;
    std::function<void()> screenOnClickAction;
  };

  Engine::Ref<Engine::Text> theaterNameLabel;
  Engine::Ref<Engine::RectTransform> itemIconRoot;
  Engine::Ref<Engine::Text> goldText;
  Engine::Ref<Engine::RectTransform> missionRoot;
  Engine::Ref<Engine::GameObject> missionPanelObject;
  // A list of references to row components, visited as a whole under one name. Any entry may be
  // used only after a null check if the scene can leave it unset.
  std::vector<Engine::Ref<GameVictoryRatingRow>> ratingUnitList;
  Engine::Ref<Engine::GameObject> dailyMissionResultPanelObject;
  Engine::Ref<Engine::Image> gradeImage, gradeBGImage;
  Engine::Ref<Engine::Text> scoreText;
  Engine::Ref<RavikCommon::ButtonEx> confirmButton, screenOnClickButton;
  Engine::Ref<Engine::Transform> characterLargeViewRoot;
  Engine::Ref<Engine::Image> playerExpBarImage;
  Engine::Ref<Engine::Text> playerLevelLabel, playerExpProgressLabel;
  Engine::Ref<Engine::UIClipPlayer> animator;
  template <class V>
  void VisitFields(V& v) {
    // Only references to scene objects and components are listed. The parameter, the running bar
    // sequence and the killed_ flag are run-time state and stay out of the visit.
    View::VisitFields(v);
    v("theaterNameLabel", theaterNameLabel);
    v("itemIconRoot", itemIconRoot);
    v("goldText", goldText);
    v("missionRoot", missionRoot);
    v("missionPanelObject", missionPanelObject);
    v("ratingUnitList", ratingUnitList);
    v("dailyMissionResultPanelObject", dailyMissionResultPanelObject);
    v("gradeImage", gradeImage);
    v("gradeBGImage", gradeBGImage);
    v("scoreText", scoreText);
    v("confirmButton", confirmButton);
    v("screenOnClickButton", screenOnClickButton);
    v("characterLargeViewRoot", characterLargeViewRoot);
    v("playerExpBarImage", playerExpBarImage);
    v("playerLevelLabel", playerLevelLabel);
    v("playerExpProgressLabel", playerExpProgressLabel);
    v("animator", animator);
  }
  Parameter param;
  // Keeps the handle of a sequence of the type RankExpBar::Play returns, so that the animation can
  // still be reached after Setup has ended.
  Engine::Sequence levelBarSeq;

  void Setup(const std::any& param) override;
  void AfterDismiss() override;
  void Kill();

 private:
  void SetupDaily();
  void SetupRating();
  bool killed_ = false;
};

// The revive offer after a defeat (view 1012): a 10 s countdown, the ad (or stone) and gem
// revives, and the exit after 2.5 s. The countdown stands still while a rewarded video shows.
class GameDefeatRevive_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<GameDefeatRevive_View, RavikCommon::View>;
  static constexpr int kViewId = 1012;
  struct Param {
    int currEnemyKilled = 0;
    // maxEnemy and maxWave start at 1, not 0, so a ratio taken over an untouched Param does not
    // divide by zero.
    int maxEnemy = 1;
    int currWave = 0;
    int maxWave = 1;
    int currStage = 0;
    // The view shares ownership of the stages but sees them as const: it can read them for the
    // progress display and cannot change them.
    std::vector<std::shared_ptr<const Data::StageData>> stages;
    // Both callbacks may be left empty. Calling an empty std::function throws
    // std::bad_function_call, so each needs a test before the call.
    std::function<void()> onConfirmDefeat;
    std::function<void()> onRevive;
    bool isDevelopment = false;
  };

  Engine::Ref<CutInCover> cutInCover;
  Engine::Ref<RavikCommon::ButtonEx> exitButton;
  Engine::Ref<Engine::CanvasGroup> exitButtonCanvasGroup;
  Engine::Ref<RavikCommon::ButtonEx> reviveAdsButton;
  Engine::Ref<Engine::Text> reviveAdsLabel;
  Engine::Ref<RavikCommon::ButtonEx> reviveGemsButton;
  Engine::Ref<Engine::Text> reviveGemsCostLabel;
  Engine::Ref<Engine::CanvasGroup> reviveButtonCanvasGroup;
  Engine::Ref<Engine::Image> countDownBar;
  Engine::Ref<Engine::CanvasGroup> countDownCanvasGroup, canvasGroup;
  Engine::Ref<Engine::Text> gemCountLabel;
  Engine::Ref<Engine::CanvasGroup> centerCanvasGroup;
  Engine::Ref<StageProgress> stageProgress;
  Engine::Ref<WaveProgress> waveProgress;
  Engine::Ref<Engine::RectTransform> waveCompletenessRoot;
  template <class V>
  void VisitFields(V& v) {
    // The visit covers the scene references only. The countdown handles, the ad token and the
    // flags for the outcome belong to one showing of the view and are not exposed.
    View::VisitFields(v);
    v("cutInCover", cutInCover);
    v("exitButton", exitButton);
    v("exitButtonCanvasGroup", exitButtonCanvasGroup);
    v("reviveAdsButton", reviveAdsButton);
    v("reviveAdsLabel", reviveAdsLabel);
    v("reviveGemsButton", reviveGemsButton);
    v("reviveGemsCostLabel", reviveGemsCostLabel);
    v("reviveButtonCanvasGroup", reviveButtonCanvasGroup);
    v("countDownBar", countDownBar);
    v("countDownCanvasGroup", countDownCanvasGroup);
    v("canvasGroup", canvasGroup);
    v("gemCountLabel", gemCountLabel);
    v("centerCanvasGroup", centerCanvasGroup);
    v("stageProgress", stageProgress);
    v("waveProgress", waveProgress);
    v("waveCompletenessRoot", waveCompletenessRoot);
  }
  Param param;
  // An ordinary member rather than a constant, so one instance can be given another delay without
  // affecting others.
  float showExitButtonTime = 2.5f;
  bool confirmedDefeat = false;
  Engine::Sequence overallSeq, countdownSeq;
  Engine::Tweener countdownTween;

  void Setup(const std::any& param) override;
  // An override of Show or Dismiss takes over the duty to run onComplete, either itself or by
  // passing it to the base; otherwise whoever waits for the transition never continues.
  void Show(std::function<void()> onComplete) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
  void OnDestroy() override;
  void SetReviveButton();
  void SetupProgress();
  void Revive();
  void ConfirmDefeat();
  void Kill();
  float defeatedPlayerCount() const;
  // Static, so it cannot read param: the caller passes every number, and the same ratio can be
  // worked out without a view.
  static float DefeatedPlayerPercentage(int currWave, int maxWave, int currEnemyKilled, int maxEnemy);
  // The wave marker's x under the current stage's icon; a single stage is complete (rightmost).
  static float WaveMarkerX(float stripWidth, int currStage, int stageCount);
  void PauseCountdown(bool paused);

 private:
  void AfterCutIn();
  bool revived_ = false;
  std::uint64_t adToken_ = 0;
};

// The defeat result (view 1007): drops, gold, the rank bar and the exit to the menus.
class GameDefeat_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<GameDefeat_View, RavikCommon::View>;
  static constexpr int kViewId = 1007;
  struct Parameter {
    // Tested before use like the callbacks of the revive offer, because a default Parameter leaves
    // it empty.
    std::function<void()> onConfirmDefeat;
    std::shared_ptr<Data::GamePlayResultData> resultData;
    bool isDevelopment = false;
  };
  Engine::Ref<CutInCover> cutInCover;
  Engine::Ref<RavikCommon::ButtonEx> exitButton;
  Engine::Ref<Engine::CanvasGroup> exitButtonCanvasGroup, canvasGroup;
  Engine::Ref<Engine::Text> gemCountLabel;
  Engine::Ref<Engine::RectTransform> itemIconRoot;
  Engine::Ref<Engine::Text> goldText;
  Engine::Ref<Engine::Image> playerExpBarImage;
  Engine::Ref<Engine::Text> playerLevelLabel, playerExpProgressLabel;
  template <class V>
  void VisitFields(V& v) {
    // Same scheme as the other views: base fields first, then each scene reference under its own
    // member name. param and confirmed_ are not visited.
    View::VisitFields(v);
    v("cutInCover", cutInCover);
    v("exitButton", exitButton);
    v("exitButtonCanvasGroup", exitButtonCanvasGroup);
    v("canvasGroup", canvasGroup);
    v("gemCountLabel", gemCountLabel);
    v("itemIconRoot", itemIconRoot);
    v("goldText", goldText);
    v("playerExpBarImage", playerExpBarImage);
    v("playerLevelLabel", playerLevelLabel);
    v("playerExpProgressLabel", playerExpProgressLabel);
  }
  Parameter param;
  void Setup(const std::any& param) override;
  void Show(std::function<void()> onComplete) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
  void SetupDroppedItemIcons();
  void SetupGoldText();
  void SetupPlayerExpBar();
  void ConfirmDefeat();
  void Kill();

 private:
  bool confirmed_ = false;
};

// The older revive pop-up; no view id opens it.
class GameRevive_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<GameRevive_View, RavikCommon::View>;
  // A compile-time price shared by all instances, unlike playerCurrGem below, which the opener
  // supplies.
  static constexpr int REVIVE_REQUIRE_GEMS = 30;
  struct Parameter {
    std::function<void()> watchAdButtonAction, spendGemButtonAction, giveUpButtonAction;
    // A copy of the number at the time of opening. It does not follow later changes of the
    // balance, so an opener has to pass a current value.
    int playerCurrGem = 0;
  };
  Engine::Ref<RavikCommon::ButtonEx> watchAdButton, spendGemButton, giveUpButton;
  Engine::Ref<Engine::Text> playerCurrGemLabel, reviveRequireGemLabel;
  template <class V>
  void VisitFields(V& v) {
    // All five references are visited. The callbacks inside param are not, since they come with
    // Setup.
    View::VisitFields(v);
    v("watchAdButton", watchAdButton);
    v("spendGemButton", spendGemButton);
    v("giveUpButton", giveUpButton);
    v("playerCurrGemLabel", playerCurrGemLabel);
    v("reviveRequireGemLabel", reviveRequireGemLabel);
  }
  Parameter param;
  void Setup(const std::any& param) override;
};

}  // namespace Game
