/*
 * Fills pick lists from two process-wide tables keyed by C++ type, one of callable methods and one
 * of ready text values. Classes must register before an attribute naming them is constructed,
 * because the constructors look up once and keep the result in stringArray.
 */
#include "GeneralModule/Scripts/EditorAttributes.h"

#include <map>

#include "engine/core/Singletons.h"

namespace RavikCommon {

namespace {

struct StaticMembers {
  std::map<std::pair<std::type_index, std::string>, PickStringAttribute::StaticMethod> methods;
  std::map<std::type_index, std::vector<std::string>> textFields;
};

StaticMembers& Members() {
  static StaticMembers members = [] {
    Engine::Singletons::Register([] { Members() = StaticMembers{}; });
    return StaticMembers{};
  }();
  return members;
}

}  // namespace

PickStringAttribute::PickStringAttribute(std::type_index type, std::string_view methodName) {
  auto& methods = Members().methods;
  auto it = methods.find({type, std::string(methodName)});
  // An empty std::function counts as unregistered, since calling it would throw.
  if (it == methods.end() || !it->second) return;
  if (auto values = it->second()) stringArray = std::move(*values);
}

PickStringAttribute::PickStringAttribute(std::type_index type) {
  auto& fields = Members().textFields;
  if (auto it = fields.find(type); it != fields.end()) stringArray = it->second;
}

void PickStringAttribute::RegisterStaticMethod(std::type_index type, std::string methodName, StaticMethod method) {
  // Registering the same type and name again replaces the earlier method.
  Members().methods[{type, std::move(methodName)}] = std::move(method);
}

void PickStringAttribute::RegisterStaticTextFields(std::type_index type, std::vector<std::string> values) {
  Members().textFields[type] = std::move(values);
}

}  // namespace RavikCommon
