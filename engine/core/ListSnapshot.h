#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace Engine {

// A copy of a list of listeners to walk while the list may change: on the stack up to N
// entries, on the heap past that, so walking a short list allocates nothing.
template <class T, std::size_t N = 32>
class ListSnapshot {
 public:
  explicit ListSnapshot(const std::vector<T>& list) : size_(list.size()) {
    if (size_ <= N)
      std::copy(list.begin(), list.end(), inline_.begin());
    else
      heap_.assign(list.begin(), list.end());
  }
  ListSnapshot(const ListSnapshot&) = delete;
  ListSnapshot& operator=(const ListSnapshot&) = delete;

  const T* begin() const { return size_ <= N ? inline_.data() : heap_.data(); }
  const T* end() const { return begin() + size_; }
  std::size_t size() const { return size_; }

 private:
  std::size_t size_;
  std::array<T, N> inline_{};
  std::vector<T> heap_;
};

}  // namespace Engine
