#pragma once
#include <string>
#include <vector>

namespace Korvane::App {

// The app's entry: `args` without the program name. The headless battle (default) writes its
// report to `out` and its one-line failures to `err`; warnings and errors of the log go to
// `err` too unless --quiet. --demo runs the engine demonstration and the sign-in instead,
// printing as it goes; --start-up follows the game from its first scene to the tutorial battle's
// or the home entry (RunStartUpRoad) and prints the steps. Exit status: 0 done, 1 content or
// set-up failure, 2 bad options or input script, 3 a battle (or a start-up) still going at the
// time limit.
int Main(const std::vector<std::string>& args, std::string& out, std::string& err);

}  // namespace Korvane::App
