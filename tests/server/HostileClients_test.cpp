// The real server on loopback under clients that hold connections: silent, half-sent and
// trickling ones, more than one address may hold, more than the workers and queue take.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/server/ServerFixture.h"

namespace Korvane::Testing {
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// A raw loopback connection the test writes to as slowly as it likes.
class RawClient {
 public:
  explicit RawClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~RawClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool connected() const { return connected_; }
  bool Send(const std::string& text) { return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size()); }
  // What the server sends until it closes the connection or `ms` pass.
  std::string ReadUntilClosed(int ms, bool* closed = nullptr) {
    std::string got;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const int left = static_cast<int>(std::max<double>(0, -MsSince(end)));
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, left) <= 0) break;
      char buf[4096];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        if (closed) *closed = true;
        return got;
      }
      got.append(buf, static_cast<size_t>(n));
    }
    if (closed) *closed = false;
    return got;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

const std::string kHeaders = "POST /getApiUrl HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";

class HostileClients : public ServerTest {
 protected:
  Korvane::Server::Options ServerOptions() override {
    Korvane::Server::Options o = ServerTest::ServerOptions();
    o.requestMs = 1500;
    o.idleMs = 10000;  // a silent connection keeps its worker as long as it may
    Adjust(o);
    return o;
  }
  virtual void Adjust(Korvane::Server::Options&) {}

  // A well-behaved client's time check, timed from its connection.
  double TimedRequest(int* status = nullptr) {
    const auto t = Clock::now();
    httplib::Client cli("127.0.0.1", server_->port());
    cli.set_read_timeout(10, 0);
    auto res = cli.Get("/timestamp", {{"authorization", "Bearer nobody"}});
    if (status) *status = res ? res->status : -1;
    return MsSince(t);
  }
};

TEST_F(HostileClients, SlowClientsLeaveOthersAnsweredAndAreCutAtTheRequestDeadline) {
  std::vector<std::unique_ptr<RawClient>> silent, half, trickling;
  for (int i = 0; i < 8; ++i) {
    silent.push_back(std::make_unique<RawClient>(server_->port()));
    half.push_back(std::make_unique<RawClient>(server_->port()));
    trickling.push_back(std::make_unique<RawClient>(server_->port()));
    ASSERT_TRUE(silent.back()->connected() && half.back()->connected() && trickling.back()->connected());
    // Headers promising a body that never comes.
    half.back()->Send(kHeaders + "Content-Length: 100\r\n\r\n{\"version\":");
    trickling.back()->Send(kHeaders);
  }
  std::atomic<bool> stop{false};
  std::thread trickler([&] {
    for (int line = 0; line < 40 && !stop; ++line) {
      for (auto& c : trickling) c->Send("X-Line-" + std::to_string(line) + ": a\r\n");
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (int i = 0; i < 3; ++i) {
    int status = 0;
    EXPECT_LT(TimedRequest(&status), 1000.0);
    EXPECT_EQ(status, 200);
  }
  // The trickle would last 2 s; the half-sent body never ends: both are cut near the deadline.
  const auto t = Clock::now();
  bool closed = false;
  const std::string answer = trickling.front()->ReadUntilClosed(2500, &closed);
  EXPECT_TRUE(closed);
  EXPECT_LT(MsSince(t), 2500.0);
  bool halfClosed = false;
  half.front()->ReadUntilClosed(1000, &halfClosed);
  EXPECT_TRUE(halfClosed);
  EXPECT_EQ(answer.find("200 OK"), std::string::npos) << answer;
  stop = true;
  trickler.join();
}

TEST_F(HostileClients, StopEndsAtOnceWithIdleAndHalfSentConnectionsOpen) {
  RawClient idle(server_->port()), half(server_->port());
  half.Send(kHeaders + "Content-Length: 100\r\n\r\n{");
  // A kept-alive connection that was answered once and then idles.
  httplib::Client cli("127.0.0.1", server_->port());
  cli.set_keep_alive(true);
  ASSERT_TRUE(cli.Get("/timestamp"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const auto t = Clock::now();
  server_->Stop();
  EXPECT_LT(MsSince(t), 500.0);  // the idle wait is 10 s
}

class CappedClients : public HostileClients {
 protected:
  void Adjust(Korvane::Server::Options& o) override {
    o.threads = 8;
    o.maxQueuedConnections = 8;
    o.connectionsPerAddress = 3;
  }
};

TEST_F(CappedClients, AConnectionPastTheAddressCapHears503UntilOthersClose) {
  std::vector<std::unique_ptr<RawClient>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<RawClient>(server_->port()));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  RawClient extra(server_->port());
  bool closed = false;
  const std::string answer = extra.ReadUntilClosed(1000, &closed);
  EXPECT_TRUE(closed);
  EXPECT_NE(answer.find("HTTP/1.1 503"), std::string::npos) << answer;
  EXPECT_NE(answer.find("{\"code\":6,\"data\":\"Unavailable\"}"), std::string::npos) << answer;
  const std::vector<std::string> log = ServerLog();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
    return l.find("refused: too many connections from the address") != std::string::npos;
  }));
  // Once they go, the address is served again.
  held.clear();
  int status = 0;
  for (int i = 0; i < 50 && status != 200; ++i) {
    TimedRequest(&status);
    if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(status, 200);
}

class QueuedClients : public HostileClients {
 protected:
  void Adjust(Korvane::Server::Options& o) override {
    o.threads = 2;
    o.maxQueuedConnections = 1;
    o.connectionsPerAddress = 100;
  }
};

TEST_F(QueuedClients, AConnectionPastTheQueueHears503) {
  // Two hold the workers, one waits in the queue.
  std::vector<std::unique_ptr<RawClient>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<RawClient>(server_->port()));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  RawClient extra(server_->port());
  bool closed = false;
  const std::string answer = extra.ReadUntilClosed(1000, &closed);
  EXPECT_TRUE(closed);
  EXPECT_NE(answer.find("HTTP/1.1 503"), std::string::npos) << answer;
}

}  // namespace
}  // namespace Korvane::Testing
