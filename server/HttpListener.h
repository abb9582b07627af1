#pragma once
#include <httplib.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace Korvane::Server {

// What one client may hold of the listener.
struct ListenerLimits {
  int threads = 64;              // workers; each serves one connection at a time
  int maxQueued = 256;           // connections waiting for a worker; more are answered 503
  int connectionsPerAddress = 32;
  int requestMs = 5000;          // a request's line, headers and body arrive within this
  int idleMs = 1000;             // an idle kept-alive connection is closed after this
  int writeMs = 5000;            // each write of an answer completes within this
  size_t maxRequestBytes = (1 << 20) + (64 << 10);  // headers and body together
};

// cpp-httplib's server with its connection loop replaced: a deadline for a whole request, a
// bounded wait for a worker, a cap of connections per client address, and waits that end at once
// when the listener stops. With a TLS context it speaks TLS on every connection.
class HttpListener : public httplib::Server {
 public:
  // `tls`: a server context (taken over) or null for plain HTTP.
  HttpListener(ListenerLimits limits, SSL_CTX* tls);
  ~HttpListener() override;
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  bool is_valid() const override;
  // After binding: a listening queue as long as the system allows (the library's is short, and a
  // connection it drops waits a second for the client's next try).
  void WidenBacklog();
  // Ends every wait of every connection, then stops accepting; the workers finish at once.
  void Shutdown();
  // A line for each refused connection.
  std::function<void(const std::string&)> log;

  // A TLS server context of a certificate chain and key file; null when either is unusable.
  static SSL_CTX* MakeTlsContext(const std::string& certFile, const std::string& keyFile);

 private:
  class Connection;
  class Pool;
  bool process_and_close_socket(socket_t sock) override;
  bool Admit(const std::string& address);
  void Release(const std::string& address);
  void Refuse(socket_t sock, const std::string& address, const char* why);

  ListenerLimits limits_;
  SSL_CTX* tls_ = nullptr;
  int wakeFd_ = -1;  // readable once stopping
  std::atomic<bool> stopping_{false};
  std::mutex addressMutex_;
  std::map<std::string, int> perAddress_;
};

}  // namespace Korvane::Server
