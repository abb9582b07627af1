#pragma once
#include <memory>
#include <string>

namespace Engine {

class Object;

// Shared by every Ref to one object; cleared when the object is destroyed.
struct ObjectHandle {
  Object* object = nullptr;
  bool alive() const { return object != nullptr; }
};

// Base of scene objects and components: an instance id and a liveness handle.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  int GetInstanceID() const { return instanceId_; }
  const std::shared_ptr<ObjectHandle>& handle() const { return handle_; }
  // True once Destroy was asked for (the object still answers until the frame ends).
  bool IsDestroyPending() const { return destroyPending_; }

  // Restarts instance ids from 1; a new world calls it.
  static void ResetInstanceIds();

 protected:
  friend class World;
  void MarkDead() { handle_->object = nullptr; }
  bool destroyPending_ = false;

 private:
  int instanceId_;
  std::shared_ptr<ObjectHandle> handle_;
};

// A reference that reads as null once its object is destroyed. Hold these, never raw
// pointers, across frames.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  template <class U>
  Ref(U* p) : ptr_(p) {
    if (p) handle_ = static_cast<const Object*>(p)->handle();
  }
  template <class U>
  Ref(const Ref<U>& other) : ptr_(other.get()) {
    if (ptr_) handle_ = other.rawHandle();
  }
  // For interface types that are not Objects themselves.
  Ref(T* p, const Object* owner) : ptr_(p) {
    if (p && owner) handle_ = owner->handle();
  }

  T* get() const { return handle_ && handle_->alive() ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  void reset() {
    ptr_ = nullptr;
    handle_.reset();
  }
  const std::shared_ptr<ObjectHandle>& rawHandle() const { return handle_; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<ObjectHandle> handle_;
};

}  // namespace Engine
