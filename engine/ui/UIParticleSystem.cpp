/*
 * Moves a small set of particles by hand and draws them as sprite quads. Each frame Update scales
 * the frame time and passes it to Follow, which ages and moves live_, then trims or refills it to
 * match the system's count. Follow marks the vertices dirty, and OnPopulateMesh later builds the
 * quads from live_ without changing it.
 */
#include "engine/ui/UIParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

namespace {
constexpr int kMaxParticles = 256;
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

ParticleSystem* UIParticleSystem::System() const { return gameObject()->GetComponent<ParticleSystem>(); }

SpritePtr UIParticleSystem::SpriteAsset() const {
  // Whatever the lookup gave, null included, is kept until the sprite name changes, so drawing
  // does not search by name each time.
  if (loadedName_ != sprite) {
    loadedName_ = sprite;
    loaded_ = sprite.empty() ? nullptr : Sprites::Find(sprite);
  }
  return loaded_;
}

const std::string& UIParticleSystem::mainTexture() const {
  static const std::string none;
  SpritePtr s = SpriteAsset();
  return s ? s->texture : none;
}

float UIParticleSystem::NextUnit() {
  // A linear congruential step that relies on unsigned wrap-around. The upper 24 bits divided by
  // 2^24 fit a float exactly, so the result can be 0 but never reaches 1.
  seed_ = seed_ * 1664525u + 1013904223u;
  return static_cast<float>(seed_ >> 8) / 16777216.0f;
}

void UIParticleSystem::Update() {
  const ParticleSystem* ps = System();
  if (!ps) return;
  const float dt = ps->main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  Follow(dt * Finite(ps->main.simulationSpeed, 1.0f));
}

void UIParticleSystem::Follow(float dt) {
  const ParticleSystem* ps = System();
  const bool hadAny = !live_.empty();
  if (!ps) {
    live_.clear();
    // Marked dirty only when particles were just dropped, so the old quads go away without a
    // rebuild every frame.
    if (hadAny) SetVerticesDirty();
    return;
  }
  // Pausing stops ageing and movement, yet the count is still followed below.
  dt = ps->isPaused() ? 0.0f : std::max(0.0f, Finite(dt, 0.0f));
  const float fall = Finite(gravity, 0.0f);
  for (Particle& p : live_) {
    p.age += dt;
    p.velocity.y -= fall * dt;
    p.position = p.position + p.velocity * dt;
  }
  std::erase_if(live_, [](const Particle& p) { return p.age >= p.life; });
  // A maxParticles of 1000 gives 256 and a negative one gives 0.
  const int room = std::clamp(ps->main.maxParticles, 0, kMaxParticles);
  if (live_.capacity() < static_cast<size_t>(room)) live_.reserve(static_cast<size_t>(room));  // once
  const int target = std::min(ps->particleCount(), room);
  const int over = static_cast<int>(live_.size()) - target;
  // New particles are appended, so the front holds the oldest: with 10 live and a target of 7, the
  // first 3 go.
  if (over > 0) live_.erase(live_.begin(), live_.begin() + over);
  const float speed = std::clamp(Finite(ps->main.startSpeed, 0.0f), 0.0f, 10000.0f);
  // The lower bound keeps the division by p.life in OnPopulateMesh valid.
  const float life = std::max(1e-3f, Finite(ps->main.startLifetime, 1.0f));
  const float half = std::clamp(Finite(spread, 0.0f), 0.0f, 180.0f) * 3.14159265f / 180.0f;
  while (static_cast<int>(live_.size()) < target) {
    // A unit of 0 gives -half, 0.5 gives straight up. Sine goes to x and cosine to y because the
    // angle is measured from up.
    const float angle = (NextUnit() * 2.0f - 1.0f) * half;  // from up, clockwise
    Particle p;
    // The speed varies from 60% to just under 100% of startSpeed: 100 gives 60 to 100.
    p.velocity = Vector2(std::sin(angle), std::cos(angle)) * (speed * (0.6f + 0.4f * NextUnit()));
    p.life = life;
    live_.push_back(p);
  }
  if (hadAny || !live_.empty()) SetVerticesDirty();
}

void UIParticleSystem::OnPopulateMesh(VertexHelper& vh) {
  const ParticleSystem* ps = System();
  if (!ps || live_.empty()) return;
  const RectTransform* rt = rectTransform();
  const Rect r = rt ? rt->rect() : Rect();
  const Vector2 centre(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
  SpritePtr s = SpriteAsset();
  const Rect uv = s ? s->uv() : Rect(0, 0, 1, 1);
  const float size = std::clamp(Finite(ps->main.startSize, 0.0f), 0.0f, 1000.0f);
  const float end = std::clamp(Finite(endSize, 1.0f), 0.0f, 10.0f);
  const Color tint = ps->main.startColor * color_;
  for (const Particle& p : live_) {
    const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
    // h is half the side. With size 20, endSize 0.3 and t 0.5 the factor is 0.65, so h is 6.5 and
    // the quad is 13 wide.
    const float h = size * (1.0f + (end - 1.0f) * t) * 0.5f;
    Color c = tint;
    c.a *= 1.0f - t;
    const Vector2 at = centre + p.position;
    vh.AddQuad(Rect(at.x - h, at.y - h, h * 2, h * 2), uv, c);
  }
}

}  // namespace Engine
