#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace Engine {

class ParticleSystem;

// Draws the particles of the ParticleSystem on its own object into the canvas: each particle the
// system emits gets a sprite quad that leaves the rect's centre at main.startSpeed (canvas units
// a second) in a direction within `spread` degrees of up, falls by `gravity`, shrinks to
// `endSize` of main.startSize and fades out over its life. The system keeps the clock and the
// count (it emits, stops and clears); this graphic follows its count, dropping its oldest
// particles when the system has fewer. Directions come from a generator of its own, so drawing
// particles changes nothing else that draws random numbers. Storage is kept at the system's
// maxParticles (at most 256) from the first follow: a steady frame allocates nothing.
class UIParticleSystem : public Graphic {
 public:
  using Extends = Engine::Extends<UIParticleSystem, Graphic>;
  std::string sprite;     // "atlas:sprite"; none: plain squares
  float spread = 60.0f;   // degrees either side of up
  float gravity = 0.0f;   // canvas units a second squared, downwards
  float endSize = 0.3f;   // size at the end of life, times main.startSize

  template <class V>
  void VisitFields(V& v) {
    Graphic::VisitFields(v);
    v("sprite", sprite);
    v("spread", spread);
    v("gravity", gravity);
    v("endSize", endSize);
  }

  int liveCount() const { return static_cast<int>(live_.size()); }
  // Position of live particle i (oldest first) in the rect's space.
  Vector2 particlePosition(int i) const { return live_[static_cast<size_t>(i)].position; }

  const std::string& mainTexture() const override;
  const std::string& spriteName() const override { return sprite; }
  void Update() override;
  // Follows the system by `dt` seconds of its clock (Update passes the frame's time).
  void Follow(float dt);

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;
  bool ReceivesUpdates() const override { return true; }

 private:
  struct Particle {
    Vector2 position, velocity;
    float age = 0, life = 1;
  };
  float NextUnit();  // 0..1
  ParticleSystem* System() const;
  SpritePtr SpriteAsset() const;

  std::vector<Particle> live_;
  int seen_ = 0;  // the system's count after the last follow
  std::uint32_t seed_ = 0x9E3779B9u;
  mutable std::string loadedName_;
  mutable SpritePtr loaded_;
};

}  // namespace Engine
