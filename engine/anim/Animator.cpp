/*
 * Runs layered state machines over animation clips. A per-world pass steps each started, enabled
 * animator; per layer a step applies the queued jump, enters the state, advances normalized time,
 * fires clip events, calls the state behaviours and, unless a cross-fade is running, tests
 * transitions. The first layer's root motion then goes to the object's move handlers or, with none
 * and applyRootMotion on, to the transform. Layer and parameter arrays run parallel to the
 * controller's by index, so a controller swap or rebind asked for during a step waits until it
 * ends.
 */
#include "engine/anim/Animator.h"
#include "engine/anim/LegacyAnimation.h"
#include "engine/anim/TailAnimator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/anim/HeadLookAt.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/MessageArg.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/templates/Fields.h"

namespace Engine {

namespace {
// A step that jumps over more loops than this fires the events of the last ones only.
constexpr long kMaxEventLoopsPerStep = 256;

const std::vector<AnimatorControllerParameter>& NoParameters() {
  static const std::vector<AnimatorControllerParameter> none;
  return none;
}

std::string_view TypeName(AnimatorControllerParameterType type) { return EnumName(type); }

MessageArg ArgOf(const AnimationEvent& ev) {
  switch (ev.argument) {
    case AnimationEvent::Argument::String: return ev.stringParameter;
    case AnimationEvent::Argument::Float: return ev.floatParameter;
    case AnimationEvent::Argument::Int: return ev.intParameter;
    case AnimationEvent::Argument::None: break;
  }
  return {};
}

// Root displacement from the clip's start to raw normalized time n (loops add whole plays).
float Accumulated(const AnimationCurve& curve, const AnimationClip& clip, float n) {
  // A looping clip of length 2 moving evenly from 0 to 3, at n 2.25: two whole plays give 6, the
  // quarter play 0.75, together 6.75. Floor keeps frac between 0 and 1 for negative n too.
  float start = curve.Evaluate(0.0f);
  if (clip.loop) {
    float whole = std::floor(n);
    float frac = n - whole;
    return whole * (curve.Evaluate(clip.length) - start) + curve.Evaluate(frac * clip.length) - start;
  }
  return curve.Evaluate(std::clamp(n, 0.0f, 1.0f) * clip.length) - start;
}
}  // namespace

namespace detail {

// The world's animation pass: the animators of one world in creation order.
class AnimatorPass final : public WorldSystem {
 public:
  void Add(Animator* animator) { animators_.emplace_back(animator); }
  void PostUpdate() override { Run(false); }
  void FixedStep(float) override { Run(true); }

 private:
  void Run(bool fixedStep) {
    // By index over the animators known at the start: one made during the pass steps next time.
    const size_t n = animators_.size();
    // Destroyed animators are dropped after the walk, since erasing during it would shift the
    // entries still to come.
    bool gone = false;
    for (size_t i = 0; i < n; ++i) {
      if (Animator* a = animators_[i].get()) a->PassStep(fixedStep);
      else gone = true;
    }
    if (gone) std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
  }

  std::vector<Ref<Animator>> animators_;
};

}  // namespace detail

Animator::Animator() = default;
Animator::~Animator() = default;

// ---- set-up ----

void Animator::SetRuntimeAnimatorController(std::shared_ptr<const AnimatorController> c) {
  // The step in progress holds references into layers_ and its behaviours, so clearing them now
  // would leave those dangling. The last controller asked for wins.
  if (evaluating_) {
    pendingController_ = std::move(c);
    return;
  }
  controller_ = std::move(c);
  layers_.clear();
  params_.clear();
  warned_.clear();
  if (controller_) {
    layers_.resize(controller_->layers.size());
    for (size_t li = 0; li < layers_.size(); ++li) {
      const auto& def = controller_->layers[li];
      auto& run = layers_[li];
      // One list per state, at the state's own index; each animator gets its own behaviour
      // objects.
      run.behaviours.resize(def.states.size());
      for (size_t si = 0; si < def.states.size(); ++si) {
        for (const auto& entry : def.states[si].behaviours) {
          auto b = ClassRegistry::Create<StateMachineBehaviour>(entry.className);
          if (!b) {
            Log::Warning("Animator: unknown state behaviour \"" + entry.className + "\" on state \"" +
                         def.states[si].name + "\" skipped");
            continue;
          }
          if (entry.fields.Exists()) {
            std::vector<std::string> problems;
            Fields::RegisteredFromJson(*b, entry.fields, nullptr, &problems);
            for (const std::string& p : problems)
              Log::Warning("Animator: state behaviour \"" + entry.className + "\" on state \"" +
                           def.states[si].name + "\": " + p);
          }
          run.behaviours[si].push_back(std::move(b));
        }
      }
    }
  }
  // Sizes params_ to the controller and sets the default states; lookups by index rely on it.
  Rebind();
}

// Back to defaults: parameters, states, layer weights and queued jumps. No exit calls are made,
// and clearing entered makes the next step call OnStateEnter again.
void Animator::Rebind() {
  if (evaluating_) {
    rebindPending_ = true;
    return;
  }
  deltaPosition_ = Vector3::zero();
  deltaRotation_ = Quaternion::identity();
  if (!controller_) return;
  params_.assign(controller_->parameters.size(), {});
  for (size_t i = 0; i < params_.size(); ++i) {
    const auto& p = controller_->parameters[i];
    params_[i] = {p.defaultFloat, p.defaultInt, p.defaultBool};
  }
  for (size_t li = 0; li < layers_.size(); ++li) {
    const auto& def = controller_->layers[li];
    auto& run = layers_[li];
    run.current = Playing{def.defaultState};
    run.next = Playing{};
    run.entered = false;
    run.inTransition = false;
    run.transitionElapsed = run.transitionDuration = 0.0f;
    run.weight = def.defaultWeight;
    run.pending.reset();
  }
}

const Avatar* Animator::avatar() const {
  if (avatar_) return avatar_.get();
  return controller_ ? controller_->avatar.get() : nullptr;
}

bool Animator::isHuman() const {
  const Avatar* a = avatar();
  return a && a->isHuman();
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
  const Avatar* a = avatar();
  if (!a || !gameObject()) return nullptr;
  return a->FindBone(*transform(), bone);
}

// ---- life cycle ----

void Animator::ResolveAuthoredController() {
  // A controller set by code wins over the address. The address is noted before resolving, so one
  // that fails isn't looked up again at every step, while a changed one is.
  if (controller_ || controller.empty() || controller == resolvedAddress_) return;
  resolvedAddress_ = controller;  // asked once per address
  SetRuntimeAnimatorController(AnimatorController::Resolve(controller));
}

void Animator::Awake() {
  ResolveAuthoredController();
  World& world = gameObject()->world();
  auto* pass = world.GetSystem<detail::AnimatorPass>();
  if (!pass) pass = world.AddSystem<detail::AnimatorPass>();
  pass->Add(this);
}

// A disabled animator loses its progress: enabled again, it starts from the default states.
void Animator::OnDisable() { Rebind(); }

void Animator::PassStep(bool fixedStep) {
  if (!started() || !isActiveAndEnabled() || IsDestroyPending()) return;
  // The pass calls this from both the fixed step and the frame update; the test lets each animator
  // through in just the one its mode asks for.
  if ((updateMode == AnimatorUpdateMode::AnimatePhysics) != fixedStep) return;
  Step(updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void Animator::Update(float deltaTime) {
  // An event or behaviour that calls this during the step would advance the layers in the middle
  // of their own walk.
  if (evaluating_) {
    Warn("Update called from inside its own step; ignored");
    return;
  }
  Step(deltaTime);
}

// ---- parameters ----

void Animator::Warn(const std::string& text) const {
  Log::DiagWarning("Animator (" + (gameObject() ? name() : std::string("?")) + "): " + text);
}

int Animator::parameterCount() const { return controller_ ? static_cast<int>(controller_->parameters.size()) : 0; }

const std::vector<AnimatorControllerParameter>& Animator::parameters() const {
  return controller_ ? controller_->parameters : NoParameters();
}

const Animator::ParamValue* Animator::Param(int id, AnimatorControllerParameterType type, const char* op,
                                           bool orTrigger) const {
  // The key leaves out the operation, so SetFloat and GetFloat on the same missing hash warn once
  // between them. The type is shifted above the 32 hash bits to give a mismatch its own key.
  auto once = [&](std::int64_t key, const std::string& text) {
    if (warned_.insert(key).second) Warn(text);
  };
  if (!controller_) {
    once(std::int64_t(1) << 40, std::string(op) + ": no controller");
    return nullptr;
  }
  int idx = controller_->FindParameter(id);
  if (idx < 0) {
    once(id, std::string(op) + ": no parameter of hash " + std::to_string(id));
    return nullptr;
  }
  const auto& def = controller_->parameters[static_cast<size_t>(idx)];
  if (def.type != type && !(orTrigger && def.type == AnimatorControllerParameterType::Trigger)) {
    once((std::int64_t(static_cast<int>(type)) << 33) ^ static_cast<std::uint32_t>(id),
         std::string(op) + ": parameter \"" + def.name + "\" is a " + std::string(TypeName(def.type)));
    return nullptr;
  }
  return &params_[static_cast<size_t>(idx)];
}

Animator::ParamValue* Animator::Param(int id, AnimatorControllerParameterType type, const char* op) {
  // Shares the const lookup; the cast is allowed because the object itself isn't const here.
  // Triggers aren't accepted in place of bools, so SetBool can't raise one.
  return const_cast<ParamValue*>(std::as_const(*this).Param(id, type, op, false));
}

void Animator::SetFloat(int id, float value) {
  if (auto* p = Param(id, AnimatorControllerParameterType::Float, "SetFloat")) p->f = value;
}
float Animator::GetFloat(int id) const {
  auto* p = Param(id, AnimatorControllerParameterType::Float, "GetFloat", false);
  return p ? p->f : 0.0f;
}
void Animator::SetInteger(int id, int value) {
  if (auto* p = Param(id, AnimatorControllerParameterType::Int, "SetInteger")) p->i = value;
}
int Animator::GetInteger(int id) const {
  auto* p = Param(id, AnimatorControllerParameterType::Int, "GetInteger", false);
  return p ? p->i : 0;
}
void Animator::SetBool(int id, bool value) {
  if (auto* p = Param(id, AnimatorControllerParameterType::Bool, "SetBool")) p->b = value;
}
bool Animator::GetBool(int id) const {
  auto* p = Param(id, AnimatorControllerParameterType::Bool, "GetBool", true);
  return p && p->b;
}
void Animator::SetTrigger(int id) {
  // Stays raised until a transition that names it starts, ResetTrigger clears it or a rebind does.
  if (auto* p = Param(id, AnimatorControllerParameterType::Trigger, "SetTrigger")) p->b = true;
}
void Animator::ResetTrigger(int id) {
  if (auto* p = Param(id, AnimatorControllerParameterType::Trigger, "ResetTrigger")) p->b = false;
}

// ---- layers and queries ----

bool Animator::ValidLayer(int layer, const char* op) const {
  if (layer >= 0 && layer < static_cast<int>(layers_.size())) return true;
  Warn(std::string(op) + ": no layer " + std::to_string(layer));
  return false;
}

int Animator::layerCount() const { return static_cast<int>(layers_.size()); }

std::string Animator::GetLayerName(int layer) const {
  if (!ValidLayer(layer, "GetLayerName")) return {};
  return controller_->layers[static_cast<size_t>(layer)].name;
}

int Animator::GetLayerIndex(std::string_view layerName) const {
  return controller_ ? controller_->FindLayer(layerName) : -1;
}

float Animator::GetLayerWeight(int layer) const {
  if (!ValidLayer(layer, "GetLayerWeight")) return 0.0f;
  return layers_[static_cast<size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
  // Stored as given, without a clamp; a weight of 0 or less silences the clip events of layers
  // above the first.
  if (ValidLayer(layer, "SetLayerWeight")) layers_[static_cast<size_t>(layer)].weight = weight;
}

bool Animator::HasState(int layer, int stateID) const {
  if (!controller_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return false;
  return controller_->layers[static_cast<size_t>(layer)].FindState(stateID) >= 0;
}

const AnimatorState* Animator::StateOf(int index, const Playing& p) const {
  if (p.state < 0) return nullptr;
  return &controller_->layers[static_cast<size_t>(index)].states[static_cast<size_t>(p.state)];
}

float Animator::StateLength(int index, const Playing& p) const {
  const AnimatorState* st = StateOf(index, p);
  if (!st) return 0.0f;
  const AnimationClip* clip = controller_->ClipOf(*st);
  // A state without a clip counts as one second long, so its time still runs and exit times work.
  return clip ? clip->length : 1.0f;
}

float Animator::StateSpeedMultiplier(const AnimatorState& st) const {
  return st.speedParameterIndex >= 0 ? params_[static_cast<size_t>(st.speedParameterIndex)].f : 1.0f;
}

AnimatorStateInfo Animator::Info(int index, const Playing& p) const {
  AnimatorStateInfo info;
  const AnimatorState* st = StateOf(index, p);
  if (!st) return info;
  const AnimationClip* clip = controller_->ClipOf(*st);
  info.shortNameHash = st->nameHash;
  info.fullPathHash = st->fullPathHash;
  info.tagHash = st->tagHash;
  // Counts whole plays too: 2.25 is a quarter into the third.
  info.normalizedTime = p.time;
  info.length = clip ? clip->length : 1.0f;
  info.speed = st->speed;
  info.speedMultiplier = StateSpeedMultiplier(*st);
  info.loop = clip && clip->loop;
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (!ValidLayer(layer, "GetCurrentAnimatorStateInfo")) return {};
  return Info(layer, layers_[static_cast<size_t>(layer)].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (!ValidLayer(layer, "GetNextAnimatorStateInfo")) return {};
  const auto& run = layers_[static_cast<size_t>(layer)];
  return run.inTransition ? Info(layer, run.next) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
  if (!ValidLayer(layer, "IsInTransition")) return false;
  return layers_[static_cast<size_t>(layer)].inTransition;
}

// ---- jumps ----

void Animator::QueueJump(int stateHash, int layer, Jump jump, const char* what) {
  if (!controller_) {
    Warn(std::string(what) + ": no controller");
    return;
  }
  // A negative layer searches from the first layer up and takes the first that has the state.
  int first = layer < 0 ? 0 : layer;
  int last = layer < 0 ? static_cast<int>(layers_.size()) - 1 : layer;
  if (layer >= static_cast<int>(layers_.size())) {
    Warn(std::string(what) + ": no layer " + std::to_string(layer));
    return;
  }
  for (int li = first; li <= last; ++li) {
    int st = controller_->layers[static_cast<size_t>(li)].FindState(stateHash);
    if (st < 0) continue;
    jump.state = st;
    // One slot per layer: a later call before the next step replaces the earlier jump.
    layers_[static_cast<size_t>(li)].pending = jump;
    return;
  }
  Log::Warning("Animator (" + name() + "): " + what + ": no state of hash " + std::to_string(stateHash) +
               (layer < 0 ? std::string() : " on layer " + std::to_string(layer)));
}

void Animator::Play(int stateNameHash, int layer, float normalizedTime) {
  Jump j;
  // A time that isn't finite means: carry on if the state is already playing, else start it at 0.
  j.keepTime = !std::isfinite(normalizedTime);
  j.time = j.keepTime ? 0.0f : normalizedTime;
  QueueJump(stateNameHash, layer, j, "Play");
}

void Animator::CrossFade(int stateNameHash, float normalizedTransitionDuration, int layer,
                         float normalizedTimeOffset) {
  Jump j;
  j.crossFade = true;
  j.duration = std::max(0.0f, normalizedTransitionDuration);
  // A fraction of the state being left, turned into seconds when applied: 0.25 of a 2 second state
  // is 0.5 seconds.
  j.durationNormalized = true;
  j.time = std::isfinite(normalizedTimeOffset) ? normalizedTimeOffset : 0.0f;
  QueueJump(stateNameHash, layer, j, "CrossFade");
}

void Animator::CrossFadeInFixedTime(int stateNameHash, float fixedTransitionDuration, int layer,
                                    float fixedTimeOffset) {
  Jump j;
  j.crossFade = true;
  j.duration = std::max(0.0f, fixedTransitionDuration);
  j.time = std::isfinite(fixedTimeOffset) ? fixedTimeOffset : 0.0f;
  j.offsetInSeconds = true;
  QueueJump(stateNameHash, layer, j, "CrossFadeInFixedTime");
}

void Animator::ApplyJump(int index) {
  auto& run = layers_[static_cast<size_t>(index)];
  Jump j = *run.pending;
  // Emptied before any behaviour runs, so a jump queued from OnStateEnter or OnStateExit is kept
  // for the next step.
  run.pending.reset();
  Playing target{j.state};
  if (j.crossFade) {
    // Seconds become normalized time here, once the target is known: 0.5 seconds into a 2 second
    // state is 0.25.
    target.time = j.offsetInSeconds ? j.time / StateLength(index, target) : j.time;
    float seconds = j.durationNormalized ? j.duration * StateLength(index, run.current) : j.duration;
    // Without an entered state to fade from, or with no duration, the cross-fade falls through to
    // the plain cut below.
    if (run.entered && run.current.state >= 0 && seconds > 0.0f) {
      if (run.inTransition) {  // the running cross-fade ends now
        // Just the outgoing state exits; the incoming one has already been entered and becomes the
        // state to fade from.
        Exit(index, run.current);
        run.current = run.next;
      }
      target.prevTime = target.time;
      run.next = target;
      run.inTransition = true;
      run.transitionElapsed = 0.0f;
      run.transitionDuration = seconds;
      Enter(index, run.next);
      return;
    }
  } else if (j.keepTime) {
    if (run.current.state == j.state) return;  // already playing: carries on
    target.time = 0.0f;
  } else {
    target.time = j.time;
    if (run.entered && !run.inTransition && run.current.state == j.state) {
      run.current.time = run.current.prevTime = j.time;  // restart without a new entry
      // The new start is marked fresh so an event lying exactly on it fires.
      run.current.fresh = true;
      return;
    }
  }
  target.prevTime = target.time;
  if (!run.entered) {
    run.current = target;
    return;  // entered by the step
  }
  // During a cross-fade both states have been entered, so both exit before the target enters.
  Exit(index, run.current);
  if (run.inTransition) Exit(index, run.next);
  run.inTransition = false;
  run.next = Playing{};
  run.current = target;
  Enter(index, run.current);
}

// ---- behaviours ----

void Animator::Enter(int index, const Playing& p) {
  if (p.state < 0) return;
  AnimatorStateInfo info = Info(index, p);
  for (auto& b : layers_[static_cast<size_t>(index)].behaviours[static_cast<size_t>(p.state)])
    b->OnStateEnter(*this, info, index);
}

void Animator::Exit(int index, const Playing& p) {
  if (p.state < 0) return;
  AnimatorStateInfo info = Info(index, p);
  for (auto& b : layers_[static_cast<size_t>(index)].behaviours[static_cast<size_t>(p.state)])
    b->OnStateExit(*this, info, index);
}

void Animator::CallUpdate(int index, const Playing& p) {
  if (p.state < 0) return;
  auto& list = layers_[static_cast<size_t>(index)].behaviours[static_cast<size_t>(p.state)];
  if (list.empty()) return;
  AnimatorStateInfo info = Info(index, p);
  for (auto& b : list) b->OnStateUpdate(*this, info, index);
}

// ---- the step ----

void Animator::Advance(int index, Playing& p, float dt) {
  p.prevTime = p.time;
  const AnimatorState* st = StateOf(index, p);
  if (!st) return;
  // A 0.1 second step at speed 2 through a 0.5 second clip adds 0.4. A negative product plays
  // backwards.
  p.time += dt * st->speed * StateSpeedMultiplier(*st) / StateLength(index, p);
}

void Animator::FireEvents(int index, const Playing& p) {
  if (!fireEvents) return;
  if (index > 0 && !(layers_[static_cast<size_t>(index)].weight > 0.0f)) return;
  const AnimatorState* st = StateOf(index, p);
  const AnimationClip* clip = st ? controller_->ClipOf(*st) : nullptr;
  if (!clip || clip->events.empty()) return;
  float lo = p.prevTime, hi = p.time;
  if (hi < lo) return;
  // The start is left out and the end included, so an event at 0.4 fires in the step from 0.2 to
  // 0.4 and not again in 0.4 to 0.6. A fresh state includes its start, which no earlier step
  // covered.
  auto crossed = [&](float t) { return (p.fresh ? t >= lo : t > lo) && t <= hi; };
  AnimatorStateInfo info;
  bool haveInfo = false;
  auto fire = [&](const AnimationEvent& ev) {
    if (!haveInfo) {
      info = Info(index, p);
      haveInfo = true;
    }
    gameObject()->SendMessage(ev.functionName, ArgOf(ev));
    onAnimationEvent.Invoke(*this, ev, info);
  };
  if (!clip->loop) {
    for (const auto& ev : clip->events)
      if (crossed(ev.time)) fire(ev);
    return;
  }
  long kEnd = static_cast<long>(std::floor(hi));
  // Starts one loop early because an event at time 1 lies on the next whole number: at a fresh
  // start of 2.0, loop 1 yields it. From 0.9 to 2.1 loops 0 to 2 are tried, and an event at 0.5
  // fires once, at 1.5.
  long kStart = std::max(0L, static_cast<long>(std::floor(lo)) - 1);
  kStart = std::max(kStart, kEnd - kMaxEventLoopsPerStep);
  for (long k = kStart; k <= kEnd; ++k)
    for (const auto& ev : clip->events)
      if (crossed(static_cast<float>(k) + ev.time)) fire(ev);
}

// True when the exit time, if used, was crossed in this step and each condition holds; with
// neither it is true at once. Reverse play crosses nothing.
bool Animator::TransitionHolds(const AnimatorStateTransition& t, const Playing& p, bool fresh) const {
  if (t.hasExitTime) {
    float lo = p.prevTime, hi = p.time, e = t.exitTime;
    bool reached = false;
    if (e < 1.0f) {  // recurs at e, 1 + e, 2 + e, ...
      // Two candidates are enough: k is the last play whose mark isn't after lo, or 0, so the mark
      // just crossed is that one or the next. With e 0.75 and a step from 1.7 to 1.8, k is 0, and
      // 0.75 fails but 1.75 holds.
      float k = std::max(0.0f, std::floor(lo - e));
      for (int i = 0; i < 2 && !reached; ++i, k += 1.0f) {
        float at = k + e;
        reached = (fresh ? at >= lo : at > lo) && at <= hi;
      }
    } else {
      // From 1 up the mark is passed a single time, so the conditions must hold in that very step.
      reached = (fresh ? e >= lo : e > lo) && e <= hi;
    }
    if (!reached) return false;
  }
  for (const auto& c : t.conditions) {
    // A condition without a parameter blocks its transition, and StartTransition relies on this
    // when it indexes by it.
    if (c.parameterIndex < 0) return false;
    const auto& def = controller_->parameters[static_cast<size_t>(c.parameterIndex)];
    const ParamValue& v = params_[static_cast<size_t>(c.parameterIndex)];
    float number = def.type == AnimatorControllerParameterType::Float ? v.f
                   : def.type == AnimatorControllerParameterType::Int ? static_cast<float>(v.i)
                                                                      : (v.b ? 1.0f : 0.0f);
    bool truth = def.type == AnimatorControllerParameterType::Float ? v.f != 0.0f
                 : def.type == AnimatorControllerParameterType::Int ? v.i != 0
                                                                    : v.b;
    bool isInt = def.type == AnimatorControllerParameterType::Int;
    bool holds = false;
    switch (c.mode) {
      case AnimatorConditionMode::If: holds = truth; break;
      case AnimatorConditionMode::IfNot: holds = !truth; break;
      case AnimatorConditionMode::Greater: holds = number > c.threshold; break;
      case AnimatorConditionMode::Less: holds = number < c.threshold; break;
      case AnimatorConditionMode::Equals:
        // Ints are compared as ints, because a float can't hold every int above 16777216; the
        // threshold loses its fraction, so 2.7 is matched by 2.
        holds = isInt ? v.i == static_cast<int>(c.threshold) : number == c.threshold;
        break;
      case AnimatorConditionMode::NotEqual:
        holds = isInt ? v.i != static_cast<int>(c.threshold) : number != c.threshold;
        break;
    }
    if (!holds) return false;
  }
  return true;
}

void Animator::StartTransition(int index, const AnimatorStateTransition& t) {
  auto& run = layers_[static_cast<size_t>(index)];
  // Using a trigger lowers it, so one SetTrigger drives one transition; layers tested later in the
  // step no longer see it.
  for (const auto& c : t.conditions)
    if (controller_->parameters[static_cast<size_t>(c.parameterIndex)].type == AnimatorControllerParameterType::Trigger)
      params_[static_cast<size_t>(c.parameterIndex)].b = false;
  float seconds = t.hasFixedDuration ? t.duration : t.duration * StateLength(index, run.current);
  Playing target{t.destinationState, t.offset, t.offset, true};
  // With a duration the old state stays until StepLayer finishes the fade, and its exit call comes
  // then.
  if (seconds > 0.0f) {
    run.next = target;
    run.inTransition = true;
    run.transitionElapsed = 0.0f;
    run.transitionDuration = seconds;
    Enter(index, run.next);
  } else {
    Exit(index, run.current);
    run.current = target;
    Enter(index, run.current);
  }
}

bool Animator::TryTransitions(int index, bool fresh) {
  const auto& def = controller_->layers[static_cast<size_t>(index)];
  const auto& cur = layers_[static_cast<size_t>(index)].current;
  if (cur.state < 0) return false;
  // Any-state transitions go first and the first match in list order wins, so order in the
  // controller is priority.
  for (const auto& t : def.anyStateTransitions) {
    if (!t.canTransitionToSelf && t.destinationState == cur.state) continue;
    if (TransitionHolds(t, cur, fresh)) {
      StartTransition(index, t);
      return true;
    }
  }
  for (const auto& t : def.states[static_cast<size_t>(cur.state)].transitions) {
    if (TransitionHolds(t, cur, fresh)) {
      StartTransition(index, t);
      return true;
    }
  }
  return false;
}

void Animator::RootDelta(const Playing& p, Vector3& pos, float& yaw) const {
  pos = Vector3::zero();
  yaw = 0.0f;
  const AnimatorState* st = StateOf(0, p);
  const AnimationClip* clip = st ? controller_->ClipOf(*st) : nullptr;
  if (!clip || !clip->rootMotion.any()) return;
  const auto& rm = clip->rootMotion;
  // Subtracting two running totals carries across the loop seam: a clip moving 3 per play gives
  // 0.6 from 0.9 to 1.1.
  auto delta = [&](const AnimationCurve& c) { return Accumulated(c, *clip, p.time) - Accumulated(c, *clip, p.prevTime); };
  if (rm.hasPosition) pos = {delta(rm.positionX), delta(rm.positionY), delta(rm.positionZ)};
  if (rm.hasRotation) yaw = delta(rm.rotationY);
}

void Animator::StepLayer(int index, float dt, Vector3& rootPos, float& rootYaw) {
  auto& run = layers_[static_cast<size_t>(index)];
  if (controller_->layers[static_cast<size_t>(index)].states.empty()) return;
  // Applied before time moves on, so the new state already plays in this step.
  if (run.pending) ApplyJump(index);
  if (!run.entered) {
    run.entered = true;
    Enter(index, run.current);
  }

  // Read after the jump, so a cross-fade it began advances now, while one begun by a transition at
  // the end starts moving in the next step.
  bool crossFading = run.inTransition;
  Advance(index, run.current, dt);
  if (crossFading) Advance(index, run.next, dt);

  FireEvents(index, run.current);
  if (crossFading) FireEvents(index, run.next);
  CallUpdate(index, run.current);
  if (crossFading) CallUpdate(index, run.next);

  Vector3 curPos, nextPos;
  float curYaw = 0.0f, nextYaw = 0.0f;
  if (index == 0) {
    RootDelta(run.current, curPos, curYaw);
    if (crossFading) RootDelta(run.next, nextPos, nextYaw);
  }

  // Held back for the exit-time test at the end, then cleared: the mark is good for one step.
  bool fresh = run.current.fresh;
  run.current.fresh = false;
  run.next.fresh = false;

  if (crossFading) {
    run.transitionElapsed += dt;
    // A 0.25 second fade with 0.1 seconds elapsed has weight 0.4.
    float w = run.transitionDuration > 0.0f ? std::clamp(run.transitionElapsed / run.transitionDuration, 0.0f, 1.0f)
                                            : 1.0f;
    if (index == 0) {
      rootPos = Vector3::Lerp(curPos, nextPos, w);
      rootYaw = curYaw + (nextYaw - curYaw) * w;
    }
    if (run.transitionElapsed >= run.transitionDuration) {
      // OnStateEnter isn't repeated, as the incoming state was entered when the fade began; it
      // keeps the time it reached.
      Exit(index, run.current);
      run.current = run.next;
      run.next = Playing{};
      run.inTransition = false;
    }
    // Transitions aren't tested during a fade, nor in the step that ends it; a queued jump can
    // still cut in.
    return;
  }
  if (index == 0) {
    rootPos = curPos;
    rootYaw = curYaw;
  }
  TryTransitions(index, fresh);
}

void Animator::Step(float deltaTime) {
  if (evaluating_) return;
  ResolveAuthoredController();  // fields may be set after Awake
  if (!controller_) return;
  evaluating_ = true;
  float dt = deltaTime * speed;
  Vector3 rootPos = Vector3::zero();
  float rootYaw = 0.0f;
  for (int i = 0; i < static_cast<int>(layers_.size()); ++i) StepLayer(i, dt, rootPos, rootYaw);

  Transform* t = transform();
  // Root motion is in the object's own space; the rotation turns it to world space for handlers
  // and ApplyBuiltinRootMotion.
  deltaPosition_ = t->rotation() * rootPos;
  deltaRotation_ = Quaternion::Euler(0.0f, rootYaw, 0.0f);

  GameObject* go = gameObject();
  if (const unsigned version = go->componentsVersion(); version != handlersVersion_) {
    handlersVersion_ = version;
    handlerComponents_.clear();
    for (const auto& c : go->components())
      if (auto* h = dynamic_cast<AnimatorMoveHandler*>(c.get())) handlerComponents_.emplace_back(c.get(), h);
  }
  // The calls go through a fresh list of Refs, since a handler may destroy another one; those gone
  // by then are skipped.
  moveHandlers_.clear();
  for (const auto& [c, h] : handlerComponents_)
    if (!c->IsDestroyPending() && c->enabled()) moveHandlers_.emplace_back(Ref<Component>(c), h);
  // One enabled handler is enough to replace the built-in motion, whatever it does with the
  // deltas.
  bool handled = !moveHandlers_.empty();
  for (auto& [ref, h] : moveHandlers_)
    if (ref.get()) h->OnAnimatorMove(*this);
  moveHandlers_.clear();
  if (!handled && applyRootMotion) ApplyBuiltinRootMotion();
  // Cleared first, or the calls below would put themselves off again.
  evaluating_ = false;

  // A swap ends in a rebind, so a waiting rebind is covered by it. A waiting null controller is
  // applied too, since the test is for a request, not for a controller.
  if (pendingController_) {
    auto c = std::move(*pendingController_);
    pendingController_.reset();
    rebindPending_ = false;
    SetRuntimeAnimatorController(std::move(c));
  } else if (rebindPending_) {
    rebindPending_ = false;
    Rebind();
  }
}

void Animator::ApplyBuiltinRootMotion() {
  Transform* t = transform();
  if (!t) return;
  t->SetPosition(t->position() + deltaPosition_);
  // Multiplied on the right, so the turn is about the object's own up axis.
  t->SetRotation(t->rotation() * deltaRotation_);
}

// ---- registration ----

bool LegacyAnimation::Play() {
  // Keeps the playing flag and counts each accepted call, including repeats while playing; without
  // a clip nothing changes.
  if (clip.empty()) return false;
  isPlaying_ = true;
  ++playCount_;
  return true;
}

void RegisterAnimClasses() {
  ClassRegistry::Register<Animator>("Engine.Animator");
  ClassRegistry::Register<LegacyAnimation>("Engine.LegacyAnimation");
  ClassRegistry::Register<TailAnimator>("Engine.TailAnimator");
  ClassRegistry::Register<HeadLookAt>("Engine.HeadLookAt");
  // The look amount by message (the head look-at action event): a number, 0 to 100.
  ClassRegistry::RegisterMethod<HeadLookAt>("SetLookAmount", [](HeadLookAt& h, std::span<const MessageArg> args) {
    // A call without arguments, or with something that isn't a number, is ignored; a whole 50
    // becomes 50.0.
    if (args.empty()) return;
    if (const float* f = std::get_if<float>(&args[0])) h.SetAmount(*f);
    else if (const int* i = std::get_if<int>(&args[0])) h.SetAmount(static_cast<float>(*i));
  });
}

}  // namespace Engine
