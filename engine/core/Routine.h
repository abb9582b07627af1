#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>

namespace Engine {

// Frame-stepped routine: a C++20 coroutine run by the world's scheduler.
//   Routine Blink() { co_await Seconds(0.5f); ...; co_await NextFrame{}; }
//   component->StartCoroutine(Blink());
// Starting runs the body at once up to its first wait, as the engine the game expects does.
class Routine {
 public:
  enum class Wait { None, NextFrame, Seconds, RealSeconds, Until, EndOfFrame, NextFixedStep, Child };
  struct State;

  struct promise_type {
    Wait wait = Wait::None;
    double until = 0;       // clock value for Seconds / RealSeconds
    int fromFrame = 0;      // frame in which the wait began
    std::function<bool()> predicate;
    std::shared_ptr<State> child;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    template <class Awaitable>
    auto await_transform(Awaitable&& a);

    // Frames come from per-size free lists, so routines started every frame allocate
    // nothing once the lists are warm.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = o.handle_;
      o.handle_ = {};
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }
  bool Valid() const { return static_cast<bool>(handle_); }

 private:
  Handle handle_;
};

// Awaitables.
struct NextFrame {};
struct EndOfFrame {};
struct NextFixedStep {};
struct Seconds {
  float seconds;
};
struct RealSeconds {
  float seconds;
};
struct Until {
  std::function<bool()> predicate;
};
// Waits one frame while the predicate holds.
inline Until While(std::function<bool()> predicate) {
  return Until{[p = std::move(predicate)] { return !p(); }};
}

// Handle to a started routine; stopping it from outside.
struct RoutineId {
  int value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const RoutineId&) const = default;
};

namespace detail {
struct WaitAwaiter {
  Routine::promise_type* promise;
  Routine::Wait wait;
  double amount;
  std::function<bool()> predicate;
  Routine* child;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle) noexcept;  // defined in World.cpp (reads the clocks)
  void await_resume() const noexcept {}
};
}  // namespace detail

template <class Awaitable>
auto Routine::promise_type::await_transform(Awaitable&& a) {
  using A = std::decay_t<Awaitable>;
  if constexpr (std::is_same_v<A, NextFrame>) {
    return detail::WaitAwaiter{this, Wait::NextFrame, 0, {}, nullptr};
  } else if constexpr (std::is_same_v<A, EndOfFrame>) {
    return detail::WaitAwaiter{this, Wait::EndOfFrame, 0, {}, nullptr};
  } else if constexpr (std::is_same_v<A, NextFixedStep>) {
    return detail::WaitAwaiter{this, Wait::NextFixedStep, 0, {}, nullptr};
  } else if constexpr (std::is_same_v<A, Seconds>) {
    return detail::WaitAwaiter{this, Wait::Seconds, a.seconds, {}, nullptr};
  } else if constexpr (std::is_same_v<A, RealSeconds>) {
    return detail::WaitAwaiter{this, Wait::RealSeconds, a.seconds, {}, nullptr};
  } else if constexpr (std::is_same_v<A, Until>) {
    return detail::WaitAwaiter{this, Wait::Until, 0, std::move(a.predicate), nullptr};
  } else if constexpr (std::is_same_v<A, Routine>) {
    return detail::WaitAwaiter{this, Wait::Child, 0, {}, &a};
  } else {
    static_assert(sizeof(A) == 0, "not an awaitable of routines");
  }
}

}  // namespace Engine
