#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/korvane/HeadlessRun.h"

namespace Korvane::App {

class RunFrontEnd;

// One step of a route through the game's screens. Every step ends on what the game shows or
// answers, never on a fixed time; `limit` is the game time it may take at most.
struct RouteStep {
  enum class Kind { Wait, Tap, Hold, Drag, Type, Dialog, Pick, Battle };
  Kind kind = Kind::Wait;
  std::string view;    // wait: a view by name ("Home_View"), shown as page, pop-up, bar or sub-view
  std::string answer;  // wait: a request path ("/gachaDraw") answered since the step before began
  std::string path;    // tap, hold, drag, type: "ViewName/Child/Button"
  std::string text;    // type: the text typed into the field
  std::string button;  // dialog: the label of the button pressed, or "exit" for its close button
  int index = 0;       // pick: the offer taken (0..2)
  std::string input;   // battle: the input script's file, as written in the route
  InputScript script;  // battle: the gestures (game time from the battle's start), picks and revives
  // battle: the gesture that answers each instruction page of the tutorial while it is shown
  // (the page's name under the battle view's "TutorialView", as "HoldTutorial")
  std::vector<std::pair<std::string, ScriptedGesture>> lessons;
  // battle: widgets tapped whenever shown (notes over the battle that wait for a tap)
  std::vector<std::string> dismiss;
  bool toPortal = false;   // battle: once a field is cleared, walk into its portal
  bool toEnemies = false;  // battle: walk to the nearest enemy while none is in reach
  // battle: with no enemy and no open portal, walk into the nearest fight that starts when entered
  bool toSpots = false;
  double time = 0.5, angle = 0, distance = 0.15;  // hold and drag
  double limit = 30;   // seconds of game time
  std::string Describe() const;
};

struct Route {
  // A device that has played the tutorial (its completed record kept on the device): the
  // sign-in goes home instead of into the tutorial battle.
  bool pastTutorial = false;
  std::vector<RouteStep> steps;
};

// Reads a route; battle steps' input scripts are read from `baseDir` (relative paths). nullopt
// with one line in `error` naming the step (its index and what it was) when it is malformed.
std::optional<Route> ParseRoute(std::string_view text, const std::string& baseDir, std::string& error);

struct RouteOptions {
  int seed = 0;
  std::string dataDir;    // empty: a fresh temporary folder, removed at the end
  // The game server to play against; empty: one started in this process on the data folder.
  // An outside server keeps the system's clock and its own draws, and the report ends with the
  // device's account as its answers left it.
  std::string serverUrl;
  int screenWidth = 1080, screenHeight = 1920;
  std::shared_ptr<RunFrontEnd> frontEnd;  // shows the route; it then keeps pace with the wall clock
  // With a front end: after the last step the game goes on until the window closes (a person plays).
  bool playOn = false;
  // With a front end: a PNG of each screen the first time it is shown, "route_NN_ViewName.png".
  std::string screenshotsDir;
};

struct RouteResult {
  int exitCode = 0;       // 0 every step done, 1 a set-up failure, 2 a step failed (named in `error`)
  std::string report;     // one line per step, then the server's balances
  std::string error;      // one line when the route stopped short
  int stepsDone = 0;
  int retries = 0;          // connection-failure dialogs answered with Retry
  std::string accountFile;  // the local server's account file (kept when `dataDir` is given)
};

// Plays the route from the first scene "GameStart" against a game server started in this
// process on the data folder (or the one at `serverUrl`), on a fixed step of 1/60 s from a fixed
// clock, the draws and the shared random seeded from `seed`: the same route and seed print the
// same report. A connection-failure dialog is answered with Retry (RetryDialogPlayer); the
// step's line then ends with the count.
RouteResult RunRoute(const Route& route, const RouteOptions& options);

// The pages and pop-ups shown now (not the static bars), by their names in a route.
std::vector<std::string> ShownScreens();

}  // namespace Korvane::App
