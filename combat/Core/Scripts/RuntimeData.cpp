/*
 * Owns the RuntimeData singleton and gives access to its records and its table registry. The
 * instance is made on demand, and GetDatabase makes the registry inside it, of the named class if
 * there is one. The class name is kept beside the instance rather than in it, so after Dump the
 * next registry is again of that class.
 */
#include "combat/Core/Scripts/RuntimeData.h"

#include "GeneralModule/Scripts/ReflectionHelpers.h"
#include "Programme/Database/DatabaseClasses.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"

namespace Game {

struct RuntimeDataState {
  std::unique_ptr<RuntimeData> instance;
  std::string databaseOverrideClass;

  static RuntimeDataState& Get() {
    // Allocated once and never deleted, so it stays usable while other statics are destroyed. The
    // registered callback calls Get itself and therefore must not run before this initializer has
    // finished.
    static RuntimeDataState* state = [] {
      Engine::Singletons::Register([] {
        Get().instance.reset();
        // Unlike Dump, this reset forgets the registry class name too.
        Get().databaseOverrideClass.clear();
        RuntimeDataRecords::IsTestingServer = false;
      });
      return new RuntimeDataState();
    }();
    return *state;
  }
  // RuntimeData's constructor is private; this struct is its friend, so the object has to be
  // created here.
  static RuntimeData* Make() { return new RuntimeData(); }
};

RuntimeData& RuntimeData::GetInstance() {
  auto& s = RuntimeDataState::Get();
  if (!s.instance) s.instance.reset(RuntimeDataState::Make());
  return *s.instance;
}

bool RuntimeData::InstanceExist() { return RuntimeDataState::Get().instance != nullptr; }

// A caller that still holds the shared pointer from GetDatabase keeps that registry alive past
// this call.
void RuntimeData::Dump() { RuntimeDataState::Get().instance.reset(); }

Data::UserDataPtr RuntimeData::UserData() { return GetInstance().userData(); }

Data::UserDataPtr RuntimeData::userData() {
  if (!_userData) _userData = Data::UserData::LocalUserData();
  return _userData;
}

// Passing null makes the next userData call fetch the local record again.
void RuntimeData::UpdateUserData(Data::UserDataPtr newUserData) { GetInstance()._userData = std::move(newUserData); }

Data::InventoryDataPtr RuntimeData::Inventory() { return GetInstance().inventory; }

Data::GameSettingDataPtr RuntimeData::Setting() { return GetInstance().setting; }

void RuntimeData::LoadLoginJson(const Engine::JSONNode& json) {
  Data::LoginPayload::Apply(Data::LoginPayload::TargetOf(GetInstance()), json);
}

const std::string& RuntimeData::DatabaseOverrideClass() { return RuntimeDataState::Get().databaseOverrideClass; }

namespace {
std::unique_ptr<Database> MakeRegistry(std::string_view fullName) {
  // Runs before every lookup by name, so it has to tolerate repeated calls.
  RegisterDatabaseClasses();
  return RavikCommon::ReflectionHelpers::ActivatorCreateInstance<Database>("", fullName);
}
}  // namespace

void RuntimeData::SetupOverrideDatabase(std::string_view databaseClassFullName) {
  // The name is stored before it is tried. If it names no class, it still stays, and GetDatabase
  // tries it again whenever the instance has no registry.
  RuntimeDataState::Get().databaseOverrideClass = std::string(databaseClassFullName);
  std::unique_ptr<Database> made = MakeRegistry(databaseClassFullName);
  if (!made) {
    Engine::Log::Error("RuntimeData: \"" + std::string(databaseClassFullName) +
                       "\" names no table registry class; the registry stays as it was");
    return;
  }
  database = std::shared_ptr<Database>(std::move(made));
}

std::shared_ptr<Database> RuntimeData::GetDatabase() {
  RuntimeData& data = GetInstance();
  if (data.database) return data.database;
  const std::string& name = DatabaseOverrideClass();
  if (!name.empty()) {
    if (std::unique_ptr<Database> made = MakeRegistry(name)) {
      data.database = std::shared_ptr<Database>(std::move(made));
      return data.database;
    }
    // Without a registry every table lookup would fail; the plain one still serves the
    // framework's tables.
    Engine::Log::Error("RuntimeData: \"" + name + "\" names no table registry class; using the plain Database");
  }
  // The fallback is stored as well, so a bad name is logged once here and not retried while this
  // registry stays in place.
  data.database = std::make_shared<Database>();
  return data.database;
}

void RuntimeData::ReportRegistryClassMismatch() {
  Engine::Log::Error("RuntimeData: the table registry is not of the class asked for (registry class \"" +
                     DatabaseOverrideClass() + "\")");
}

}  // namespace Game
