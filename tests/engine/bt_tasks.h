#pragma once
// Recording tasks for the behaviour-tree tests. Each writes short tokens to a trace:
// "a^" set-up, "a>" start, "a:R" / "a:S" / "a:F" update, "a<" end; conditionals "c?S" / "c?F";
// labelled composites also "s#0S" (child 0 ended with success) and "s!0" (abort at child 0).
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/bt/BehaviorTree.h"
#include "engine/bt/Tasks.h"
#include "engine/core/ClassRegistry.h"

namespace BtTest {

using Engine::Bt::TaskStatus;

inline std::vector<std::string>& Trace() {
  static std::vector<std::string> trace;
  return trace;
}
inline std::map<std::string, bool>& Flags() {
  static std::map<std::string, bool> flags;
  return flags;
}
inline void Note(std::string token) { Trace().push_back(std::move(token)); }
inline std::string TakeTrace() {
  std::string out;
  for (const auto& t : Trace()) out += (out.empty() ? "" : " ") + t;
  Trace().clear();
  return out;
}
inline char Letter(TaskStatus s) {
  switch (s) {
    case TaskStatus::Success:
      return 'S';
    case TaskStatus::Failure:
      return 'F';
    case TaskStatus::Running:
      return 'R';
    case TaskStatus::Inactive:
      break;
  }
  return 'I';
}

// Answers its update calls with the letters of `script` (R, S, F), the last one again once
// the script is used up; every start begins the script again.
class Act : public Engine::Bt::Action {
 public:
  using Extends = Engine::Extends<Act, Engine::Bt::Action>;
  std::string label = "?";
  std::string script = "S";
  template <class V>
  void VisitFields(V& v) {
    v("label", label);
    v("script", script);
  }
  void OnSetUp() override { Note(label + "^"); }
  void OnStart() override {
    step_ = 0;
    Note(label + ">");
  }
  TaskStatus OnUpdate() override {
    char c = script.empty() ? 'S' : script[std::min(step_, script.size() - 1)];
    ++step_;
    Note(label + ":" + c);
    return c == 'R' ? TaskStatus::Running : c == 'F' ? TaskStatus::Failure : TaskStatus::Success;
  }
  void OnEnd() override { Note(label + "<"); }

 private:
  std::size_t step_ = 0;
};

// Succeeds while Flags()[label] is set.
class Cond : public Engine::Bt::Conditional {
 public:
  using Extends = Engine::Extends<Cond, Engine::Bt::Conditional>;
  std::string label = "?";
  template <class V>
  void VisitFields(V& v) {
    v("label", label);
  }
  TaskStatus OnUpdate() override {
    bool on = Flags()[label];
    Note(label + "?" + (on ? "S" : "F"));
    return on ? TaskStatus::Success : TaskStatus::Failure;
  }
};

// A sequence that writes its composite hooks.
class Seq : public Engine::Bt::Sequence {
 public:
  using Extends = Engine::Extends<Seq, Engine::Bt::Sequence>;
  std::string label = "?";
  template <class V>
  void VisitFields(V& v) {
    v("label", label);
  }
  void OnSetUp() override { Note(label + "^"); }
  void OnStart() override {
    Sequence::OnStart();
    Note(label + ">");
  }
  void OnChildExecuted(int i, TaskStatus s) override {
    Sequence::OnChildExecuted(i, s);
    Note(label + "#" + std::to_string(i) + Letter(s));
  }
  void OnConditionalAbort(int i) override {
    Sequence::OnConditionalAbort(i);
    Note(label + "!" + std::to_string(i));
  }
  void OnEnd() override {
    Sequence::OnEnd();
    Note(label + "<");
  }
};

// Runs one child picked by its own rule, kept on a stack of its own: each start takes the
// next entry of `picks` (a stand-in for a weighted draw; -1 picks nothing).
class PickOne : public Engine::Bt::Composite {
 public:
  using Extends = Engine::Extends<PickOne, Engine::Bt::Composite>;
  std::string label = "?";
  std::vector<int> picks;
  template <class V>
  void VisitFields(V& v) {
    v("label", label);
    v("picks", picks);
  }
  void OnSetUp() override { Note(label + "^" + std::to_string(childCount())); }
  void OnStart() override { Draw(); }
  int CurrentChildIndex() const override { return stack_.empty() ? -1 : stack_.back(); }
  bool CanExecute() const override { return !stack_.empty() && status_ != TaskStatus::Success; }
  void OnChildExecuted(int, TaskStatus s) override {
    if (!stack_.empty()) stack_.pop_back();
    status_ = s;
  }
  void OnConditionalAbort(int) override {
    stack_.clear();
    status_ = TaskStatus::Inactive;
    Draw();
  }
  void OnEnd() override {
    stack_.clear();
    status_ = TaskStatus::Inactive;
  }

 private:
  void Draw() {
    int pick = picks.empty() ? -1 : picks[next_++ % picks.size()];
    if (pick >= 0) stack_.push_back(pick);
  }
  std::vector<int> stack_;
  std::size_t next_ = 0;
  TaskStatus status_ = TaskStatus::Inactive;
};

// Succeeds while the tree's bool variable named by `flag` is set.
class VarCond : public Engine::Bt::Conditional {
 public:
  using Extends = Engine::Extends<VarCond, Engine::Bt::Conditional>;
  Engine::Bt::VariableRef<Engine::Bt::SharedBool> flag;
  template <class V>
  void VisitFields(V& v) {
    v("flag", flag);
  }
  TaskStatus OnUpdate() override {
    auto* var = flag.Get(*this);
    return var && var->value ? TaskStatus::Success : TaskStatus::Failure;
  }
};

inline void RegisterTestTasks() {
  using Engine::ClassRegistry;
  using namespace Engine::Bt;
  Engine::RegisterBehaviorTreeClasses();
  ClassRegistry::Register<Act>("Test.Act");
  ClassRegistry::Register<Cond>("Test.Cond");
  ClassRegistry::Register<Seq>("Test.Seq");
  ClassRegistry::Register<PickOne>("Test.PickOne");
  ClassRegistry::Register<VarCond>("Test.VarCond");
}

// JSON of tasks, for writing trees compactly.
inline std::string act(const std::string& label, const std::string& script) {
  return R"({"type": "Test.Act", "fields": {"label": ")" + label + R"(", "script": ")" + script + R"("}})";
}
inline std::string cond(const std::string& label) {
  return R"({"type": "Test.Cond", "fields": {"label": ")" + label + R"("}})";
}
inline std::string node(const std::string& type, const std::vector<std::string>& children,
                        const std::string& abortType = "", const std::string& fields = "") {
  std::string out = R"({"type": ")" + type + "\"";
  if (!abortType.empty()) out += R"(, "abortType": ")" + abortType + "\"";
  if (!fields.empty()) out += R"(, "fields": )" + fields;
  out += R"(, "children": [)";
  for (std::size_t i = 0; i < children.size(); ++i) out += (i ? ", " : "") + children[i];
  return out + "]}";
}
inline std::string seq(const std::vector<std::string>& children, const std::string& abortType = "") {
  return node("Engine.Bt.Sequence", children, abortType);
}
inline std::string sel(const std::vector<std::string>& children, const std::string& abortType = "") {
  return node("Engine.Bt.Selector", children, abortType);
}
inline std::string lseq(const std::string& label, const std::vector<std::string>& children,
                               const std::string& abortType = "") {
  return node("Test.Seq", children, abortType, R"({"label": ")" + label + "\"}");
}
inline std::string treeJson(const std::string& root, const std::string& variables = "{}") {
  return R"({"variables": )" + variables + R"(, "root": )" + root + "}";
}

}  // namespace BtTest
