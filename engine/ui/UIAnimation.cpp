#include "engine/ui/UIAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

namespace Engine {

namespace UITween {
Tweener Fade(Graphic* g, float to, float duration) {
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
  current_ = clip->name;
  SetSpeed(speed);
  time_ = speed_ < 0 ? std::max(0.0f, clip->length) : 0;
  playing_ = true;
  Sample();
  return true;
}

void UIClipPlayer::SetTime(float t) {
  time_ = std::isfinite(t) ? t : 0;
  Sample();
}

void UIClipPlayer::Sample() {
  const UIClip* clip = Find(current_);
  if (!clip) return;
  for (const UIClipTrack& track : clip->tracks) {
    Transform* t = track.path.empty() ? transform() : transform()->Find(track.path);
    if (!t) continue;
    float v = track.Evaluate(time_);
    GameObject* go = t->gameObject();
    if (track.property == "alpha") {
      if (auto* g = go->GetComponent<CanvasGroup>())
        g->alpha = v;
      else if (auto* gr = go->GetComponent<Graphic>())
        gr->SetAlpha(v);
    } else if ((track.property == "x" || track.property == "y") && t->IsRectTransform()) {
      auto* rt = static_cast<RectTransform*>(t);
      Vector2 p = rt->anchoredPosition();
      (track.property == "x" ? p.x : p.y) = v;
      rt->SetAnchoredPosition(p);
    } else if (track.property == "scale") {
      t->SetLocalScale({v, v, v});
    } else if (track.property == "fillAmount") {
      if (auto* img = go->GetComponent<Image>()) img->SetFillAmount(v);
    }
  }
}

void UIClipPlayer::Start() {
  if (!playOnStart.empty()) Play(playOnStart);
}

void UIClipPlayer::Update() {
  if (!playing_) return;
  const UIClip* clip = Find(current_);
  if (!clip) {
    playing_ = false;
    return;
  }
  float dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
  float length = std::max(0.0f, clip->length);
  time_ += dt * speed_;
  bool done = false;
  if (clip->loop && length > 0) {
    time_ = std::fmod(time_, length);
    if (time_ < 0) time_ += length;
  } else if (time_ >= length || time_ <= 0) {
    time_ = std::clamp(time_, 0.0f, length);
    done = (speed_ > 0 && time_ >= length) || (speed_ < 0 && time_ <= 0);
  }
  Sample();
  if (done) {
    playing_ = false;
    if (onFinished) onFinished(current_);
  }
}

void RegisterUIAnimationClasses() { ClassRegistry::Register<UIClipPlayer, Component>("Engine.UIClipPlayer"); }

}  // namespace Engine
