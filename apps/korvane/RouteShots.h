#pragma once
#include <set>
#include <string>

namespace Korvane::App {

class RunFrontEnd;

// A PNG of each screen of a route the first time it is shown ("route_NN_ViewName.png" in a
// folder): once a page or pop-up not seen before shows, the route waits `kSettleFrames` for its
// walk-in, counted once the covers have lifted (after `kMaxSettleFrames` at most), then the
// window's frame is written. Does nothing without a front end.
class RouteShots {
 public:
  RouteShots(RunFrontEnd* frontEnd, std::string folder);
  // Before each frame: true while a new screen settles (the step waits).
  bool Busy();
  int written() const { return written_; }

  static constexpr int kSettleFrames = 45;
  static constexpr int kMaxSettleFrames = 600;

 private:
  RunFrontEnd* frontEnd_;
  std::string folder_;
  std::set<std::string> seen_;
  std::string pending_;
  int frames_ = 0, waited_ = 0, written_ = 0;
};

}  // namespace Korvane::App
