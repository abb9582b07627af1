#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/render/DepthOfField.h"

namespace Engine {

// The radial (zoom) blur post effect: strength and its centre in screen pixels.
struct RadialBlur {
  float intensity = 0.0f;
  Vector2 center;

  template <class V>
  void VisitFields(V& v) {
    v("intensity", intensity);
    v("center", center);
  }
};

// A post-processing profile asset: a name and its parameter values.
struct VolumeProfile {
  std::string name;
  std::unordered_map<std::string, float> parameters;

  // The depth-of-field override, when the profile has one.
  std::shared_ptr<DepthOfField> depthOfField;
  // The radial-blur override, when the profile has one.
  std::shared_ptr<RadialBlur> radialBlur;

  VolumeProfile() = default;
  explicit VolumeProfile(std::string n) : name(std::move(n)) {}

  template <class V>
  void VisitFields(V& v) {
    v("name", name);
    v("depthOfField", depthOfField);
    v("radialBlur", radialBlur);
  }
};

using VolumeProfilePtr = std::shared_ptr<VolumeProfile>;

// Post-processing volume; the profile is replaceable at run time.
class Volume : public Component {
 public:
  using Extends = Engine::Extends<Volume, Component>;
  bool isGlobal = true;
  float weight = 1.0f;
  float priority = 0.0f;
  float blendDistance = 0.0f;

  VolumeProfilePtr profile() const { return profile_; }
  void SetProfile(VolumeProfilePtr profile) { profile_ = std::move(profile); }
  VolumeProfilePtr sharedProfile() const { return profile_; }
  void SetSharedProfile(VolumeProfilePtr profile) { profile_ = std::move(profile); }

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("isGlobal", isGlobal);
    v("weight", weight);
    v("priority", priority);
    v("blendDistance", blendDistance);
    v("profile", profile_);
  }

 private:
  VolumeProfilePtr profile_;
};

}  // namespace Engine
