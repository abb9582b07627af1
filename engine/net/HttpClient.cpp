#include "engine/net/HttpClient.h"

#include <httplib.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>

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
  size_t hostEnd = url.find_first_of("/?#", hostStart);
  if (hostEnd == std::string_view::npos) hostEnd = url.size();
  if (hostEnd == hostStart) return false;
  origin = std::string(url.substr(0, hostEnd));
  path = hostEnd < url.size() ? std::string(url.substr(hostEnd)) : "/";
  if (path[0] != '/') path.insert(path.begin(), '/');
  return true;
}

void SplitSeconds(double seconds, time_t& sec, time_t& usec) {
  if (!(seconds > 0) || !std::isfinite(seconds)) seconds = HttpClient::kDefaultTimeoutSeconds;
  if (seconds > 86400.0) seconds = 86400.0;
  sec = static_cast<time_t>(seconds);
  usec = static_cast<time_t>((seconds - static_cast<double>(sec)) * 1e6);
}

}  // namespace

struct HttpClient::Worker {
  std::thread thread;
  std::map<std::string, std::unique_ptr<httplib::Client>> connections;  // by origin, kept alive
  httplib::Client* active = nullptr;  // guarded by the client's mutex
};

HttpClient::HttpClient(World& world, int workers) : world_(world) {
  if (workers < 1) workers = 1;
  for (int i = 0; i < workers; ++i) workers_.push_back(std::make_unique<Worker>());
  for (auto& w : workers_) {
    Worker* raw = w.get();
    raw->thread = std::thread([this, raw] { Run(*raw); });
  }
}

HttpClient::~HttpClient() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
    for (auto& w : workers_)
      if (w->active) w->active->stop();
  }
  wake_.notify_all();
  for (auto& w : workers_)
    if (w->thread.joinable()) w->thread.join();
}

HttpClient& HttpClient::Of(World& world) {
  if (auto* existing = world.GetSystem<HttpClient>()) return *existing;
  return *world.AddSystem<HttpClient>(world);
}

void HttpClient::SetTimeout(double seconds) {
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
    queue_.push_back(Job{std::move(request), std::move(done), timeoutSeconds_.load()});
  }
  wake_.notify_one();
}

void HttpClient::SendOffMainThread(HttpRequest request, Completion done) {
  {
    std::lock_guard lock(mutex_);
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
    worker.active = nullptr;
    if (stopping_) return;  // the world is going away: the completion is dropped
    if (job.onWorker) {
      lock.unlock();
      if (job.done) job.done(result);
      continue;
    }
    ++posted_;
    world_.PostToMainThread([this, done = std::move(job.done), result = std::move(result)] {
      // Runs on the main thread while the world (and so this client) is alive.
      {
        std::lock_guard posted(mutex_);
        --posted_;
      }
      --pending_;
      if (done) done(result);
    });
    lock.unlock();
    answered_.notify_all();
  }
}

bool HttpClient::WaitForAnswers(double seconds) {
  std::unique_lock lock(mutex_);
  return answered_.wait_for(lock, std::chrono::duration<double>(std::max(seconds, 0.0)),
                            [&] { return stopping_ || posted_ >= pending_.load(); });
}

HttpResult HttpClient::Transfer(Worker& worker, const Job& job) {
  HttpResult result;
  std::string origin, path;
  if (!SplitUrl(job.request.url, origin, path)) {
    result.error = TransportError::Failed;
    result.errorText = "malformed URL";
    return result;
  }
  auto& slot = worker.connections[origin];
  if (!slot) {
    slot = std::make_unique<httplib::Client>(origin);
    slot->set_keep_alive(true);
    slot->set_tcp_nodelay(true);
  }
  httplib::Client& cli = *slot;
  if (!cli.is_valid()) {
    result.error = TransportError::Failed;
    result.errorText = "malformed URL";
    return result;
  }
  time_t sec = 0, usec = 0;
  SplitSeconds(job.timeout, sec, usec);
  cli.set_connection_timeout(sec, usec);
  cli.set_read_timeout(sec, usec);
  cli.set_write_timeout(sec, usec);

  httplib::Request req;
  req.method = std::string(MethodText(job.request.method));
  req.path = path;
  for (const auto& [key, value] : job.request.headers) req.headers.emplace(key, value);
  if (job.request.method != HttpMethod::Get) req.body = job.request.body;

  {
    std::lock_guard lock(mutex_);
    if (stopping_) {
      result.error = TransportError::Failed;
      result.errorText = "cancelled";
      return result;
    }
    worker.active = &cli;
  }
  const auto start = std::chrono::steady_clock::now();
  httplib::Result res = cli.send(req);
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  if (!res) {
    const httplib::Error err = res.error();
    result.errorText = httplib::to_string(err);
    switch (err) {
      case httplib::Error::Connection: result.error = TransportError::Refused; break;
      case httplib::Error::ConnectionTimeout: result.error = TransportError::Timeout; break;
      case httplib::Error::Read:
        // The client reports a read time-out as a read error; tell them apart by the time spent.
        result.error = elapsed + 0.05 >= job.timeout ? TransportError::Timeout : TransportError::NoBody;
        break;
      default: result.error = TransportError::Failed; break;
    }
    return result;
  }
  result.status = res->status;
  result.body = std::move(res->body);
  if (result.body.empty()) {
    result.error = TransportError::NoBody;
    result.errorText = "no data received";
  }
  return result;
}

}  // namespace Engine::Net
