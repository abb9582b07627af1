#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/EnumNames.h"

namespace Engine {

class JSONNode;
class Transform;

// Body points of a humanoid rig.
enum class HumanBodyBones {
  Hips,
  Spine,
  Chest,
  UpperChest,
  Neck,
  Head,
  Jaw,
  LeftEye,
  RightEye,
  LeftShoulder,
  LeftUpperArm,
  LeftLowerArm,
  LeftHand,
  RightShoulder,
  RightUpperArm,
  RightLowerArm,
  RightHand,
  LeftUpperLeg,
  LeftLowerLeg,
  LeftFoot,
  LeftToes,
  RightUpperLeg,
  RightLowerLeg,
  RightFoot,
  RightToes,
  LastBone
};

template <>
struct EnumNames<HumanBodyBones> {
  using B = HumanBodyBones;
  static constexpr std::pair<B, std::string_view> entries[] = {
      {B::Hips, "Hips"},
      {B::Spine, "Spine"},
      {B::Chest, "Chest"},
      {B::UpperChest, "UpperChest"},
      {B::Neck, "Neck"},
      {B::Head, "Head"},
      {B::Jaw, "Jaw"},
      {B::LeftEye, "LeftEye"},
      {B::RightEye, "RightEye"},
      {B::LeftShoulder, "LeftShoulder"},
      {B::LeftUpperArm, "LeftUpperArm"},
      {B::LeftLowerArm, "LeftLowerArm"},
      {B::LeftHand, "LeftHand"},
      {B::RightShoulder, "RightShoulder"},
      {B::RightUpperArm, "RightUpperArm"},
      {B::RightLowerArm, "RightLowerArm"},
      {B::RightHand, "RightHand"},
      {B::LeftUpperLeg, "LeftUpperLeg"},
      {B::LeftLowerLeg, "LeftLowerLeg"},
      {B::LeftFoot, "LeftFoot"},
      {B::LeftToes, "LeftToes"},
      {B::RightUpperLeg, "RightUpperLeg"},
      {B::RightLowerLeg, "RightLowerLeg"},
      {B::RightFoot, "RightFoot"},
      {B::RightToes, "RightToes"}};
};

// The humanoid description of a model: which child (a "/"-separated path from the animator's
// object) is which body point. JSON: {"humanBones": {"Head": "Armature/Hips/Spine/Head", ...}}.
class Avatar {
 public:
  // True when at least one bone is mapped.
  bool isHuman() const;
  // Empty when the bone is not mapped.
  const std::string& BonePath(HumanBodyBones bone) const;
  void SetBonePath(HumanBodyBones bone, std::string path);
  // The bone's transform under `root`, or null (unmapped, or no such child).
  Transform* FindBone(const Transform& root, HumanBodyBones bone) const;

  // Unknown bone names are logged and skipped.
  static std::shared_ptr<Avatar> FromJson(const JSONNode& node);

 private:
  std::array<std::string, static_cast<size_t>(HumanBodyBones::LastBone)> paths_;
};

}  // namespace Engine
