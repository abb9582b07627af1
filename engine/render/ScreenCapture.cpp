/*
 * Takes a record of what is on screen at the moment of the call and keeps only the latest, with a
 * running count. ReadScreenPixels collects the cameras and depth of field, then passes the texture
 * to TextureRegistry, where the request waits for a front end. LastCapture and CaptureCount read
 * the same stored state.
 */
#include "engine/render/ScreenCapture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Singletons.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/TextureRegistry.h"
#include "engine/render/Volume.h"

namespace Engine::ScreenCapture {

namespace {
struct State {
  bool has = false;
  ScreenCaptureRecord last;
  int count = 0;
};
State& S() {
  static State* s = [] {
    // The callback goes back through S(), so it must not run until this initializer has finished.
    Singletons::Register([] { S() = State{}; });
    return new State();
  }();
  return *s;
}
}  // namespace

void ReadScreenPixels(const std::shared_ptr<Texture2D>& target) {
  ScreenCaptureRecord r;
  r.frame = Time::frameCount();
  r.width = Screen::width();
  r.height = Screen::height();
  for (Camera* c : Camera::RenderOrder()) r.cameras.push_back(c->gameObject()->name());
  if (World* w = World::Current()) {
    for (Volume* v : w->FindObjectsOfType<Volume>()) {
      if (!v->enabled() || v->weight <= 0) continue;
      auto p = v->profile();
      if (p && p->depthOfField && p->depthOfField->active) r.depthOfField = true;
    }
  }
  // A null target still leaves a record and raises the count; only the texture work is skipped.
  if (target) {
    // The size has to be settled before RequestCapture, which checks the target's width and
    // height.
    if (target->width != r.width || target->height != r.height) {
      target->width = r.width;
      target->height = r.height;
    }
    target->Apply();
    // A front end that draws copies the frame's pixels in.
    TextureRegistry::RequestCapture(*target);
  }
  // Held weakly, so the record does not keep the texture alive.
  r.target = target;
  State& s = S();
  s.last = std::move(r);
  s.has = true;
  ++s.count;
}

// The pointer leads to the stored record itself, so the next capture changes what it shows.
const ScreenCaptureRecord* LastCapture() { return S().has ? &S().last : nullptr; }
int CaptureCount() { return S().count; }

}  // namespace Engine::ScreenCapture
