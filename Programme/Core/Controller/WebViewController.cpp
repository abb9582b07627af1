/*
 * Lays a template object of the game's own over the UI and has the platform open the page, with
 * one shared state for the object, the open flag and the close callback. Show fills that state
 * before it opens the page, and Close empties it before it calls back.
 */
#include "Programme/Core/Controller/WebViewController.h"

#include "GeneralModule/Scripts/ResourcesController.h"
#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "Programme/Core/Controller/GameBase_Project.h"
#include "Programme/Core/Scripts/Translate.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Singletons.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Game {

namespace {
struct State {
  Engine::Ref<Engine::GameObject> view;
  bool open = false;
  std::function<void()> onClose;
};
State& S() {
  static State s = [] {
    Engine::Singletons::Register([] { S() = State{}; });
    return State{};
  }();
  return s;
}

void DestroyView() {
  if (S().view) Engine::Destroy(S().view.get());
  S().view = nullptr;
}

// Prefers the top layer and falls back to the UI root; without a GameBase the view gets no parent.
Engine::Transform* Parent() {
  GameBase* root = GameBase::Instance();
  if (!root) return nullptr;
  if (root->onTopLayer_T) return root->onTopLayer_T.get();
  return root->UIRoot_T.get();
}
}  // namespace

void WebViewController::Show(const std::string& url, std::function<void()> onClose) {
  if (S().open) {
    // The page before is replaced without its close callback.
    DestroyView();
    Engine::Platform::CloseWebView();
    S().open = false;
    S().onClose = nullptr;
  }
  Engine::GameObject* go = RavikCommon::ResourcesController::Create(TemplatePath, Parent());
  // A template that does not load is only logged: the page still opens, and IsOpen is true while
  // webView is null.
  if (!go) Engine::Log::Error(std::string("WebViewController: the template ") + TemplatePath + " did not load");
  S().view = go;
  S().open = true;
  S().onClose = std::move(onClose);
  if (go) {
    if (auto* rt = dynamic_cast<Engine::RectTransform*>(go->transform())) {
      // Corner anchors with a zero size delta stretch the view over its whole parent.
      rt->SetAnchorMin({0, 0});
      rt->SetAnchorMax({1, 1});
      rt->SetSizeDelta({0, 0});
      rt->SetAnchoredPosition({0, 0});
    }
    if (Engine::Transform* t = go->transform()->Find("Bar/Address"))
      if (auto* text = t->gameObject()->GetComponent<Engine::Text>()) text->SetText(url);
    if (Engine::Transform* t = go->transform()->Find("Bar/Close")) {
      if (auto* button = t->gameObject()->GetComponent<RavikCommon::ButtonEx>()) {
        button->Setup([] { Close(); });
        if (Engine::Transform* label = t->Find("Label"))
          if (auto* text = label->gameObject()->GetComponent<Engine::Text>()) text->SetText(Translate::T("WebView/Close"));
      }
    }
  }
  Engine::Platform::OpenWebView(url);
}

void WebViewController::Close() {
  if (!S().open) return;
  // The callback is taken out and the state cleared before it runs, because it may call Show;
  // clearing afterwards would wipe the new page's state. A repeated Close stops at the open check,
  // so the callback runs once.
  std::function<void()> onClose = std::move(S().onClose);
  S().onClose = nullptr;
  S().open = false;
  DestroyView();
  Engine::Platform::CloseWebView();
  if (onClose) onClose();
}

bool WebViewController::IsOpen() { return S().open; }

Engine::GameObject* WebViewController::webView() { return S().view.get(); }

}  // namespace Game
