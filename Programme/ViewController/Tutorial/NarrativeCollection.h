#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Game {

// One line of the narrative overlay.
struct NarrativeEntry {
  int speakerID = 2001;  // the character whose icon is the portrait
  std::string speakerName;
  int popUpYPosIndex = 0;  // index into the overlay's bubble heights
  std::string content;     // already localized
  std::function<void()> OnShow;     // the entry becomes current
  std::function<void()> OnDismiss;  // the collection moves past it
};

// The lines one narrative shows in order, with the view's callbacks.
class NarrativeCollection {
 public:
  std::vector<NarrativeEntry> entryList;
  std::function<void()> OnComplete;
  std::function<void(NarrativeEntry&)> OnUpdate;
  int currentIndex = -1;

  void AddEntry(NarrativeEntry entry);
  void AddEntry(std::string content, std::function<void()> onShow = {}, std::function<void()> onDismiss = {},
                int popUpYPosIndex = 0, int speakerID = 2001);
  void Setup(std::function<void(NarrativeEntry&)> onUpdate, std::function<void()> onComplete);

  // Dismisses the current entry, then shows the next one, or completes past the last.
  void GoNext();
  // Shows the current entry again (with new content).
  void UpdateCurrent();
  void UpdateCurrent(std::string content);
  NarrativeEntry* Current();

  // UpdateCurrent on the collection of the open narrative overlay, if any.
  static void UpdateContent();
};

using NarrativeCollectionPtr = std::shared_ptr<NarrativeCollection>;

}  // namespace Game
