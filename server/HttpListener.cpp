/*
 * Carries each accepted socket through cpp-httplib's request handling under limits of time, size
 * and number. The library hands a connection to the Pool, whose worker runs
 * process_and_close_socket; that wraps the socket in a Connection, through which process_request
 * reads the request and writes the answer. A connection the pool cannot take goes through the same
 * function on the accepting thread, where t_refusing turns it into a refusal. Each wait of a
 * Connection polls its socket together with one shared eventfd, so Shutdown can end them all by
 * signalling that descriptor once.
 */
#include "server/HttpListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

namespace Korvane::Server {

namespace {

using Clock = std::chrono::steady_clock;

// Set while a connection the pool has no room for is handed back to be refused.
thread_local bool t_refusing = false;

// A deadline already past gives 0, which makes poll check once without blocking instead of waiting
// forever as a negative timeout would. The upper bound of 60000 keeps the cast to int in range, so
// one poll lasts a minute at most.
int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60000));
}

// On failure, or for a family other than IPv4 and IPv6, the caller gets an empty ip and port -1.
void Address(socket_t sock, bool peer, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  ip.clear();
  port = -1;
  if ((peer ? getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &len)
            : getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len)) != 0)
    return;
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
    inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
    port = ntohs(a->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
    inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
    port = ntohs(a->sin6_port);
  }
  ip = text;
}

}  // namespace

// A fixed set of workers and a bounded queue of connections waiting for one. A connection the
// queue has no room for is run at once on the accepting thread, marked to be refused.
class HttpListener::Pool : public httplib::TaskQueue {
 public:
  Pool(int threads, int maxQueued) : maxQueued_(static_cast<size_t>(std::max(maxQueued, 0))) {
    for (int i = 0; i < std::max(threads, 1); ++i) workers_.emplace_back([this] { Work(); });
  }
  ~Pool() override { shutdown(); }

  // Idle workers are set against the queued jobs first, since a woken worker counts as idle until
  // it takes its job. With 64 busy workers and a bound of 256, the job that finds 255 queued is
  // still taken and the next is refused. The first comparison also keeps the unsigned subtraction
  // from wrapping when there are more idle workers than jobs.
  void enqueue(std::function<void()> fn) override {
    {
      std::lock_guard lock(mutex_);
      if (!stopped_ && (idle_ > jobs_.size() || jobs_.size() - idle_ < maxQueued_)) {
        jobs_.push_back(std::move(fn));
        wake_.notify_one();
        return;
      }
    }
    // The job must run even when refused, because it is what closes the socket. It runs outside
    // the lock, and the flag is thread-local, so workers serving other connections do not see it.
    t_refusing = true;
    fn();
    t_refusing = false;
  }

  // Safe to call twice: the second call, such as the destructor's, finds stopped_ set and returns.
  // Jobs still queued are run before the workers leave, so their sockets get closed too.
  void shutdown() override {
    {
      std::lock_guard lock(mutex_);
      if (stopped_) return;
      stopped_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_)
      if (t.joinable()) t.join();
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        ++idle_;
        wake_.wait(lock, [&] { return stopped_ || !jobs_.empty(); });
        --idle_;
        if (jobs_.empty()) return;  // stopped and drained
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      // Run with the mutex released; otherwise one connection would hold up the whole pool for as
      // long as it lives.
      job();
    }
  }

  const size_t maxQueued_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  size_t idle_ = 0;
  bool stopped_ = false;
  std::vector<std::thread> workers_;
};

// One accepted socket (non-blocking) as cpp-httplib's stream: every read waits at most until the
// request's deadline, every write at most `writeMs`, and both end when the listener stops.
class HttpListener::Connection : public httplib::Stream {
 public:
  Connection(socket_t sock, SSL* ssl, int wakeFd, const ListenerLimits& limits)
      : sock_(sock), ssl_(ssl), wakeFd_(wakeFd), limits_(limits) {}

  // Waits for the first byte of the next request; false when the connection idles out, closes
  // or the listener stops.
  bool WaitForRequest() {
    // Bytes of a following request may already sit in buffer_ or inside OpenSSL, having come in
    // with the last one. Polling the socket would not show them, and the connection would seem
    // idle.
    if (start_ < end_ || (ssl_ && SSL_pending(ssl_) > 0)) return Begin();
    if (Wait(POLLIN, Clock::now() + std::chrono::milliseconds(limits_.idleMs)) <= 0) return false;
    return Begin();
  }

  // The whole handshake shares one deadline of requestMs, however many round trips it takes.
  // OpenSSL may need to read or to write next, so the wait follows what it asks for.
  bool Handshake() {
    deadline_ = Clock::now() + std::chrono::milliseconds(limits_.requestMs);
    for (;;) {
      const int rc = SSL_accept(ssl_);
      if (rc == 1) return true;
      const int err = SSL_get_error(ssl_, rc);
      if (err == SSL_ERROR_WANT_READ) {
        if (Wait(POLLIN, deadline_) <= 0) return false;
      } else if (err == SSL_ERROR_WANT_WRITE) {
        if (Wait(POLLOUT, deadline_) <= 0) return false;
      } else {
        return false;
      }
    }
  }

  bool is_readable() const override { return start_ < end_ || Wait(POLLIN, deadline_) > 0; }
  bool is_writable() const override { return Wait(POLLOUT, Clock::now() + std::chrono::milliseconds(limits_.writeMs)) > 0; }

  ssize_t read(char* ptr, size_t size) override {
    if (start_ == end_ && !Fill()) {
      broken_ = true;
      return -1;
    }
    size = std::min(size, end_ - start_);
    // Counts what is handed to the parser since Begin, so headers and body draw on one allowance.
    // The default is 1048576 + 65536 = 1114112 bytes; a read that would pass it fails and marks
    // the connection broken.
    if (read_ + size > limits_.maxRequestBytes) {
      broken_ = true;
      return -1;
    }
    std::memcpy(ptr, buffer_ + start_, size);
    start_ += size;
    read_ += size;
    return static_cast<ssize_t>(size);
  }

  ssize_t write(const char* ptr, size_t size) override {
    // Set once for the whole call, so a client that takes a few bytes at a time cannot extend it
    // with each partial send.
    const auto deadline = Clock::now() + std::chrono::milliseconds(limits_.writeMs);
    size_t done = 0;
    while (done < size) {
      ssize_t n;
      int want = POLLOUT;
      if (ssl_) {
        // The bound keeps the length within an int. After a WANT result OpenSSL expects the same
        // buffer and length again; done has not moved, so the next round passes just those.
        const int chunk = static_cast<int>(std::min<size_t>(size - done, 1 << 20));
        n = SSL_write(ssl_, ptr + done, chunk);
        if (n <= 0) {
          const int err = SSL_get_error(ssl_, static_cast<int>(n));
          if (err != SSL_ERROR_WANT_WRITE && err != SSL_ERROR_WANT_READ) return -1;
          want = err == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
          n = 0;
        }
      } else {
        // Without MSG_NOSIGNAL, sending to a peer that has gone would raise SIGPIPE, which by
        // default ends the process.
        n = ::send(sock_, ptr + done, size - done, MSG_NOSIGNAL);
        if (n < 0) {
          if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
          n = 0;
        }
      }
      done += static_cast<size_t>(n);
      if (done < size && n == 0 && Wait(want, deadline) <= 0) return -1;
    }
    return static_cast<ssize_t>(size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(sock_, true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Address(sock_, false, ip, port); }
  socket_t socket() const override { return sock_; }
  // A read failed (deadline, size, error): the request was answered 400 at most, and the
  // connection goes.
  bool broken() const { return broken_; }

 private:
  bool Begin() {
    deadline_ = Clock::now() + std::chrono::milliseconds(limits_.requestMs);
    read_ = 0;
    return true;
  }

  // Reads what has arrived into the buffer, waiting until the deadline.
  bool Fill() {
    // Dropping the old contents is right only because read calls this when every buffered byte has
    // been handed on.
    start_ = end_ = 0;
    for (;;) {
      int want = POLLIN;
      if (ssl_) {
        const int n = SSL_read(ssl_, buffer_, sizeof buffer_);
        if (n > 0) {
          end_ = static_cast<size_t>(n);
          return true;
        }
        const int err = SSL_get_error(ssl_, n);
        if (err == SSL_ERROR_WANT_WRITE) want = POLLOUT;
        else if (err != SSL_ERROR_WANT_READ) return false;
      } else {
        const ssize_t n = ::recv(sock_, buffer_, sizeof buffer_, 0);
        if (n > 0) {
          end_ = static_cast<size_t>(n);
          return true;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return false;
      }
      if (Wait(want, deadline_) <= 0) return false;
    }
  }

  // Polls the socket for `events` until `deadline`: 1 ready, 0 timed out or stopping, -1 error.
  int Wait(int events, Clock::time_point deadline) const {
    for (;;) {
      pollfd fds[2] = {{sock_, static_cast<short>(events), 0}, {wakeFd_, POLLIN, 0}};
      const int rc = ::poll(fds, 2, MsLeft(deadline));
      // A signal only restarts the poll; the time left is computed again from the fixed deadline,
      // so interruptions do not lengthen the wait.
      if (rc < 0 && errno == EINTR) continue;
      if (rc < 0) return -1;
      // Checked before the socket, so stopping wins even when data is ready.
      if (fds[1].revents) return 0;
      if (rc == 0) return 0;
      // A hang-up or socket error counts as ready: the read or write that follows then meets the
      // actual error or end of stream.
      return (fds[0].revents & (events | POLLHUP | POLLERR)) ? 1 : -1;
    }
  }

  socket_t sock_;
  SSL* ssl_;
  int wakeFd_;
  // A reference into the listener, which therefore has to outlive each of its connections.
  const ListenerLimits& limits_;
  Clock::time_point deadline_ = Clock::now();
  char buffer_[4096];
  size_t start_ = 0, end_ = 0;
  size_t read_ = 0;  // bytes of the current request handed on
  bool broken_ = false;
};

// Takes over `tls` and frees it in the destructor. The library calls new_task_queue when it starts
// listening and deletes the pool itself. With so high a request count, the idle limit is normally
// what ends a kept-alive connection.
HttpListener::HttpListener(ListenerLimits limits, SSL_CTX* tls) : limits_(limits), tls_(tls) {
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  const int threads = limits_.threads, queued = limits_.maxQueued;
  new_task_queue = [threads, queued] { return new Pool(threads, queued); };
  set_keep_alive_max_count(100000);
}

// Workers poll wakeFd_, so listening must have ended before the object is destroyed.
HttpListener::~HttpListener() {
  if (wakeFd_ >= 0) ::close(wakeFd_);
  if (tls_) SSL_CTX_free(tls_);
}

bool HttpListener::is_valid() const { return wakeFd_ >= 0; }

// Calling listen again on a socket that already listens only changes its backlog. Before binding
// there is no socket and nothing happens.
void HttpListener::WidenBacklog() {
  if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, SOMAXCONN);
}

void HttpListener::Shutdown() {
  // Set before the wake-up, so that a worker it rouses sees the flag and starts no further
  // request.
  stopping_ = true;
  // An eventfd takes an eight-byte integer. Nothing reads it back, so it stays readable for each
  // present and later poll.
  const std::uint64_t one = 1;
  if (wakeFd_ >= 0 && ::write(wakeFd_, &one, sizeof one) < 0) {
    // Already signalled: the counter only grows.
  }
  stop();
}

// The caller owns the result until it passes it to the constructor. The last check rejects a key
// that does not belong to the certificate.
SSL_CTX* HttpListener::MakeTlsContext(const std::string& certFile, const std::string& keyFile) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx) return nullptr;
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  if (SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 || SSL_CTX_check_private_key(ctx) != 1) {
    SSL_CTX_free(ctx);
    return nullptr;
  }
  return ctx;
}

// Counts connections being served; a queued one counts only once a worker takes it up. Each true
// needs exactly one Release. With a cap of 32, the 33rd at the same time is refused.
bool HttpListener::Admit(const std::string& address) {
  std::lock_guard lock(addressMutex_);
  int& n = perAddress_[address];
  if (n >= limits_.connectionsPerAddress) {
    // The lookup above created the entry; with a cap of zero it would otherwise stay in the map
    // for good.
    if (n == 0) perAddress_.erase(address);
    return false;
  }
  ++n;
  return true;
}

void HttpListener::Release(const std::string& address) {
  std::lock_guard lock(addressMutex_);
  auto it = perAddress_.find(address);
  if (it != perAddress_.end() && --it->second <= 0) perAddress_.erase(it);
}

// A plain connection hears 503 with the unavailable envelope; a TLS one is only closed.
void HttpListener::Refuse(socket_t sock, const std::string& address, const char* why) {
  // Reached from workers and from the accepting thread, so the callback has to bear calls from
  // several threads at once.
  if (log) log(std::string("connection from ") + address + " refused: " + why);
  if (!tls_) {
    static const char kAnswer[] =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\nContent-Length: 31\r\n"
        "Connection: close\r\n\r\n{\"code\":6,\"data\":\"Unavailable\"}";
    // Must not block, since this may be the accepting thread. Content-Length in the text above is
    // the body's exact 31 bytes and has to change with it.
    [[maybe_unused]] const ssize_t n = ::send(sock, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
}

// Owns the socket from here on: each path closes it before returning. The refusals come before
// Admit succeeds, so they must not call Release.
bool HttpListener::process_and_close_socket(socket_t sock) {
  const int flags = fcntl(sock, F_GETFL, 0);
  // Connection relies on this: only a call that returns at once with EAGAIN reaches Wait, where
  // deadlines and the stop signal apply.
  fcntl(sock, F_SETFL, flags | O_NONBLOCK);
  const int one = 1;
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::string address;
  int port = 0;
  Address(sock, true, address, port);
  if (stopping_) {
    ::close(sock);
    return true;
  }
  if (t_refusing) {
    Refuse(sock, address, "every worker busy and the queue full");
    return true;
  }
  if (!Admit(address)) {
    Refuse(sock, address, "too many connections from the address");
    return true;
  }
  SSL* ssl = nullptr;
  if (tls_) {
    ssl = SSL_new(tls_);
    if (ssl) SSL_set_fd(ssl, sock);
  }
  {
    // If SSL_new failed, ssl is null and the loop is skipped, but the clean-up below still runs.
    // The inner block ends conn before the SSL object it points to is freed.
    Connection conn(sock, ssl, wakeFd_, limits_);
    if (!tls_ || (ssl && conn.Handshake())) {
      for (size_t served = 0; served < keep_alive_max_count_ && !stopping_; ++served) {
        if (!conn.WaitForRequest()) break;
        bool closed = false;
        // Lets the library announce the close in the final answer this connection may have.
        const bool last = served + 1 == keep_alive_max_count_;
        if (!process_request(conn, last, closed, nullptr) || closed || conn.broken()) break;
      }
    }
  }
  if (ssl) {
    SSL_shutdown(ssl);
    SSL_free(ssl);
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  // Given back only after the close, so an address never holds more open served connections than
  // its count says.
  Release(address);
  return true;
}

}  // namespace Korvane::Server
