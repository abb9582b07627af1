/*
 * Sends each log line to stderr, when the console is on, and then to the registered sinks. Info,
 * Warning and Error go straight to Write, while the Diag calls reach it only when diagnostics are
 * on. One mutex guards the sink list, the token counter and the console switch. LogCapture
 * registers itself as a sink for its own lifetime and stores copies of the lines.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace Engine {
namespace {
struct LogState {
  std::mutex mutex;
  std::vector<std::pair<int, Log::Sink>> sinks;
  int nextToken = 1;
  bool console = true;
  bool diagnostics = IsDevelopmentBuild();
};
LogState& State() {
  static LogState state;
  return state;
}
const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Warning: return "[warning] ";
    case LogLevel::Error: return "[error] ";
    default: return "[info] ";
  }
}
}  // namespace

namespace Log {
void Write(LogLevel level, std::string_view message) {
  auto& s = State();
  // The sinks are copied under the lock and called after it is released, because the mutex is not
  // recursive and a sink that adds or removes sinks has to take it again.
  std::vector<Sink> sinks;
  {
    std::lock_guard lock(s.mutex);
    if (s.console) {
      // A string_view need not end in a null character, so the precision bounds what is printed.
      std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
    }
    sinks.reserve(s.sinks.size());
    for (auto& [token, sink] : s.sinks) sinks.push_back(sink);
  }
  for (auto& sink : sinks) sink(level, message);
}
void Info(std::string_view message) { Write(LogLevel::Info, message); }
void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Error(std::string_view message) { Write(LogLevel::Error, message); }

bool DiagnosticsEnabled() { return State().diagnostics; }
void SetDiagnosticsEnabled(bool enabled) { State().diagnostics = enabled; }
void DiagInfo(std::string_view message) {
  if (DiagnosticsEnabled()) Write(LogLevel::Info, message);
}
void DiagWarning(std::string_view message) {
  if (DiagnosticsEnabled()) Write(LogLevel::Warning, message);
}
void DiagError(std::string_view message) {
  if (DiagnosticsEnabled()) Write(LogLevel::Error, message);
}

int AddSink(Sink sink) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // Tokens only count up, so a removed sink's token does not come to name a later one.
  int token = s.nextToken++;
  s.sinks.emplace_back(token, std::move(sink));
  return token;
}
void RemoveSink(int token) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.sinks, [token](auto& p) { return p.first == token; });
}
void SetConsoleEnabled(bool enabled) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.console = enabled;
}
}  // namespace Log

LogCapture::LogCapture() {
  token_ = Log::AddSink([this](LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); });
}
LogCapture::~LogCapture() { Log::RemoveSink(token_); }
bool LogCapture::Contains(std::string_view fragment) const {
  for (auto& l : lines_)
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}
int LogCapture::Count(LogLevel level) const {
  int n = 0;
  for (auto& l : lines_) n += l.level == level;
  return n;
}
}  // namespace Engine
