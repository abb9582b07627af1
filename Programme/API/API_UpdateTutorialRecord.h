#pragma once
#include <functional>

#include "Programme/API/ProjectApiBase.h"
#include "Programme/Core/Scripts/TutorialRecord.h"

namespace API {

// Stores the tutorial record on the server; its success keeps the sent record as the user's.
class API_UpdateTutorialRecord : public ProjectApiBase {
 public:
  API_UpdateTutorialRecord(const Game::TutorialRecord& tutorialRecord, std::function<void()> onComplete);
  std::string GetApiPath() const override { return "/updateTutorialRecord"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  Game::TutorialRecord record_;
  std::function<void()> onComplete_;
};

}  // namespace API
