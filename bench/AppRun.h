// Runs the korvane app in a child process once per benchmark iteration (its output thrown away) and
// reports the children's peak resident memory (getrusage) and the last exit status. Skipped when the
// app is not built.
#pragma once
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

#ifndef KORVANE_APP_BINARY
#define KORVANE_APP_BINARY ""
#endif

namespace Korvane::Bench {

inline void RunAppMeasured(benchmark::State& state, const std::vector<std::string>& appArgs) {
  const std::string app = KORVANE_APP_BINARY;
  if (app.empty() || !std::filesystem::exists(app)) {
    state.SkipWithError("the korvane app is not built");
    return;
  }
  long peakKb = 0;
  int status = 0;
  for (auto _ : state) {
    std::vector<std::string> args = {app};
    args.insert(args.end(), appArgs.begin(), appArgs.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, app.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      state.SkipWithError("the korvane app did not start");
      return;
    }
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    peakKb = std::max(peakKb, usage.ru_maxrss);
  }
  state.counters["peak_rss_mb"] = double(peakKb) / 1024.0;
  state.counters["exit_status"] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace Korvane::Bench
