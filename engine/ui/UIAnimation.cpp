/*
 * Animates UI values in two ways: tweens on a single property, and clips whose tracks name their
 * targets by text. UIClipPlayer advances a clip's time in Update, and Sample evaluates each track
 * at that time, finds its object and component and passes the value to SetAnimatedField. That
 * function walks the registered field list to the named field and writes into it. Play must have
 * picked a clip before Sample has an effect, and targets are looked up afresh on each sample.
 */
#include "engine/ui/UIAnimation.h"

#include <algorithm>
#include <cmath>

#include <cstdint>
#include <cstring>
#include <limits>
#include <typeindex>

#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/templates/Fields.h"
#include "engine/ui/Image.h"

namespace Engine {

namespace UITween {
Tweener Fade(Graphic* g, float to, float duration) {
  // The lambdas hold a bare pointer, so the tween must not outlive the graphic; SetTarget is what
  // links the two.
  return Tween::To([g] { return g->alpha(); }, [g](float a) { g->SetAlpha(a); }, to, duration).SetTarget(g);
}
Tweener Fade(CanvasGroup* group, float to, float duration) {
  return Tween::To([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, to, duration)
      .SetTarget(group);
}
Tweener ColorTo(Graphic* g, Color to, float duration) {
  return Tween::To([g] { return g->color(); }, [g](Color c) { g->SetColor(c); }, to, duration).SetTarget(g);
}
Tweener FillAmount(Image* image, float to, float duration) {
  return Tween::To([image] { return image->fillAmount(); }, [image](float v) { image->SetFillAmount(v); }, to,
                   duration)
      .SetTarget(image);
}
}  // namespace UITween

// Holds the first value before the first key and the last value after the last. Keys must be in
// rising time order, because the first key at or after t closes the segment. Keys (0, 0) and (2,
// 10) at t 0.5 give k 0.25 and the value 2.5. Two keys at one time make a jump: the earlier one
// counts at that exact time, the later one just after it.
float UIClipTrack::Evaluate(float t) const {
  if (keys.empty()) return 0;
  if (t <= keys.front().x) return keys.front().y;
  for (size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].x) {
      float span = keys[i].x - keys[i - 1].x;
      float k = span > 0 ? (t - keys[i - 1].x) / span : 1;
      return keys[i - 1].y + (keys[i].y - keys[i - 1].y) * k;
    }
  return keys.back().y;
}

const UIClip* UIClipPlayer::Find(std::string_view name) const {
  // With duplicate names the first clip wins.
  for (const UIClip& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

bool UIClipPlayer::Play(std::string_view name, float speed) {
  const UIClip* clip = Find(name);
  if (!clip) {
    Log::Warning("UIClipPlayer: no clip " + std::string(name) + " on " + gameObject()->name());
    return false;
  }
  // The name is kept, not the pointer, since `clips` is public and may change or reallocate
  // between frames; Sample and Update look the clip up again.
  current_ = clip->name;
  SetSpeed(speed);
  // Playing backwards starts at the end, and a negative length counts as 0.
  time_ = speed_ < 0 ? std::max(0.0f, clip->length) : 0;
  playing_ = true;
  // Applies the starting pose at once instead of leaving the old one until the next Update.
  Sample();
  return true;
}

void UIClipPlayer::SetTime(float t) {
  // The time is not clamped to the clip's length; beyond the keys Evaluate holds the end values.
  // Whether the clip is playing stays as it was.
  time_ = std::isfinite(t) ? t : 0;
  Sample();
}

namespace {

// The transform's animatable values as a record with a field list.
struct TransformValues {
  Vector2 anchoredPosition, sizeDelta;
  Vector3 localPosition, localScale, localEulerAngles;
  template <class V>
  void VisitFields(V& v) {
    v("anchoredPosition", anchoredPosition);
    v("sizeDelta", sizeDelta);
    v("localPosition", localPosition);
    v("localScale", localScale);
    v("localEulerAngles", localEulerAngles);
  }
};

// Index of a part name in a vector, colour or rect; -1 when it names none.
int PartIndex(FieldKind kind, std::string_view part) {
  static constexpr std::string_view xyzw[] = {"x", "y", "z", "w"}, rgba[] = {"r", "g", "b", "a"},
                                    rect[] = {"x", "y", "width", "height"};
  int count = kind == FieldKind::Vector2 ? 2 : kind == FieldKind::Vector3 ? 3 : kind == FieldKind::Vector4 ? 4 : 4;
  const std::string_view* names = kind == FieldKind::Color ? rgba : kind == FieldKind::Rect ? rect : xyzw;
  if (kind != FieldKind::Vector2 && kind != FieldKind::Vector3 && kind != FieldKind::Vector4 &&
      kind != FieldKind::Color && kind != FieldKind::Rect)
    return -1;
  for (int i = 0; i < count; ++i)
    if (names[i] == part) return i;
  return -1;
}

// Clamps before the cast, because converting a double outside the integer's range is undefined
// behaviour. For an unsigned 8-bit field 300 becomes 255 and -5 becomes 0. A double holds the
// limits of the widths used here, up to 32 bits, exactly.
template <class I>
void Store(void* field, double v) {
  constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<I>::max());
  *static_cast<I*>(field) = static_cast<I>(std::clamp(v, lo, hi));
}

bool WriteNumber(void* field, const FieldType& type, float value) {
  switch (type.kind) {
    case FieldKind::Float: *static_cast<float*>(field) = value; return true;
    case FieldKind::Double: *static_cast<double*>(field) = value; return true;
    case FieldKind::Bool: *static_cast<bool*>(field) = value >= 0.5f; return true;
    case FieldKind::Int: {
      // A NaN would pass through the clamp in Store, so non-finite values are refused here. Float
      // and double fields take them as they are.
      if (!std::isfinite(value)) return false;
      double r = std::round(static_cast<double>(value));  // rounded, kept inside the field's width
      switch (type.intSize) {
        case 1: type.intSigned ? Store<std::int8_t>(field, r) : Store<std::uint8_t>(field, r); return true;
        case 2: type.intSigned ? Store<std::int16_t>(field, r) : Store<std::uint16_t>(field, r); return true;
        case 4: type.intSigned ? Store<std::int32_t>(field, r) : Store<std::uint32_t>(field, r); return true;
        default: return false;  // 64-bit counters are not animated
      }
    }
    default: return false;
  }
}

// FieldWriter::Field reaches a part by its index times the size of a float, which needs these
// types to be floats without padding.
static_assert(sizeof(Vector4) == 4 * sizeof(float) && sizeof(Color) == 4 * sizeof(float) &&
              sizeof(Rect) == 4 * sizeof(float) && sizeof(Vector3) == 3 * sizeof(float));

// Walks a field list to the field a path names and writes the value there.
struct FieldWriter final : FieldSink {
  // `head` is the name wanted at this level and `rest` the path below it. For "color.a" the head
  // is "color" and the rest "a"; PartIndex gives 3, so the value goes 12 bytes into the colour.
  std::string_view head, rest;
  float value = 0;
  bool written = false;
  void Field(std::string_view name, void* field, const FieldType& type) override {
    // The first field with the name that takes the value ends the search; later fields are passed
    // over.
    if (written || name != head) return;
    if (rest.empty()) {
      written = WriteNumber(field, type, value);
      return;
    }
    size_t dot = rest.find('.');
    std::string_view next = rest.substr(0, dot);
    if (type.kind == FieldKind::Struct) {
      // A record that is null has no storage to write into, so the path counts as not found.
      if (!type.visit || (type.isNull && type.isNull(field))) return;
      FieldWriter inner;
      inner.head = next;
      inner.rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
      inner.value = value;
      type.visit(field, inner);
      written = inner.written;
      return;
    }
    // A part is a plain float with nothing below it, so a longer path such as "color.a.x" is
    // refused.
    int part = dot == std::string_view::npos ? PartIndex(type.kind, next) : -1;
    if (part < 0) return;
    std::memcpy(static_cast<char*>(field) + part * sizeof(float), &value, sizeof value);  // runs of floats
    written = true;
  }
};

bool Write(void* object, void (*visit)(void*, FieldSink&), std::string_view path, float value) {
  if (!visit || path.empty()) return false;
  FieldWriter w;
  size_t dot = path.find('.');
  w.head = path.substr(0, dot);
  w.rest = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  w.value = value;
  // Calls w.Field for the object's fields; `written` stays false if the path leads nowhere or to a
  // kind that can't be driven.
  visit(object, w);
  return w.written;
}

}  // namespace

bool SetAnimatedField(Transform* t, Component* c, std::string_view fieldPath, float value) {
  if (!t) return false;
  if (!c) {
    // The transform is changed through its setters, not in memory: its values are copied into a
    // record, the path is written there, and what differs from `before` is handed back.
    TransformValues v;
    auto* rt = t->IsRectTransform() ? static_cast<RectTransform*>(t) : nullptr;
    if (rt) {
      v.anchoredPosition = rt->anchoredPosition();
      v.sizeDelta = rt->sizeDelta();
    }
    v.localPosition = t->localPosition();
    v.localScale = t->localScale();
    v.localEulerAngles = t->localEulerAngles();
    TransformValues before = v;
    if (!Write(&v, &Fields::VisitThunk<TransformValues>, fieldPath, value)) return false;
    // A plain transform has no such values. The write above only reached the copy, so returning
    // here leaves the transform untouched.
    if (!rt && (fieldPath.starts_with("anchoredPosition") || fieldPath.starts_with("sizeDelta"))) return false;
    if (v.localPosition != before.localPosition) t->SetLocalPosition(v.localPosition);
    if (v.localScale != before.localScale) t->SetLocalScale(v.localScale);
    if (v.localEulerAngles != before.localEulerAngles) t->SetLocalEulerAngles(v.localEulerAngles);
    if (rt && v.sizeDelta != before.sizeDelta) rt->SetSizeDelta(v.sizeDelta);
    if (rt && v.anchoredPosition != before.anchoredPosition) rt->SetAnchoredPosition(v.anchoredPosition);
    return true;
  }
  // Looks up the object's actual class, not Component, so that fields of derived classes are
  // found. An unregistered class gives false.
  const ClassInfo* info = ClassRegistry::Find(std::type_index(typeid(*c)));
  // The cast to void* yields the start of the complete object, which the class's visitor needs.
  // With several bases, as in Text, a base pointer may have another address.
  if (!info || !Write(dynamic_cast<void*>(c), info->visitFields, fieldPath, value)) return false;
  // A graphic rebuilds its mesh; layouts read their inputs afresh every frame.
  if (auto* g = dynamic_cast<Graphic*>(c)) {
    // The value went straight into the field, past setters such as SetColor, so the dirty marks
    // must be set here.
    g->SetVerticesDirty();
    g->SetLayoutDirty();
  }
  return true;
}

void UIClipPlayer::WarnOnce(const UIClipTrack& track, const std::string& what) {
  // The key leaves out the message: a track that first lacks its object and later its component
  // warns only once. Without this a broken track would log on every frame.
  std::string key = current_ + "|" + track.path + "|" + track.component + "|" + track.field;
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.push_back(key);
  Log::Warning("UIClipPlayer: clip " + current_ + " on " + gameObject()->name() + ": " + what);
}

void UIClipPlayer::Sample() {
  const UIClip* clip = Find(current_);
  if (!clip) return;
  for (const UIClipTrack& track : clip->tracks) {
    Transform* t = track.path.empty() ? transform() : transform()->Find(track.path);
    if (!t) {
      WarnOnce(track, "no object " + track.path);
      continue;
    }
    Component* target = nullptr;
    if (!track.component.empty()) {
      const ClassInfo* want = ClassRegistry::Find(track.component);
      // An unregistered class name leaves `target` null and ends in the same warning as a missing
      // component.
      if (want)
        for (auto& c : t->gameObject()->components()) {
          const ClassInfo* ci = ClassRegistry::Find(std::type_index(typeid(*c)));
          // A component whose class derives from the wanted one matches too, and the first match
          // in component order is taken.
          if (ci && (ci->type == want->type ||
                     std::find(ci->bases.begin(), ci->bases.end(), want->type) != ci->bases.end())) {
            target = c.get();
            break;
          }
        }
      if (!target) {
        WarnOnce(track, "no component " + track.component + " on " + t->gameObject()->name());
        continue;
      }
    }
    if (!SetAnimatedField(t, target, track.field, track.Evaluate(time_)))
      WarnOnce(track, "no animatable field " + track.field + " on " +
                          (track.component.empty() ? std::string("the transform") : track.component));
  }
}

void UIClipPlayer::Start() {
  if (!playOnStart.empty()) Play(playOnStart);
}

void UIClipPlayer::Update() {
  if (!playing_) return;
  const UIClip* clip = Find(current_);
  // The clip may have been removed or renamed while playing; playback then stops without calling
  // onFinished.
  if (!clip) {
    playing_ = false;
    return;
  }
  float dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
  float length = std::max(0.0f, clip->length);
  time_ += dt * speed_;
  bool done = false;
  if (clip->loop && length > 0) {
    // fmod keeps the sign, so backward play needs the second step. With length 2, time 0.1 and a
    // step of -0.3, the time becomes -0.2 and then 1.8. A looping clip with a length above 0 never
    // finishes.
    time_ = std::fmod(time_, length);
    if (time_ < 0) time_ += length;
  } else if (time_ >= length || time_ <= 0) {
    time_ = std::clamp(time_, 0.0f, length);
    // The end depends on direction: a forward clip still at time 0 is not done, nor is a backward
    // one at its full length. At speed 0 a clip never finishes. A loop of length 0 also comes here
    // and ends on its first update at any other speed.
    done = (speed_ > 0 && time_ >= length) || (speed_ < 0 && time_ <= 0);
  }
  // Sampled after the clamp and before the callback, so the exact end pose is in place when
  // onFinished runs.
  Sample();
  if (done) {
    // Cleared before the callback, so a handler that calls Play leaves the new clip running.
    playing_ = false;
    if (onFinished) onFinished(current_);
  }
}

void RegisterUIAnimationClasses() { ClassRegistry::Register<UIClipPlayer>("Engine.UIClipPlayer"); }

}  // namespace Engine
