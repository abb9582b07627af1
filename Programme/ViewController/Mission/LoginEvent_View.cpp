/*
 * Shows a login event's rewards day by day, with its title and remaining time. Setup copies the
 * parameters, then fills the title, the countdown and the day cells from that copy, so it must run
 * before any of the others. The countdown runs on a per-second event of GameBase, held by a token
 * and a flag that StopTimer clears. All three buttons share one close action.
 */
#include "Programme/ViewController/Mission/LoginEvent_View.h"

#include "GeneralModule/Scripts/Core/GameBase.h"
#include "GeneralModule/View/ViewCore/ViewController.h"
#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Core/Scripts/Translate.h"
#include "engine/core/GameObject.h"

namespace Game {

void LoginEvent_View::Setup(const std::any& obj) {
  // The pointer form of any_cast gives null on a type mismatch, so a wrong argument leaves param
  // as it was instead of throwing.
  if (const auto* given = std::any_cast<Param>(&obj)) param = *given;
  if (titleLabel && !param.eventName.empty()) titleLabel->SetText(param.eventName);
  SetupRemainTimeLabel();
  SetupItemUnits();
  Engine::Ref<LoginEvent_View> self(this);
  auto close = [self] {
    if (self) RavikCommon::ViewController::ClosePopupView(self->viewIdentifier);
  };
  if (okButton) okButton->Setup(close);
  if (closeButton) closeButton->Setup(close);
  if (blockButton) blockButton->Setup(close);
}

void LoginEvent_View::SetupRemainTimeLabel() {
  if (!remainTimeLabel) return;
  if (param.endTime == 0) {
    remainTimeLabel->gameObject()->SetActive(false);
    return;
  }
  // First filled on the first tick.
  if (GameBase* base = GameBase::Instance()) {
    // Drops an earlier registration first. A repeated Setup would otherwise overwrite its token,
    // and that event could no longer be unregistered.
    StopTimer();
    Engine::Ref<LoginEvent_View> self(this);
    timerToken_ = base->RegisterPerSecondEvent([self] {
      if (self) self->UpdateRemainTimeLabel();
    });
    timerOn_ = true;
  }
}

void LoginEvent_View::UpdateRemainTimeLabel() {
  if (!remainTimeLabel) return;
  remainTimeLabel->SetText(Translate::T("UI/RemainTime", Common::RemainTime_DHM(param.endTime, Translate::T("UI/time_day"),
                                                                               Translate::T("UI/time_hour"),
                                                                               Translate::T("UI/time_minute"))));
}

void LoginEvent_View::SetupItemUnits() {
  if (!unitRoot) return;
  // Cells from an earlier Setup are reused and only the shortfall is created. Leaving on a failed
  // creation also keeps the loop below from indexing past the end of units.
  while (units.size() < param.rewards.size()) {
    LoginEventItemUnit* cell = LoginEventItemUnit::CreateInstace(unitRoot.get());
    if (!cell) return;
    units.emplace_back(cell);
  }
  for (size_t i = 0; i < param.rewards.size(); ++i)
    if (units[i]) units[i]->Setup(param.rewards[i], static_cast<int>(i) + 1, param.currDay, param.showCollectAnim);
}

void LoginEvent_View::Show(std::function<void()> onComplete) { ScaleIn(std::move(onComplete)); }

void LoginEvent_View::PreDismiss(std::function<void()> onComplete) {
  if (remainTimeLabel && remainTimeLabel->gameObject()->activeInHierarchy()) StopTimer();
  View::PreDismiss(std::move(onComplete));
}

// The flag makes repeated calls harmless, so OnDestroy can call this again after PreDismiss, and a
// token that was never registered is not passed on.
void LoginEvent_View::StopTimer() {
  if (!timerOn_) return;
  timerOn_ = false;
  if (GameBase* base = GameBase::Instance()) base->UnregisterPerSecondEvent(timerToken_);
}

void LoginEvent_View::OnDestroy() {
  StopTimer();
  View::OnDestroy();
}

}  // namespace Game
