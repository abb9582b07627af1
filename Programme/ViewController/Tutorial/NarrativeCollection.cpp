/*
 * Steps through a list of narrative lines and tells its owner which one to show. The index starts
 * at -1, so the first GoNext shows entry 0, and each further call dismisses one entry and shows
 * the next. Setup should supply the callbacks before that first call, since a missing one is
 * skipped silently. Moving past the last entry runs OnComplete once, and later calls do nothing
 * unless entries were added.
 */
#include "Programme/ViewController/Tutorial/NarrativeCollection.h"

#include "Programme/ViewController/Tutorial/Narrative_View.h"

namespace Game {

void NarrativeCollection::AddEntry(NarrativeEntry entry) { entryList.push_back(std::move(entry)); }

void NarrativeCollection::AddEntry(std::string content, std::function<void()> onShow, std::function<void()> onDismiss,
                                   int popUpYPosIndex, int speakerID) {
  NarrativeEntry entry;
  entry.content = std::move(content);
  entry.OnShow = std::move(onShow);
  entry.OnDismiss = std::move(onDismiss);
  entry.popUpYPosIndex = popUpYPosIndex;
  entry.speakerID = speakerID;
  entryList.push_back(std::move(entry));
}

void NarrativeCollection::Setup(std::function<void(NarrativeEntry&)> onUpdate, std::function<void()> onComplete) {
  OnUpdate = std::move(onUpdate);
  OnComplete = std::move(onComplete);
}

NarrativeEntry* NarrativeCollection::Current() {
  if (currentIndex < 0 || currentIndex >= static_cast<int>(entryList.size())) return nullptr;
  // Points into the vector, so adding an entry can invalidate it.
  return &entryList[static_cast<std::size_t>(currentIndex)];
}

void NarrativeCollection::GoNext() {
  const int count = static_cast<int>(entryList.size());
  if (currentIndex >= count) return;  // already complete
  // The index moves before any callback runs, so a callback that asks for the current entry gets
  // the new one.
  const int old = currentIndex++;
  // Copies: a callback may add entries (moving the list) or drop the collection's owner.
  if (old >= 0 && old < count)
    if (auto onDismiss = entryList[static_cast<std::size_t>(old)].OnDismiss) onDismiss();
  // The size is read again because OnDismiss may have added entries, which then show instead of
  // completing.
  if (currentIndex < static_cast<int>(entryList.size())) {
    if (auto onShow = entryList[static_cast<std::size_t>(currentIndex)].OnShow) onShow();
    UpdateCurrent();
  } else if (auto onComplete = OnComplete) {
    onComplete();
  }
}

void NarrativeCollection::UpdateCurrent() {
  NarrativeEntry* entry = Current();
  if (entry && OnUpdate) {
    auto onUpdate = OnUpdate;
    onUpdate(*entry);
  }
}

void NarrativeCollection::UpdateCurrent(std::string content) {
  if (NarrativeEntry* entry = Current()) entry->content = std::move(content);
  UpdateCurrent();
}

void NarrativeCollection::UpdateContent() {
  if (Narrative_View* view = Narrative_View::Open())
    if (view->collection) view->collection->UpdateCurrent();
}

}  // namespace Game
