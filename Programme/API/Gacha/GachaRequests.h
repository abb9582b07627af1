#pragma once
#include <functional>
#include <string>
#include <vector>

#include "Programme/API/ProjectApiBase.h"
#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Data/GachaData.h"
#include "Programme/Data/GachaPoolEntryData.h"

namespace API {

using GachaCallback =
    std::function<void(std::vector<Data::GachaPoolEntryDataPtr> entries, std::vector<Data::ItemDataPtr> items)>;

// One draw request of `gachaCount` pulls. A failed transfer never draws again: its dialog
// restarts the game, whose sign-in brings the draw if the server made it. `isFree`: the free
// draw of a gacha's cooldown (paid by a watched ad), which costs nothing.
class API_Gacha : public ProjectApiBase {
 public:
  API_Gacha(std::string gachaID, int gachaCount, std::string typeStr, GachaCallback onComplete, bool isFree = false);
  std::string GetApiPath() const override { return "/gacha"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  void OnApiCallback_Exception(std::int64_t responseCode, const std::string& errorMessage) override;
  void OnNetworkErrorRetry(const std::string& error, const std::string& responseStr) override;

 private:
  std::string gachaID_, typeStr_;
  GachaCallback onComplete_;
};

class API_GetGachaList : public ProjectApiBase {
 public:
  API_GetGachaList(std::function<void(std::vector<Data::GachaDataPtr>)> onComplete, std::function<void()> onFail);
  std::string GetApiPath() const override { return "/getGachaList"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  void OnErrorCodeRecevied(int code, const Engine::JSONNode& json) override;

 private:
  std::function<void(std::vector<Data::GachaDataPtr>)> onComplete_;
  std::function<void()> onFail_;
};

}  // namespace API
