/*
 * Runs HTTP requests on a pool of worker threads and hands the answers back on the main thread.
 * Send queues a job, Run takes it and Transfer drives libcurl; the answer is then stored and a
 * posted call to Deliver gives it to its completion. SendOffMainThread skips that last leg and has
 * the worker call the completion. The mutex guards the queue, the stored answers, stopping_,
 * posted_ and offMain_, while pending_ changes outside it. Destruction clears the queue, cuts
 * running transfers short and drops their completions.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>

#include "engine/core/Log.h"

namespace Engine::Net {

std::string_view MethodText(HttpMethod method) {
  switch (method) {
    case HttpMethod::Post: return "POST";
    case HttpMethod::Put: return "PUT";
    case HttpMethod::Delete: return "DELETE";
    default: return "GET";
  }
}

std::string_view ErrorText(TransportError error) {
  switch (error) {
    case TransportError::None: return "none";
    case TransportError::Refused: return "refused";
    case TransportError::Timeout: return "timeout";
    case TransportError::NoBody: return "no body";
    case TransportError::Failed: return "failed";
  }
  return "failed";
}

namespace {

// "scheme://host[:port]" and the path after it ("/" when none); false for anything else.
bool SplitUrl(std::string_view url, std::string& origin, std::string& path) {
  const size_t sep = url.find("://");
  if (sep == std::string_view::npos) return false;
  const std::string_view scheme = url.substr(0, sep);
  if (scheme != "http" && scheme != "https") return false;
  const size_t hostStart = sep + 3;
  // After the scheme, host:80?x=1 splits into host:80 and, with the slash added below, /?x=1. An
  // empty host, as in three slashes in a row, is refused.
  size_t hostEnd = url.find_first_of("/?#", hostStart);
  if (hostEnd == std::string_view::npos) hostEnd = url.size();
  if (hostEnd == hostStart) return false;
  origin = std::string(url.substr(0, hostEnd));
  path = hostEnd < url.size() ? std::string(url.substr(hostEnd)) : "/";
  if (path[0] != '/') path.insert(path.begin(), '/');
  return true;
}

}  // namespace

struct HttpClient::Worker {
  std::thread thread;
  CURL* easy = nullptr;    // one transfer at a time
  CURLM* multi = nullptr;  // holds the kept-alive connections; woken to cut a transfer off
};

namespace {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t AppendBody(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

struct StreamTarget {
  CURL* easy;
  const std::function<bool(int, std::string_view)>* sink;
  bool streamed;
};

// Runs on the worker thread inside curl_multi_perform. The headers come before the body, so the
// status is already known here. A sink that returns false ends in a write error, which Transfer
// reports as Failed.
size_t StreamBody(char* data, size_t size, size_t count, void* out) {
  auto* target = static_cast<StreamTarget*>(out);
  long status = 0;
  curl_easy_getinfo(target->easy, CURLINFO_RESPONSE_CODE, &status);
  target->streamed = true;
  if (!(*target->sink)(static_cast<int>(status), std::string_view(data, size * count))) return 0;  // cuts the transfer
  return size * count;
}

}  // namespace

HttpClient::HttpClient(World& world, int workers) : world_(world) {
  GlobalInit();
  if (workers < 1) workers = 1;
  for (int i = 0; i < workers; ++i) {
    auto w = std::make_unique<Worker>();
    w->easy = curl_easy_init();
    w->multi = curl_multi_init();
    workers_.push_back(std::move(w));
  }
  for (auto& w : workers_) {
    Worker* raw = w.get();
    raw->thread = std::thread([this, raw] { Run(*raw); });
  }
}

HttpClient::~HttpClient() {
  {
    // Set under the mutex so that a worker cannot test the wait condition, miss the change and
    // then sleep through the notify.
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  // The wake-ups go out before the first join, so transfers wind down side by side. One that
  // arrives outside a poll makes the next poll return at once.
  for (auto& w : workers_)
    if (w->multi) curl_multi_wakeup(w->multi);
  for (auto& w : workers_) {
    if (w->thread.joinable()) w->thread.join();
    if (w->easy) curl_easy_cleanup(w->easy);
    if (w->multi) curl_multi_cleanup(w->multi);
  }
}

HttpClient& HttpClient::Of(World& world) {
  if (auto* existing = world.GetSystem<HttpClient>()) return *existing;
  return *world.AddSystem<HttpClient>(world);
}

void HttpClient::SetTimeout(double seconds) {
  // Written as !(seconds > 0) so that NaN is refused too. Jobs copy the value when queued, so a
  // change leaves waiting ones as they were.
  if (!(seconds > 0) || !std::isfinite(seconds)) {
    Log::Warning("HttpClient: ignored a time-out that is not a positive number of seconds");
    return;
  }
  timeoutSeconds_ = seconds;
}

void HttpClient::Send(HttpRequest request, Completion done) {
  ++pending_;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Job{std::move(request), std::move(done), timeoutSeconds_.load(), false, nextOrder_++});
  }
  wake_.notify_one();
}

void HttpClient::SendOffMainThread(HttpRequest request, Completion done) {
  {
    std::lock_guard lock(mutex_);
    ++offMain_;
    queue_.push_back(Job{std::move(request), std::move(done), timeoutSeconds_.load(), true});
  }
  wake_.notify_one();
}

void HttpClient::Run(Worker& worker) {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    HttpResult result = Transfer(worker, job);
    std::unique_lock lock(mutex_);
    if (stopping_) return;  // the world is going away: the completion is dropped
    if (job.onWorker) {
      // The lock is released so the completion may call back into this client. offMain_ drops only
      // after it returns, which makes WaitForAnswers wait for the completion itself and not just
      // the transfer.
      lock.unlock();
      if (job.done) job.done(result);
      lock.lock();
      --offMain_;
      lock.unlock();
      answered_.notify_all();
      continue;
    }
    // The answer is stored and its call posted under one lock. Deliver takes the same lock, so it
    // cannot look for the answer before it is there or before batch is filled in.
    ++posted_;
    const std::uint64_t order = job.order;
    answers_.push_back(Answer{order, 0, false, false, std::move(job.done), std::move(result)});
    // Runs on the main thread while the world (and so this client) is alive.
    answers_.back().batch = world_.PostToMainThread([this, order] { Deliver(order); });
    lock.unlock();
    answered_.notify_all();
  }
}

// Each posted call delivers one answer of its batch, the first sent among those not yet
// delivered, so a frame's completions run in the order of their requests however the workers
// raced. An answer is forgotten once delivered and its own call has run.
void HttpClient::Deliver(std::uint64_t order) {
  Completion done;
  HttpResult result;
  {
    std::lock_guard lock(mutex_);
    auto mine = std::find_if(answers_.begin(), answers_.end(), [order](const Answer& a) { return a.order == order; });
    if (mine == answers_.end()) return;
    mine->ran = true;
    // Example: requests 1 and 2 land in one batch with 2 finished first. Deliver(2) marks 2 as ran
    // but delivers 1; Deliver(1) then delivers 2. An entry must outlast both events, since its
    // batch is read when its own call runs.
    auto first = answers_.end();
    for (auto it = answers_.begin(); it != answers_.end(); ++it)
      if (it->batch == mine->batch && !it->delivered && (first == answers_.end() || it->order < first->order)) first = it;
    if (first != answers_.end()) {
      first->delivered = true;
      done = std::move(first->done);
      result = std::move(first->result);
    }
    std::erase_if(answers_, [](const Answer& a) { return a.ran && a.delivered; });
    --posted_;
  }
  // The completion runs without the lock, so it may call Send, and after both counts have dropped,
  // so it is no longer pending itself.
  --pending_;
  if (done) done(result);
}

bool HttpClient::WaitForAnswers(double seconds) {
  std::unique_lock lock(mutex_);
  // pending_ counts main-thread requests until delivery, posted_ those whose answer waits for the
  // main thread; equal counts mean none is still queued or in transfer. A negative time is taken
  // as zero.
  return answered_.wait_for(lock, std::chrono::duration<double>(std::max(seconds, 0.0)),
                            [&] { return stopping_ || (posted_ >= pending_.load() && offMain_ == 0); });
}

bool HttpClient::Stopping() {
  std::lock_guard lock(mutex_);
  return stopping_;
}

HttpResult HttpClient::Transfer(Worker& worker, const Job& job) {
  HttpResult result;
  std::string origin, path;
  if (!SplitUrl(job.request.url, origin, path) || !worker.easy || !worker.multi) {
    result.error = TransportError::Failed;
    result.errorText = "malformed URL";
    return result;
  }
  CURL* easy = worker.easy;
  // Clears the options of the previous job but keeps live connections, so later requests to the
  // same host can reuse them.
  curl_easy_reset(easy);
  const std::string url = origin + path;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, nullptr);
  const std::string method(MethodText(job.request.method));
  if (job.request.method == HttpMethod::Get) {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // libcurl does not copy these bytes, so the body must stay in job until the transfer ends. PUT
    // and DELETE go out as a POST whose verb is replaced below.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, job.request.body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.request.body.size()));
    if (job.request.method != HttpMethod::Post) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  // The headers go out in the order given, after the client's own Host line.
  curl_slist* headers = nullptr;
  for (const auto& [key, value] : job.request.headers) {
    if (key.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos) {
      Log::Warning("HttpClient: a header with a line break or a colon in its name was left out");
      continue;
    }
    // "Name;" sends a header with an empty value; "Name:" would drop it.
    const std::string line = value.empty() ? key + ";" : key + ": " + value;
    headers = curl_slist_append(headers, line.c_str());
  }
  headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip for larger bodies
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  std::string body;
  StreamTarget stream{easy, &job.request.onBody, false};
  if (job.request.onBody) {
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, StreamBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &stream);
  } else {
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  }
  // Capped at one day, which is 86,400,000 ms and fits a 32-bit long. The ceil below keeps 0.0004
  // s at 1 ms, because libcurl reads a connect time-out of 0 as its own default.
  const double timeout = job.timeout > 0 && std::isfinite(job.timeout) ? std::min(job.timeout, 86400.0)
                                                                       : kDefaultTimeoutSeconds;
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::ceil(timeout * 1000.0)));

  // The time-out counts from the last byte moved either way, so a long download that keeps
  // arriving is not cut off; a wake-up from the destructor ends the transfer at once.
  using Clock = std::chrono::steady_clock;
  const auto limit = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
  auto deadline = Clock::now() + limit;
  // No byte count equals -1, so the first pass that gets as far as the comparison counts as
  // progress and sets the deadline anew.
  curl_off_t moved = -1;
  bool timedOut = false, cancelled = false;
  CURLcode code = CURLE_OK;
  curl_multi_add_handle(worker.multi, easy);
  for (;;) {
    int running = 0;
    if (curl_multi_perform(worker.multi, &running) != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      break;
    }
    int left = 0;
    bool done = false;
    while (CURLMsg* msg = curl_multi_info_read(worker.multi, &left)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
        code = msg->data.result;
        done = true;
      }
    }
    if (done || running == 0) break;
    if (Stopping()) {
      cancelled = true;
      break;
    }
    curl_off_t down = 0, up = 0;
    curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &down);
    curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &up);
    const auto now = Clock::now();
    if (down + up != moved) {
      moved = down + up;
      deadline = now + limit;
    } else if (now >= deadline) {
      timedOut = true;
      break;
    }
    // The cast cuts fractions, so 1 is added: with 0.4 ms left this waits 1 ms and not 0, which
    // would spin. The clamp turns 30 s left into 1000 ms, so stopping_ and the deadline are looked
    // at about once a second even with no traffic.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
    curl_multi_poll(worker.multi, nullptr, 0, static_cast<int>(std::clamp<long long>(wait, 1, 1000)), nullptr);
  }
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl_multi_remove_handle(worker.multi, easy);
  curl_slist_free_all(headers);

  // Cancel and time-out are tested before code: when the loop stops for either, code is still
  // CURLE_OK and would read as success.
  if (cancelled) {
    result.error = TransportError::Failed;
    result.errorText = "cancelled";
    return result;
  }
  if (timedOut || code == CURLE_OPERATION_TIMEDOUT) {
    result.error = TransportError::Timeout;
    result.errorText = "timed out";
    return result;
  }
  if (code != CURLE_OK) {
    result.errorText = curl_easy_strerror(code);
    switch (code) {
      case CURLE_COULDNT_CONNECT:
      case CURLE_COULDNT_RESOLVE_HOST: result.error = TransportError::Refused; break;
      case CURLE_GOT_NOTHING:
      case CURLE_PARTIAL_FILE:
      case CURLE_RECV_ERROR: result.error = TransportError::NoBody; break;
      default: result.error = TransportError::Failed; break;
    }
    return result;
  }
  result.status = static_cast<int>(status);
  result.body = std::move(body);
  // An empty body counts as NoBody even after a good status, so a 204 arrives with status 204 and
  // this error. A streamed response is exempt, as its data went to the sink.
  if (result.body.empty() && !stream.streamed) {
    result.error = TransportError::NoBody;
    result.errorText = "no data received";
  }
  return result;
}

}  // namespace Engine::Net
