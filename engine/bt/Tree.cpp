/*
 * Turns behaviour-tree JSON into a checked definition, builds instances from it and runs them.
 * Parsing tries tasks and variables out on throwaway objects, so problems are logged then and not
 * again for every instance. An instance keeps its chain of running tasks in path_: a tick first
 * re-checks watched conditionals, then Run pushes children and pops finished tasks until a leaf
 * stays running. Hooks may call Start or Stop on their own tree; both change generation_, and a
 * tick that finds it differs from the value it began with gives up at once.
 */
#include "engine/bt/Tree.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/templates/FieldJson.h"

namespace Engine::Bt {

namespace {

using Json = nlohmann::ordered_json;

// Stands in for a task that could not be made; fails whenever it runs.
class BrokenTask final : public Action {
 public:
  TaskStatus OnUpdate() override { return TaskStatus::Failure; }
};

// Reads `fields` into `object` through its class's field list; problems are appended to
// `problems` when given.
void ReadObjectFields(void* object, const ClassInfo* info, const Json& fields, std::vector<std::string>* problems) {
  if (!info || !info->visitFields) {
    // A class without a field list still accepts an empty object; only authored fields, which
    // would be lost, count as a problem.
    if (problems && fields.is_object() && !fields.empty()) problems->push_back("the class has no fields");
    return;
  }
  auto visit = info->visitFields;
  FieldJson::ReadContext ctx;
  if (problems) ctx.report = [problems](const std::string& m) { problems->push_back(m); };
  FieldJson::ReadFields(fields, [&](FieldSink& sink) { visit(object, sink); }, ctx);
}

template <class T>
void ReadInstanceFields(T& instance, const Json& fields, std::vector<std::string>* problems) {
  // The cast to void* yields the start of the most derived object and typeid its real class, so
  // address and field list match even when T is only the base.
  ReadObjectFields(dynamic_cast<void*>(&instance), ClassRegistry::Find(std::type_index(typeid(instance))), fields,
                   problems);
}

std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += "; ";
    out += p;
  }
  return out;
}

bool HasSelf(AbortType t) { return t == AbortType::Self || t == AbortType::Both; }
bool HasLowerPriority(AbortType t) { return t == AbortType::LowerPriority || t == AbortType::Both; }

}  // namespace

GameObject* Task::gameObject() const { return tree_ ? tree_->owner() : nullptr; }

Variable* FindVariable(const Task& task, std::string_view name) {
  return task.tree() ? task.tree()->GetVariable(name) : nullptr;
}

// ---------------------------------------------------------------- definition

std::shared_ptr<const TreeDefinition> TreeDefinition::FromJson(const JSONNode& root, std::string name,
                                                               std::string* error) {
  // Captures `name` by reference, so it can only be used before the name is moved into the
  // definition.
  auto fail = [&](const std::string& why) -> std::shared_ptr<const TreeDefinition> {
    if (error) *error = "\"" + name + "\" is not a behavior tree (" + why + ")";
    return nullptr;
  };
  if (!root.IsObject()) return fail("expected an object");
  const JSONNode rootTask = root["root"];
  if (!rootTask.IsObject()) return fail("no \"root\" task object");

  auto def = std::make_shared<TreeDefinition>();
  def->name_ = std::move(name);
  const std::string prefix = "Behavior tree \"" + def->name_ + "\": ";

  const JSONNode vars = root["variables"];
  if (!vars.IsNull() && !vars.IsObject()) Log::Warning(prefix + "\"variables\" is not an object; ignored");
  for (const auto& member : vars.AsObject()) {
    const std::string& varName = member.key;
    const JSONNode& entry = member.value;
    if (varName.empty() || !entry.IsObject()) {
      Log::Warning(prefix + "variable \"" + varName + "\" needs a name and an object; skipped");
      continue;
    }
    VariableEntry v;
    v.name = varName;
    v.type = entry["type"].Value();
    // Made only to test the type and value; every instance creates its own variable later.
    auto probe = ClassRegistry::Create<Variable>(v.type);
    if (!probe) {
      Log::Warning(prefix + "variable \"" + varName + "\" has an unknown type \"" + v.type + "\"; skipped");
      continue;
    }
    if (entry.HasKey("value")) {
      v.value = entry["value"].ToJson();
      std::vector<std::string> problems;
      ReadInstanceFields(*probe, Json{{"value", v.value}}, &problems);
      // A bad value only warns and the variable is kept, unlike a task with bad fields, which is
      // marked broken.
      if (!problems.empty())
        Log::Warning(prefix + "variable \"" + varName + "\" (" + v.type + "): " + Join(problems));
    }
    def->variables_.push_back(std::move(v));
  }
  def->ReadNode(rootTask);
  return def;
}

int TreeDefinition::ReadNode(const JSONNode& json) {
  // The slot is claimed before the children are read, which gives pre-order indices: a root with
  // children A and C, where A has child B, yields root 0, A 1, B 2, C 3. The node is filled in a
  // local and stored at the end, because the recursion can reallocate nodes_ and would leave a
  // reference into it dangling.
  const int index = static_cast<int>(nodes_.size());
  nodes_.emplace_back();
  Node n;
  n.type = json["type"].Value();
  const std::string prefix = "Behavior tree \"" + name_ + "\": ";

  std::vector<std::string> problems;
  const JSONNode fields = json["fields"];
  if (fields.IsObject()) {
    n.fields = fields.ToJson();
  } else {
    n.fields = Json::object();
    if (!fields.IsNull()) problems.push_back("\"fields\" is not an object");
  }
  auto probe = ClassRegistry::Create<Task>(n.type);
  if (probe) ReadInstanceFields(*probe, n.fields, &problems);
  const bool isComposite = dynamic_cast<Composite*>(probe.get()) != nullptr;

  const JSONNode children = json["children"];
  if (!children.IsNull() && !children.IsArray()) problems.push_back("\"children\" is not a list");
  const int childCount = children.IsArray() ? children.Count() : 0;

  // Returns before the children are read, so a broken task's subtree gets no nodes and its
  // problems are not logged.
  if (!probe || !problems.empty()) {
    n.broken = true;
    std::string line = prefix + "task \"" + n.type + "\" ";
    line += probe ? "fails: " + Join(problems) : std::string("is of an unknown class and fails");
    if (childCount > 0) line += " (its " + std::to_string(childCount) + " children are dropped)";
    Log::Warning(line);
    nodes_[static_cast<std::size_t>(index)] = std::move(n);
    return index;
  }

  if (json.HasKey("abortType")) {
    const std::string name = json["abortType"].Value();
    auto type = EnumFromName<AbortType>(name);
    if (!type) {
      Log::Warning(prefix + "task \"" + n.type + "\" has an unknown abort type \"" + name + "\"; None is used");
    } else if (!isComposite && *type != AbortType::None) {
      Log::Warning(prefix + "task \"" + n.type + "\" is no composite; its abort type is ignored");
    } else {
      n.abortType = *type;
    }
  }
  if (childCount > 0 && !isComposite) {
    Log::Warning(prefix + "task \"" + n.type + "\" is no composite; its " + std::to_string(childCount) +
                 " children are dropped");
  } else {
    // Skipped entries leave no gap: if the second of three is not an object, the third becomes
    // child 1.
    for (const JSONNode& child : children.AsArray().Children()) {
      if (!child.IsObject()) {
        Log::Warning(prefix + "a child of \"" + n.type + "\" is not a task object; skipped");
        continue;
      }
      n.children.push_back(ReadNode(child));
    }
  }
  nodes_[static_cast<std::size_t>(index)] = std::move(n);
  return index;
}

// Tasks keep the index of their definition node, so both node lists can be walked side by side.
// OnSetUp runs last, when links, watches and variables are all in place for the hooks to use.
std::unique_ptr<Tree> TreeDefinition::Instantiate(GameObject* owner) const {
  std::unique_ptr<Tree> tree(new Tree());
  Tree& t = *tree;
  // Keeps the definition alive as long as the tree. The definition must itself be held by a
  // shared_ptr, as FromJson makes it, or this throws.
  t.definition_ = shared_from_this();
  t.owner_ = owner;
  const std::size_t count = nodes_.size();
  t.tasks_.reserve(count);
  t.nodes_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const Node& def = nodes_[i];
    std::unique_ptr<Task> task;
    if (!def.broken) task = ClassRegistry::Create<Task>(def.type);
    if (task) {
      ReadInstanceFields(*task, def.fields, nullptr);
    } else {
      task = std::make_unique<BrokenTask>();
    }
    task->tree_ = &t;
    task->index_ = static_cast<int>(i);
    Tree::Node& node = t.nodes_[i];
    node.task = task.get();
    node.composite = dynamic_cast<Composite*>(task.get());
    if (node.composite) node.composite->abortType_ = def.abortType;
    t.tasks_.push_back(std::move(task));
  }
  // Linking needs a second pass: children have higher indices than their parent, so their tasks do
  // not exist yet when the parent is made.
  for (std::size_t i = 0; i < count; ++i) {
    Tree::Node& node = t.nodes_[i];
    if (!node.composite) continue;
    const auto& children = nodes_[i].children;
    node.composite->children_.reserve(children.size());
    for (std::size_t k = 0; k < children.size(); ++k) {
      Tree::Node& child = t.nodes_[static_cast<std::size_t>(children[k])];
      child.parent = static_cast<int>(i);
      child.indexInParent = static_cast<int>(k);
      node.composite->children_.push_back(child.task);
    }
  }
  // Marked conditionals, in tree order (outer and earlier ones are checked first).
  for (std::size_t i = 0; i < count; ++i) {
    const Tree::Node& node = t.nodes_[i];
    if (!node.composite || node.composite->abortType_ == AbortType::None) continue;
    const auto& children = nodes_[i].children;
    for (std::size_t k = 0; k < children.size(); ++k) {
      Tree::Node& child = t.nodes_[static_cast<std::size_t>(children[k])];
      // Only direct children count; a conditional wrapped in an Inverter is not watched.
      if (!dynamic_cast<Conditional*>(child.task)) continue;
      Tree::Watch w;
      w.conditional = children[k];
      w.composite = static_cast<int>(i);
      w.parent = node.parent;
      w.indexInComposite = static_cast<int>(k);
      w.compositeIndexInParent = node.indexInParent;
      w.type = node.composite->abortType_;
      child.watch = static_cast<int>(t.watches_.size());
      t.watches_.push_back(w);
    }
  }
  // A task is on the path at most once, so this capacity is enough and the path does not
  // reallocate while running.
  t.path_.reserve(count);
  for (const VariableEntry& v : variables_) {
    auto variable = ClassRegistry::Create<Variable>(v.type);
    if (!variable) continue;
    variable->name_ = v.name;
    if (!v.value.is_null()) ReadInstanceFields(*variable, Json{{"value", v.value}}, nullptr);
    t.variables_.push_back(std::move(variable));
  }
  for (auto& task : t.tasks_) task->OnSetUp();
  return tree;
}

// ---------------------------------------------------------------- instance

Tree::~Tree() = default;

Variable* Tree::GetVariable(std::string_view name) const {
  // With duplicate names the first one declared wins.
  for (const auto& v : variables_)
    if (v->name_ == name) return v.get();
  return nullptr;
}

TaskStatus Tree::status() const {
  switch (state_) {
    case State::Running:
      return TaskStatus::Running;
    case State::Complete:
      return result_;
    case State::Stopped:
      break;
  }
  return TaskStatus::Inactive;
}

// Pushes nothing itself: it leaves the path empty, and the next Tick takes that as the sign to
// push the root.
void Tree::Start() {
  if (!path_.empty()) Stop();
  ++generation_;
  for (Watch& w : watches_) w.recorded = TaskStatus::Inactive;
  state_ = State::Running;
  result_ = TaskStatus::Inactive;
}

void Tree::Stop() {
  // Changed before any OnEnd runs, so a tick whose hook called Stop notices and does not touch the
  // emptied path.
  ++generation_;
  while (!path_.empty()) PopAborted();
  state_ = State::Stopped;
}

TaskStatus Tree::Tick() {
  // A Tick called from a hook of the same tree only reports the status. A completed tree also
  // stays as it is until Start.
  if (state_ != State::Running || ticking_) return status();
  ticking_ = true;
  const std::uint32_t generation = generation_;
  executions_ = 0;
  bool go = path_.empty() ? Push(0, generation) : CheckAborts(generation);
  if (go) Run(generation);
  ticking_ = false;
  return status();
}

// With the default of 256, the 256th start in a tick passes and the next is refused. The path is
// left untouched, so the following tick resumes from the same composite. The warning appears once
// per instance.
bool Tree::Budget() {
  if (executions_ < maxExecutions_) return true;
  if (!budgetWarned_) {
    budgetWarned_ = true;
    GameObject* go = owner();
    Log::Warning("Behavior tree \"" + name() + "\"" + (go ? " on \"" + go->name() + "\"" : std::string()) +
                 " started " + std::to_string(maxExecutions_) + " tasks in one tick; it goes on next frame");
  }
  return false;
}

// Forgets results from an earlier run, both of the composite's own conditionals and of those in
// its direct child composites. Otherwise a stale result could trigger an abort before the
// conditional has run again.
void Tree::ResetWatchesOf(int composite) {
  for (Watch& w : watches_)
    if (w.composite == composite || w.parent == composite) w.recorded = TaskStatus::Inactive;
}

bool Tree::Push(int index, std::uint32_t generation) {
  Node& n = nodes_[static_cast<std::size_t>(index)];
  path_.push_back(index);
  n.depth = static_cast<int>(path_.size()) - 1;
  n.lastChild = TaskStatus::Inactive;
  n.task->status_ = TaskStatus::Running;
  ++executions_;
  if (n.composite) ResetWatchesOf(index);
  n.task->OnStart();
  // False means OnStart started or stopped the tree, and the caller must leave the path alone.
  return generation_ == generation;
}

bool Tree::Pop(TaskStatus status, std::uint32_t generation) {
  const int index = path_.back();
  // Taken off the path before OnEnd, so a Stop called from that hook does not end this task a
  // second time.
  path_.pop_back();
  Node& n = nodes_[static_cast<std::size_t>(index)];
  n.depth = -1;
  n.task->status_ = status;
  if (n.watch >= 0) watches_[static_cast<std::size_t>(n.watch)].recorded = status;
  n.task->OnEnd();
  // Checked before completion is recorded, so a root whose OnEnd calls Start or Stop is not marked
  // Complete afterwards.
  if (generation_ != generation) return false;
  if (path_.empty()) {
    state_ = State::Complete;
    result_ = status;
    return false;
  }
  Node& parent = nodes_[static_cast<std::size_t>(n.parent)];
  parent.lastChild = status;
  parent.composite->OnChildExecuted(n.indexInParent, status);
  return generation_ == generation;
}

// Unlike Pop, this reports nothing to the parent and leaves the watch's recorded result as it was.
void Tree::PopAborted() {
  const int index = path_.back();
  path_.pop_back();
  Node& n = nodes_[static_cast<std::size_t>(index)];
  n.depth = -1;
  n.task->status_ = TaskStatus::Inactive;
  n.task->OnEnd();
}

// Works on the top of the path only. For a Sequence of a succeeding conditional and a Wait, one
// tick pushes the Sequence and the conditional, pops the conditional, pushes the Wait and returns
// with it running. Returns false when the run was cut short or the tree completed.
bool Tree::Run(std::uint32_t generation) {
  while (!path_.empty()) {
    const int top = path_.back();
    Node& n = nodes_[static_cast<std::size_t>(top)];
    if (Composite* c = n.composite) {
      if (c->CanExecute()) {
        const int child = c->CurrentChildIndex();
        if (child >= 0 && child < c->childCount()) {
          if (!Budget()) return false;
          if (!Push(c->child(child)->index_, generation)) return false;
          continue;
        }
      }
      // When no child ran, Decorate is skipped, so an Inverter without children fails instead of
      // turning that failure into success.
      const TaskStatus result = n.lastChild == TaskStatus::Inactive ? TaskStatus::Failure : c->Decorate(n.lastChild);
      if (!Pop(result == TaskStatus::Success ? result : TaskStatus::Failure, generation)) return false;
    } else {
      TaskStatus result = n.task->OnUpdate();
      if (generation_ != generation) return false;
      if (result == TaskStatus::Running) return true;
      if (result != TaskStatus::Success) result = TaskStatus::Failure;
      if (!Pop(result, generation)) return false;
    }
  }
  return true;
}

// Example: a Selector holds a LowerPriority Sequence at 0, whose conditional failed, and a Wait
// running at 1. Once the conditional succeeds, the Wait is ended and the Selector resumes at child
// 0. Only the first change found is acted on; Run then continues from the resume point.
bool Tree::CheckAborts(std::uint32_t generation) {
  for (Watch& w : watches_) {
    // The conditional has not finished in this run, so there is no result to compare with.
    if (w.recorded == TaskStatus::Inactive) continue;
    int resumeAt = -1, resumeChild = 0;
    const Node& composite = nodes_[static_cast<std::size_t>(w.composite)];
    if (HasSelf(w.type) && composite.depth >= 0 && nodes_[static_cast<std::size_t>(w.conditional)].depth < 0) {
      resumeAt = w.composite;
      resumeChild = w.indexInComposite;
    } else if (HasLowerPriority(w.type) && w.parent >= 0 && composite.depth < 0) {
      const int parentDepth = nodes_[static_cast<std::size_t>(w.parent)].depth;
      // After a budget stop the parent can be the top of the path with no child running, hence the
      // length test before reading the next entry. The child there must come after the watched
      // composite.
      if (parentDepth >= 0 && parentDepth + 1 < static_cast<int>(path_.size()) &&
          nodes_[static_cast<std::size_t>(path_[static_cast<std::size_t>(parentDepth) + 1])].indexInParent >
              w.compositeIndexInParent) {
        resumeAt = w.parent;
        resumeChild = w.compositeIndexInParent;
      }
    }
    if (resumeAt < 0) continue;
    if (!Budget()) return false;
    ++executions_;
    Task* conditional = nodes_[static_cast<std::size_t>(w.conditional)].task;
    // The re-check calls the hooks directly, without Push or Pop, so neither the path nor the
    // conditional's status changes.
    conditional->OnStart();
    if (generation_ != generation) return false;
    TaskStatus now = conditional->OnUpdate();
    if (generation_ != generation) return false;
    conditional->OnEnd();
    if (generation_ != generation) return false;
    // Running is kept apart: the recorded result is only ever Success or Failure here, so a
    // conditional that now answers Running counts as changed.
    if (now != TaskStatus::Success && now != TaskStatus::Running) now = TaskStatus::Failure;
    if (now == w.recorded) continue;
    // Changed: end the running branch below the resume point, deepest first.
    while (path_.back() != resumeAt) {
      PopAborted();
      if (generation_ != generation) return false;
    }
    Node& resume = nodes_[static_cast<std::size_t>(resumeAt)];
    // Drops the result from before the abort, so the composite cannot end with it if no further
    // child runs.
    resume.lastChild = TaskStatus::Inactive;
    resume.composite->OnConditionalAbort(resumeChild);
    return generation_ == generation;
  }
  return true;
}

}  // namespace Engine::Bt
