#pragma once
#include <functional>
#include <utility>

#include "GeneralModule/View/DialogSystem/Dialog.h"
#include "Programme/API/ProjectApiBase.h"
#include "Programme/Core/Controller/TutorialManager.h"
#include "Programme/Core/Scripts/Translate.h"
#include "engine/json/JSONNode.h"

namespace Game {

// A request of a set-up step that must finish: a server refusal shows its message with a Retry
// that runs the step again (the codes that restart the game or send to the store keep their own
// dialogs; a lost connection keeps the request layer's Retry, which resends).
template <class Request>
class HomeRetrying : public Request {
 public:
  template <class... Args>
  explicit HomeRetrying(std::function<void()> retry, Args&&... args)
      : Request(std::forward<Args>(args)...), retry_(std::move(retry)) {}

 protected:
  void OnErrorCodeRecevied(int code, const Engine::JSONNode& json) override {
    if (API::ProjectApiBase::ResultCodeTerm(code)) {
      API::ProjectApiBase::OnErrorCodeRecevied(code, json);
      return;
    }
    TutorialManager::LostFocus();
    const Engine::JSONNode data = json["data"];
    const std::string key = data.IsString() || data.IsNumber() || data.IsBool() ? data.Value() : data.ToString();
    DialogSystem::DialogSetting setting;
    setting.content = Translate::T("ServerErrorMessage/" + key);
    setting.haveExitButton = false;
    setting.AddButton(Translate::T("Dialog/Retry"), retry_, true, 2);
    DialogSystem::DialogController::Show(setting);
  }

 private:
  std::function<void()> retry_;
};

// Sends the request `make(retry)` builds (null: nothing); its Retry builds and sends a new one.
// The retry lives in the request in flight only, so nothing keeps itself alive.
template <class Make>
void SendRetrying(Make make) {
  if (auto request = make(std::function<void()>([make] { SendRetrying(make); }))) request->Request(true);
}

}  // namespace Game
