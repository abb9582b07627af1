#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetTypes.h"

namespace GoogleSheetConnectTool {

// Access data of the spreadsheet service that the design tables come from. The values live in
// the setting asset of whoever imports tables, never in code or in the shipped content, and are
// never written to a log: this class has no text form, field list or JSON writer on purpose.
class GoogleSheetConnectSetting : public Engine::Asset {
 public:
  std::string spreadsheetID;
  std::vector<std::string> sheetIdList;
  std::string apiKey;
  std::shared_ptr<Engine::TextAsset> credential;
  std::string accessToken;
  std::string refreshToken;

  bool IsAuthorized() const { return !accessToken.empty() && !refreshToken.empty(); }
  bool IsApiKeySet() const { return !apiKey.empty(); }

  std::shared_ptr<Engine::Asset> Clone() const override;
};

// Holds the setting in use; the download of rows from the service is not part of the game.
class GoogleSheetConnect {
 public:
  std::shared_ptr<GoogleSheetConnectSetting> setting;
};

}  // namespace GoogleSheetConnectTool
