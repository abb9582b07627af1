#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "combat/Core/Scripts/OrderedDictionary.h"
#include "engine/core/Extends.h"

namespace Data {
class AttackData;
class BattlefieldData;
class BuffData;
class CharacterDataBase;
class ProjectileData;
class SkillData;
class StageData;
}  // namespace Data

namespace Game {

// The design-table registry of the combat framework: every table is built from its table asset
// on first access and kept for the life of this object. A fresh registry (one per battle) builds
// its tables again from the assets the "default" profile still holds.
//
// Rows are shared with the table assets: read them, and Clone a row before changing it.
// A table that is not answered by a getter is empty (its asset failed to load, and the failure
// was logged).
class Database {
 public:
  using Extends = Engine::Root<Database>;
  template <class V>
  using ById = OrderedDictionary<int, std::shared_ptr<V>>;
  template <class V>
  using ByKey = OrderedDictionary<std::string, std::shared_ptr<V>>;

  Database() = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  virtual ~Database() = default;

  // Character rows by id (a repeated id is a data error: logged, the first row kept).
  virtual const ById<Data::CharacterDataBase>& CharacterDataDict();
  // Skill rows by id (repeated id: error).
  virtual const ById<Data::SkillData>& SkillDataDict();
  // Attack rows by id (repeated id: error).
  virtual const ById<Data::AttackData>& AttackDataDict();
  // Projectile rows by id (repeated id: error).
  virtual const ById<Data::ProjectileData>& ProjectileDataDict();
  // Battlefield rows by id; of a repeated id the first row is kept.
  virtual const ById<Data::BattlefieldData>& BattlefieldDataDict();
  // Stage rows by id; of a repeated id the first row is kept.
  virtual const ById<Data::StageData>& StageDataDict();
  // Buff rows by key; of a repeated key the first row is kept.
  virtual const ByKey<Data::BuffData>& BuffDataDict();
  // Buff group name -> the keys of its buffs, in buff-table order (a buff naming a group twice
  // is listed twice; empty names are no group).
  const OrderedDictionary<std::string, std::vector<std::string>>& BuffGroupDict();

 protected:
  std::optional<ById<Data::CharacterDataBase>> characterDataDict;
  std::optional<ById<Data::SkillData>> skillDataDict;
  std::optional<ById<Data::AttackData>> attackDataDict;
  std::optional<ById<Data::ProjectileData>> projectileDataDict;
  std::optional<ById<Data::BattlefieldData>> battlefieldDataDict;
  std::optional<ById<Data::StageData>> stageDataDict;
  std::optional<ByKey<Data::BuffData>> buffDataDict;
  std::optional<OrderedDictionary<std::string, std::vector<std::string>>> buffGroupDict;
};

}  // namespace Game
