/*
 * Copies the setting member by member; the copy shares the same credential asset.
 */
#include "GoogleSheetTool/Scripts/GoogleSheetConnectSetting.h"

namespace GoogleSheetConnectTool {

std::shared_ptr<Engine::Asset> GoogleSheetConnectSetting::Clone() const {
  return std::make_shared<GoogleSheetConnectSetting>(*this);
}

}  // namespace GoogleSheetConnectTool
