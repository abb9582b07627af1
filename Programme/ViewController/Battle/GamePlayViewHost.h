#pragma once
#include "Programme/GamePlay/Scripts/GamePlaySystem/BattleFlowHost.h"
#include "Programme/ViewController/Battle/GamePlay_View.h"

namespace Game {

// A battle host whose battle-view requests reach the battle view while it is the current
// page; each request is first handled (and recorded) as `Base` does.
template <class Base = Ravik::GamePlay::BattleFlowHost>
class GamePlayViewHost : public Base {
 public:
  using Action = typename Base::Action;

  void DisableControlArea() override {
    Base::DisableControlArea();
    if (auto* v = GamePlay_View::Instance()) v->DisableControlArea();
  }
  void StartLoadScene() override {
    Base::StartLoadScene();
    if (auto* v = GamePlay_View::Instance()) v->StartLoadScene();
  }
  void EndLoadScene() override {
    Base::EndLoadScene();
    if (auto* v = GamePlay_View::Instance()) v->EndLoadScene();
  }
  void ShowStageProgress(int currentStage, int maxStage) override {
    Base::ShowStageProgress(currentStage, maxStage);
    if (auto* v = GamePlay_View::Instance()) v->ShowStageProgress(currentStage, maxStage);
  }
  void AdvanceStageProgress(int clearedStageIndex) override {
    Base::AdvanceStageProgress(clearedStageIndex);
    if (auto* v = GamePlay_View::Instance(); v && v->stageProgress) v->stageProgress->MoveNext(clearedStageIndex);
  }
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
  void UpdateWaveText(int wave, int waves) override {
    Base::UpdateWaveText(wave, waves);
    if (auto* v = GamePlay_View::Instance(); v && v->waveProgress) v->waveProgress->UpdateWaveText(wave, waves);
  }
  void UpdateWaveProgress(int count, int total) override {
    Base::UpdateWaveProgress(count, total);
    if (auto* v = GamePlay_View::Instance(); v && v->waveProgress) v->waveProgress->UpdateProgress(count, total);
  }
  void UpdateWaveStackedCoinText(int coins) override {
    Base::UpdateWaveStackedCoinText(coins);
    if (auto* v = GamePlay_View::Instance()) v->UpdateWaveStackedCoinText(coins);
  }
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
  void SetupSkillButtons(Ravik::GamePlay::CharacterControl* character, bool withAnimation) override {
    Base::SetupSkillButtons(character, withAnimation);
    if (auto* v = GamePlay_View::Instance()) v->SetupSkillButtons(character, withAnimation);
  }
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
    if (!v || !v->cutInCover) return Base::ShowVictoryCover(waitTime, std::move(onComplete));
    this->Record("ShowVictoryCover");
    v->ShowVictoryCover(waitTime, std::move(onComplete));
  }
};

}  // namespace Game
