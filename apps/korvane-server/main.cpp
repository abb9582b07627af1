// korvane-server: the local game server on one account file.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/GameServer.h"

namespace {

// A signal handler may do little more than write such a flag. The shutdown itself therefore runs
// in main, once its loop sees the value.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

void Usage() {
  std::cerr << "usage: korvane-server [--db FILE] [--content DIR] [--host HOST] [--port N] [--log FILE]\n"
               "                      [--tls-cert FILE --tls-key FILE] [--iterations N] [--session-seconds N]\n"
               "                      [--api-url URL] [--content-key FILE] [--receipt-key KEY] [--faults FILE]\n"
               "                      [--connections-per-address N] [--sign-ins-per-address N] [--seed N]\n"
               "                      [--clock-start UNIX] [--clock-rate N] [--threads N]\n"
               "  --receipt-key KEY  the key store receipts are signed with (none: every store claim is refused)\n"
               "  --seed N           seeds the draws (drops, gacha); none: a seed of the system's random source\n"
               "  --clock-start UNIX the server's clock at its start (default: the system's)\n"
               "  --clock-rate N     the server's clock runs N times as fast as the wall clock (default 1), for\n"
               "                     devices that play faster than a person (a headless battle's report)\n"
               "  --threads N        workers serving connections, one connection each at a time (default 64)\n"
               "  --faults FILE      a plan of misbehaviours, for tests of the client: {\"faults\": [{\"path\":\n"
               "                     \"/claimIAP\", \"after\": 10, \"kind\": \"status\", \"status\": 503, \"times\": 4}, ...]};\n"
               "                     kinds status, delay (\"ms\"), emptyBody, badJson, code (\"code\", \"data\"),\n"
               "                     lostAfterCommit, cut (\"bytes\"); \"after\": requests of the path that run as\n"
               "                     usual first, counted from the path's entry before\n";
}

// Reads a decimal number from 0 to 100000000. The whole text must be used up, so "8480x" fails at
// the x. A number too large for long comes back from strtol as the largest long and then fails the
// range check. On failure `out` keeps its value.
bool ParseInt(const char* text, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!end || *end || v < 0 || v > 100000000) return false;
  out = static_cast<int>(v);
  return true;
}

// The wider form, for Unix times: 0 to 2^40, which is 1099511627776. A text without digits fails
// because `end` then still equals `text`.
bool ParseInt64(const char* text, long long& out) {
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make a
  // good number fail.
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  if (!end || end == text || *end || errno == ERANGE || v < 0 || v > (1LL << 40)) return false;
  out = v;
  return true;
}

using Korvane::Server::Fault;

// The fault plan of a file: each entry as (path, fault), a run of as-usual requests (a delay of
// 0 ms) before it when it has "after". False with one line in `why` naming the entry.
bool ReadFaultPlan(const std::string& file, std::vector<std::pair<std::string, Fault>>& plan, std::string& why) {
  // Entries are checked one at a time and added as they pass, so after a failure `plan` may
  // already hold the earlier ones. main ends the run in that case and does not use them.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = "cannot read " + file;
    return false;
  }
  // With exceptions switched off, bad JSON gives a discarded value, which the next check turns
  // into an error line.
  const nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
  // The order matters: `contains` must come before root["faults"], since indexing a const object
  // by a missing key is undefined.
  if (root.is_discarded() || !root.is_object() || !root.contains("faults") || !root["faults"].is_array()) {
    why = file + ": must be an object with a list \"faults\"";
    return false;
  }
  static const std::pair<const char*, Fault::Kind> kKinds[] = {
      {"status", Fault::Kind::Status},        {"delay", Fault::Kind::Delay}, {"emptyBody", Fault::Kind::EmptyBody},
      {"badJson", Fault::Kind::BadJson},      {"code", Fault::Kind::Code},   {"lostAfterCommit", Fault::Kind::LostAfterCommit},
      {"cut", Fault::Kind::Cut}};
  const nlohmann::json& list = root["faults"];
  for (size_t i = 0; i < list.size(); ++i) {
    const nlohmann::json& e = list[i];
    // Counted from 1 for the reader, so the first entry of the list is "fault 1".
    const std::string at = file + ": fault " + std::to_string(i + 1) + ": ";
    // Whole numbers in range only: the counts feed loops and sleeps.
    auto number = [&](const char* key, long long lo, long long hi, long long fallback, long long& out) {
      // A missing key takes the fallback and passes; a present one must be valid, so a wrong value
      // is reported and not replaced by the default.
      auto it = e.find(key);
      if (it == e.end()) {
        out = fallback;
        return true;
      }
      // A value such as 4.0 is refused too, because the parser stores it as a floating-point
      // number. The range is checked on the wide type, before main's plan narrows the number to
      // int.
      if (!it->is_number_integer() || it->get<long long>() < lo || it->get<long long>() > hi) {
        why = at + "\"" + key + "\" must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
        return false;
      }
      out = it->get<long long>();
      return true;
    };
    // The object test comes first because value() throws on other JSON types. A missing path
    // becomes null and fails is_string, and the empty test guards the look at the first character.
    if (!e.is_object() || !e.value("path", nlohmann::json()).is_string() || e["path"].get<std::string>().empty() ||
        e["path"].get<std::string>()[0] != '/') {
      why = at + "needs \"path\", as \"/claimIAP\"";
      return false;
    }
    // A missing "kind" or one that is not a string becomes an empty name, which matches no table
    // entry and is reported as unknown.
    const std::string kindName = e.value("kind", nlohmann::json()).is_string() ? e["kind"].get<std::string>() : "";
    const auto* kind = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& k) { return kindName == k.first; });
    if (kind == std::end(kKinds)) {
      why = at + "unknown \"kind\" \"" + kindName.substr(0, 32) + "\"";
      return false;
    }
    long long after = 0, times = 1, status = 503, code = 1, ms = 0, bytes = 0;
    // All six numbers are checked whatever the kind, so a "status" entry with a bad "ms" is
    // refused as well. An entry with only a path and the kind "status" gives one 503 answer.
    if (!number("after", 0, 1000000, 0, after) || !number("times", 1, 1000000, 1, times) ||
        !number("status", 100, 599, 503, status) || !number("code", -1000000, 1000000, 1, code) ||
        !number("ms", 0, 600000, 0, ms) || !number("bytes", 0, 1LL << 40, 0, bytes))
      return false;
    // The casts to int below lose nothing, as those ranges end at 1000000 or lower. Only "bytes"
    // may be larger, and it is passed on without a cast.
    Fault f;
    f.kind = kind->second;
    f.times = static_cast<int>(times);
    f.status = static_cast<int>(status);
    f.code = static_cast<int>(code);
    f.delayMs = static_cast<int>(ms);
    f.bytes = bytes;
    // A string is taken as its bare text, anything else as its JSON text: "abc" gives abc, while
    // {"a":1} stays {"a":1}.
    if (e.contains("data")) f.data = e["data"].is_string() ? e["data"].get<std::string>() : e["data"].dump();
    const std::string path = e["path"].get<std::string>();
    // With "after" 10 and "times" 4 the plan gets two entries for the path: a zero delay used 10
    // times, then the fault itself used 4 times. The delay has to be added first, as it stands for
    // the requests before the fault.
    if (after > 0) plan.emplace_back(path, Fault{.kind = Fault::Kind::Delay, .times = static_cast<int>(after)});
    plan.emplace_back(path, std::move(f));
  }
  return true;
}

}  // namespace

// Defaults are set first, then changed by the options in the order given, so the last of a
// repeated option wins. The exit status is 2 for a bad command line or fault plan, 1 when the
// server does not start and 0 after a stop by signal.
int main(int argc, char** argv) {
  Korvane::Server::Options options;
  options.accountFile = "korvane-accounts.sqlite";
  // A variable that is set but empty counts as not set. The --content option replaces either
  // choice.
  if (const char* env = std::getenv("KORVANE_CONTENT_DIR"); env && *env)
    options.contentRoot = env;
  else
    options.contentRoot = KORVANE_SOURCE_CONTENT;
  options.port = 8480;
  std::string faultFile;
  // Marks that no start was given. ParseInt64 does not yield negative numbers, so 0 remains usable
  // as a real start.
  long long clockStart = -1;
  int clockRate = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    // Takes the value and moves past it, so the loop goes on with the next option. Without a value
    // it ends the process, so the callers need no null check.
    auto need = [&]() -> const char* {
      if (!value) {
        Usage();
        std::exit(2);
      }
      ++i;
      return value;
    };
    bool ok = true;
    if (arg == "--db") options.accountFile = need();
    else if (arg == "--content") options.contentRoot = need();
    else if (arg == "--host") options.host = need();
    else if (arg == "--port") ok = ParseInt(need(), options.port);
    else if (arg == "--log") options.logFile = need();
    else if (arg == "--tls-cert") options.tlsCertFile = need();
    else if (arg == "--tls-key") options.tlsKeyFile = need();
    else if (arg == "--iterations") ok = ParseInt(need(), options.hashIterations);
    else if (arg == "--session-seconds") ok = ParseInt(need(), options.sessionSeconds);
    else if (arg == "--api-url") options.apiUrl = need();
    else if (arg == "--content-key") options.contentKeyFile = need();
    else if (arg == "--receipt-key") options.receiptKey = need();
    else if (arg == "--faults") faultFile = need();
    else if (arg == "--connections-per-address") ok = ParseInt(need(), options.connectionsPerAddress);
    else if (arg == "--sign-ins-per-address") ok = ParseInt(need(), options.signInsPerAddress);
    else if (arg == "--threads") ok = ParseInt(need(), options.threads) && options.threads >= 1 && options.threads <= 1024;
    else if (arg == "--clock-start") ok = ParseInt64(need(), clockStart);
    else if (arg == "--clock-rate") ok = ParseInt(need(), clockRate) && clockRate >= 1 && clockRate <= 10000;
    else if (arg == "--seed") {
      // Goes through ParseInt, so a seed is a whole number from 0 to 100000000. The server's
      // drawSeed is set only when the option is given.
      int seed = 0;
      ok = ParseInt(need(), seed);
      options.drawSeed = static_cast<std::uint64_t>(seed);
    }
    else ok = false;
    if (!ok) {
      Usage();
      return 2;
    }
  }
  std::vector<std::pair<std::string, Fault>> plan;
  // Read before the server is constructed, so a bad plan ends the run without one.
  if (!faultFile.empty()) {
    std::string why;
    if (!ReadFaultPlan(faultFile, plan, why)) {
      std::cerr << "korvane-server: " << why << "\n";
      return 2;
    }
  }
  // Without either option the server keeps its own clock, and options.clock is left alone.
  if (clockStart >= 0 || clockRate != 1) {
    using namespace std::chrono;
    // Elapsed time comes from the steady clock, so setting the system's time during a run does not
    // make the server's clock jump.
    const auto wallStart = steady_clock::now();
    const std::int64_t from =
        clockStart >= 0 ? clockStart : duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    options.clock = [wallStart, from, clockRate] {
      // Scaled before it is cut to whole seconds. At rate 10, a quarter of a second gives 2.5 and
      // so 2 seconds; cutting first would give 0.
      return from + duration_cast<seconds>((steady_clock::now() - wallStart) * clockRate).count();
    };
  }
  Korvane::Server::GameServer server(options);
  if (!server.Start()) return 1;
  for (auto& [path, fault] : plan) server.AddFault(path, std::move(fault));
  // Installed only after a successful start. Until then a signal has its default effect and ends
  // the process at once.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  while (!g_stop) {
    // Sleeps 100 ms at a time, so the flag is seen within about a tenth of a second even if the
    // signal arrives on another thread.
    struct timespec ts{0, 100 * 1000 * 1000};
    nanosleep(&ts, nullptr);
  }
  server.Stop();
  return 0;
}
