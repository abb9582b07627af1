#pragma once
#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"
#include "engine/nav/NavMesh.h"

namespace Engine {

namespace NavDetail {
class NavWorld;
}

enum class ObstacleAvoidanceType {
  NoObstacleAvoidance = 0,
  LowQualityObstacleAvoidance = 1,
  MedQualityObstacleAvoidance = 2,
  GoodQualityObstacleAvoidance = 3,
  HighQualityObstacleAvoidance = 4,
};

template <>
struct EnumNames<ObstacleAvoidanceType> {
  static constexpr std::pair<ObstacleAvoidanceType, std::string_view> entries[] = {
      {ObstacleAvoidanceType::NoObstacleAvoidance, "NoObstacleAvoidance"},
      {ObstacleAvoidanceType::LowQualityObstacleAvoidance, "LowQualityObstacleAvoidance"},
      {ObstacleAvoidanceType::MedQualityObstacleAvoidance, "MedQualityObstacleAvoidance"},
      {ObstacleAvoidanceType::GoodQualityObstacleAvoidance, "GoodQualityObstacleAvoidance"},
      {ObstacleAvoidanceType::HighQualityObstacleAvoidance, "HighQualityObstacleAvoidance"}};
};

// Walks its object over the navigation mesh: along a path to a destination, by direct offsets
// (Move) or by teleport (Warp). Agents step once a frame on the world's scaled time, before
// Update, and steer around each other unless avoidance is off. The settings below are read
// at every step, so they may be changed at any time.
class NavMeshAgent : public Component {
 public:
  using Extends = Engine::Extends<NavMeshAgent, Component>;
  float speed = 3.5f;
  float angularSpeed = 120.0f;  // degrees per second, when updateRotation
  float acceleration = 8.0f;
  float stoppingDistance = 0.0f;
  float radius = 0.5f;
  float height = 2.0f;
  ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::HighQualityObstacleAvoidance;
  // 0 most important .. 99 least. Kept for callers; the avoidance yields equally to all.
  int avoidancePriority = 50;
  int areaMask = NavMesh::AllAreas;
  bool autoBraking = true;

  // Run-time switches: whether the step writes the transform's position and rotation.
  bool updatePosition = true;
  bool updateRotation = true;
  // Halts along the current path (decelerating) until cleared.
  bool isStopped = false;

  template <class V>
  void VisitFields(V& v) {
    Component::VisitFields(v);
    v("speed", speed);
    v("angularSpeed", angularSpeed);
    v("acceleration", acceleration);
    v("stoppingDistance", stoppingDistance);
    v("radius", radius);
    v("height", height);
    v("obstacleAvoidanceType", obstacleAvoidanceType);
    v("avoidancePriority", avoidancePriority);
    v("areaMask", areaMask);
    v("autoBraking", autoBraking);
  }

  // Asks for a path to the mesh point nearest `target`. False when the agent is not on a
  // mesh or no mesh point is near the target.
  bool SetDestination(Vector3 target);
  // The requested destination (on the mesh); the agent's own position without one.
  Vector3 destination() const;
  void ResetPath();
  bool hasPath() const;
  bool pathPending() const;
  NavMeshPathStatus pathStatus() const;
  // Distance along the path to its end; infinity while the path is pending, 0 without one.
  float remainingDistance() const;

  Vector3 velocity() const;
  Vector3 desiredVelocity() const;

  // Moves by `offset` at once, sliding along the mesh edges; the height follows the mesh.
  void Move(Vector3 offset);
  // Teleports to the mesh point nearest `position`, dropping the path. False when none is near.
  bool Warp(Vector3 position);

  bool isOnNavMesh() const { return meshId_ != 0; }
  // The simulated position (the transform's, unless updatePosition is off).
  Vector3 nextPosition() const { return nextPosition_; }
  // Moves the simulated position towards `position`, constrained to the mesh.
  void SetNextPosition(Vector3 position) { Move(position - nextPosition_); }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class NavDetail::NavWorld;

  NavDetail::NavWorld* world_ = nullptr;
  int meshId_ = 0;  // the mesh it stands on; 0 off mesh
  int slot_ = -1;   // its index in that mesh's crowd
  Vector3 nextPosition_;
  Vector3 writtenPosition_;  // transform position after the last write, to notice outside moves
  bool hasDestination_ = false;
  bool arrived_ = false;
  bool arrivedPartial_ = false;
  Vector3 destination_;
  Vector3 pathEnd_;
  bool warnedOffMesh_ = false;
};

}  // namespace Engine
