/*
 * Holds a light's settings as plain fields and passes each to a visitor under a string key;
 * nothing here computes lighting.
 */
#pragma once
#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/math/Color.h"

namespace Engine {

enum class LightType { Spot, Directional, Point, Area };
enum class LightShadows { None, Hard, Soft };

template <>
struct EnumNames<LightType> {
  // Pairs each enumerator with its text explicitly, so a new light type needs an entry here to
  // have a name.
  static constexpr std::pair<LightType, std::string_view> entries[] = {{LightType::Spot, "Spot"},
                                                                      {LightType::Directional, "Directional"},
                                                                      {LightType::Point, "Point"},
                                                                      {LightType::Area, "Area"}};
};

// Recorded light state.
class Light : public Component {
 public:
  using Extends = Engine::Extends<Light, Component>;
  LightType type = LightType::Point;
  Color color = Color::white();
  float intensity = 1.0f;
  float range = 10.0f;
  float spotAngle = 30.0f;
  LightShadows shadows = LightShadows::None;
  float shadowStrength = 1.0f;
  // All bits set, as -1 is in two's complement.
  int cullingMask = -1;

  template <class V>
  void VisitFields(V& v) {
    // Visits the base class's fields first; without this call they would be left out of what the
    // visitor sees.
    Component::VisitFields(v);
    v("type", type);
    v("color", color);
    v("intensity", intensity);
    v("range", range);
    v("spotAngle", spotAngle);
    v("shadows", shadows);
    v("shadowStrength", shadowStrength);
    v("cullingMask", cullingMask);
  }
};

}  // namespace Engine
