#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/core/Event.h"
#include "engine/render/Renderer.h"

namespace Engine {

class ParticleSystem;

enum class ParticleSystemStopAction { None, Disable, Destroy, Callback };
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

template <>
struct EnumNames<ParticleSystemStopAction> {
  static constexpr std::pair<ParticleSystemStopAction, std::string_view> entries[] = {
      {ParticleSystemStopAction::None, "None"},
      {ParticleSystemStopAction::Disable, "Disable"},
      {ParticleSystemStopAction::Destroy, "Destroy"},
      {ParticleSystemStopAction::Callback, "Callback"}};
};

// Implemented by components that want to hear when a particle system on their own object
// stops. Called only when that system's stop action is Callback.
class IParticleSystemStoppedReceiver {
 public:
  virtual ~IParticleSystemStoppedReceiver() = default;
  virtual void OnParticleSystemStopped() = 0;
};

// Headless particle system: keeps the play state, the playback clock and a count of live
// particles (one lifetime each), so effects start, run out and stop as they would on screen.
//
// Time runs with the scaled frame time (or unscaled with main.useUnscaledTime) times
// main.simulationSpeed. After main.startDelay the system emits for main.duration; a looping
// one starts the next cycle, a non-looping one stops emitting and stops once its last
// particles have lived main.startLifetime (so after duration + startLifetime when it emitted
// to the end). The stop action applies in the step that finds the system stopped (for a
// Stop with clear, the next step): Disable
// deactivates the object, Destroy destroys it, Callback calls OnParticleSystemStopped on
// every IParticleSystemStoppedReceiver of the object. onStopped is raised on every stop,
// whatever the stop action.
//
// Activation plays a main.playOnAwake system at once; when playOnAwake is switched off later
// in the same frame (fields set after the component was added), the first step takes the
// play back silently.
class ParticleSystem : public Component {
 public:
  using Extends = Engine::Extends<ParticleSystem, Component>;
  struct MainModule {
    float duration = 5.0f;
    bool loop = true;
    float startLifetime = 5.0f;
    float startDelay = 0.0f;
    float simulationSpeed = 1.0f;
    ParticleSystemStopAction stopAction = ParticleSystemStopAction::None;
    bool playOnAwake = true;
    bool useUnscaledTime = false;
    int maxParticles = 1000;
    Color startColor = Color::white();
    float startSize = 1.0f;
    float startSpeed = 5.0f;
    // The gravity modifier as two constants (a value between them per particle).
    float gravityModifierMin = 0.0f;
    float gravityModifierMax = 0.0f;
  };
  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10.0f;  // particles per second
  };
  struct ShapeModule {
    Ref<SkinnedMeshRenderer> skinnedMeshRenderer;  // emits from this mesh when set
  };

  MainModule main;
  EmissionModule emission;
  ShapeModule shape;

  // Starts (or resumes when paused). A playing system is left as it is.
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true,
            ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  // Removes the live particles; a system that no longer emits then stops.
  void Clear(bool withChildren = true);
  // Emits `count` particles now (they live main.startLifetime).
  void Emit(int count);
  // Restarts (when restart) and fast-forwards `seconds`, leaving the system paused.
  void Simulate(float seconds, bool withChildren = true, bool restart = true);

  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  bool isStopped() const { return state_ == State::Stopped; }
  bool isEmitting() const { return state_ == State::Playing && emitting_; }
  // Has live particles or will emit more (with its children when withChildren).
  bool IsAlive(bool withChildren = true) const;
  // Playback position in the current cycle, 0..duration.
  float time() const { return time_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }

  Event<ParticleSystem&> onStopped;

  // Advances by `dt` seconds of the system's clock (before simulationSpeed). Update calls it
  // with the frame time; tests and tools may call it directly.
  void Step(float dt);

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("duration", main.duration);
    v("looping", main.loop);
    v("startLifetime", main.startLifetime);
    v("startDelay", main.startDelay);
    v("simulationSpeed", main.simulationSpeed);
    v("stopAction", main.stopAction);
    v("playOnAwake", main.playOnAwake);
    v("useUnscaledTime", main.useUnscaledTime);
    v("maxParticles", main.maxParticles);
    v("startColor", main.startColor);
    v("startSize", main.startSize);
    v("startSpeed", main.startSpeed);
    v("gravityModifierMin", main.gravityModifierMin);
    v("gravityModifierMax", main.gravityModifierMax);
    v("emissionEnabled", emission.enabled);
    v("rateOverTime", emission.rateOverTime);
  }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  enum class State { Stopped, Playing, Paused };
  // Calls f with this system and, withChildren, every system of the active objects below it,
  // walking the hierarchy in place (playing or stopping allocates nothing).
  template <class F>
  void ForFamily(bool withChildren, F&& f);
  void PlaySelf();
  void StopSelf(ParticleSystemStopBehavior behavior);
  void ResetSilently();
  void Age(float dt);
  void AddParticles(float lifeLeft, int count);
  void FinishStop();

  State state_ = State::Stopped;
  bool emitting_ = false;
  bool stopPending_ = false;  // stopped by Stop with clear; stop action not yet applied
  bool autoPlayed_ = false;   // played by activation and not touched since
  float delayElapsed_ = 0.0f;
  float time_ = 0.0f;
  float emitCarry_ = 0.0f;
  std::vector<float> particles_;  // remaining life of each live particle
};

// Draws a particle system; its materials are the effect's.
class ParticleSystemRenderer : public Renderer {
 public:
  using Extends = Engine::Extends<ParticleSystemRenderer, Renderer>;
};

}  // namespace Engine
