/*
 * Keeps the tutorial's progress in one State object and turns it into step answers, saved JSON,
 * tracking events and input focus. Reads go through LoadTutorialRecord, which fetches the device
 * copy on first need; the step and flag setters change the record in memory, then save it, then
 * send it. Sub-steps live beside the record and show only while their main step is current. Focus
 * requests pass through Set, which applies them at once or holds them until the open dialogs
 * close. OnDialogSetup registers those dialogs, once InstallStateSource has hooked it in.
 */
#include "Programme/Core/Controller/TutorialManager.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/API/API_UpdateTutorialRecord.h"
#include "Programme/Dialog/Dialog_Project.h"
#include "Programme/UI/FocusMask.h"
#include "combat/GamePlay/Scripts/Battlefield/AnalyticsTracking.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "engine/core/Singletons.h"
#include "engine/io/PlayerPrefs.h"

namespace Game {

namespace {
using RavikCommon::ButtonExBase;
using Tracking = Ravik::GamePlay::AnalyticsTracking;

// The last focus the helpers applied, so a dialog can lift it and put it back.
struct Focus {
  // Button restricts input to one button under the mask, Unlocked only places the mask, and
  // BlackScreen needs no object at all.
  enum class Kind { None, Button, Unlocked, BlackScreen } kind = Kind::None;
  // Set only for Kind::Button; an Unlocked focus made from a button keeps just its rectangle.
  Engine::Ref<ButtonExBase> button;
  Engine::Ref<Engine::RectTransform> rect;
};

// Everything here is lost on a restart except the record, which is read back from the device. The
// sub-steps start at the first action of their step, not at NONE, because NONE is what the getters
// answer outside that step.
struct State {
  std::optional<TutorialRecord> record;
  TutorialManager::BattleSubStep battle = TutorialManager::BattleSubStep::KorvaneTap_Instruct;
  TutorialManager::BattleSubStep purple = TutorialManager::BattleSubStep::KorvanePurpleLight;
  TutorialManager::LevelUpCharacterSubStep levelUp = TutorialManager::LevelUpCharacterSubStep::ClickCharacterNavi;
  TutorialManager::GoStageCatalogSubStep goStage = TutorialManager::GoStageCatalogSubStep::ClickGoBattle;
  TutorialManager::LeaveStageAndStartGachaSubStep leaveStage =
      TutorialManager::LeaveStageAndStartGachaSubStep::StageEndMessage;
  TutorialManager::AddTeamSubStep addTeam = TutorialManager::AddTeamSubStep::ClickEditTeamButton;
  int deflectCount = 0;

  Focus focus;
  unsigned focusChanges = 0;  // every helper call counts one
  // What open dialogs lifted, and the focus count just after they did.
  std::optional<Focus> lifted;
  unsigned liftedAt = 0;
  std::vector<Engine::Ref<DialogSystem::Dialog>> liftingDialogs;

  // One record update on its way at a time: answers on parallel transfers can come back (and be
  // stored by the server) out of order. A change meanwhile sends the record as it then stands.
  std::weak_ptr<API::API_UpdateTutorialRecord> updating;
  // Set when a change arrives during a transfer. It is a flag and not a count, since one further
  // send carries all the changes made meanwhile.
  bool updateAgain = false;
};
State& S() {
  // The registered reset assigns a fresh State in place, so references to the object stay valid
  // but their contents go back to the defaults. It calls S() itself and so must not run before
  // this initialiser has finished.
  static State s = [] {
    Engine::Singletons::Register([] { S() = State{}; });
    return State{};
  }();
  return s;
}

// Holds no data: it forwards to the static getters, so the battle sees a step change at its next
// read. The step crosses over as a plain int.
class ManagerSource : public Ravik::GamePlay::TutorialStateSource {
 public:
  bool IsInTutorial() const override { return TutorialManager::IsInTutorial(); }
  int CurrentStep() const override { return static_cast<int>(TutorialManager::CurrentStep()); }
};

bool FlagOnDevice(const char* key) { return Engine::PlayerPrefs::HasKey(key); }
void SetFlagOnDevice(const char* key, bool value) {
  if (value)
    Engine::PlayerPrefs::SetInt(key, 1);
  else
    Engine::PlayerPrefs::DeleteKey(key);
  Engine::PlayerPrefs::Save();
}

// Null for a null button, and also for a button whose transform is not a RectTransform.
Engine::RectTransform* RectOf(ButtonExBase* button) {
  return button ? dynamic_cast<Engine::RectTransform*>(button->transform()) : nullptr;
}

// Puts a focus into effect at once, whatever dialogs are open; other code should go through Set.
// Each call raises focusChanges, even for the same focus, and that is how a closing dialog learns
// that its saved focus is out of date.
void Apply(const Focus& f) {
  State& s = S();
  s.focus = f;
  ++s.focusChanges;
  // Cleared for the other kinds, so a restriction left by an earlier button focus cannot outlive
  // it.
  ButtonExBase::RestrictTarget = f.kind == Focus::Kind::Button ? f.button.get() : nullptr;
  FocusMask* mask = FocusMask::instance.get();
  switch (f.kind) {
    case Focus::Kind::None:
      if (mask) mask->Disable();
      break;
    case Focus::Kind::Button:
    case Focus::Kind::Unlocked: FocusMask::SetFocus_Static(f.rect.get()); break;
    case Focus::Kind::BlackScreen:
      if (mask) mask->ShowBlackScreen();
      break;
  }
}

// The focus, or while dialogs are open the focus their closing puts back: a focus placed under
// an open dialog (a screen's tutorial hook running after a failed request's dialog showed) would
// hold the dialog's buttons, and the player could answer nothing. A focus on a button inside an
// open dialog applies at once.
void Set(const Focus& f) {
  State& s = S();
  std::erase_if(s.liftingDialogs, [](const Engine::Ref<DialogSystem::Dialog>& d) { return !d; });
  if (s.liftingDialogs.empty()) {
    Apply(f);
    return;
  }
  // The button's transform is preferred to the rectangle, which may be a separate object given by
  // the caller. LostFocus and the black screen have no target, so they wait while a dialog is
  // open.
  const Engine::Transform* target = f.button ? f.button->transform() : f.rect ? f.rect.get() : nullptr;
  for (const auto& d : s.liftingDialogs)
    if (target && d && target->IsChildOf(d->transform())) {
      Apply(f);
      return;
    }
  // The held focus replaces the one the dialog lifted, so only the latest request is put back.
  // Taking the current count as liftedAt marks it as up to date, even if a button inside the
  // dialog was focused before.
  s.lifted = f;
  s.liftedAt = s.focusChanges;
}

// A focus whose objects have gone is not put back.
bool StillThere(const Focus& f) {
  switch (f.kind) {
    // A button queued for destruction still has a live reference, so it is checked separately;
    // restricting input to it would leave nothing to tap.
    case Focus::Kind::Button: return f.button && !f.button->IsDestroyPending() && f.rect;
    case Focus::Kind::Unlocked: return static_cast<bool>(f.rect);
    default: return true;
  }
}

void OnDialogSetup(DialogSystem::Dialog_Project& dialog) {
  using Sub = TutorialManager::LeaveStageAndStartGachaSubStep;
  // One dialog takes this path, because the sub-step moves on at once, even if the dialog has no
  // second button. It is not added to liftingDialogs, so it lifts nothing. Apply is used instead
  // of Set because Set would hold the focus back if another dialog were open.
  if (TutorialManager::IsInTutorial() && TutorialManager::CurrentLeaveStageAndStartGachaSubStep() == Sub::ConfirmSummon) {
    // The summon confirmation: its second button is the next thing to tap.
    TutorialManager::SetCurrentLeaveStageAndStartGachaSubStep(Sub::StartSummon);
    if (dialog.buttonList.size() > 1 && dialog.buttonList[1])
      Apply(Focus{Focus::Kind::Button, dialog.buttonList[1].get(), RectOf(dialog.buttonList[1].get())});
    return;
  }
  State& s = S();
  // Dialogs that went without closing (a scene change) count no more.
  std::erase_if(s.liftingDialogs, [](const Engine::Ref<DialogSystem::Dialog>& d) { return !d; });
  // Any other dialog lifts the focus until the last such dialog closes; a focus set or lifted
  // meanwhile waits for that (see Set), so a dialog's buttons always take their taps.
  if (s.liftingDialogs.empty()) {
    // Only the first dialog saves the focus; a second one would save the empty focus set here. The
    // count is read after Apply because Apply raises it: from 4 it goes to 5, and liftedAt becomes
    // 5. If a button in the dialog is then focused the count is 6, and closing the dialog leaves
    // the old focus off.
    s.lifted = s.focus;
    Apply(Focus{});
    s.liftedAt = s.focusChanges;
  }
  Engine::Ref<DialogSystem::Dialog> self(&dialog);
  s.liftingDialogs.push_back(self);
  dialog.OnKill.Subscribe([self] {
    State& st = S();
    const auto before = st.liftingDialogs.size();
    std::erase_if(st.liftingDialogs, [&](const Engine::Ref<DialogSystem::Dialog>& d) { return !d || d == self; });
    // An unchanged size means this dialog was no longer listed, for example after a state reset,
    // so it has no say in the focus. While other dialogs remain, the last of them does the
    // restoring.
    if (st.liftingDialogs.size() == before || !st.liftingDialogs.empty()) return;
    std::optional<Focus> back = std::move(st.lifted);
    // A moved-from optional still counts as holding a value, so it is emptied explicitly.
    st.lifted.reset();
    if (back && st.focusChanges == st.liftedAt && StillThere(*back)) Apply(*back);
  });
}
}  // namespace

// ---- Record

const std::optional<TutorialRecord>& TutorialManager::LoadTutorialRecord() {
  State& s = S();
  // The copy in memory wins over the device. The result refers to the shared state, so it changes
  // with later calls such as Clear.
  if (s.record || !Engine::PlayerPrefs::HasKey(PP_Key)) return s.record;
  Engine::JSONNode node;
  const std::string text = Engine::PlayerPrefs::GetString(PP_Key);
  // Valid JSON that is not an object, such as a list, counts as broken too. Deleting the key makes
  // later calls stop at the HasKey test instead of parsing and warning again.
  if (!Engine::JSONNode::TryParse(text, node) || !node.IsObject()) {
    RavikCommon::EditorDebug::LogWarning("Tutorial Record is broken! Clear...");
    Engine::PlayerPrefs::DeleteKey(PP_Key);
    return s.record;
  }
  s.record = TutorialRecord::DecodeFromJson(node);
  return s.record;
}

const std::optional<TutorialRecord>& TutorialManager::GetTutorialRecord() { return LoadTutorialRecord(); }
bool TutorialManager::HasTutorialRecord() { return LoadTutorialRecord().has_value(); }

bool TutorialManager::IsTutorialCompleted() {
  const auto& r = LoadTutorialRecord();
  // No record reads as completed, so a player without one is treated as past the tutorial.
  // IsInTutorial is the exact opposite.
  return !r || r->isCompleted;
}

void TutorialManager::SetTutorialCompleted(bool value) {
  if (!value || !HasTutorialRecord()) return;
  Tracking::TutorialTracking("CompletedTutorial");  // still inside the tutorial
  RavikCommon::EditorDebug::LogError("Tutorial Completed");
  S().record->isCompleted = true;
  SaveToLoacl();
  // The server keeps the completion too, so a new device does not replay the tutorial.
  API_UpdateTutorialRecord();
}

bool TutorialManager::IsInTutorial() {
  const auto& r = LoadTutorialRecord();
  return r && !r->isCompleted;
}

TutorialManager::TutorialStep TutorialManager::CurrentStep() {
  const auto& r = LoadTutorialRecord();
  return r ? r->step : TutorialStep::NONE;
}

void TutorialManager::SetCurrentStep(TutorialStep step) {
  if (!HasTutorialRecord()) return;
  // HasTutorialRecord has just loaded the record, so it can be dereferenced. The step is stored
  // before tracking, so anything that reads CurrentStep during the event sees the new step;
  // SetTutorialCompleted does the reverse and tracks first.
  S().record->step = step;
  const std::string name(Engine::EnumName(step));
  Tracking::TutorialTracking(name);
  RavikCommon::EditorDebug::Log("Tutorial Set Step: " + name);
  SaveToLoacl();
  API_UpdateTutorialRecord();
}

bool TutorialManager::isSkillTreeTutorialCompleted() {
  const auto& r = LoadTutorialRecord();
  return r && r->isSkillTreeTutorialCompleted;
}

void TutorialManager::SetIsSkillTreeTutorialCompleted(bool value) {
  if (!HasTutorialRecord()) return;
  S().record->isSkillTreeTutorialCompleted = value;
  SaveToLoacl();
  API_UpdateTutorialRecord();
}

void TutorialManager::StartTutorial() {
  S().record = TutorialRecord{};
  SaveToLoacl();
}

// Clear comes first so that the sub-steps start again with the new record. The device copy is
// overwritten, but nothing is sent to the server.
void TutorialManager::ReplaceTutorialRecord(const TutorialRecord& newRecord) {
  Clear();
  S().record = newRecord;
  SaveToLoacl();
}

void TutorialManager::API_UpdateTutorialRecord() {
  if (!HasTutorialRecord()) return;
  State& s = S();
  // Still on its way (or held by its retry dialog): sent again once it is answered.
  if (!s.updating.expired()) {
    // Three changes during one transfer lead to one more send, with the record as it stands after
    // the third.
    s.updateAgain = true;
    return;
  }
  s.updateAgain = false;
  auto request = std::make_shared<API::API_UpdateTutorialRecord>(*s.record, [] {
    // The request can still be alive while its own callback runs, so updating is reset first;
    // otherwise the call below would find it unexpired and only set the flag again. exchange
    // clears the flag before that call.
    S().updating.reset();
    if (std::exchange(S().updateAgain, false)) API_UpdateTutorialRecord();
  });
  // Stored before the request starts, so that an answer arriving during Request finds it in place
  // and can clear it. The weak pointer does not keep the request alive: one that vanishes
  // unanswered simply expires, and the next change sends again.
  s.updating = request;
  request->Request(true);
}

void TutorialManager::SaveToLoacl() {
  // Tests memory without loading, so a save after Clear leaves the device copy as it is.
  if (!S().record) return;
  Engine::PlayerPrefs::SetString(PP_Key, TutorialRecord::EncodeToJson(*S().record).ToString());
  Engine::PlayerPrefs::Save();
}

// Because the device copy stays, the next read loads it again; the record is gone for good only if
// the key is deleted or overwritten.
void TutorialManager::Clear() {
  State& s = S();
  s.record.reset();
  s.battle = BattleSubStep::KorvaneTap_Instruct;
  s.levelUp = LevelUpCharacterSubStep::ClickCharacterNavi;
  s.goStage = GoStageCatalogSubStep::ClickGoBattle;
  s.leaveStage = LeaveStageAndStartGachaSubStep::StageEndMessage;
  s.addTeam = AddTeamSubStep::ClickEditTeamButton;
}

// ---- Sub-steps

TutorialManager::BattleSubStep TutorialManager::CurrentBattleSubStep() {
  return CurrentStep() == TutorialStep::EnterBattle ? S().battle : BattleSubStep::NONE;
}

void TutorialManager::SetCurrentBattleSubStep(BattleSubStep value) {
  // The name sent is the stored sub-step, whatever the main step: going from KorvaneTap_Instruct
  // to KorvaneTap sends "KorvaneTap_Instruct". The value is stored outside EnterBattle too and
  // shows once that step is current.
  Tracking::TutorialTracking(Engine::EnumName(S().battle));
  S().battle = value;
}

TutorialManager::BattleSubStep TutorialManager::CurrentPurpleSubStep() {
  return CurrentStep() == TutorialStep::PurpleTutorial ? S().purple : BattleSubStep::NONE;
}

void TutorialManager::SetCurrentPurpleSubStep(BattleSubStep value) {
  // Taken before the assignment below, since both events name the sub-step being left. Going from
  // KorvanePurpleLight to End gives a design event ending in "KorvanePurpleLight:start" with
  // nextStep "End".
  const std::string left(Engine::EnumName(S().purple));
  Tracking::TutorialTracking(left);
  Ravik::GAEvents::Design(std::string(GA_EventCatalog) + ":" + std::string(Engine::EnumName(CurrentStep())) + ":" +
                              left + ":start",
                          {{"nextStep", std::string(Engine::EnumName(value))}});
  S().purple = value;
}

TutorialManager::LevelUpCharacterSubStep TutorialManager::CurrentLevelUpCharacterSubStep() {
  return CurrentStep() == TutorialStep::LevelUpCharacter ? S().levelUp : LevelUpCharacterSubStep::NONE;
}
void TutorialManager::SetCurrentLevelUpCharacterSubStep(LevelUpCharacterSubStep value) { S().levelUp = value; }

TutorialManager::GoStageCatalogSubStep TutorialManager::CurrentGoStageCatalogCharacterSubStep() {
  return CurrentStep() == TutorialStep::GoStageCatalog ? S().goStage : GoStageCatalogSubStep::NONE;
}
void TutorialManager::SetCurrentGoStageCatalogCharacterSubStep(GoStageCatalogSubStep value) { S().goStage = value; }

TutorialManager::LeaveStageAndStartGachaSubStep TutorialManager::CurrentLeaveStageAndStartGachaSubStep() {
  return CurrentStep() == TutorialStep::LeaveStageAndStartGacha ? S().leaveStage : LeaveStageAndStartGachaSubStep::NONE;
}
void TutorialManager::SetCurrentLeaveStageAndStartGachaSubStep(LeaveStageAndStartGachaSubStep value) {
  S().leaveStage = value;
}

TutorialManager::AddTeamSubStep TutorialManager::CurrentAddTeamSubStep() {
  return CurrentStep() == TutorialStep::AddTeam ? S().addTeam : AddTeamSubStep::NONE;
}
void TutorialManager::SetCurrentAddTeamSubStep(AddTeamSubStep value) { S().addTeam = value; }

// ---- One-off lessons

int TutorialManager::DeflectTutorialCount() { return S().deflectCount; }
void TutorialManager::SetDeflectTutorialCount(int value) { S().deflectCount = value; }
bool TutorialManager::IsDeflectTutorialCompleted() { return S().deflectCount > 0; }
void TutorialManager::SetDeflectTutorialCompleted(bool value) { SetFlagOnDevice(PP_DeflectTutorial_Key, value); }

bool TutorialManager::IsDailyTutorialCompleted() { return FlagOnDevice(PP_DailyTutorial_Key); }
void TutorialManager::SetDailyTutorialCompleted(bool value) { SetFlagOnDevice(PP_DailyTutorial_Key, value); }
bool TutorialManager::IsPurpleDeflectTutorialCompleted() { return FlagOnDevice(PP_PurpleDeflectTutorial_Key); }
void TutorialManager::SetPurpleDeflectTutorialCompleted(bool value) {
  SetFlagOnDevice(PP_PurpleDeflectTutorial_Key, value);
}
bool TutorialManager::IsPurpleDeflectTutorialStarted() {
  const bool started = FlagOnDevice(PP_PurpleDeflectTutorialStart_Key);
  RavikCommon::EditorDebug::LogError(std::string("IsPurpleDeflectTutorialStarted: ") + (started ? "true" : "false"));
  return started;
}
void TutorialManager::SetPurpleDeflectTutorialStarted(bool value) {
  SetFlagOnDevice(PP_PurpleDeflectTutorialStart_Key, value);
}
bool TutorialManager::IsSkillReadyTutorialCompleted() { return FlagOnDevice(PP_SkillReadyTutorial_Key); }
void TutorialManager::SetSkillReadyTutorialCompleted(bool value) { SetFlagOnDevice(PP_SkillReadyTutorial_Key, value); }
bool TutorialManager::IsChangeCharacterTutorialCompleted() { return FlagOnDevice(PP_ChangeCharacterTutorial_Key); }
void TutorialManager::SetChangeCharacterTutorialCompleted(bool value) {
  SetFlagOnDevice(PP_ChangeCharacterTutorial_Key, value);
}
bool TutorialManager::IsTeamSkillTreeTutorialCompleted() { return FlagOnDevice(PP_TeamSkillTreeTutorial_Key); }
void TutorialManager::SetTeamSkillTreeTutorialCompleted(bool value) {
  SetFlagOnDevice(PP_TeamSkillTreeTutorial_Key, value);
}

// ---- Focus

void TutorialManager::FocusButton(ButtonExBase* target, Engine::RectTransform* focusRectTrans) {
  // The rectangle is settled here and kept in the Focus, so a dialog that lifts it later puts back
  // the same area.
  Set(Focus{Focus::Kind::Button, target, focusRectTrans ? focusRectTrans : RectOf(target)});
}

void TutorialManager::FocusAndUnlock(ButtonExBase* target) { Set(Focus{Focus::Kind::Unlocked, nullptr, RectOf(target)}); }

void TutorialManager::FocusAndUnlock(Engine::RectTransform* rectT) { Set(Focus{Focus::Kind::Unlocked, nullptr, rectT}); }

void TutorialManager::LostFocus() { Set(Focus{}); }

void TutorialManager::BlockWithBlackScreen() { Set(Focus{Focus::Kind::BlackScreen, nullptr, nullptr}); }

void TutorialManager::InstallStateSource() {
  Ravik::GamePlay::TutorialStateSource::Set(std::make_shared<ManagerSource>());
  // Dialogs set up before this call are not registered, so they neither lift a focus nor hold one
  // back.
  DialogSystem::Dialog_Project::TutorialSetupHook = &OnDialogSetup;
}

}  // namespace Game
