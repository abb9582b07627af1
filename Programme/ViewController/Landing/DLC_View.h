#pragma once
#include <cstdint>

#include "GeneralModule/View/ViewCore/View.h"
#include "engine/ui/Text.h"

namespace Game {

// The content download pop-up (view 206): the download's progress in bytes.
class DLC_View : public RavikCommon::View {
 public:
  using Extends = Engine::Extends<DLC_View, RavikCommon::View>;
  struct Param {
    std::int64_t totalByte = 0;
    bool enableCover = false;
  };

  Engine::Ref<Engine::Text> progressText;
  template <class V>
  void VisitFields(V& v) {
    View::VisitFields(v);
    v("progressText", progressText);
  }

  void Setup(const std::any& param) override;
  // `percent` 0 to 1.
  void UpdateProgress(float percent, std::int64_t downloadedBytes, std::int64_t totalBytes);
  void UpdateSubProgress(float percent);

  Param param;
  float progress = 0, subProgress = 0;
  std::int64_t downloadedBytes = 0, totalBytes = 0;
};

}  // namespace Game
