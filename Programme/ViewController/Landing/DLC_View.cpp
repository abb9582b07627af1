/*
 * Runs the download pop-up's progress bars, tips and cover pictures side by side. Setup prepares
 * the bars, chooses the first tip, connects the paging buttons and starts the slideshow, a
 * coroutine that loops until Dismiss stops it. Progress is pushed in from outside through the two
 * update methods, and each change of tip passes through DisplayMessageContent.
 */
#include "Programme/ViewController/Landing/DLC_View.h"

#include <algorithm>

#include "Programme/Core/Scripts/Common_Project.h"
#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/Translate.h"
#include "combat/GamePlay/Scripts/Presentation/PresentationRandom.h"
#include "engine/core/GameObject.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/ui/UIAnimation.h"

namespace Game {

void DLC_View::Setup(const std::any& p) {
  Param param;
  // Without a Param the defaults stand: cover shown, total of 0 bytes.
  if (const auto* given = std::any_cast<Param>(&p)) param = *given;
  totalByte_ = param.totalByte;
  if (coverRoot) coverRoot->SetActive(param.enableCover);
  if (progressBar) {
    // A negative total is raised to 0 so the bar's range is not reversed; totalByte_ keeps the
    // value as given.
    progressBar->Setup(0, static_cast<float>(std::max<std::int64_t>(param.totalByte, 0)),
                       [](float bytes) { return Common::ByteToKB_or_MB(static_cast<std::int64_t>(bytes)); });
    progressBar->Refresh(0, true);
  }
  if (subProgressBar) subProgressBar->ForceRefreshT(0);
  SetupMessageBox();
  Engine::Ref<DLC_View> self(this);
  if (leftButton)
    leftButton->Setup([self] {
      // The index is read at the press, not at setup, and may be -1 here or one past the end on
      // the right button; DisplayMessageContent wraps it.
      if (self) self->DisplayMessageContent(self->currMessageIndex - 1);
    });
  if (rightButton)
    rightButton->Setup([self] {
      if (self) self->DisplayMessageContent(self->currMessageIndex + 1);
    });
  StartCoroutine(CoverImageUpdate());
}

void DLC_View::Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) {
  View::Dismiss(std::move(onComplete), nextViewID);
  StopAllCoroutines();
}

// The first argument is ignored, as the bar is driven by the byte count.
void DLC_View::UpdateProgress(float, std::int64_t downloadedByte, std::int64_t totalByte) {
  downloadedByte_ = downloadedByte;
  totalByte_ = totalByte;
  if (progressBar) progressBar->Refresh(static_cast<float>(downloadedByte));
}

void DLC_View::UpdateSubProgress(float t) {
  if (subProgressBar) subProgressBar->ForceRefreshT(t);
}

void DLC_View::SetupMessageBox() {
  currMessageIndex = 0;
  const int count = static_cast<int>(messageBoxContents.size());
  // The first opening on a device shows tip 0 and stores the key; later openings start from a
  // random tip.
  if (Engine::PlayerPrefs::HasKey(kReadMessageBoxKey)) {
    DisplayMessageContent(count > 0 ? Ravik::GamePlay::PresentationRandom().Range(0, count) : 0);
  } else {
    Engine::PlayerPrefs::SetInt(kReadMessageBoxKey, 1);
    DisplayMessageContent(0);
  }
}

void DLC_View::DisplayMessageContent(int index) {
  const int count = static_cast<int>(messageBoxContents.size());
  if (count == 0) return;
  // With 5 tips, -1 becomes 4 and 5 becomes 0.
  if (index < 0) index += count;
  if (index >= count) index -= count;
  // One wrap only, as the paging buttons move one tip at a time; anything further is clamped.
  index = std::clamp(index, 0, count - 1);
  const MessageBoxContent& tip = messageBoxContents[static_cast<std::size_t>(index)];
  std::string title = Translate::T(tip.title);
  // titleIndex counts from 0, so 2 adds "III"; the default of -1 adds nothing.
  if (tip.titleIndex >= 0 && tip.titleIndex <= 9) title += " " + GameCommon::ToRomanNumeral(tip.titleIndex + 1);
  if (titleLabel) titleLabel->SetText(title);
  if (messageLabel) messageLabel->SetText(Translate::T(tip.message));
  currMessageIndex = index;
}

Engine::Routine DLC_View::CoverImageUpdate() {
  const int count = static_cast<int>(upperCoverSprites.size());
  if (!upperCoverImage || count == 0) co_return;
  imageIndex_ = Ravik::GamePlay::PresentationRandom().Range(0, count);
  // Starts transparent so that the first picture fades in like the later ones.
  upperCoverImage->SetColor(Engine::Color(1, 1, 1, 0));
  for (;;) {
    upperCoverImage->SetSprite(upperCoverSprites[static_cast<std::size_t>(imageIndex_)]);
    Engine::UITween::Fade(upperCoverImage.get(), 1, 2);
    // The fade is not awaited, so it runs within these 8 seconds. The 2-second wait further down
    // lets the fade-out end before the sprite is swapped.
    co_await Engine::Seconds{8};
    Engine::UITween::Fade(upperCoverImage.get(), 0, 2);
    co_await Engine::Seconds{2};
    imageIndex_ = (imageIndex_ + 1) % count;
  }
}

}  // namespace Game
