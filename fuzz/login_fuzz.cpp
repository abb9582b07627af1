// Feeds arbitrary text to the login payload reader, twice into the same records (the second
// load meets every id already held), and to the user record reader and the mission record merge.
// Whatever the text, nothing may crash or trip a sanitizer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Programme/Data/LoginPayload.h"
#include "Programme/Data/UserData.h"
#include "engine/core/Log.h"
#include "engine/json/JSONNode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    Engine::Log::SetConsoleEnabled(false);
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Engine::JSONNode root;
  Engine::JSONNode::TryParse(text, root);

  Data::LoginPayload::Records records;
  const Data::LoginPayload::Target target = Data::LoginPayload::TargetOf(records);
  Data::LoginPayload::Apply(target, root);
  Data::LoginPayload::Apply(target, root);

  // What the screens then ask of the records.
  for (const auto& [id, pass] : records.missionPassDataDict) {
    int level = 0;
    int score = 0;
    pass->GetLevelAndScore(pass->startTime, level, score);
    (void)pass->GetMaxLevel();
    (void)Data::MissionPassData::EncodeToJson(pass).ToString();
  }
  for (const auto& [id, event] : records.loginEventDataDict) (void)Data::LoginEventData::EncodeToJson(event).ToString();

  Data::UserDataPtr user = Data::UserData::FromJson(root["user"]);
  user->RefreshMissionRecord(root);
  for (const auto& [id, record] : user->missionRecordDict) {
    if (const Data::MissionDataPtr* mission = records.missionDataDict.Find(id)) {
      (void)record->MaxScoreNotReached(**mission);
      (void)record->HaveCanClaimScoreReward(**mission);
    }
  }
  (void)Data::UserData::ToJson(user);
  return 0;
}
