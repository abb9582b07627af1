#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/core/Time.h"
#include "engine/net/HttpClient.h"
#include "tests/support/TestWorld.h"

namespace {

using Engine::Net::HttpClient;
using Engine::Net::HttpMethod;
using Engine::Net::HttpRequest;
using Engine::Net::HttpResult;
using Engine::Net::TransportError;

// A bare HTTP server on a free loopback port with a few misbehaving paths.
class LoopbackServer {
 public:
  LoopbackServer() {
    server_.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      Echo(req, res);
      ++echoes_;
    });
    // Answers once the test opens the gate (or after 5 s).
    server_.Post("/gate", [this](const httplib::Request&, httplib::Response& res) {
      for (int i = 0; i < 5000 && !gateOpen_ && !stopping_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      res.set_content("gate", "text/plain");
    });
    server_.Get("/echo", [](const httplib::Request& req, httplib::Response& res) { Echo(req, res); });
    server_.Post("/slow", [this](const httplib::Request&, httplib::Response& res) {
      for (int i = 0; i < 300 && !stopping_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      res.set_content("late", "text/plain");
    });
    server_.Get("/pause", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      res.set_content("paused", "text/plain");
    });
    server_.Post("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    server_.Post("/status", [](const httplib::Request&, httplib::Response& res) {
      res.status = 503;
      res.set_content("busy", "text/plain");
    });
    server_.Post("/cut", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(100, "text/plain", [](size_t, size_t, httplib::DataSink&) { return false; });
    });
    server_.set_tcp_nodelay(true);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~LoopbackServer() {
    stopping_ = true;
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  void OpenGate() { gateOpen_ = true; }
  int echoes() const { return echoes_; }

 private:
  static void Echo(const httplib::Request& req, httplib::Response& res) {
    std::string text = req.method + "|" + req.get_header_value("X-Probe") + "|" + req.get_header_value("Content-Type") +
                       "|" + req.body;
    res.set_content(text, "text/plain");
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> gateOpen_{false};
  std::atomic<int> echoes_{0};
};

class NetClient : public Korvane::Testing::WorldTest {
 protected:
  // Sends and ticks the world until the completion ran.
  HttpResult Fetch(HttpRequest request) {
    std::optional<HttpResult> got;
    client().Send(std::move(request), [&](const HttpResult& r) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread_);
      got = r;
    });
    EXPECT_FALSE(got.has_value()) << "completion ran inside Send";
    for (int i = 0; i < 5000 && !got; ++i) {
      world().Tick(0.01f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(got.has_value()) << "no completion";
    return got.value_or(HttpResult{});
  }
  HttpClient& client() { return HttpClient::Of(world()); }

  LoopbackServer server_;
  std::thread::id mainThread_ = std::this_thread::get_id();
};

TEST_F(NetClient, SendsMethodHeadersAndBodyAndReturnsStatusAndBody) {
  HttpRequest post{HttpMethod::Post, server_.Url("/echo"), {{"X-Probe", "p1"}, {"Content-Type", "application/json"}}, "{\"a\":1}"};
  HttpResult r = Fetch(post);
  EXPECT_EQ(r.error, TransportError::None);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "POST|p1|application/json|{\"a\":1}");

  // A GET carries its headers but never a body.
  HttpRequest get{HttpMethod::Get, server_.Url("/echo"), {{"X-Probe", "p2"}}, "ignored"};
  r = Fetch(get);
  EXPECT_EQ(r.body, "GET|p2||");
  EXPECT_EQ(&client(), &HttpClient::Of(world()));
  EXPECT_EQ(client().pending(), 0);
}

TEST_F(NetClient, TransportFailuresAreSortedByKind) {
  struct Case {
    const char* name;
    std::string url;
    TransportError error;
    int status;
  };
  // A port that was free a moment ago: nothing listens there.
  int closedPort = 0;
  {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    closedPort = ntohs(addr.sin_port);
    ::close(fd);
  }
  const Case cases[] = {
      {"refused", "http://127.0.0.1:" + std::to_string(closedPort) + "/x", TransportError::Refused, 0},
      {"204 without body", server_.Url("/empty"), TransportError::NoBody, 204},
      {"cut mid-answer", server_.Url("/cut"), TransportError::NoBody, 0},
      {"error status keeps its body", server_.Url("/status"), TransportError::None, 503},
      {"bare path", "/register", TransportError::Failed, 0},
      {"unknown scheme", "ftp://127.0.0.1/x", TransportError::Failed, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpResult r = Fetch(HttpRequest{HttpMethod::Post, c.url, {}, "{}"});
    EXPECT_EQ(r.error, c.error) << Engine::Net::ErrorText(r.error) << " " << r.errorText;
    EXPECT_EQ(r.status, c.status);
  }
}

TEST_F(NetClient, TimeOutIsSettable) {
  EXPECT_DOUBLE_EQ(client().timeout(), 60.0);
  client().SetTimeout(-1);  // ignored
  EXPECT_DOUBLE_EQ(client().timeout(), 60.0);
  client().SetTimeout(0.2);
  HttpResult r = Fetch(HttpRequest{HttpMethod::Post, server_.Url("/slow"), {}, "{}"});
  EXPECT_EQ(r.error, TransportError::Timeout) << r.errorText;
  EXPECT_EQ(r.status, 0);
}

TEST_F(NetClient, TransferOutlivingItsWorldIsDropped) {
  auto called = std::make_shared<std::atomic<bool>>(false);
  client().Send(HttpRequest{HttpMethod::Post, server_.Url("/slow"), {}, "{}"}, [called](const HttpResult&) { *called = true; });
  client().Send(HttpRequest{HttpMethod::Post, server_.Url("/echo"), {}, "{}"}, [called](const HttpResult&) { *called = true; });
  world().Tick(0.01f);
  world_.reset();  // cuts the slow transfer off; the finished one is never delivered
  EXPECT_FALSE(*called);
}

// A caller that waits for the answers before each frame sees every answer land in the frame
// after the one its request went out in, however quick the worker: here the answer is already
// posted when the frame that sent it reaches its routines step.
TEST_F(NetClient, WaitingBeforeEachFrameLandsEveryAnswerInTheFrameAfterItsRequest) {
  struct Sender : Engine::Component {
    std::function<void()> onUpdate;
    void Update() override {
      if (onUpdate) onUpdate();
    }
  };
  auto* sender = world().CreateGameObject("sender")->AddComponent<Sender>();
  std::vector<std::pair<int, int>> landed;  // (frame sent, frame answered)
  sender->onUpdate = [&] {
    const int sent = Engine::Time::frameCount();
    if (sent % 3 != 0 || landed.size() >= 6) return;
    client().Send(HttpRequest{HttpMethod::Post, server_.Url("/echo"), {}, "{}"},
                  [&, sent](const HttpResult& r) {
                    EXPECT_TRUE(r.ok()) << r.errorText;
                    landed.emplace_back(sent, Engine::Time::frameCount());
                  });
    ASSERT_TRUE(client().WaitForAnswers(5.0));  // posted before this frame's routines step
  };
  for (int i = 0; i < 40 && landed.size() < 6; ++i) {
    ASSERT_TRUE(client().WaitForAnswers(5.0));
    world().Tick(1.0f / 60.0f);
  }
  ASSERT_EQ(landed.size(), 6u);
  for (const auto& [sent, answered] : landed) EXPECT_EQ(answered, sent + 1) << "sent in frame " << sent;
  EXPECT_EQ(client().pending(), 0);
}

// Answers that land in the same frame run in the order their requests went out, whichever
// transfer ended first; one that lands while an earlier request is still under way is not held
// back by it.
TEST_F(NetClient, AnswersOfOneFrameRunInTheOrderTheyWereSent) {
  std::vector<std::pair<std::string, int>> landed;  // (body, frame)
  auto send = [&](const char* path, const char* body) {
    client().Send(HttpRequest{HttpMethod::Post, server_.Url(path), {}, body}, [&](const HttpResult& r) {
      EXPECT_TRUE(r.ok()) << r.errorText;
      landed.emplace_back(r.body, Engine::Time::frameCount());
    });
  };
  send("/gate", "a");
  send("/echo", "b");
  for (int i = 0; i < 5000 && landed.empty(); ++i) {
    world().Tick(1.0f / 60.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(landed.size(), 1u);
  EXPECT_EQ(landed[0].first.substr(landed[0].first.size() - 2), "|b");
  EXPECT_EQ(client().pending(), 1) << "the gate's request is still under way";

  // The later request's answer is in before the earlier one's, both before the frame.
  send("/echo", "c");
  for (int i = 0; i < 5000 && server_.echoes() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(server_.echoes(), 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  server_.OpenGate();
  ASSERT_TRUE(client().WaitForAnswers(5.0));
  world().Tick(1.0f / 60.0f);
  ASSERT_EQ(landed.size(), 3u);
  EXPECT_EQ(landed[1].first, "gate");
  EXPECT_EQ(landed[2].first.substr(landed[2].first.size() - 2), "|c");
  EXPECT_EQ(landed[1].second, landed[2].second) << "both land in one frame";
  EXPECT_EQ(client().pending(), 0);
}

// An off-main-thread transfer is waited for too: its completion has run when the wait returns.
TEST_F(NetClient, WaitForAnswersWaitsForOffMainThreadTransfers) {
  EXPECT_TRUE(client().WaitForAnswers(0.0)) << "nothing under way";
  auto body = std::make_shared<std::string>();
  auto done = std::make_shared<std::atomic<bool>>(false);
  HttpRequest request{HttpMethod::Get, server_.Url("/pause")};
  request.onBody = [body](int, std::string_view bytes) {
    body->append(bytes);
    return true;
  };
  client().SendOffMainThread(std::move(request), [done](const HttpResult&) { *done = true; });
  EXPECT_EQ(client().pending(), 0) << "not a main-thread completion";
  ASSERT_TRUE(client().WaitForAnswers(5.0));
  EXPECT_TRUE(*done);
  EXPECT_EQ(*body, "paused");
  // One cut short by the wait's limit: false, and the transfer still ends later.
  *done = false;
  client().SendOffMainThread(HttpRequest{HttpMethod::Get, server_.Url("/pause")}, [done](const HttpResult&) { *done = true; });
  EXPECT_FALSE(client().WaitForAnswers(0.01));
  EXPECT_TRUE(client().WaitForAnswers(5.0));
  EXPECT_TRUE(*done);
}

}  // namespace
