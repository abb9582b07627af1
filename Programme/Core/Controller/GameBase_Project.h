#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace Game {

// The scene root's part the requests use: the overlay shown while a request is waited for.
// More of the scene root (layers, covers, cameras) comes with the game core.
class GameBase_Project : public Engine::Component {
 public:
  Engine::Ref<Engine::GameObject> ApiLoadingRoot;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("ApiLoadingRoot", ApiLoadingRoot);
  }

  static GameBase_Project* Instance();
  static void ShowApiLoading();
  static void CloseApiLoading();
  // The overlay is up (also tracked without a scene root).
  static bool IsApiLoadingShown();

  void Awake() override;
  void OnDestroy() override;

 protected:
  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Game
