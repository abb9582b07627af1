#pragma once
#include <optional>

namespace ObjectPool {

// The pool-item side of a pooled instance: the id of the template it was made from (empty for
// objects the pool did not make) and how it resets when it goes back to the pool.
class IObjectPoolItem {
 public:
  virtual ~IObjectPoolItem() = default;
  virtual std::optional<int> myRefInstanceID() const = 0;
  virtual void set_myRefInstanceID(std::optional<int> id) = 0;
  virtual void ResetItem() = 0;
};

}  // namespace ObjectPool
