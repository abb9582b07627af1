/*
 * Tracks particle effects as a play state, a clock and a list of remaining lifetimes. Play, Stop,
 * Pause, Clear and Simulate fan out through ForFamily to this system and, on request, the active
 * objects below it. Step does the timed work: it settles a pending automatic play or stop, ages
 * old particles, emits new ones and detects the end, which FinishStop announces. A stop with clear
 * only sets stopPending_, so its event and stop action wait for the next Step.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace Engine {
namespace {
// Shortest cycle, so a zero duration cannot spin the step.
constexpr float kMinDuration = 0.05f;

// The systems of the active objects below t, depth first, each object's in component order.
template <class F>
void ForChildren(Transform* t, F& f) {
  for (int i = 0; i < t->childCount(); ++i) {
    GameObject* child = t->GetChild(i)->gameObject();
    // Skipping here prunes the whole branch, since the recursion below is not reached either.
    if (!child->activeInHierarchy()) continue;
    child->ForEachComponent<ParticleSystem>(f);
    ForChildren(child->transform(), f);
  }
}
}  // namespace

// Visits this one system first; other particle systems on the same object are not included. The
// functor is passed on by reference, so state it captures builds up over the whole walk.
template <class F>
void ParticleSystem::ForFamily(bool withChildren, F&& f) {
  f(this);
  if (withChildren) ForChildren(transform(), f);
}

void ParticleSystem::Play(bool withChildren) {
  ForFamily(withChildren, [](ParticleSystem* ps) { ps->PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  ForFamily(withChildren, [behavior](ParticleSystem* ps) { ps->StopSelf(behavior); });
}

void ParticleSystem::Pause(bool withChildren) {
  ForFamily(withChildren, [](ParticleSystem* ps) {
    ps->autoPlayed_ = false;
    if (ps->state_ == State::Playing) ps->state_ = State::Paused;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForFamily(withChildren, [](ParticleSystem* ps) { ps->particles_.clear(); });
}

void ParticleSystem::PlaySelf() {
  autoPlayed_ = false;
  // Resuming keeps the clock, the delay and emitting_. A system that was only running out its last
  // particles therefore goes on doing just that.
  if (state_ == State::Paused) {
    state_ = State::Playing;
    return;
  }
  if (state_ == State::Playing && emitting_) return;
  // From stopped, or restarting the emission of a system whose last particles still live.
  state_ = State::Playing;
  // Playing again before the next Step cancels the unannounced stop, so neither onStopped nor the
  // stop action follows from it.
  stopPending_ = false;
  emitting_ = true;
  delayElapsed_ = 0.0f;
  time_ = 0.0f;
  emitCarry_ = 0.0f;
  // The clamp keeps a negative limit from turning into a huge size_t and caps the memory taken up
  // front; larger limits grow on demand.
  particles_.reserve(static_cast<size_t>(std::clamp(main.maxParticles, 0, 1000)));
}

// With StopEmitting the state stays as it was: a playing system drains in Step and stops there,
// while a paused one keeps its particles frozen until it is resumed.
void ParticleSystem::StopSelf(ParticleSystemStopBehavior behavior) {
  autoPlayed_ = false;
  if (state_ == State::Stopped) return;
  emitting_ = false;
  if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) {
    particles_.clear();
    state_ = State::Stopped;
    stopPending_ = true;
  }
}

// Also drops a pending stop, so no event or stop action comes from the run that is thrown away.
void ParticleSystem::ResetSilently() {
  state_ = State::Stopped;
  emitting_ = false;
  stopPending_ = false;
  autoPlayed_ = false;
  time_ = 0.0f;
  delayElapsed_ = 0.0f;
  emitCarry_ = 0.0f;
  particles_.clear();
}

void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  // A burst on a stopped system runs with emitting_ off: no cycle starts, and Step stops the
  // system once the burst has died.
  if (state_ == State::Stopped) {
    state_ = State::Playing;
    emitting_ = false;
    stopPending_ = false;
  }
  autoPlayed_ = false;
  AddParticles(main.startLifetime, count);
}

// A lifetime of zero or less means the particle was born and died within the same step, so it is
// not stored. The limit cuts the rest: with maxParticles 1000 and 995 alive, a request for 20 adds
// 5.
void ParticleSystem::AddParticles(float lifeLeft, int count) {
  if (lifeLeft <= 0.0f) return;
  const int room = std::max(0, main.maxParticles - particleCount());
  for (int i = 0; i < std::min(count, room); ++i) particles_.push_back(lifeLeft);
}

void ParticleSystem::Age(float dt) {
  if (dt <= 0.0f) return;
  for (float& life : particles_) life -= dt;
  std::erase_if(particles_, [](float life) { return life <= 0.0f; });
}

void ParticleSystem::Simulate(float seconds, bool withChildren, bool restart) {
  ForFamily(withChildren, [seconds, restart](ParticleSystem* ps) {
    if (restart) ps->ResetSilently();
    if (ps->state_ != State::Playing) ps->PlaySelf();
    ps->Step(std::max(0.0f, seconds));
    // A system that ended during the step stays Stopped instead of becoming Paused.
    if (ps->state_ == State::Playing) ps->state_ = State::Paused;
  });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  auto alive = [](const ParticleSystem* ps) {
    // Paused systems count as alive too, as long as they emit or hold particles.
    return ps->state_ != State::Stopped && (ps->emitting_ || !ps->particles_.empty());
  };
  if (alive(this)) return true;
  if (!withChildren) return false;
  bool any = false;
  auto visit = [&](const ParticleSystem* ps) { any = any || alive(ps); };
  ForChildren(transform(), visit);
  return any;
}

void ParticleSystem::OnEnable() {
  if (main.playOnAwake && state_ == State::Stopped) {
    PlaySelf();
    // Must follow PlaySelf, which clears the flag.
    autoPlayed_ = true;
  }
}

void ParticleSystem::OnDisable() { ResetSilently(); }

void ParticleSystem::Update() {
  Step(main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void ParticleSystem::Step(float frameTime) {
  if (autoPlayed_) {
    // The activation played it before the object's fields were all set: honour the setting.
    autoPlayed_ = false;
    if (!main.playOnAwake) {
      ResetSilently();
      return;
    }
  }
  if (stopPending_) {
    // Cleared before the callbacks run, so a new stop requested by a listener keeps its own
    // pending flag.
    stopPending_ = false;
    FinishStop();
    return;
  }
  if (state_ != State::Playing) return;

  // Negative time or speed counts as zero. Such a step ages and emits nothing but still reaches
  // the end check below, so a cleared system that no longer emits stops even then.
  float run = std::max(0.0f, frameTime) * std::max(0.0f, main.simulationSpeed);
  // Existing particles age before new ones are added, because new ones get their share of the
  // frame deducted at birth.
  Age(run);
  const float duration = std::max(kMinDuration, main.duration);
  const float lifetime = main.startLifetime;
  if (emitting_ && run > 0.0f) {
    // The delay uses up only its part of the frame. With a delay of 0.5 and steps of 0.2, the
    // third step spends 0.1 waiting and emits for the other 0.1.
    const float delayLeft = main.startDelay - delayElapsed_;
    if (delayLeft > 0.0f) {
      const float used = std::min(run, delayLeft);
      delayElapsed_ += used;
      run -= used;
    }
    // Whole cycles older than a lifetime leave nothing visible behind.
    if (main.loop && run > duration + lifetime + duration) {
      // Skipping whole cycles leaves time_ valid and bounds the loop below after a long step. With
      // duration 1, lifetime 2 and run 10, skip is 7 and the last 3 seconds are played out.
      const float skip = std::floor((run - lifetime - duration) / duration) * duration;
      run -= skip;
    }
    while (emitting_ && run > 0.0f) {
      // A segment ends at the frame's end or the cycle's end, whichever is first. At time_ 0.9 of
      // a 1 second cycle, a 0.3 step gives a 0.1 segment, and its particles start with lifetime
      // minus the remaining 0.2.
      const float segment = std::min(run, duration - time_);
      run -= segment;
      time_ += segment;
      if (emission.enabled && emission.rateOverTime > 0.0f) {
        // The fraction carries over, so low rates still emit at short steps: 10 per second over
        // 0.016 adds 0.16, giving one particle on the seventh step and leaving 0.12.
        emitCarry_ += emission.rateOverTime * segment;
        const int whole = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(whole);
        // Born over the segment; counted as born at its end (what is left of the frame ages them).
        AddParticles(lifetime - run, whole);
      }
      if (time_ >= duration) {
        if (main.loop) {
          time_ = 0.0f;
        } else {
          // Holds the clock at the end and leaves the loop through emitting_. A leftover fraction
          // becomes one more particle: 1.25 seconds at 10 per second gives 12, then a thirteenth
          // from the remaining 0.5.
          time_ = duration;
          emitting_ = false;
          // The emitter runs to the end of its duration: the last particle is born there.
          if (emission.enabled && emission.rateOverTime > 0.0f && emitCarry_ > 0.0f) AddParticles(lifetime - run, 1);
          emitCarry_ = 0.0f;
        }
      }
    }
  }
  if (!emitting_ && particles_.empty()) {
    // Set before the callbacks, so listeners see a stopped system and can start it again.
    state_ = State::Stopped;
    FinishStop();
  }
}

void ParticleSystem::FinishStop() {
  onStopped.Invoke(*this);
  GameObject* go = gameObject();
  switch (main.stopAction) {
    case ParticleSystemStopAction::None:
      break;
    case ParticleSystemStopAction::Disable:
      go->SetActive(false);
      break;
    case ParticleSystemStopAction::Destroy:
      go->world().Destroy(go);
      break;
    case ParticleSystemStopAction::Callback:
      // By index: a receiver may add components while it is called.
      for (size_t i = 0; i < go->components().size(); ++i) {
        Component* c = go->components()[i].get();
        if (c->IsDestroyPending()) continue;
        if (auto* receiver = dynamic_cast<IParticleSystemStoppedReceiver*>(c)) receiver->OnParticleSystemStopped();
      }
      break;
  }
}

}  // namespace Engine
