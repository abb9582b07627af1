#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "GeneralModule/UIComponent/ButtonEx/ButtonExBase.h"
#include "GeneralModule/View/ViewCore/View.h"
#include "Programme/UI/ProgressBars.h"
#include "engine/core/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Game {

// The pop-up shown while content downloads (view 206): byte progress, tips to page through and
// a slideshow cover.
class DLC_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<DLC_View, RavikCommon::View>;
  static constexpr const char* kReadMessageBoxKey = "ReadMessageBox";

  struct Param {
    bool enableCover = true;
    std::int64_t totalByte = 0;
  };
  // One tip: a title term (with a Roman numeral when titleIndex is 0..9) and a message term.
  struct MessageBoxContent {
    std::string title;
    int titleIndex = -1;
    std::string message;
    template <class V>
    void VisitFields(V& v) {
      v("title", title);
      v("titleIndex", titleIndex);
      v("message", message);
    }
  };

  Engine::Ref<Engine::GameObject> coverRoot;
  Engine::Ref<UIProgressBar> progressBar, subProgressBar;
  Engine::Ref<Engine::Image> upperCoverImage;
  std::vector<std::string> upperCoverSprites;  // sprite names
  Engine::Ref<Engine::Text> titleLabel, messageLabel;
  Engine::Ref<RavikCommon::ButtonEx> leftButton, rightButton;
  std::vector<MessageBoxContent> messageBoxContents;
  int currMessageIndex = 0;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("coverRoot", coverRoot);
    v("progressBar", progressBar);
    v("subProgressBar", subProgressBar);
    v("upperCoverImage", upperCoverImage);
    v("upperCoverSprites", upperCoverSprites);
    v("titleLabel", titleLabel);
    v("messageLabel", messageLabel);
    v("leftButton", leftButton);
    v("rightButton", rightButton);
    v("messageBoxContents", messageBoxContents);
  }

  void Setup(const std::any& param) override;
  void Dismiss(std::function<void()> onComplete, RavikCommon::ViewIdentifier nextViewID) override;
  void UpdateProgress(float percent, std::int64_t downloadedByte, std::int64_t totalByte);
  void UpdateSubProgress(float t);
  void SetupMessageBox();
  void DisplayMessageContent(int index);
  // The slideshow's current picture (for tests and the window).
  int coverImageIndex() const { return imageIndex_; }
  // The bytes of the last progress report.
  std::int64_t downloadedByte() const { return downloadedByte_; }
  std::int64_t totalByte() const { return totalByte_; }

 private:
  Engine::Routine CoverImageUpdate();
  int imageIndex_ = 0;
  std::int64_t downloadedByte_ = 0, totalByte_ = 0;
};

}  // namespace Game
