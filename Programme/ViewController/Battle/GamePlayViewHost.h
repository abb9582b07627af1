/*
 * Connects a battle's requests to its user interface by layering over a host class given as a
 * template argument. HUD requests run the base version first and then go to the battle view, if
 * there is one at that moment. Pop-up requests work the other way round: the pop-up is tried first
 * through Open, and the base version runs only if that fails. Since a successful pop-up bypasses
 * the base, those methods call Record themselves. Callbacks are copied into the pop-up's
 * parameters, so the originals are still whole for the fallback.
 */
#pragma once
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleFlowHost.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/ViewController/Battle/BattleDebugViews.h"
#include "Programme/ViewController/Battle/GamePlay_View.h"
#include "Programme/ViewController/Battle/GameResultViews.h"
#include "Programme/ViewController/Battle/PickAbility_View.h"
#include "combat/Core/Scripts/RuntimeData.h"
#include "combat/GamePlay/Scripts/Core/GamePlaySystem.h"

namespace Game {

// A battle host whose battle-view requests reach the battle view while it is the current
// page; each request is first handled (and recorded) as `Base` does.
template <class Base = Ravik::GamePlay::BattleFlowHost>
class GamePlayViewHost : public Base {
 public:
  using Action = typename Base::Action;

  // The pattern of the forwarding methods below: the qualified Base:: call runs the base version
  // without dispatching back here, and the view is looked up anew on every call because the
  // current page can change between requests.
  void DisableControlArea() override {
    Base::DisableControlArea();
    if (auto* v = GamePlay_View::Instance()) v->DisableControlArea();
  }
  void StartLoadScene() override {
    Base::StartLoadScene();
    if (auto* v = GamePlay_View::Instance()) v->StartLoadScene();
  }
  // The view gives control back at once and sets up the tutorial half a second later.
  void EndLoadScene() override {
    Base::EndLoadScene();
    if (auto* v = GamePlay_View::Instance()) v->EndLoadScene();
  }
  void ShowStageProgress(int currentStage, int maxStage) override {
    Base::ShowStageProgress(currentStage, maxStage);
    if (auto* v = GamePlay_View::Instance()) v->ShowStageProgress(currentStage, maxStage);
  }
  // Goes straight to the strip, which a layout may lack, so both pointers are tested.
  void AdvanceStageProgress(int clearedStageIndex) override {
    Base::AdvanceStageProgress(clearedStageIndex);
    if (auto* v = GamePlay_View::Instance(); v && v->stageProgress) v->stageProgress->MoveNext(clearedStageIndex);
  }
  // Carries no amount: the view collects what it has stacked itself from the two coin requests
  // below.
  void UpdateCollectedCoinText() override {
    Base::UpdateCollectedCoinText();
    if (auto* v = GamePlay_View::Instance()) v->UpdateCollectedCoinText();
  }
  void DisablePauseButton() override {
    Base::DisablePauseButton();
    if (auto* v = GamePlay_View::Instance()) v->DisablePauseButton();
  }
  void EnablePauseButton() override {
    Base::EnablePauseButton();
    if (auto* v = GamePlay_View::Instance()) v->EnablePauseButton();
  }
  // The wave widget is reached directly and may be missing from the view.
  void UpdateWaveText(int wave, int waves) override {
    Base::UpdateWaveText(wave, waves);
    if (auto* v = GamePlay_View::Instance(); v && v->waveProgress) v->waveProgress->UpdateWaveText(wave, waves);
  }
  void UpdateWaveProgress(int count, int total) override {
    Base::UpdateWaveProgress(count, total);
    if (auto* v = GamePlay_View::Instance(); v && v->waveProgress) v->waveProgress->UpdateProgress(count, total);
  }
  // The view ignores this during the early tutorial steps, while the base still handles it.
  void UpdateWaveStackedCoinText(int coins) override {
    Base::UpdateWaveStackedCoinText(coins);
    if (auto* v = GamePlay_View::Instance()) v->UpdateWaveStackedCoinText(coins);
  }
  // Moves the view's wave coins into its stacked total, so it belongs after the wave's last coin
  // update and before the next wave's first.
  void UpdateTotalStackedCoin() override {
    Base::UpdateTotalStackedCoin();
    if (auto* v = GamePlay_View::Instance()) v->UpdateTotalStackedCoin();
  }
  void RefreshLockIcon() override {
    Base::RefreshLockIcon();
    if (auto* v = GamePlay_View::Instance()) v->RefreshLockIcon();
  }
  void PopChestNoti() override {
    Base::PopChestNoti();
    if (auto* v = GamePlay_View::Instance()) v->popChestNoti();
  }
  // A null character is allowed; the view then hides its preset buttons and stops.
  void SetupSkillButtons(Ravik::GamePlay::CharacterControl* character, bool withAnimation) override {
    Base::SetupSkillButtons(character, withAnimation);
    if (auto* v = GamePlay_View::Instance()) v->SetupSkillButtons(character, withAnimation);
  }
  // Does nothing in the view when no button carries fromSkillID.
  void OnSkillChanged(int fromSkillID, int toSkillID) override {
    Base::OnSkillChanged(fromSkillID, toSkillID);
    if (auto* v = GamePlay_View::Instance()) v->OnSkillChanged(fromSkillID, toSkillID);
  }
  void ShowLowHealthEffect() override {
    Base::ShowLowHealthEffect();
    if (auto* v = GamePlay_View::Instance()) v->ShowLowHealthEffect();
  }
  void HideLowHealthEffect() override {
    Base::HideLowHealthEffect();
    if (auto* v = GamePlay_View::Instance()) v->HideLowHealthEffect();
  }
  // The lessons of the tutorial.
  void ShowChangeCharacterTutorial() override {
    Base::ShowChangeCharacterTutorial();
    if (auto* v = GamePlay_View::Instance()) v->ShowChangeCharacterTutorial();
  }
  void EndSkillTutorial() override {
    Base::EndSkillTutorial();
    if (auto* v = GamePlay_View::Instance()) v->EndSkillTutorial();
  }
  void ShowDeflectReadyTutorial() override {
    Base::ShowDeflectReadyTutorial();
    if (auto* v = GamePlay_View::Instance()) v->ShowDeflectReadyTutorial();
  }
  void SetupPurpleTutorial() override {
    Base::SetupPurpleTutorial();
    if (auto* v = GamePlay_View::Instance()) v->SetupPurpleTutorial();
  }
  void ShowPurpleReadyTutorial() override {
    Base::ShowPurpleReadyTutorial();
    if (auto* v = GamePlay_View::Instance()) v->ShowPurpleReadyTutorial();
  }
  // The view's cover calls back when its banner has played; without the view, as `Base` does.
  void ShowVictoryCover(float waitTime, Action onComplete) override {
    auto* v = GamePlay_View::Instance();
    // The cover is tested here because the view, lacking one, would call back at once and ignore
    // waitTime; the base decides that case instead. onComplete is moved in just one of the two
    // branches, so it has a single receiver.
    if (!v || !v->cutInCover) return Base::ShowVictoryCover(waitTime, std::move(onComplete));
    this->Record("ShowVictoryCover");
    v->ShowVictoryCover(waitTime, std::move(onComplete));
  }

  // The battle pop-ups: the pick, the revive offer, the defeat result and the development end.
  // Where a pop-up cannot be made, as `Base` does. waitAFrame: the pop-up is set up and shown at
  // once (a host that answers through the pop-up's widgets in the same frame).
  bool openPopupsAtOnce = false;
  void ShowRollRuntimeAbility(Ravik::GamePlay::RuntimeAbilitySystem& system,
                              typename Base::AbilityPicked onPicked) override {
    PickAbility_View::Parameter p;
    // The pop-up gets a plain pointer, so the ability system must outlive it.
    p.abilitySystem = &system;
    p.OnAbilityPicked = onPicked;
    if (!Open(PickAbility_View::kViewId, std::any(std::move(p))))
      return Base::ShowRollRuntimeAbility(system, std::move(onPicked));
    this->Record("ShowRollRuntimeAbility");
  }
  void ShowDefeatReviveView(typename Base::DefeatReviveParam param) override {
    GameDefeatRevive_View::Param p;
    p.currEnemyKilled = param.currEnemyKilled;
    p.maxEnemy = param.maxEnemy;
    p.currWave = param.currWave;
    p.maxWave = param.maxWave;
    p.currStage = param.currStage;
    // The request does not hold the stage list, so it is copied from the running battle; without a
    // battle it stays empty.
    if (auto* battle = Ravik::GamePlay::GamePlaySystem::GetInstance())
      for (const auto& stage : battle->stageDataList()) p.stages.push_back(stage);
    p.onConfirmDefeat = param.onConfirmDefeat;
    p.onRevive = param.onRevive;
    p.isDevelopment = param.isDevelopment;
    // The callbacks were copied above, not moved, so param is still complete when the base has to
    // take over.
    if (!Open(GameDefeatRevive_View::kViewId, std::any(std::move(p)))) return Base::ShowDefeatReviveView(std::move(param));
    this->Record("ShowDefeatReviveView");
  }
  void ShowDefeatView(typename Base::DefeatParam param) override {
    GameDefeat_View::Parameter p{param.onConfirmDefeat, param.resultData, param.isDevelopment};
    if (!Open(GameDefeat_View::kViewId, std::any(std::move(p)))) return Base::ShowDefeatView(std::move(param));
    this->Record("ShowDefeatView");
  }
  void ShowGameVictoryResult(typename Base::ResultPtr result, const std::string& theaterID,
                             const Ravik::GamePlay::BattleRecord* record, Action onComplete) override {
    GameVictory_View::Parameter p;
    p.resultData = result;
    p.screenOnClickAction = onComplete;
    RuntimeData::GetInstance().theaterDict.TryGetValue(theaterID, p.theaterData);
    // A null result never opens the pop-up. The battle record is used by the base version alone;
    // the recorded entry carries the theater, as in "ShowGameVictoryResult:Tutorial".
    if (!result || !Open(GameVictory_View::kViewId, std::any(std::move(p))))
      return Base::ShowGameVictoryResult(std::move(result), theaterID, record, std::move(onComplete));
    this->Record("ShowGameVictoryResult:" + theaterID);
  }
  void ShowTestBuildGameEnd() override {
    if (!Open(TestBuildGameEnd_View::kViewId, {})) return Base::ShowTestBuildGameEnd();
    this->Record("ShowTestBuildGameEnd");
  }

 private:
  // False means that nothing was shown, either because there is no view controller or because it
  // returned no view, and the caller must then fall back to the base, or the battle would wait for
  // an answer that nobody gives. The parameter is consumed either way.
  bool Open(int viewId, std::any param) {
    if (!RavikCommon::ViewController::instance) return false;
    return RavikCommon::ViewController::ShowPopupView(RavikCommon::ViewIdentifier(viewId), std::move(param),
                                                      !openPopupsAtOnce) != nullptr;
  }
};

}  // namespace Game
