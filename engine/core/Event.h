#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

// Multicast event. Listeners may subscribe or unsubscribe (also themselves) while the event
// is raised: removed listeners are skipped, added ones are first called on the next raise.
template <class... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Token = std::uint64_t;

  Token Subscribe(Handler handler) {
    if (!handler) return 0;
    Token t = nextToken_++;
    slots_.push_back({t, std::make_shared<Handler>(std::move(handler))});
    return t;
  }
  Token operator+=(Handler handler) { return Subscribe(std::move(handler)); }

  bool Unsubscribe(Token token) {
    for (auto& s : slots_) {
      if (s.token == token && s.handler) {
        if (raising_ > 0) {
          s.handler = nullptr;
          dirty_ = true;
        } else {
          std::erase_if(slots_, [token](const Slot& x) { return x.token == token; });
        }
        return true;
      }
    }
    return false;
  }
  void operator-=(Token token) { Unsubscribe(token); }

  void Clear() {
    if (raising_ > 0) {
      for (auto& s : slots_) s.handler = nullptr;
      dirty_ = true;
    } else {
      slots_.clear();
    }
  }

  void Invoke(Args... args) {
    ++raising_;
    const size_t n = slots_.size();
    for (size_t i = 0; i < n; ++i) {
      if (slots_[i].handler) {
        // Hold a share: the handler may unsubscribe itself and clear its slot while it runs.
        std::shared_ptr<Handler> h = slots_[i].handler;
        (*h)(args...);
      }
    }
    if (--raising_ == 0 && dirty_) {
      std::erase_if(slots_, [](const Slot& x) { return !x.handler; });
      dirty_ = false;
    }
  }
  void operator()(Args... args) { Invoke(args...); }

  size_t Count() const {
    size_t n = 0;
    for (auto& s : slots_) n += static_cast<bool>(s.handler);
    return n;
  }
  bool Empty() const { return Count() == 0; }

 private:
  struct Slot {
    Token token;
    std::shared_ptr<Handler> handler;
  };
  std::vector<Slot> slots_;
  Token nextToken_ = 1;
  int raising_ = 0;
  bool dirty_ = false;
};

}  // namespace Engine
