#pragma once

namespace Data {

// The game's view of an attack or projectile row: posture damage and guard push level.
class IProjectAttackData {
 public:
  virtual ~IProjectAttackData() = default;
  virtual float PostureDamage() const = 0;
  virtual int GuardPushLevel() const = 0;
};

}  // namespace Data
