#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "Programme/Database/RuntimeDataRecords.h"
#include "combat/Core/Scripts/Database.h"

namespace Game {

// The one place where the signed-in player's records and the design-table registry live while
// the program runs: a plain singleton, main thread only. The game's records are declared in
// RuntimeDataRecords; this half holds the singleton and the registry.
//
// Do not keep the reference GetInstance returns across Dump.
class RuntimeData : public RuntimeDataRecords {
 public:
  RuntimeData(const RuntimeData&) = delete;
  RuntimeData& operator=(const RuntimeData&) = delete;
  ~RuntimeData() = default;

  // The singleton, made on the first call after start or after Dump.
  static RuntimeData& GetInstance();
  static bool InstanceExist();
  // Drops the singleton (its registry with it). The registry class name survives.
  static void Dump();

  // Remembers the class name as the registry class, then makes a new registry of that class by
  // name (the class registry's "Game.Database" family) and makes it this instance's registry,
  // replacing the one before; every table is then built again on its next access. A name that
  // names no registry class logs an error and leaves the registry as it was.
  void SetupOverrideDatabase(std::string_view databaseClassFullName);

  // The registry, made on first use: a plain Database when no class was named, else one of the
  // named class; a named class that cannot be made falls back to a plain Database.
  static std::shared_ptr<Database> GetDatabase();
  // The registry as a T; null (with an error logged) when it is of another class.
  template <class T>
  static std::shared_ptr<T> GetDatabase() {
    std::shared_ptr<Database> db = GetDatabase();
    auto typed = std::dynamic_pointer_cast<T>(db);
    if (db && !typed) ReportRegistryClassMismatch();
    return typed;
  }

  // The singleton's user record; when there is none yet, first the local record rebuilt from
  // the identity stored on the device. The same object until UpdateUserData or Dump.
  static Data::UserDataPtr UserData();
  // The same on this instance.
  Data::UserDataPtr userData();
  // Replaces the singleton's user record (the sign-in's record from the server).
  static void UpdateUserData(Data::UserDataPtr newUserData);
  // The singleton's inventory and server settings, as they are (settings: null before sign-in).
  static Data::InventoryDataPtr Inventory();
  static Data::GameSettingDataPtr Setting();

  // Reads the sign-in answer's data object into the singleton's records; a missing or malformed
  // section is logged and leaves the earlier record as it was.
  static void LoadLoginJson(const Engine::JSONNode& json);

  // The full class name last given to SetupOverrideDatabase; empty when none was.
  static const std::string& DatabaseOverrideClass();

  // None until first asked for.
  std::shared_ptr<Database> database;

 private:
  RuntimeData() = default;
  friend struct RuntimeDataState;
  static void ReportRegistryClassMismatch();
};

}  // namespace Game
