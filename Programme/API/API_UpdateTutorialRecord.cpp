/*
 * Sends a tutorial record and, on success, stores the copy it sent as the user's; the answer's
 * content is not read.
 */
#include "Programme/API/API_UpdateTutorialRecord.h"

#include "combat/Core/Scripts/RuntimeData.h"

namespace API {

API_UpdateTutorialRecord::API_UpdateTutorialRecord(const Game::TutorialRecord& tutorialRecord,
                                                   std::function<void()> onComplete)
    : ProjectApiBase(), record_(tutorialRecord), onComplete_(std::move(onComplete)) {
  AddParam("tutorialRecord", Game::TutorialRecord::EncodeToJson(record_));
}

void API_UpdateTutorialRecord::OnSuccess(const Engine::JSONNode&) {
  // Set before the callback, which can therefore read the new record.
  Game::RuntimeData::UserData()->tutorialRecord = record_;
  if (onComplete_) onComplete_();
}

}  // namespace API
