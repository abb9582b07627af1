// korvane-server: the local game server on one account file.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "server/GameServer.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

void Usage() {
  std::cerr << "usage: korvane-server [--db FILE] [--content DIR] [--host HOST] [--port N] [--log FILE]\n"
               "                      [--tls-cert FILE --tls-key FILE] [--iterations N] [--session-seconds N]\n"
               "                      [--api-url URL] [--content-key FILE]\n";
}

bool ParseInt(const char* text, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!end || *end || v < 0 || v > 100000000) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Korvane::Server::Options options;
  options.accountFile = "korvane-accounts.sqlite";
  if (const char* env = std::getenv("KORVANE_CONTENT_DIR"); env && *env)
    options.contentRoot = env;
  else
    options.contentRoot = KORVANE_SOURCE_CONTENT;
  options.port = 8480;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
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
    else ok = false;
    if (!ok) {
      Usage();
      return 2;
    }
  }
  Korvane::Server::GameServer server(options);
  if (!server.Start()) return 1;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  while (!g_stop) {
    struct timespec ts{0, 100 * 1000 * 1000};
    nanosleep(&ts, nullptr);
  }
  server.Stop();
  return 0;
}
