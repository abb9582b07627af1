#pragma once
// Conversions between our math types and GLM, for the math sources only.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace Engine::MathDetail {

inline glm::vec3 ToGlm(Vector3 v) { return {v.x, v.y, v.z}; }
inline glm::vec4 ToGlm(Vector4 v) { return {v.x, v.y, v.z, v.w}; }
inline glm::quat ToGlm(Quaternion q) { return glm::quat(q.w, q.x, q.y, q.z); }
inline Vector3 FromGlm(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline Vector4 FromGlm(const glm::vec4& v) { return {v.x, v.y, v.z, v.w}; }
inline Quaternion FromGlm(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }

}  // namespace Engine::MathDetail
