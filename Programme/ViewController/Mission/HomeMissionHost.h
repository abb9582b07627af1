#pragma once
#include <functional>
#include <string>
#include <vector>

namespace Game {

// What the mission pop-ups read from and write to the home screen when it is the current
// full-screen view: the chapters reached and the entry dots.
class IHomeMissionHost {
 public:
  virtual ~IHomeMissionHost() = default;
  // The ids of the home screen's theaters from the first chapter to the one shown.
  virtual std::vector<std::string> ReachedTheaterIDs() const = 0;
  virtual void SetGiftDot(bool on) = 0;
  virtual void SetAchievementDot(bool on) = 0;
  virtual void SetMissionPassDot(bool on) = 0;

  // The current full-screen view when it is such a host, else null. The source can be replaced
  // (tests); an empty source restores the default.
  static IHomeMissionHost* Current();
  static void SetSource(std::function<IHomeMissionHost*()> source);
};

}  // namespace Game
