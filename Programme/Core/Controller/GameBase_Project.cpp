#include "Programme/Core/Controller/GameBase_Project.h"

#include "engine/core/Singletons.h"

namespace Game {

namespace {
struct State {
  GameBase_Project* instance = nullptr;
  bool apiLoadingShown = false;
};
State& S() {
  static State s = [] {
    Engine::Singletons::Register([] { S() = State{}; });
    return State{};
  }();
  return s;
}
}  // namespace

GameBase_Project* GameBase_Project::Instance() { return S().instance; }

void GameBase_Project::ShowApiLoading() {
  S().apiLoadingShown = true;
  if (auto* self = Instance(); self && self->ApiLoadingRoot) self->ApiLoadingRoot->SetActive(true);
}

void GameBase_Project::CloseApiLoading() {
  S().apiLoadingShown = false;
  if (auto* self = Instance(); self && self->ApiLoadingRoot) self->ApiLoadingRoot->SetActive(false);
}

bool GameBase_Project::IsApiLoadingShown() { return S().apiLoadingShown; }

void GameBase_Project::Awake() { S().instance = this; }

void GameBase_Project::OnDestroy() {
  if (S().instance == this) S().instance = nullptr;
}

}  // namespace Game
