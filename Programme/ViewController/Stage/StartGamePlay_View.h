#pragma once
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/Data/GamePlayResultData.h"
#include "Programme/Data/TheaterData.h"
#include "Programme/UI/Stage/DisplayTeamView.h"
#include "Programme/UI/Stage/StageCatalogUnits.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace API {
class API_JoinBattle;
}

namespace Game {

// The start-battle panel (view 22): the chosen stage's modifiers, the team editor, start and
// sweep.
class StartGamePlay_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<StartGamePlay_View, RavikCommon::View>;
  struct Param {
    Data::TheaterDataPtr theaterData;
    StageCatalogUnit* stageCatalogUnit = nullptr;
  };
  static constexpr float BottomOffY = -1280.0f;
  static constexpr int kSweepLimit = 10;  // the most sweeps one request may ask for
  static constexpr const char* kStartBattleKey = "StartBattle";

  Engine::Ref<Engine::CanvasGroup> canvasGroup, enemyBuffPanelCanvasGroup, playerBuffPanelCanvasGroup;
  Engine::Ref<Engine::RectTransform> bottomRoot, stageCatalogUnitRoot;
  Engine::Ref<Engine::Text> enemyBuffLabel, playerBuffLabel;
  Engine::Ref<DisplayTeamView> displayTeamView;
  Engine::Ref<RavikCommon::ButtonEx> closeButton, startGameButton, sweepButton;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("canvasGroup", canvasGroup);
    v("enemyBuffPanelCanvasGroup", enemyBuffPanelCanvasGroup);
    v("playerBuffPanelCanvasGroup", playerBuffPanelCanvasGroup);
    v("bottomRoot", bottomRoot);
    v("stageCatalogUnitRoot", stageCatalogUnitRoot);
    v("enemyBuffLabel", enemyBuffLabel);
    v("playerBuffLabel", playerBuffLabel);
    v("displayTeamView", displayTeamView);
    v("closeButton", closeButton);
    v("startGameButton", startGameButton);
    v("sweepButton", sweepButton);
  }
  Param param;
  // The card is the catalog's: it may be gone before this panel has closed.
  Engine::Ref<StageCatalogUnit> stageCatalogUnit;

  void Setup(const std::any& obj) override;
  void Show(std::function<void()> onComplete) override;
  void PreDismiss(std::function<void()> onComplete) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;

  void SetupTheaterData(const Data::TheaterData& theater);
  void SetupBuffContent(const std::vector<std::string>& buffKeys, Engine::CanvasGroup* panel, Engine::Text* label);
  void SetupTutorial();
  // One battle start per press: a press while this panel's join request is alive does nothing.
  void StartButtonOnClickHandle();
  void SweepButtonOnClickHandle_Normal();
  void SweepButtonOnClickHandle_Daily();
  void CallSweepAPI(const std::string& theaterID, int count,
                    std::function<void(std::shared_ptr<Data::GamePlayResultData>)> onCompelte);
  void ShowResult(std::shared_ptr<Data::GamePlayResultData> resultData);
  static std::string GetUseStaminaStr(int useCount, int currentStamina, int theaterStaminaCost);
  // The sweep slider's maximum: whole runs the stamina pays for, at most the sweep limit (a free
  // theater: the limit).
  static int SweepMaximum(int staminaPoints, int cost);
  // The stamina in whole points, brought up to date first.
  static int StaminaPoints();
  bool Starting() const { return !joining_.expired(); }

 protected:
  void OnDestroy() override;

 private:
  std::weak_ptr<API::API_JoinBattle> joining_;
  std::vector<Engine::Tweener> tweens_;
  // Each buff panel's authored height, where its entrance ends.
  std::map<const Engine::CanvasGroup*, float> buffRestY_;
};

// The team editor alone as a pop-up; it saves a changed team when it closes.
class TeamEdit_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<TeamEdit_View, RavikCommon::View>;
  struct Param {
    bool isPopupView = false;
    std::function<void()> actionBeforeDismiss;
  };
  Engine::Ref<Engine::CanvasGroup> selfCanvasGroup;
  Engine::Ref<DisplayTeamView> displayTeamView;
  Engine::Ref<RavikCommon::ButtonEx> closeButton;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("selfCanvasGroup", selfCanvasGroup);
    v("displayTeamView", displayTeamView);
    v("closeButton", closeButton);
  }
  Param param;

  void PreSetup(std::function<void()> onComplete) override;
  void Setup(const std::any& obj) override;
  void Show(std::function<void()> onComplete) override;
  void PreDismiss(std::function<void()> onComplete) override;
  void SetupTutorial();
};

void RegisterStartGamePlayViewClasses();

}  // namespace Game
