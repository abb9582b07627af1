/*
 * Runs the game's HTTP service over one account file: it binds a listener, maps each API route to
 * a handler, serves content files with their signed manifest, and gives an operator calls to
 * change accounts or queue test faults. A request goes from HandleApi to Run, which either answers
 * from a leased read-only connection or passes to RunWrite, where one mutex and one transaction
 * cover the change and its stored answer. Start builds the parts in order of dependence and undoes
 * the rest when the readers fail to open; Stop ends the requests first, then closes the
 * connections they used. Handlers run on the listener's threads, so shared state sits behind
 * separate mutexes for the database, sign-in limits, faults, checkpoints and log.
 */
#include "server/GameServer.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "server/Api.h"
#include "server/ContentPublisher.h"
#include "server/Crypto.h"
#include "server/HttpListener.h"

namespace Korvane::Server {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRequestIdHeader = "x-request-id";
// 1048576 bytes for a request body. Start allows a whole request 65536 bytes more, which leaves
// room for the headers.
constexpr size_t kMaxBody = 1 << 20;
// 67108864 bytes. HandleContent reads a file whole into memory, so this also bounds what one
// content request holds.
constexpr std::uintmax_t kMaxContentFile = 64u << 20;
// Seconds a stored answer is kept at least. Expired ones go only when RunWrite prunes, so a repeat
// can still be answered somewhat later.
constexpr std::int64_t kReplyLifetime = 86400;

bool IsLoopback(const std::string& host) { return host == "127.0.0.1" || host == "::1" || host == "localhost"; }

// Request ids are random texts of the client's; malformed ones are refused.
bool RequestIdOk(const std::string& id) {
  if (id.size() < 16 || id.size() > 128) return false;
  // The unsigned type matters: std::isalnum is undefined for negative values, which bytes above
  // 127 would give with a signed char.
  for (unsigned char c : id)
    if (!std::isalnum(c) && c != '-' && c != '_') return false;
  return true;
}

// Each inner pair starts with a string, so the initializer list becomes an object, not an array.
// dump throws on text that is not UTF-8; within Run's try block that ends as a server failure.
std::string Envelope(int code, const Json& data) { return Json{{"code", code}, {"data", data}}.dump(); }

}  // namespace

// The state behind GameServer and its request handlers. Where two locks are held together the
// order is dbMutex, then checkpointMutex, because the commit callback runs while a writer holds
// the first.
struct GameServer::Impl {
  Options options;
  ServerContent content;
  std::unique_ptr<Database> db;
  std::unique_ptr<Api> api;
  std::unique_ptr<HttpListener> http;
  std::thread listener;
  // 0 until Start binds, -1 after a failed bind. url() reads it, so the connections that are given
  // the url are made after binding.
  int port = 0;
  // Canonical, with links resolved, because HandleContent compares resolved file paths with it
  // part by part.
  fs::path contentRoot;
  ContentPublisher publisher;

  std::mutex dbMutex;  // one write at a time in the account file
  // Counts stored answers towards the next prune; read and written only under dbMutex.
  int repliesSincePrune = 0;

  // Read-only connections, each with the requests' code over it: one set for the requests that
  // change nothing, one for the sign-ins' hashing (so that those never hold up the others).
  struct Reader {
    // Declared before api, which is built over it, so that destruction takes api first.
    std::unique_ptr<Database> db;
    std::unique_ptr<Api> api;
  };
  struct Readers {
    // `all` owns the readers and `free` borrows pointers to the idle ones; `mutex` guards `free`
    // once requests run.
    std::vector<std::unique_ptr<Reader>> all;
    std::vector<Reader*> free;
    std::mutex mutex;
    std::condition_variable freed;
    void Open(int n, const std::string& file, const ServerContent& content, const Options& options, const std::string& url) {
      // A set gets at least one reader even for a count of 0 or less; with none, a lease would
      // wait for ever.
      for (int i = 0; i < std::max(n, 1); ++i) {
        auto reader = std::make_unique<Reader>();
        reader->db = std::make_unique<Database>(file, Database::Access::Read);
        reader->api = std::make_unique<Api>(*reader->db, content, options, url);
        free.push_back(reader.get());
        all.push_back(std::move(reader));
      }
    }
    // Needs every lease to be back, since a lease holds a bare pointer into `all`. Stop therefore
    // calls it after the listener is gone.
    void Close() {
      free.clear();
      all.clear();
    }
  };
  Readers readers, hashers;
  // Copies the write-ahead log into the file off the writer's path, once it has grown.
  std::unique_ptr<Database> checkpointDb;
  std::thread checkpointer;
  std::mutex checkpointMutex;
  std::condition_variable checkpointWake;
  // Both guarded by checkpointMutex. `checkpointDue` is a flag and not a count, so several large
  // commits before the thread wakes lead to one checkpoint.
  bool checkpointDue = false, checkpointStop = false;

  // Sign-in limits: attempts under way per client address, recent failures per account.
  struct Failures {
    int count = 0;
    // Time of the first failure in the window; later failures leave it alone, so the window does
    // not slide.
    std::int64_t since = 0;
  };
  std::mutex limitMutex;
  // Holds just the addresses with an attempt under way; EndSignIn erases an entry when its count
  // reaches 0.
  std::map<std::string, int> signInsUnderWay;
  std::map<std::string, Failures> signInFailures;

  // Guards `faults` and `stopping`, and is the mutex Sleep waits on.
  mutable std::mutex faultMutex;
  std::map<std::string, std::deque<Fault>> faults;
  std::condition_variable stopWake;
  bool stopping = false;

  std::mutex logMutex;
  std::ofstream logFile;

  // An operator's change, in a transaction of its own.
  template <class F>
  bool Locked(F f) {
    std::lock_guard lock(dbMutex);
    // There is no api before a successful Start or after Stop; the change is then reported as not
    // made.
    if (!api) return false;
    Transaction tx(*db);
    const bool result = f(*api);
    // Commits even when `f` returned false. Only an exception from `f` leaves the transaction
    // uncommitted.
    tx.Commit();
    return result;
  }

  std::int64_t Now() const {
    // A clock in the options replaces the system's, which lets a caller control every time-based
    // rule here. Both count in seconds.
    if (options.clock) return options.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  }

  void Log(const std::string& line) {
    // One lock over both outputs keeps lines of different threads whole and in the same order. The
    // sink runs under it, so a sink that logs through this server would deadlock.
    std::lock_guard lock(logMutex);
    if (options.logSink)
      options.logSink(line);
    else
      std::cerr << "korvane-server: " << line << "\n";
    if (logFile.is_open()) logFile << line << "\n" << std::flush;
  }

  void StopCheckpointer() {
    {
      // Setting the flag under the mutex closes the gap between the thread's test of it and its
      // sleep; otherwise the wake-up could be lost and the join would hang.
      std::lock_guard lock(checkpointMutex);
      checkpointStop = true;
    }
    checkpointWake.notify_all();
    // Not joinable when Start failed before creating the thread. The connection goes only after
    // the join, because the thread uses it.
    if (checkpointer.joinable()) checkpointer.join();
    checkpointDb.reset();
  }

  // A reader of a set for the scope of one request; waits while all are taken.
  class ReaderLease {
   public:
    explicit ReaderLease(Readers& set) : set_(set) {
      std::unique_lock lock(set_.mutex);
      set_.freed.wait(lock, [&] { return !set_.free.empty(); });
      // Takes the reader returned last. The wait above has made sure that the list is not empty,
      // and the lock is still held.
      r_ = set_.free.back();
      set_.free.pop_back();
    }
    ~ReaderLease() {
      {
        std::lock_guard lock(set_.mutex);
        set_.free.push_back(r_);
      }
      // Notifies after the lock is released, so the woken thread does not block on it at once. One
      // reader came back, so one waiter is enough.
      set_.freed.notify_one();
    }
    Reader* operator->() const { return r_; }

   private:
    Readers& set_;
    Reader* r_;
  };

  // A sign-in attempt from `address`; false (nothing counted) when the address has its share
  // under way or the account is refusing sign-ins after failures.
  bool BeginSignIn(const std::string& address, const std::string& accountKey, std::int64_t now) {
    std::lock_guard lock(limitMutex);
    // Without an account key only the limit per address applies.
    if (!accountKey.empty()) {
      auto it = signInFailures.find(accountKey);
      if (it != signInFailures.end()) {
        // With a window of 300 s, a limit of 5 and the first failure at 1000, a fifth failure
        // blocks the account up to 1299; at 1300 the entry is dropped and counting starts afresh.
        if (now - it->second.since >= options.signInFailureSeconds)
          signInFailures.erase(it);
        else if (it->second.count >= options.signInFailuresPerAccount)
          return false;
      }
    }
    int& n = signInsUnderWay[address];
    // The limit is at least 1, so an entry just created at 0 passes and becomes 1. A refusal thus
    // leaves no empty entry behind.
    if (n >= std::max(options.signInsPerAddress, 1)) return false;
    ++n;
    return true;
  }

  // A success clears the account's failures, wrong credentials add one, any other answer neither.
  void EndSignIn(const std::string& address, const std::string& accountKey, int code, bool failed, std::int64_t now) {
    // Call once for each BeginSignIn that returned true, and never after a refusal, or another
    // attempt's place would be given back.
    std::lock_guard lock(limitMutex);
    auto it = signInsUnderWay.find(address);
    if (it != signInsUnderWay.end() && --it->second <= 0) signInsUnderWay.erase(it);
    if (accountKey.empty()) return;
    if (code == kSuccess) {
      signInFailures.erase(accountKey);
      return;
    }
    if (!failed) return;
    // Bounded: past a large number of names the ones whose window is over go.
    if (signInFailures.size() >= 100000)
      std::erase_if(signInFailures, [&](const auto& e) { return now - e.second.since >= options.signInFailureSeconds; });
    // Reached when no window was over: the map starts again, live counts included, so it never
    // exceeds 100000 accounts.
    if (signInFailures.size() >= 100000) signInFailures.clear();
    Failures& f = signInFailures[accountKey];
    // Only a new entry has count 0. Failures at 100, 160 and 200 with a window of 300 s all lapse
    // together at 400.
    if (f.count == 0) f.since = now;
    ++f.count;
  }

  std::optional<Fault> TakeFault(const std::string& path) {
    std::lock_guard lock(faultMutex);
    auto it = faults.find(path);
    if (it == faults.end() || it->second.empty()) return std::nullopt;
    // Copied before the count drops, because the entry may be removed. A fault with `times` 2
    // stays queued with 1; the next use removes it, and the one queued behind it takes over.
    Fault f = it->second.front();
    if (--it->second.front().times <= 0) it->second.pop_front();
    return f;
  }

  void Sleep(int ms) {
    std::unique_lock lock(faultMutex);
    // Waiting releases faultMutex, so other requests go on meanwhile. Stop sets `stopping` and
    // wakes the sleepers, so a long delay does not hold up the shutdown.
    stopWake.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)), [&] { return stopping; });
  }

  // A fault that answers in place of the request; false when the request should run.
  bool AnswerFault(const Fault& f, httplib::Response& res) {
    switch (f.kind) {
      case Fault::Kind::Status:
        res.status = f.status;
        res.set_content(Envelope(kUnavailable, "Unavailable"), "application/json");
        return true;
      case Fault::Kind::EmptyBody:
        res.status = 200;
        return true;
      case Fault::Kind::BadJson:
        res.status = 200;
        // Cut off in the middle of the object on purpose, so that the client's parser fails on a
        // 200 answer.
        res.set_content("{\"code\": 0, \"data\": ", "application/json");
        return true;
      case Fault::Kind::Code:
        res.status = 200;
        res.set_content(Envelope(f.code, f.data), "application/json");
        return true;
      default:
        // The remaining kinds do not replace the answer; the callers apply them before, or after,
        // the request has run.
        return false;
    }
  }

  void HandleApi(const Api::Route& route, const httplib::Request& req, httplib::Response& res) {
    const auto started = std::chrono::steady_clock::now();
    const std::string path = route.path;
    std::optional<Fault> fault = TakeFault(path);
    // A delay only postpones: AnswerFault returns false for it and the request then runs normally.
    if (fault && fault->kind == Fault::Kind::Delay) Sleep(fault->delayMs);
    std::string note;
    int code = -1;
    std::string account;
    if (fault && AnswerFault(*fault, res)) {
      note = " (fault)";
    } else {
      std::string body;
      code = Run(route, req, body, account, note);
      // Refusals by the game's rules travel as 200 with their code in the body; only a server
      // failure gives 500.
      res.status = code < 0 ? 500 : 200;
      if (fault && fault->kind == Fault::Kind::LostAfterCommit) {
        note += " (answer lost)";
        // The request has run and any change is committed. The headers announce the full length,
        // then the provider fails and the connection drops, so the client can test a retry with
        // the same request id.
        res.set_content_provider(body.size(), "application/json",
                                 [](size_t, size_t, httplib::DataSink&) { return false; });
      } else {
        res.set_content(std::move(body), "application/json");
      }
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    std::ostringstream line;
    line << req.method << " " << path << " -> " << res.status;
    if (code >= 0) line << " code " << code;
    if (!account.empty()) line << " account " << account;
    // Three significant digits, not decimals: 12.345 is written as 12.3, and 1234.5 as 1.23e+03.
    line.precision(3);
    line << " " << ms << " ms" << note;
    Log(line.str());
  }

  // Runs one request; returns its code (-1: a server failure, body set). A request that changes
  // nothing runs on a reader; the others run in one write transaction, a sign-in's hashing before it.
  int Run(const Api::Route& route, const httplib::Request& req, std::string& out, std::string& account,
          std::string& note) {
    const std::string requestId = req.get_header_value(kRequestIdHeader);
    if (!requestId.empty() && !RequestIdOk(requestId)) {
      out = Envelope(kBadRequest, "BadRequest");
      return kBadRequest;
    }
    // A GET (the time check) carries no body.
    const Json body = req.method == "GET" ? Json::object() : Json::parse(req.body, nullptr, false);
    const std::string authorization = req.get_header_value("authorization");
    // Read once, so every check and stored time of this request agrees.
    const std::int64_t now = Now();
    auto answer = [&](const Reply& reply) {
      account = reply.account;
      out = Envelope(reply.code, reply.data);
      return reply.code;
    };
    try {
      if (!route.changesState) {
        // Declared before the transaction, so the transaction ends before the reader returns to
        // the set.
        ReaderLease reader(readers);
        Transaction tx(*reader->db, Database::Access::Read);
        if (reader->api->Maintenance()) return answer(Reply::Fail(kMaintain, "Maintain"));
        // A body that does not parse becomes a discarded value, not an exception, and is refused
        // here. Maintenance is tested first and wins over a bad body.
        if (!body.is_object()) return answer(Reply::Fail(kBadRequest, "BadRequest"));
        Api::Session session;
        Reply refusal;
        if (!reader->api->Authorize(route, body, authorization, now, session, refusal)) return answer(refusal);
        return answer(reader->api->Handle(route, session, body, now, Api::Prepared{}));
      }
      // A sign-in: limited, and its secrets hashed on a reader, outside the write lock.
      const bool signIn = route.prepare && route.token != Token::Login;
      // A route that prepares but needs a login is no sign-in and skips the limits. A body that is
      // not an object gives an empty key, which leaves the address limit alone.
      const std::string attemptKey = signIn && body.is_object() ? Api::AttemptKey(body) : std::string();
      if (signIn && !BeginSignIn(req.remote_addr, attemptKey, now)) {
        note = " (sign-in limit)";
        return answer(Reply::Fail(kFail, "TooManyAttempts"));
      }
      bool loginFailed = false;
      int code = -1;
      try {
        code = RunWrite(route, req, body, authorization, requestId, now, out, account, note, loginFailed);
      } catch (...) {
        // Gives the address its place back without counting a failure, since an exception says
        // nothing about the credentials.
        if (signIn) EndSignIn(req.remote_addr, attemptKey, -1, false, now);
        throw;
      }
      if (signIn) EndSignIn(req.remote_addr, attemptKey, code, loginFailed, now);
      return code;
    } catch (const std::exception& e) {
      // The cause goes to the log; the client gets only the general answer. Unwinding has already
      // released the locks and dropped the uncommitted transaction.
      Log(std::string("request failed: ") + e.what());
      out = Envelope(kUnavailable, "ServerError");
      return -1;
    }
  }

  int RunWrite(const Api::Route& route, const httplib::Request& req, const Json& body, const std::string& authorization,
               const std::string& requestId, std::int64_t now, std::string& out, std::string& account,
               std::string& note, bool& loginFailed) {
    Api::Prepared prepared;
    if (route.prepare && body.is_object()) {
      ReaderLease reader(hashers);
      Transaction tx(*reader->db, Database::Access::Read);
      Api::Session session;
      Reply refusal;
      // Where a login is needed it is checked first, so no hashing is spent on a caller without
      // one. A refusal here just leaves `prepared` empty; the check under the write lock gives the
      // answer.
      if (route.token != Token::Login || reader->api->Authorize(route, body, authorization, now, session, refusal))
        route.prepare(*reader->api, body, prepared);
    }
    // Taken after the hashing reader is back, so slow hashes do not block writers. It is declared
    // before the transaction, which therefore ends while the lock is still held.
    std::lock_guard lock(dbMutex);
    Transaction tx(*db);
    if (api->Maintenance()) {
      out = Envelope(kMaintain, "Maintain");
      return kMaintain;
    }
    if (!body.is_object()) {
      out = Envelope(kBadRequest, "BadRequest");
      return kBadRequest;
    }
    Api::Session session;
    Reply refusal;
    // Checked again even after the hashing step, because another request may have ended the
    // session in between. It also comes before the replay lookup, so a stored answer still needs a
    // valid session.
    if (!api->Authorize(route, body, authorization, now, session, refusal)) {
      out = Envelope(refusal.code, refusal.data);
      return refusal.code;
    }
    // A stored answer is sealed under its id and its caller (the account, or before a sign-in the
    // body), so it opens only for the same caller; anyone else sending the id is refused.
    const bool keep = !requestId.empty();
    const std::string caller = route.token == Token::Login ? "account:" + session.account
                                                            : "body:" + Crypto::Sha256Hex(req.body);
    // The table holds a digest of the id, not the id itself, which is half of the sealing key.
    const std::string replyKey = keep ? Crypto::Sha256Hex("reply:" + requestId) : std::string();
    // A request id cannot contain a line break (RequestIdOk), so the border between id and caller
    // is unambiguous.
    const std::string sealKey = requestId + "\n" + caller;
    if (keep) {
      auto seen = db->Prepare("SELECT path, sealed FROM replies WHERE key = ?1");
      if (seen.Bind(1, replyKey).Step()) {
        // An id belongs to the route that first used it; reuse on another is refused, not answered
        // with a foreign reply.
        if (seen.Text(0) != route.path) {
          out = Envelope(kBadRequest, "BadRequest");
          return kBadRequest;
        }
        if (auto plain = Crypto::Open(sealKey, seen.Text(1))) {
          note = " (replayed)";
          account = session.account;
          out = std::move(*plain);
          // The code is read back from the stored envelope, as the log and EndSignIn need it.
          // Nothing was written, so there is no commit.
          return Json::parse(out, nullptr, false).value("code", 0);
        }
        out = Envelope(kBadRequest, "BadRequest");
        return kBadRequest;
      }
    }
    Reply reply = api->Handle(route, session, body, now, prepared);
    account = reply.account;
    out = Envelope(reply.code, reply.data);
    // The one answer that counts against the account; other refusals with the same code do not.
    loginFailed = reply.code == kFail && reply.data == "LoginFailed";
    if (reply.code != kSuccess) return reply.code;  // nothing was changed: the transaction rolls back
    if (keep) {
      // Stored in the same transaction as the change, so both survive or neither: a retry finds
      // the answer or runs anew. Refusals return earlier and are not stored, so their id can be
      // used again.
      db->Prepare("INSERT INTO replies(key, path, created, sealed) VALUES(?1, ?2, ?3, ?4)")
          .Bind(1, replyKey).Bind(2, std::string(route.path)).Bind(3, now).BindBlob(4, Crypto::Seal(sealKey, out))
          .Run();
      if (++repliesSincePrune >= 256) {
        repliesSincePrune = 0;
        // At time 200000 this removes answers created before 113600. Pruning on every 256th stored
        // answer spares most requests the delete.
        db->Prepare("DELETE FROM replies WHERE created < ?1").Bind(1, now - kReplyLifetime).Run();
      }
    }
    tx.Commit();
    return reply.code;
  }

  void HandleContent(const httplib::Request& req, httplib::Response& res) {
    const std::string rel = req.matches.size() > 1 ? std::string(req.matches[1]) : std::string();
    // All content files share this one fault key, whichever file is asked for.
    std::optional<Fault> fault = TakeFault("/content");
    if (fault && fault->kind == Fault::Kind::Delay) Sleep(fault->delayMs);
    if (fault && AnswerFault(*fault, res)) return;
    auto refuse = [&](const char* why) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      Log(std::string("GET /content -> 404 (") + why + ")");
    };
    // A zero byte would end the path early for the operating system, which would then open a
    // different name from the one checked.
    if (rel.empty() || rel.find('\0') != std::string::npos) return refuse("bad path");
    std::string bytes;
    fs::path real;
    if (const std::string* generated = publisher.Generated(rel)) {
      bytes = *generated;
      // A generated file has no place on disk; the path serves only to choose the content type
      // below.
      real = rel;
    } else {
      std::error_code ec;
      // Joining with an absolute `rel` drops the root altogether, and ".." may climb out of it;
      // both are resolved here and then caught by the comparison with the root.
      real = fs::canonical(contentRoot / fs::path(rel), ec);
      if (ec) return refuse("no such file");
      // The real path (links resolved) must lie inside the root.
      auto [rootEnd, realIt] = std::mismatch(contentRoot.begin(), contentRoot.end(), real.begin(), real.end());
      // Whole path parts are compared: for the root /srv/content, the file /srv/content2/a differs
      // in its second part, though as plain text it would share the prefix.
      if (rootEnd != contentRoot.end()) return refuse("outside the content root");
      if (!fs::is_regular_file(real, ec)) return refuse("not a file");
      const auto size = fs::file_size(real, ec);
      if (ec || size > kMaxContentFile) return refuse("too large");
      std::ifstream in(real, std::ios::binary);
      bytes.assign(static_cast<size_t>(size), '\0');
      // Fails too when the file has shrunk since its size was taken, so a half-filled buffer is
      // not sent.
      if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) return refuse("unreadable");
    }
    const char* type = real.extension() == ".json" ? "application/json" : "application/octet-stream";
    if (req.has_header("Range")) Log("GET /content/" + rel + " " + req.get_header_value("Range"));
    res.status = req.ranges.empty() ? 200 : 206;  // the listener sends the range asked
    if (fault && fault->kind == Fault::Kind::Cut) {
      // The answer announces every byte (of the range asked), sends the first `bytes` and drops.
      auto body = std::make_shared<std::string>(std::move(bytes));
      // Shared, like the body, because the provider is called after this handler has returned. The
      // count of bytes left carries over from one call to the next.
      auto left = std::make_shared<std::int64_t>(std::max<std::int64_t>(fault->bytes, 0));
      Log("GET /content/" + rel + " (cut after " + std::to_string(*left) + " bytes)");
      res.set_content_provider(body->size(), type, [body, left](size_t offset, size_t length, httplib::DataSink& sink) {
        // With 100 bytes left and 300 asked, 100 are written and false is returned, which drops
        // the connection. If the limit covers the whole answer, it arrives complete.
        const size_t n = std::min<size_t>(length, static_cast<size_t>(*left));
        if (n > 0 && !sink.write(body->data() + offset, n)) return false;
        *left -= static_cast<std::int64_t>(n);
        return n == length;
      });
      return;
    }
    res.set_content(std::move(bytes), type);
  }

  void HandleContentManifest(httplib::Response& res) {
    std::optional<Fault> fault = TakeFault("/contentManifest");
    if (fault && fault->kind == Fault::Kind::Delay) Sleep(fault->delayMs);
    if (fault && AnswerFault(*fault, res)) return;
    res.status = 200;
    res.set_content(publisher.signedManifest(), "application/json");
  }
};

GameServer::GameServer(Options options) : impl_(std::make_unique<Impl>()) { impl_->options = std::move(options); }

// Stop does nothing when the server is not running; otherwise it joins the threads, which must not
// be destroyed while joinable.
GameServer::~GameServer() { Stop(); }

bool GameServer::Start() {
  Impl& m = *impl_;
  if (m.http) return true;
  Options& o = m.options;
  // Takes both files: with just one set the server speaks plain HTTP and is held to a loopback
  // host.
  const bool tls = !o.tlsCertFile.empty() && !o.tlsKeyFile.empty();
  if (!tls && !IsLoopback(o.host)) {
    m.Log("refusing to listen on " + o.host + " without TLS; use a loopback host or set a certificate and key");
    return false;
  }
  if (!o.logFile.empty()) {
    m.logFile.open(o.logFile, std::ios::app);
    // Not fatal: lines still go to the sink or the error stream.
    if (!m.logFile) m.Log("cannot open the log file " + o.logFile);
  }
  std::error_code ec;
  m.contentRoot = fs::canonical(o.contentRoot, ec);
  std::string error;
  if (ec || !m.content.Load(m.contentRoot.string(), error)) {
    m.Log("cannot read the server content: " + (ec ? "no content root " + o.contentRoot : error));
    return false;
  }
  // Without a configured key file, the key lies beside the account file.
  const fs::path keyFile = !o.contentKeyFile.empty() ? fs::path(o.contentKeyFile)
                                                     : fs::path(o.accountFile).parent_path() / "content-signing.key";
  if (!m.publisher.Load(m.contentRoot, keyFile, error)) {
    m.Log("cannot publish the content: " + error);
    return false;
  }
  try {
    m.db = std::make_unique<Database>(o.accountFile);
  } catch (const std::exception& e) {
    m.Log(std::string("cannot open the account file: ") + e.what());
    return false;
  }

  SSL_CTX* tlsContext = nullptr;
  if (tls && !(tlsContext = HttpListener::MakeTlsContext(o.tlsCertFile, o.tlsKeyFile))) {
    m.Log("cannot set up the listener (certificate or key)");
    return false;
  }
  ListenerLimits limits;
  limits.threads = std::max(o.threads, 1);
  limits.maxQueued = std::max(o.maxQueuedConnections, 0);
  limits.connectionsPerAddress = std::max(o.connectionsPerAddress, 1);
  limits.requestMs = std::max(o.requestMs, 1);
  limits.idleMs = std::max(o.idleMs, 1);
  limits.maxRequestBytes = kMaxBody + (64 << 10);
  m.http = std::make_unique<HttpListener>(limits, tlsContext);
  m.http->log = [&m](const std::string& line) { m.Log(line); };
  m.http->set_payload_max_length(kMaxBody);
  for (const Api::Route& route : Api::Routes()) {
    // Keeps a reference into the route table, which must therefore outlive the listener.
    auto handler = [this, &route](const httplib::Request& req, httplib::Response& res) { impl_->HandleApi(route, req, res); };
    m.http->Post(route.path, handler);
    if (route.get) m.http->Get(route.path, handler);
  }
  m.http->Get(R"(/content/(.+))", [this](const httplib::Request& req, httplib::Response& res) { impl_->HandleContent(req, res); });
  m.http->Get("/contentManifest", [this](const httplib::Request&, httplib::Response& res) { impl_->HandleContentManifest(res); });

  // A port of 0 or less lets the system choose one. Binding only reserves the address; requests
  // are handled once the listener thread starts below.
  m.port = o.port > 0 ? (m.http->bind_to_port(o.host.c_str(), o.port) ? o.port : -1) : m.http->bind_to_any_port(o.host.c_str());
  if (m.port <= 0) {
    m.Log("cannot bind " + o.host + ":" + std::to_string(o.port));
    // `http` marks the server as running, so clearing it lets Start be tried again.
    m.http.reset();
    return false;
  }
  m.http->WidenBacklog();
  m.api = std::make_unique<Api>(*m.db, m.content, m.options, url());
  try {
    m.checkpointDb = std::make_unique<Database>(o.accountFile);
    m.checkpointDue = m.checkpointStop = false;
    // Called on a commit, with the pages then in the log: 999 does nothing, 1000 wakes the thread.
    // It only sets a flag, so the committing request does not wait for the copying.
    m.db->OnCommitted([&m](int pages) {
      if (pages < 1000) return;
      {
        std::lock_guard lock(m.checkpointMutex);
        m.checkpointDue = true;
      }
      m.checkpointWake.notify_one();
    });
    m.checkpointer = std::thread([&m] {
      std::unique_lock lock(m.checkpointMutex);
      for (;;) {
        m.checkpointWake.wait(lock, [&] { return m.checkpointDue || m.checkpointStop; });
        // Stopping wins over a checkpoint that is due, which is then skipped.
        if (m.checkpointStop) return;
        // Cleared before the work, so a commit during the checkpoint sets it again and causes
        // another round. Unlocking for the work keeps that commit from waiting.
        m.checkpointDue = false;
        lock.unlock();
        m.checkpointDb->Checkpoint();
        lock.lock();
      }
    });
    m.readers.Open(o.readConnections, o.accountFile, m.content, m.options, url());
    m.hashers.Open(o.signInConnections, o.accountFile, m.content, m.options, url());
  } catch (const std::exception& e) {
    m.Log(std::string("cannot open the account file to read: ") + e.what());
    // First, because the thread must be joined. No request has run yet, so the rest can be closed
    // without waiting.
    m.StopCheckpointer();
    m.readers.Close();
    m.hashers.Close();
    m.http.reset();
    m.api.reset();
    m.db.reset();
    return false;
  }
  // Set by an earlier Stop; left true, it would cut every delay fault short after a restart.
  m.stopping = false;
  m.listener = std::thread([&m] { m.http->listen_after_bind(); });
  // The socket already listens; wait briefly for the accept loop so Stop() right after works.
  for (int i = 0; i < 500 && !m.http->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  m.Log(std::string("listening on ") + url() + (tls ? " (TLS)" : "") + ", account file schema " +
        std::to_string(m.db->schemaVersion()));
  return true;
}

void GameServer::Stop() {
  Impl& m = *impl_;
  if (!m.http) return;
  {
    std::lock_guard lock(m.faultMutex);
    // Wakes requests held in Sleep before Shutdown, which could otherwise wait out their delays.
    m.stopping = true;
  }
  m.stopWake.notify_all();
  m.http->Shutdown();
  if (m.listener.joinable()) m.listener.join();
  // Handlers use the readers, the api and the database, so the listener goes before all of them;
  // each api then goes before its database.
  m.http.reset();
  m.StopCheckpointer();
  m.readers.Close();
  m.hashers.Close();
  m.api.reset();
  m.db.reset();
  m.Log("stopped");
}

bool GameServer::running() const { return impl_->http != nullptr; }
// Keeps its last value after Stop; running() tells whether it is in use.
int GameServer::port() const { return impl_->port; }

std::string GameServer::url() const {
  const bool tls = !impl_->options.tlsCertFile.empty() && !impl_->options.tlsKeyFile.empty();
  const std::string& host = impl_->options.host;
  const std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return std::string(tls ? "https://" : "http://") + shown + ":" + std::to_string(impl_->port);
}

void GameServer::SetMaintenance(bool on) {
  // Waits for the write under way. Requests test the flag inside their own transaction, so one
  // that has passed the test still finishes.
  impl_->Locked([on](Api& api) {
    api.SetMaintenance(on);
    return true;
  });
  impl_->Log(on ? "maintenance on" : "maintenance off");
}

bool GameServer::ForceLogout(const std::string& accountId) {
  // False also when the server is not running, as for the other operator calls that return a bool.
  return impl_->Locked([&](Api& api) { return api.ForceLogout(accountId); });
}

bool GameServer::SetAccountStatus(const std::string& accountId, AccountStatus status) {
  return impl_->Locked([&](Api& api) { return api.SetStatus(accountId, status); });
}

bool GameServer::GrantPass(const std::string& accountId, const std::string& passId, const std::string& kind, int days) {
  const std::int64_t now = impl_->Now();
  return impl_->Locked([&](Api& api) { return api.GrantPass(accountId, passId, kind, days, now); });
}

std::optional<std::string> GameServer::ImportAccount(const std::string& payloadText) {
  // Text that is not JSON becomes a discarded value, not an exception; an empty token afterwards
  // means that nothing was imported.
  const Json payload = Json::parse(payloadText, nullptr, false);
  const std::int64_t now = impl_->Now();
  std::string token;
  impl_->Locked([&](Api& api) {
    token = api.ImportAccount(payload, now);
    return true;
  });
  if (token.empty()) {
    impl_->Log("cannot import an account: the payload has no user with an id");
    return std::nullopt;
  }
  return token;
}

void GameServer::AddFault(const std::string& path, Fault fault) {
  // TakeFault hands a fault out before it counts down, so an entry with 0 would still act once.
  if (fault.times < 1) return;
  std::lock_guard lock(impl_->faultMutex);
  impl_->faults[path].push_back(std::move(fault));
}

void GameServer::ClearFaults() {
  std::lock_guard lock(impl_->faultMutex);
  // A request that has already taken its fault keeps its copy and carries it out.
  impl_->faults.clear();
}

int GameServer::faultsLeft(const std::string& path) const {
  std::lock_guard lock(impl_->faultMutex);
  auto it = impl_->faults.find(path);
  int n = 0;
  // Adds up uses, not entries: two queued faults with 2 and 3 uses left give 5.
  if (it != impl_->faults.end())
    for (const Fault& f : it->second) n += f.times;
  return n;
}

}  // namespace Korvane::Server
