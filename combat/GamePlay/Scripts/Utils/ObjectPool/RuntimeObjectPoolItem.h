#pragma once
#include <functional>
#include <optional>

#include "combat/GamePlay/Scripts/Utils/ObjectPool/IObjectPoolItem.h"
#include "engine/core/Component.h"

namespace ObjectPool {

// The pool item added to instances whose template carries none; its reset runs an optional action.
class RuntimeObjectPoolItem : public Engine::Component, public IObjectPoolItem {
 public:
  using Extends = Engine::Extends<RuntimeObjectPoolItem, Engine::Component>;
  std::function<void()> OnResetItem;

  std::optional<int> myRefInstanceID() const override { return myRefInstanceID_; }
  void set_myRefInstanceID(std::optional<int> id) override { myRefInstanceID_ = id; }
  void ResetItem() override {
    if (OnResetItem) OnResetItem();
  }
  void SetupResetItemAction(std::function<void()> action) { OnResetItem = std::move(action); }

 protected:
  bool ReceivesUpdates() const override { return false; }

 private:
  std::optional<int> myRefInstanceID_;
};

}  // namespace ObjectPool
