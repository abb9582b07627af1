#pragma once
#include <string>
#include <string_view>

namespace Engine {
class GameObject;
}

namespace Ravik::GamePlay {
class CharacterBase;
}

namespace Ravik::GamePlay::BuffSystem {

// What a buff needs of an effect object: its key and a replay.
class IBuffVFXEntity {
 public:
  virtual ~IBuffVFXEntity() = default;
  virtual const std::string& VFXKey() const = 0;
  virtual void Replay() = 0;
};

// What a buff needs of the battle's effect center: spawn an effect by key for a character.
class IBuffVFXCenter {
 public:
  virtual ~IBuffVFXCenter() = default;
  // The spawned effect's object, or null when the key has no effect.
  virtual Engine::GameObject* PlayVFX(std::string_view key, CharacterBase* character) = 0;
};

// The effect center buffs spawn through; none until the battle installs one, and then nothing
// spawns.
class BuffVFX {
 public:
  static IBuffVFXCenter* center;
};

}  // namespace Ravik::GamePlay::BuffSystem
