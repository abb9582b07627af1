#pragma once
#include <string>
#include <vector>

namespace Engine {

class GameObject;

// A loaded set of root objects. Several are loaded at once; new objects go into the active one.
class Scene {
 public:
  const std::string& name() const { return name_; }
  int handle() const { return handle_; }
  bool isLoaded() const { return loaded_; }
  int rootCount() const { return static_cast<int>(roots_.size()); }
  const std::vector<GameObject*>& GetRootGameObjects() const { return roots_; }

 private:
  friend class World;
  friend class GameObject;
  friend class Transform;
  Scene(std::string name, int handle) : name_(std::move(name)), handle_(handle) {}
  std::string name_;
  int handle_;
  bool loaded_ = true;
  bool unloading_ = false;
  std::vector<GameObject*> roots_;
};

}  // namespace Engine
