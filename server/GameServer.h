#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Korvane::Server {

// One planned misbehaviour of a path, for tests of the client's failure handling.
struct Fault {
  enum class Kind {
    Status,           // answer `status` (with a short body) instead of running the request
    Delay,            // wait `delayMs`, then run the request as usual
    EmptyBody,        // answer 200 without a body, nothing run
    BadJson,          // answer 200 with a body that is not JSON, nothing run
    Code,             // answer the envelope {code, data}, nothing run
    LostAfterCommit,  // run and commit the request, then cut the connection before the answer
    Cut,              // content: send the first `bytes` bytes of the answer, then cut the connection
  };
  Kind kind = Kind::Status;
  int times = 1;  // requests it applies to, the next ones first
  int status = 503;
  int code = 1;
  std::string data{};
  int delayMs = 0;
  std::int64_t bytes = 0;
};

enum class AccountStatus { Active = 0, Suspended = 1, Banned = 2 };

struct Options {
  std::string accountFile;  // the SQLite account file; made when missing
  std::string contentRoot;  // served under /content/; its server/ folder holds the server's content
  // The Ed25519 private key (PEM) the content manifest is signed with; made with its ".pub" beside
  // it when missing. Empty: "content-signing.key" in the account file's folder.
  std::string contentKeyFile;
  std::string host = "127.0.0.1";
  int port = 0;  // 0: any free port
  // Both set: HTTPS. Without them only a loopback host may be bound.
  std::string tlsCertFile, tlsKeyFile;
  // Connections: each is served by one worker at a time; those waiting for a worker queue, and
  // past the queue's bound, or past the cap of one client address, are answered 503.
  int threads = 64;
  int maxQueuedConnections = 256;
  int connectionsPerAddress = 32;
  int requestMs = 5000;  // a request's line, headers and body must arrive within this
  int idleMs = 1000;     // a kept-alive connection idle this long is closed
  int readConnections = 8;  // requests that change nothing run on these, beside the one writer
  int signInConnections = 4;  // sign-ins hash their secrets on these: at most this many at once
  // Sign-ins (which hash a secret): at most this many at once from one client address, and an
  // account refuses them for `signInFailureSeconds` after this many failed ones.
  int signInsPerAddress = 2;
  int signInFailuresPerAccount = 10;
  int signInFailureSeconds = 900;
  int hashIterations = 100000;  // PBKDF2 rounds for guest tokens, auth ids and passwords
  int sessionSeconds = 86400;   // lifetime of a login token
  // The temporary token's rule, shared with the client: its first digit and the sum of the other four.
  int tempTokenLeadDigit = 7;
  int tempTokenDigitSum = 9;  // at most 9, so that the last of the four is one digit too
  std::string apiUrl;  // answer of /getApiUrl; empty: this server's own address
  std::function<std::int64_t()> clock;  // Unix seconds; default: the system clock
  std::function<void(std::string_view)> logSink;  // every log line; default: stderr
  std::string logFile;  // also appended there when set
  bool testGrants = false;  // answers /addGem (a test grant of gems); off in play
  // The key store receipts are signed with; empty: every store purchase claim is refused.
  std::string receiptKey;
  // Seeds the draws (drops, gacha); unset: a seed of the system's random source.
  std::optional<std::uint64_t> drawSeed;
};

// The local game server: the sign-in and account requests in the {code, data} envelope, the
// tutorial record, and the content files. State lives in one SQLite file.
class GameServer {
 public:
  explicit GameServer(Options options);
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Opens the account file, reads the content and starts listening on threads of its own;
  // false (logged) when any of it fails.
  bool Start();
  void Stop();
  bool running() const;
  int port() const;
  std::string url() const;  // "http://127.0.0.1:<port>"

  // The operator's controls; false when the account does not exist.
  void SetMaintenance(bool on);
  bool ForceLogout(const std::string& accountId);
  bool SetAccountStatus(const std::string& accountId, AccountStatus status);
  // Gives the account a month ("month") or forever ("forever", days 0) pass from now on; stands
  // in for the purchase that grants it.
  bool GrantPass(const std::string& accountId, const std::string& passId, const std::string& kind, int days);
  // Adds the account a login payload describes (its "user" and "inventory"), or finds it when
  // its id is taken, and gives it a new guest token, which it returns; nullopt (logged) when the
  // payload is not such an object. Stands in for the account a shipped sample was cut from.
  std::optional<std::string> ImportAccount(const std::string& payloadText);

  // The fault plan: faults of a path apply in the order they were added.
  void AddFault(const std::string& path, Fault fault);
  void ClearFaults();
  int faultsLeft(const std::string& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Korvane::Server
