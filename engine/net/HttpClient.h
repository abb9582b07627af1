#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/World.h"

namespace Engine::Net {

enum class HttpMethod { Get = 0, Post = 1, Put = 2, Delete = 3 };

std::string_view MethodText(HttpMethod method);

struct HttpRequest {
  HttpMethod method = HttpMethod::Post;
  std::string url;  // "http://host:port/path" or "https://..."
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // not sent with Get
  // When set, the answer's bytes go here as they arrive (on the worker thread, with the status)
  // instead of into the result's body; false cuts the transfer off.
  std::function<bool(int status, std::string_view bytes)> onBody = {};
};

// Why a transfer brought no usable answer.
enum class TransportError {
  None,     // an answer with a body
  Refused,  // no connection could be made
  Timeout,  // the connection or the answer took longer than the time-out
  NoBody,   // an answer without a body (status is set), or a connection lost mid-answer
  Failed,   // anything else: a malformed URL, a TLS failure
};

std::string_view ErrorText(TransportError error);

struct HttpResult {
  int status = 0;  // 0 when no answer arrived
  std::string body;
  TransportError error = TransportError::None;
  std::string errorText;  // the HTTP client's own text for the failure
  bool ok() const { return error == TransportError::None; }
};

// The world's HTTP client (libcurl): transfers run on a few worker threads (keep-alive connections,
// TCP_NODELAY, headers sent in the order given) and their completions run on the main thread in the world's routines step;
// the completions that land in one frame run in the order their requests were sent, whichever transfer ended first.
// When the world goes away first, transfers under way are cut off and their completions dropped.
class HttpClient : public WorldSystem {
 public:
  using Completion = std::function<void(const HttpResult&)>;

  static constexpr double kDefaultTimeoutSeconds = 60.0;
  static constexpr int kDefaultWorkers = 4;

  explicit HttpClient(World& world, int workers = kDefaultWorkers);
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The world's client, added on first use.
  static HttpClient& Of(World& world);

  // Time-out of connecting and of each wait for the answer; applies to transfers started later.
  void SetTimeout(double seconds);
  double timeout() const { return timeoutSeconds_.load(); }

  // Starts a transfer; `done` runs on the main thread once it ends (never from inside Send).
  void Send(HttpRequest request, Completion done);
  // The same, but `done` runs on the worker thread as soon as the transfer ends, so a caller may
  // wait for it on the main thread; it must touch only state of its own, under its own lock.
  // Not counted in pending(); dropped like the others when the world goes first.
  void SendOffMainThread(HttpRequest request, Completion done);

  // Transfers started and not yet completed on the main thread.
  int pending() const { return pending_.load(); }
  // Blocks until every transfer under way has ended (a pending one's completion then waits for
  // the next frame; an off-main-thread one's has run), or `seconds` pass (false then). Returns at
  // once when none is under way. For a caller that steps the world on a clock of its own and
  // waits before each frame: every answer lands in the frame after the one its request went out
  // in, however long the transfer took.
  bool WaitForAnswers(double seconds);

 private:
  struct Job {
    HttpRequest request;
    Completion done;
    double timeout = kDefaultTimeoutSeconds;
    bool onWorker = false;
    std::uint64_t order = 0;  // the request's place among those sent
  };
  // An answer posted to the main thread; kept until its own posted call has run.
  struct Answer {
    std::uint64_t order = 0;
    std::uint64_t batch = 0;  // the world's batch of posted calls it runs in
    bool delivered = false;
    bool ran = false;  // its own posted call has run
    Completion done;
    HttpResult result;
  };
  struct Worker;

  void Run(Worker& worker);
  HttpResult Transfer(Worker& worker, const Job& job);
  void Deliver(std::uint64_t order);
  bool Stopping();

  World& world_;
  std::atomic<double> timeoutSeconds_{kDefaultTimeoutSeconds};
  std::atomic<int> pending_{0};
  int posted_ = 0;    // completions posted and not yet run; under mutex_
  int offMain_ = 0;   // off-main-thread transfers whose completion has not run; under mutex_
  std::uint64_t nextOrder_ = 0;  // under mutex_
  std::vector<Answer> answers_;  // under mutex_
  std::condition_variable answered_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace Engine::Net
