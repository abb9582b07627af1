#pragma once
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Programme/Data/AccountSource.h"
#include "engine/core/Log.h"
#include "Programme/Data/GameSettingData.h"
#include "engine/json/JSONNode.h"
#include "tests/support/TestWorld.h"

namespace Korvane::Testing::AccountII {

using Korvane::Testing::ReadFixture;

inline Engine::JSONNode FixtureJson(const std::string& name) { return Engine::JSONNode::Parse(ReadFixture(name)); }

// Answers the records' questions about the signed-in session with the given settings.
class SettingSource : public Data::AccountSource {
 public:
  explicit SettingSource(Data::GameSettingDataPtr setting) : setting_(std::move(setting)) {}
  std::shared_ptr<const Data::GameSettingData> Setting() const override { return setting_; }

 private:
  Data::GameSettingDataPtr setting_;
};

inline void InstallSetting(const std::string& settingJson) {
  Data::AccountSource::Set(std::make_shared<SettingSource>(Data::GameSettingData::DecodeFromJson(settingJson)));
}

// A world starting at a fixed Unix time, with a fresh data folder and singletons.
class AccountTest : public WorldTest {
 protected:
  static constexpr double kNow = 1773450000.0;
  Engine::WorldOptions Options() const override {
    Engine::WorldOptions options;
    options.startUnixTime = kNow;
    return options;
  }
};

}  // namespace Korvane::Testing::AccountII
