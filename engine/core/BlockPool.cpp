/*
 * Hands out memory blocks from free lists guarded by one mutex, falling back to the heap when a
 * list is empty or the size is too large.
 */
#include "engine/core/BlockPool.h"

#include <array>
#include <mutex>
#include <vector>

namespace Engine {
namespace {

class Pool {
 public:
  static constexpr std::size_t kStep = 64, kClasses = 64;
  void* Take(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) return ::operator new(size);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto& list = free_[c];
      if (!list.empty()) {
        void* p = list.back();
        list.pop_back();
        return p;
      }
    }
    // Allocates the full class size, so the block can later serve any request of its class: 65
    // bytes gets 128.
    return ::operator new((c + 1) * kStep);
  }
  // The size must match the one given to Take, since it alone selects the list.
  void Give(void* p, std::size_t size) noexcept {
    if (!p) return;
    const std::size_t c = ClassOf(size);
    if (c < kClasses) {
      // Growing the list can throw; the block is then freed below instead.
      try {
        std::lock_guard<std::mutex> lock(mutex_);
        free_[c].push_back(p);
        return;
      } catch (...) {
      }
    }
    ::operator delete(p);
  }

 private:
  // Sizes 1 to 64 give class 0, 65 gives 1, 4096 gives 63; 4097 gives 64, which is past the lists.
  static std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kStep; }
  std::mutex mutex_;
  std::array<std::vector<void*>, kClasses> free_;
};

Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

}  // namespace

void* BlockPool::Take(std::size_t size) { return ThePool().Take(size); }
void BlockPool::Give(void* block, std::size_t size) noexcept { ThePool().Give(block, size); }

}  // namespace Engine
