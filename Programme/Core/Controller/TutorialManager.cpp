#include "Programme/Core/Controller/TutorialManager.h"

#include <memory>

#include "GeneralModule/Scripts/EditorDebug.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/API/API_UpdateTutorialRecord.h"
#include "combat/GamePlay/Scripts/Core/GAEvents.h"
#include "engine/core/Singletons.h"
#include "engine/io/PlayerPrefs.h"

namespace Game {

namespace {
struct State {
  std::optional<TutorialRecord> record;
};
State& S() {
  static State s = [] {
    Engine::Singletons::Register([] { S() = State{}; });
    return State{};
  }();
  return s;
}

class ManagerSource : public Ravik::GamePlay::TutorialStateSource {
 public:
  bool IsInTutorial() const override { return TutorialManager::IsInTutorial(); }
  int CurrentStep() const override { return static_cast<int>(TutorialManager::CurrentStep()); }
};
}  // namespace

const std::optional<TutorialRecord>& TutorialManager::LoadTutorialRecord() {
  State& s = S();
  if (s.record || !Engine::PlayerPrefs::HasKey(PP_Key)) return s.record;
  Engine::JSONNode node;
  const std::string text = Engine::PlayerPrefs::GetString(PP_Key);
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
  return !r || r->isCompleted;
}

void TutorialManager::SetTutorialCompleted(bool value) {
  if (!value || !HasTutorialRecord()) return;
  S().record->isCompleted = true;
  SaveToLoacl();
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
  S().record->step = step;
  SaveToLoacl();
  API_UpdateTutorialRecord();
}

void TutorialManager::StartTutorial() {
  S().record = TutorialRecord{};
  SaveToLoacl();
}

void TutorialManager::ReplaceTutorialRecord(const TutorialRecord& newRecord) {
  Clear();
  S().record = newRecord;
  SaveToLoacl();
}

void TutorialManager::API_UpdateTutorialRecord() {
  if (!HasTutorialRecord()) return;
  std::make_shared<API::API_UpdateTutorialRecord>(*S().record, nullptr)->Request(true);
}

void TutorialManager::SaveToLoacl() {
  if (!S().record) return;
  Engine::PlayerPrefs::SetString(PP_Key, TutorialRecord::EncodeToJson(*S().record).ToString());
  Engine::PlayerPrefs::Save();
}

void TutorialManager::Clear() { S().record.reset(); }

void TutorialManager::LostFocus() { RavikCommon::ButtonExBase::RestrictTarget = nullptr; }

void TutorialManager::InstallStateSource() {
  Ravik::GamePlay::TutorialStateSource::Set(std::make_shared<ManagerSource>());
}

}  // namespace Game
