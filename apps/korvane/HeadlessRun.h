#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"

namespace Engine {
class InputSource;
class ScriptedInputSource;
class World;
}  // namespace Engine
namespace Ravik::GamePlay {
class GamePlaySystem_Project;
}
namespace Ravik::InputSystem {
class InputController;
}

namespace Korvane::App {

// What shows a run to a person (the desktop window). It only reads the world: the run's report
// is the same with or without it.
class RunFrontEnd {
 public:
  virtual ~RunFrontEnd() = default;
  // Once the run has reset the engine's singletons and made its world: installs the platform
  // backend and the screen's size.
  virtual void Attach(Engine::World& world) = 0;
  // The devices' events, played after the script's in each frame; null for none.
  virtual std::unique_ptr<Engine::InputSource> TakeInputSource() = 0;
  // After each frame (draws it, reads the devices); false ends the run ("closed").
  virtual bool AfterFrame() = 0;
  // Draws the world as it stands and writes it as a PNG; false when nothing was written.
  virtual bool WriteScreenshot(const std::string&) { return false; }
  // Whether the run waits for the wall clock between frames (a person watches); false plays the
  // frames as fast as they are drawn, the same frames in the same order.
  virtual bool KeepsWallClock() const { return true; }
};

// One scripted gesture. Times are seconds of game time from the run's start; angles are screen
// degrees clockwise from up. A tap, hold or drag with a `target` is played on that widget of the
// battle view (its path under the view, as "SkillSlot0/SkillControlButton"), from its centre;
// without one, from the screen's centre. A skill sends the input function Skill<slot>'s Down and
// Up to the character on stage and the view's receivers, as a function button does.
struct ScriptedGesture {
  enum class Kind { Tap, Hold, Drag, Swipe, Skill, Switch };
  Kind kind = Kind::Tap;
  double at = 0;
  double time = 0;      // hold and drag: how long the finger stays down
  double angle = 0;     // drag and swipe
  double distance = 0.15;  // drag and swipe: fraction of the screen's diagonal
  int slot = 1;         // skill: the skill button 1..4
  int member = 1;       // switch: the party member 1..n
  std::string target;   // tap, hold, drag: a widget of the battle view
};

// A run's input: the gestures, then the answers to the ability offers (an index into each
// offer, in order; past the list the first is taken) and to revive offers (past the list: no).
struct InputScript {
  std::vector<ScriptedGesture> gestures;
  std::vector<int> picks;
  std::vector<bool> revives;
};

// Reads a script; nullopt with one line in `error` when it is malformed (bad JSON, an unknown
// gesture, a negative or not finite time or angle, a field of the wrong type).
std::optional<InputScript> ParseInputScript(std::string_view text, std::string& error);

// The script's screen gestures placed on `source` from poll `firstFrame` on, and the moments of
// the rest (skill buttons, switches, gestures on widgets), by poll, for PlayGestureAction.
struct GestureSchedule {
  std::vector<std::pair<int, const ScriptedGesture*>> actions;
};
GestureSchedule ScheduleGestures(const InputScript& script, Engine::ScriptedInputSource& source, int screenWidth,
                                 int screenHeight, int firstFrame = 0);
// A scheduled gesture at its moment: on its widget of the battle view, a skill button (with the
// battle view up, as the function button sends it; else through `input`, which may be null), or
// a switch of the party member.
void PlayGestureAction(const ScriptedGesture& g, Ravik::GamePlay::GamePlaySystem_Project& run,
                       Ravik::InputSystem::InputController* input, Engine::ScriptedInputSource& source,
                       int screenWidth, int screenHeight);
// A tap, hold or drag (by the gesture's kind, time, angle and distance) of one finger at `at`
// (screen pixels), from the source's next poll.
void PlayTouchGesture(const ScriptedGesture& g, Engine::Vector2 at, Engine::ScriptedInputSource& source,
                      int screenWidth, int screenHeight);

struct RunOptions {
  InputScript script;
  int seed = 0;
  std::string dataDir;  // empty: a fresh temporary folder, removed at the end
  std::string serverUrl;  // the game server to join and report to; empty: one started in this process
  // Plays the sounds through the SDL2 backend, the run paced to the wall clock; when SDL opens
  // no device, one warning and the run stays headless (sounds recorded, not heard).
  bool playSound = false;
  // Builds the design tables once the classes are registered; false stops the run (exit 1).
  std::function<bool()> checkContent;
  // The screen the run plays on (gestures are placed on it).
  int screenWidth = 1920, screenHeight = 1080;
  // Shows the run; the run then keeps pace with the wall clock unless the front end says not to.
  std::shared_ptr<RunFrontEnd> frontEnd;
};

struct RunResult {
  int exitCode = 0;      // 0 victory or defeat, 1 content or set-up failure, 3 timeout
  std::string report;    // the printed report
  std::string error;     // one line when the run could not start
  std::string outcome;   // "victory", "defeat", "timeout", "closed" (the front end ended it)
  std::vector<std::string> reportBodies;  // the battle report bodies the run sent
  std::string storedRecord;               // "LastBattleRecord" at the end of the run
  std::vector<std::string> hostCalls;     // what the headless host was asked, in order
  // How often each road of the battle was taken: "portal" (a stage entered through a portal),
  // "dash" and "mpSkill" (skills started by the character on stage), "deflect" (a player's guard
  // reacting to a caught hit), "stageBuff2" (an enemy of the third stage carrying "StageBuff"
  // twice), "finisherWarden" (the Warden held in a finisher); "hit" and "weakHit" (hits reported
  // to the battle's listeners, not parried into immunity), "heal"; and what reached the player:
  // "damageNumber", "healNumber", "stepDust" (played under the battle's space root) and
  // "stepSound", "battleMusic", "bossMusic" (started on the headless audio backend).
  std::map<std::string, int> roads;
};

// Boots as the game does (classes, content, the shipped sign-in payload, remote values), plays
// the sample theater from resource 2 on a headless host with `options.script` as touches and
// writes the battle report. The battle is joined on the game server with the payload's account
// and reported to it; the server's answer follows the report (offline: why, the record kept). A fixed step of 1/60 s, the shared random seeded once, no wall clock.
RunResult RunHeadlessBattle(const RunOptions& options);

// A folder of the run's own under the system's temp folder, made empty.
std::filesystem::path FreshDataFolder();

// Game time after which a run still going ends as a timeout.
constexpr double kRunTimeLimit = 15 * 60;

}  // namespace Korvane::App
