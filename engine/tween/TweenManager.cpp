/*
 * Steps the tweens of one world and drops those that are done. The frame hooks call Step with
 * their update type, which advances the matching tweens and kills one whose callback throws.
 * Compact then removes dead tweens and those a sequence has taken over. depth_ counts the walks in
 * progress, ForEach included, and holds removal back until the outermost has ended.
 */
#include "engine/tween/TweenManager.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/tween/TweenCore.h"

namespace Engine {

TweenManager::~TweenManager() {
  for (auto& t : tweens_) {
    t->KillSilently();
    t->Release();
    t->manager = nullptr;
  }
  tweens_.clear();
}

TweenManager* TweenManager::Current(bool create) {
  World* world = World::Current();
  if (!world) return nullptr;
  if (auto* m = world->GetSystem<TweenManager>()) return m;
  if (!create) return nullptr;
  return world->AddSystem<TweenManager>(*world);
}

TweenManager& TweenManager::Install(World& world) {
  if (auto* m = world.GetSystem<TweenManager>()) return *m;
  return *world.AddSystem<TweenManager>(world);
}

void TweenManager::Add(std::shared_ptr<detail::TweenCore> tween) {
  tween->manager = this;
  tweens_.push_back(std::move(tween));
}

void TweenManager::PreUpdate() {
  const auto& c = world_->clock();
  Step(UpdateType::Normal, c.deltaTime, c.unscaledDeltaTime);
}

void TweenManager::LateFrame() {
  const auto& c = world_->clock();
  Step(UpdateType::Late, c.deltaTime, c.unscaledDeltaTime);
}

void TweenManager::FixedStep(float step) { Step(UpdateType::Fixed, step, step); }

void TweenManager::Step(UpdateType type, float scaledDt, float unscaledDt) {
  ++depth_;
  // Tweens made by callbacks during this walk wait for the next step.
  const size_t n = tweens_.size();
  // Indexed because a callback may Add a tween and reallocate tweens_.
  for (size_t i = 0; i < n; ++i) {
    detail::TweenCore* t = tweens_[i].get();
    if (!t->active || t->nested() || !t->playing || t->complete || t->updateType != type) continue;
    try {
      t->Update(t->ignoreTimeScale ? unscaledDt : scaledDt);
    } catch (...) {
      ReportFailure(*t);
    }
  }
  --depth_;
  // An inner walk must not erase entries the outer one is still indexing.
  if (depth_ == 0) Compact();
}

void TweenManager::ReportFailure(detail::TweenCore& tween) {
  try {
    // Rethrows the current exception to reach its message; outside a catch block this would
    // terminate.
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("Tween: a callback failed, the tween is killed: ") + e.what());
  } catch (...) {
    Log::Error("Tween: a callback failed, the tween is killed");
  }
  tween.KillSilently();
}

void TweenManager::Compact() {
  std::erase_if(tweens_, [](const std::shared_ptr<detail::TweenCore>& t) {
    // Dropped without Release, as its functions are still needed.
    if (t->nested()) return true;  // its sequence holds it
    if (t->active) return false;
    t->Release();
    t->manager = nullptr;
    return true;
  });
}

}  // namespace Engine
