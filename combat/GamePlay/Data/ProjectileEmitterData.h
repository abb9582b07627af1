#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "combat/GamePlay/Data/RecordText.h"
#include "engine/json/JSONNode.h"
#include "engine/math/Vector.h"

namespace Data {

// A row of the emitter table: how one volley of projectiles is fired.
class ProjectileEmitterData {
 public:
  int id = 0;
  std::string key;
  int projectileCount = 0;
  float startAngle = 0;
  bool useIncrementAngle = false;
  float incrementAngle = 0;
  bool useRandomAngleRange = false;
  // Lower and upper angle.
  Engine::Vector2 randomAngleRange;
  bool alignEmitterRotation = false;
  Engine::Vector3 firePointOffset;
  float projectileForwardOffset = 0;
  std::vector<Engine::Vector3> projectileStartOffsetList;
  Engine::Vector3 randomPosition;
  float shotInterval = 0;
  bool followParentTransform = false;
  // Not table columns: set by code, never read from or written to a row.
  bool parentCreatedProjectileToOwner = false;
  bool LookAtTargetDirect = false;

  // The comma texts of the table's vector cells.
  struct AngleRange {  // "lower,upper": a third part replaces the upper angle
    void Read(const Engine::JSONNode& value, Engine::Vector2& field) const;
    Engine::JSONNode Write(const Engine::Vector2& field) const;
  };
  struct Offset {  // "x,y,z" as they stand; further parts are ignored
    void Read(const Engine::JSONNode& value, Engine::Vector3& field) const;
    Engine::JSONNode Write(const Engine::Vector3& field) const;
  };
  struct VectorText {  // blanks removed: "x,y,z", and "{x,y,z},{x,y,z}" for a list
    void Read(const Engine::JSONNode& value, Engine::Vector3& field) const;
    void Read(const Engine::JSONNode& value, std::vector<Engine::Vector3>& field) const;
    Engine::JSONNode Write(const Engine::Vector3& field) const;
    Engine::JSONNode Write(const std::vector<Engine::Vector3>& field) const;
  };
  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("key", key);
    v("projectileCount", projectileCount);
    v("startAngle", startAngle);
    v("useIncrementAngle", useIncrementAngle);
    v("incrementAngle", incrementAngle);
    v("useRandomAngleRange", useRandomAngleRange);
    v("randomAngleRange", randomAngleRange, AngleRange{});
    v("alignEmiiterRotation", alignEmitterRotation);
    v("firePointOffset", firePointOffset, Offset{});
    v("projectileForwardOffset", projectileForwardOffset);
    v("projectileStartOffsetList", projectileStartOffsetList, VectorText{});
    v("randomPosition", randomPosition, VectorText{});
    v("shotInterval", shotInterval);
    v("followParentTransform", followParentTransform);
  }

  // Vectors are comma texts ("x,y", "x,y,z", "{x,y,z},{x,y,z}"); the rotation flag is read from
  // "alignEmiiterRotation" as the stored tables spell it.
  KORVANE_RECORD_DECODERS(ProjectileEmitterData)
  static std::string EncodeToJson(const ProjectileEmitterData& targetData);
  static Engine::JSONNode EncodeToJsonNode(const ProjectileEmitterData& targetData);
};

}  // namespace Data
