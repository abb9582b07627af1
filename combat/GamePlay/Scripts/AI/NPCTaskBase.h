#pragma once
#include <functional>
#include <memory>

#include "engine/bt/Task.h"
#include "engine/bt/Variables.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace Ravik::GamePlay {

class CharacterBase;
class NPCControl;

// A tree variable holding the tree's NPC; trees declare it as "npc".
class SharedNPCControl : public Engine::Bt::SharedValue<Engine::Ref<NPCControl>> {
 public:
  using Extends = Engine::Extends<SharedNPCControl, Engine::Bt::SharedValue<Engine::Ref<NPCControl>>>;
  static std::unique_ptr<SharedNPCControl> From(NPCControl* npc) {
    auto v = std::make_unique<SharedNPCControl>();
    v->value = npc;
    return v;
  }
};

// The NPC of a task's tree: the cached variable while it holds one, else the tree's "npc"
// variable looked up again (none without one).
NPCControl* ResolveNPC(const Engine::Bt::Task& task, SharedNPCControl*& cache);

class NPCAction : public Engine::Bt::Action {
 public:
  using Extends = Engine::Extends<NPCAction, Engine::Bt::Action>;
  NPCControl* NPC() { return ResolveNPC(*this, _npc); }

 protected:
  SharedNPCControl* _npc = nullptr;
};

class NPCConditional : public Engine::Bt::Conditional {
 public:
  using Extends = Engine::Extends<NPCConditional, Engine::Bt::Conditional>;
  NPCControl* NPC() { return ResolveNPC(*this, _npc); }

 protected:
  SharedNPCControl* _npc = nullptr;
};

class NPCComposite : public Engine::Bt::Composite {
 public:
  NPCControl* NPC() { return ResolveNPC(*this, _npc); }

 protected:
  SharedNPCControl* _npc = nullptr;
};

// A task's per-frame step on its NPC's extra update event. The subscription is made once per
// NPC and kept; Start and Stop only switch the step on and off, so a task that starts and ends
// every few frames allocates nothing. The subscription goes with the task.
class NPCFrameStep {
 public:
  using Step = std::function<void(CharacterBase*)>;
  NPCFrameStep() = default;
  NPCFrameStep(const NPCFrameStep&) = delete;
  NPCFrameStep& operator=(const NPCFrameStep&) = delete;
  ~NPCFrameStep() { Detach(); }

  // `step` is taken on the first start for an NPC only.
  void Start(CharacterBase* character, Step step);
  void Stop() { active_ = false; }
  bool active() const { return active_; }

 private:
  void Detach();
  Engine::Ref<CharacterBase> owner_;
  Engine::Event<CharacterBase*>::Token token_ = 0;
  Step step_;
  bool active_ = false;
};

}  // namespace Ravik::GamePlay
