/*
 * Pure interface for following one control's buffs; implementers must take every notice, and the
 * entry comes as a pointer without ownership.
 */
#pragma once

namespace Ravik::GamePlay::BuffSystem {

class BuffEntry;

// Hears a buff control's changes.
class IBuffEventListener {
 public:
  virtual ~IBuffEventListener() = default;
  virtual void OnBuffAdded(BuffEntry* buffEntry) = 0;
  virtual void OnBuffRemoved(BuffEntry* buffEntry) = 0;
  virtual void OnBuffStacked(BuffEntry* buffEntry) = 0;
  virtual void OnBuffUnStacked(BuffEntry* buffEntry) = 0;
};

}  // namespace Ravik::GamePlay::BuffSystem
