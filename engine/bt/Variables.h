#pragma once
// Shared variables of a tree: typed values by name, made by class name like tasks.
// A tree's JSON declares them as {"variables": {"npc": {"type": "Some.SharedClass", "value": ..}}};
// every tree instance has its own copies.
#include <string>
#include <string_view>

#include "engine/core/Extends.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

namespace Engine {
class GameObject;
}

namespace Engine::Bt {

class Task;
class Tree;
class TreeDefinition;

class Variable {
 public:
  using Extends = Engine::Root<Variable>;
  Variable() = default;
  virtual ~Variable() = default;
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

  const std::string& name() const { return name_; }
  template <class V>
  void VisitFields(V&) {}

 private:
  friend class Tree;
  friend class TreeDefinition;
  std::string name_;
};

// A variable holding one value; its authored field is "value". Game types derive from it:
//   class SharedThing : public Bt::SharedValue<Ref<Thing>> {};
template <class T>
class SharedValue : public Variable {
 public:
  using Extends = Engine::Extends<SharedValue, Variable>;
  using ValueType = T;
  T value{};
  template <class V>
  void VisitFields(V& v) {
    v("value", value);
  }
};

using SharedBool = SharedValue<bool>;
using SharedInt = SharedValue<int>;
using SharedFloat = SharedValue<float>;
using SharedString = SharedValue<std::string>;
using SharedVector3 = SharedValue<Vector3>;
using SharedGameObject = SharedValue<Ref<GameObject>>;

// Looks a variable up in the task's tree (Tree.h defines it).
Variable* FindVariable(const Task& task, std::string_view name);

// A task parameter that names one of the tree's variables: {"name": "npc"} in the tree's JSON.
// Resolved on first use; null while the tree has no variable of that name and type.
template <class V>
class VariableRef {
 public:
  std::string name;

  V* Get(const Task& task) {
    if (!cached_ && !name.empty()) cached_ = dynamic_cast<V*>(FindVariable(task, name));
    return cached_;
  }
  template <class Vis>
  void VisitFields(Vis& v) {
    v("name", name);
  }

 private:
  V* cached_ = nullptr;
};

}  // namespace Engine::Bt
