#pragma once
// Small blocks by size class (64-byte steps up to 4 KB), kept on free lists for reuse, so that
// objects made and dropped every frame (routine frames, tweens, attack records) allocate
// nothing once the lists are warm. Larger blocks go to the heap. One pool for every thread,
// kept for the process's life (a world may outlive static objects).
#include <cstddef>
#include <memory>
#include <new>

namespace Engine {

namespace BlockPool {
void* Take(std::size_t size);
void Give(void* block, std::size_t size) noexcept;
}  // namespace BlockPool

// An allocator drawing from the block pool, for std::allocate_shared and containers.
template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() noexcept = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    if (alignof(T) > alignof(std::max_align_t)) return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
    return static_cast<T*>(BlockPool::Take(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (alignof(T) > alignof(std::max_align_t)) return ::operator delete(p, std::align_val_t(alignof(T)));
    BlockPool::Give(p, n * sizeof(T));
  }
  template <class U>
  bool operator==(const PoolAllocator<U>&) const noexcept {
    return true;
  }
};

// A shared object whose block (object and count together) comes from the pool.
template <class T, class... Args>
std::shared_ptr<T> MakePooledShared(Args&&... args) {
  return std::allocate_shared<T>(PoolAllocator<T>{}, std::forward<Args>(args)...);
}

}  // namespace Engine
