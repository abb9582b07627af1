#pragma once
#include <vector>

#include "engine/core/World.h"

namespace Engine {

class Canvas;
class EventSystem;

// The UI's part of the frame: at the input step the event system sends this frame's pointer
// events (the UI sees a press before any Update); at the end of the frame (before end-of-frame
// routines) every canvas is fitted to the screen, laid out and its draw list brought up to date.
class UISystem : public WorldSystem {
 public:
  // Installs the input layer first so the UI reads this frame's input.
  static UISystem& Install(World& world);
  static UISystem* Current();

  void PreUpdate() override;
  void LateFrame() override;

  void AddCanvas(Canvas* canvas);
  void AddEventSystem(EventSystem* es);
  // Live canvases that own a draw list, in registration order.
  std::vector<Canvas*> SortingCanvases() const;
  // The same into a caller's list (cleared first), for callers that keep theirs.
  void CollectSortingCanvases(std::vector<Canvas*>& out) const { CollectCanvases(out, false); }
  std::vector<Canvas*> RootCanvases() const;
  EventSystem* eventSystem() const;

  // Layout and draw lists now (as at the end of the frame).
  void ForceUpdateCanvases();
  // Every draw list's commands in drawing order: canvases seen through a camera, then overlays;
  // each by sorting order, then registration.
  struct Drawn {
    const Canvas* canvas;
    int index;
  };
  std::vector<Drawn> DrawOrder() const;

 private:
  void Prune();
  void CollectCanvases(std::vector<Canvas*>& out, bool roots) const;
  std::vector<Canvas*> canvasScratch_;
  std::vector<Ref<Canvas>> canvases_;
  std::vector<Ref<EventSystem>> eventSystems_;
};

}  // namespace Engine
