#pragma once

namespace Ravik::GamePlay {

class DamageInfo;

// How strong a resolved hit looks (camera shakes, vibration, hit-stop, slow motion, zoom blur).
// The game's rule is installed here; until one is, every hit reads 0 and the hit-driven
// presentation does nothing.
struct HitStrength {
  using Rule = float (*)(const DamageInfo&);
  static Rule strength;
  static Rule stagger;
  static Rule blow;

  static float Of(const DamageInfo* hit) { return hit && strength ? strength(*hit) : 0.0f; }
  static float StaggerOf(const DamageInfo* hit) { return hit && stagger ? stagger(*hit) : 0.0f; }
  static float BlowOf(const DamageInfo* hit) { return hit && blow ? blow(*hit) : 0.0f; }
};

}  // namespace Ravik::GamePlay
