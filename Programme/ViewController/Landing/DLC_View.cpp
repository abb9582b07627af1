#include "Programme/ViewController/Landing/DLC_View.h"

#include <algorithm>

#include "Programme/Core/Scripts/Common_Project.h"

namespace Game {

void DLC_View::Setup(const std::any& obj) {
  if (const Param* p = std::any_cast<Param>(&obj)) param = *p;
  totalBytes = param.totalByte;
  UpdateProgress(0, 0, param.totalByte);
}

void DLC_View::UpdateProgress(float percent, std::int64_t downloaded, std::int64_t total) {
  progress = std::clamp(percent, 0.0f, 1.0f);
  downloadedBytes = downloaded;
  totalBytes = total;
  if (progressText)
    progressText->SetText(Common::ByteToKB_or_MB(downloaded) + " / " + Common::ByteToKB_or_MB(total));
}

void DLC_View::UpdateSubProgress(float percent) { subProgress = std::clamp(percent, 0.0f, 1.0f); }

}  // namespace Game
