#pragma once
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenTypes.h"

namespace Engine {

// Steps the tweens of one world: Normal tweens before the components' Update, Late tweens
// after LateUpdate, Fixed tweens in every fixed step. The world owns it; its tweens end with it
// (killed without callbacks). Made on first use; boot code may Install it up front.
class TweenManager : public WorldSystem {
 public:
  explicit TweenManager(World& world) : world_(&world) { tweens_.reserve(64); }
  ~TweenManager() override;

  // The manager of the current world; made when missing if `create`. Null without a world.
  static TweenManager* Current(bool create = true);
  static TweenManager& Install(World& world);

  void Add(std::shared_ptr<detail::TweenCore> tween);

  void PreUpdate() override;
  void LateFrame() override;
  void FixedStep(float step) override;

  // Calls `action` on every live top-level tween for which `pred` holds; the count.
  template <class Pred, class Action>
  int ForEach(Pred&& pred, Action&& action);

  World& world() const { return *world_; }

 private:
  void Step(UpdateType type, float scaledDt, float unscaledDt);
  void Compact();
  static void ReportFailure(detail::TweenCore& tween);  // inside a catch block

  World* world_;
  std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
  int depth_ = 0;  // > 0 while walking tweens_ (no compaction then)
};

template <class Pred, class Action>
int TweenManager::ForEach(Pred&& pred, Action&& action) {
  ++depth_;
  int count = 0;
  const size_t n = tweens_.size();
  for (size_t i = 0; i < n; ++i) {
    detail::TweenCore* t = tweens_[i].get();
    if (!t->active || t->nested() || !pred(*t)) continue;
    try {
      action(*t);
    } catch (...) {
      ReportFailure(*t);
    }
    ++count;
  }
  --depth_;
  if (depth_ == 0) Compact();
  return count;
}

}  // namespace Engine
