// Korvane: the game's entry point (apps/korvane/App.h).
#include <cstdio>
#include <string>
#include <vector>

#include "apps/korvane/App.h"

// Both texts are written only after Main returns; flushing stdout first keeps the output ahead of
// the error text.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string out, err;
  const int status = Korvane::App::Main(args, out, err);
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
  std::fputs(err.c_str(), stderr);
  return status;
}
