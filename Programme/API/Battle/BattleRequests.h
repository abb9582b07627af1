#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Programme/API/AccountRequests.h"
#include "Programme/Data/GamePlayResultData.h"
#include "Programme/Data/TheaterData.h"
#include "combat/Core/Scripts/OrderedDictionary.h"

namespace Ravik::GamePlay {
class BattleRecord;
}

namespace API {

using ResultCallback = std::function<void(std::shared_ptr<Data::GamePlayResultData>)>;

// Enters a theater: spends its stamina on the server and gets the battle id to report with.
class API_JoinBattle : public ProjectApiBase {
 public:
  API_JoinBattle(std::string theaterID, std::function<void(std::string)> onComplete);
  std::string GetApiPath() const override { return "/enterBattle"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  std::function<void(std::string)> onComplete_;
};

// Reports a run. The record goes as its JSON body; the answer brings rank, stamina, ratings,
// drops and gold (a gain), and the daily counters of a daily theater.
class API_BattleReport : public ProjectApiBase {
 public:
  API_BattleReport(const Ravik::GamePlay::BattleRecord& battleRecord, ResultCallback onComplete);
  // The same from the record's JSON, as stored on the device.
  API_BattleReport(const Engine::JSONNode& battleRecord, ResultCallback onComplete);
  std::string GetApiPath() const override { return "/battleReport"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  std::string theaterID_;
  ResultCallback onComplete_;
};

class API_SweepTheater : public ProjectApiBase {
 public:
  API_SweepTheater(std::string theaterID, int count, ResultCallback onComplete);
  std::string GetApiPath() const override { return "/sweepTheater"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  std::string theaterID_;
  int count_ = 0;
  ResultCallback onComplete_;
};

class API_ReviveAd : public API_PlainRequest {
 public:
  explicit API_ReviveAd(std::function<void()> onComplete) : API_PlainRequest({}, std::move(onComplete)) {}
  std::string GetApiPath() const override { return "/reviveAd"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
};

class API_ReviveGem : public API_PlainRequest {
 public:
  explicit API_ReviveGem(std::function<void()> onComplete) : API_PlainRequest({}, std::move(onComplete)) {}
  std::string GetApiPath() const override { return "/reviveGem"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
};

// Shares the ad revive's allowance. The answer's stone total is applied when present.
class API_ReviveStone : public API_PlainRequest {
 public:
  explicit API_ReviveStone(std::function<void()> onComplete) : API_PlainRequest({}, std::move(onComplete)) {}
  std::string GetApiPath() const override { return "/reviveStone"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
};

// The stone-paid reroll of an ability pick; onFail runs before the common result-code handling.
class API_RerollStone : public API_PlainRequest {
 public:
  API_RerollStone(std::function<void()> onComplete, std::function<void()> onFail)
      : API_PlainRequest({}, std::move(onComplete)), onFail_(std::move(onFail)) {}
  std::string GetApiPath() const override { return "/rerollStone"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  void OnErrorCodeRecevied(int code, const Engine::JSONNode& json) override;
  std::function<void()> onFail_;
};

// The playable theaters; the table becomes RuntimeData's theater table.
class API_TheaterList : public ProjectApiBase {
 public:
  using Table = Game::OrderedDictionary<std::string, Data::TheaterDataPtr>;
  API_TheaterList(std::function<void(const Table&)> onComplete, std::function<void()> onFail);
  std::string GetApiPath() const override { return "/theaterList"; }

 protected:
  void OnSuccess(const Engine::JSONNode& data) override;
  void OnErrorCodeRecevied(int code, const Engine::JSONNode& json) override;
  std::function<void(const Table&)> onComplete_;
  std::function<void()> onFail_;
};

}  // namespace API
