#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/tween/Tween.h"

namespace Engine {

class CanvasGroup;
class Transform;
class Graphic;
class Image;

// Tween shortcuts for the UI; each tween targets the component (killed with it).
namespace UITween {
Tweener Fade(Graphic* g, float to, float duration);
Tweener Fade(CanvasGroup* group, float to, float duration);
Tweener ColorTo(Graphic* g, Color to, float duration);
Tweener FillAmount(Image* image, float to, float duration);
}  // namespace UITween

// One animated field of a clip: a child's path ("" this object), the registered class of the
// component ("Engine.Image"; "" the transform) and a field of that class's field list, with "."
// into nested records and into the parts of vectors and colours ("fillAmount", "color.a",
// "alpha"). The transform offers "anchoredPosition", "sizeDelta", "localPosition",
// "localScale" and "localEulerAngles". Number, integer and bool fields (true from 0.5) can be
// driven. Keys are (time, value) pairs with straight lines between them.
struct UIClipTrack {
  std::string path;
  std::string component;
  std::string field;
  std::vector<Vector2> keys;
  template <class V>
  void VisitFields(V& v) {
    v("path", path);
    v("component", component);
    v("field", field);
    v("keys", keys);
  }
  float Evaluate(float t) const;
};

// Writes `value` into the field at `fieldPath` of `component` (its registered class's field
// list) or, for a null component, of the transform's animatable values. False, and nothing
// written, when there is no such field or it is not a number, integer or bool.
bool SetAnimatedField(Transform* transform, Component* component, std::string_view fieldPath, float value);

struct UIClip {
  std::string name;
  float length = 1;
  bool loop = false;
  std::vector<UIClipTrack> tracks;
  template <class V>
  void VisitFields(V& v) {
    v("name", name);
    v("length", length);
    v("loop", loop);
    v("tracks", tracks);
  }
};

// Plays named clips: time and speed can be set; a negative speed plays backwards (from the end
// when started there).
class UIClipPlayer : public Component {
 public:
  using Extends = Engine::Extends<UIClipPlayer, Component>;
  std::vector<UIClip> clips;
  std::string playOnStart;
  bool ignoreTimeScale = true;
  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("clips", clips);
    v("playOnStart", playOnStart);
    v("ignoreTimeScale", ignoreTimeScale);
  }
  // False when there is no such clip.
  bool Play(std::string_view name, float speed = 1.0f);
  // A clip's length in seconds; -1 when there is no such clip.
  float Length(std::string_view name) const {
    const UIClip* clip = Find(name);
    return clip ? clip->length : -1.0f;
  }
  bool PlayBackwards(std::string_view name) { return Play(name, -1.0f); }
  void Stop() { playing_ = false; }
  bool isPlaying() const { return playing_; }
  const std::string& current() const { return current_; }
  float time() const { return time_; }
  void SetTime(float t);
  float speed() const { return speed_; }
  void SetSpeed(float s) { speed_ = std::isfinite(s) ? s : 0; }
  // Applies the current clip at time t. A track whose object, component or field is missing
  // warns once and is skipped.
  void Sample();
  std::function<void(const std::string&)> onFinished;

  void Start() override;
  void Update() override;

 private:
  const UIClip* Find(std::string_view name) const;
  void WarnOnce(const UIClipTrack& track, const std::string& what);
  std::vector<std::string> warned_;
  std::string current_;
  float time_ = 0, speed_ = 1;
  bool playing_ = false;
};

void RegisterUIAnimationClasses();

}  // namespace Engine
