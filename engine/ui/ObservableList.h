#pragma once
#include <utility>
#include <vector>

#include "engine/core/Event.h"

namespace Engine {

// A list that reports its changes: one `OnCollectionChanged` per batch (BeginUpdate ..
// EndUpdate) or per single change outside a batch, and `OnContentsChanged` when the items kept
// their places but their contents changed. Storage is kept across Clear, so refilling a list of
// the same size allocates nothing.
template <class T>
class ObservableList {
 public:
  Event<> OnCollectionChanged;
  Event<> OnContentsChanged;

  void BeginUpdate() { ++batch_; }
  void EndUpdate() {
    if (batch_ > 0 && --batch_ == 0 && dirty_) {
      dirty_ = false;
      OnCollectionChanged.Invoke();
    }
  }
  void Clear() {
    items_.clear();
    Changed();
  }
  void Add(T item) {
    items_.push_back(std::move(item));
    Changed();
  }
  // Every shown item should be set again from its entry.
  void NotifyContentsChanged() { OnContentsChanged.Invoke(); }

  const std::vector<T>& items() const { return items_; }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const T& operator[](size_t i) const { return items_[i]; }

 private:
  void Changed() {
    if (batch_ > 0)
      dirty_ = true;
    else
      OnCollectionChanged.Invoke();
  }
  std::vector<T> items_;
  int batch_ = 0;
  bool dirty_ = false;
};

}  // namespace Engine
