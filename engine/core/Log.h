#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// True in development builds; a shipping build (KORVANE_SHIPPING) silences diagnostics.
constexpr bool IsDevelopmentBuild() {
#ifdef KORVANE_SHIPPING
  return false;
#else
  return true;
#endif
}

enum class LogLevel { Info, Warning, Error };

// The engine's own log: always written, also in shipping builds.
// Diagnostic lines (Diag*) are the facade that shipping builds drop.
namespace Log {
using Sink = std::function<void(LogLevel, std::string_view)>;

void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(LogLevel level, std::string_view message);

void DiagInfo(std::string_view message);
void DiagWarning(std::string_view message);
void DiagError(std::string_view message);
bool DiagnosticsEnabled();
void SetDiagnosticsEnabled(bool enabled);

// Extra receivers of every written line (tests capture with these). Returns a token.
int AddSink(Sink sink);
void RemoveSink(int token);
// Whether lines also go to stderr (default true; tests may quiet it).
void SetConsoleEnabled(bool enabled);
}  // namespace Log

// Collects log lines while alive; for tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  struct Line {
    LogLevel level;
    std::string text;
  };
  const std::vector<Line>& Lines() const { return lines_; }
  bool Contains(std::string_view fragment) const;
  int Count(LogLevel level) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<Line> lines_;
  int token_;
};

}  // namespace Engine
