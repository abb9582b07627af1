#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Data/TheaterDropData.h"
#include "Programme/Data/TheaterFullRatingData.h"
#include "combat/GamePlay/Data/RecordText.h"
#include "combat/GamePlay/Data/StageData.h"
#include "engine/json/JSONNode.h"
#include "engine/math/Random.h"

namespace Data {

class TheaterData;
using TheaterDataPtr = std::shared_ptr<TheaterData>;

// What theaters read of the running game: the stage table of the registry and the player's
// clear records. The base knows neither (no stage, nothing cleared); the runtime data installs
// one backed by the registry and the user record, and tests install their own.
class TheaterSource {
 public:
  virtual ~TheaterSource() = default;
  virtual std::shared_ptr<StageData> FindStage(int stageID) const { return nullptr; }
  virtual bool HasClearRecord(std::string_view theaterID) const { return false; }

  // Null goes back to the base source. Reset with the process-wide singletons.
  static void Set(std::shared_ptr<const TheaterSource> source);
  static const TheaterSource& Get();
};

// One playable entry of the stage catalogue: a run of stages fought in a row, with its cost,
// rewards, rating goals and drops. Sent by the server's theater list; the stages are resolved
// from the stage-group expression when the record is read.
class TheaterData {
 public:
  std::string id;
  std::string nameKey;
  std::string mainStage;    // the last token of the stage-group expression
  std::string prefixStage;  // the tokens fought before it (blanks removed by SetupRuntime)
  int inGroupWeight = 0;
  int stamina = 0;
  int exp = 0;
  int rankRequire = 0;
  std::string prerequisite;  // empty: none
  std::string eventID;
  std::string path;  // main-story theaters begin with "Normal/"
  int pathWeight = 0;
  std::string backgroundPath;
  bool isDaily = false;
  bool canSweep = false;
  std::string startDate;
  std::string endDate;
  int startTime = 0;
  int endTime = 0;
  std::string landmarkKey;
  std::string downloadLabel;
  int gold = 0;  // of a full run, spread evenly over its stages
  std::string recommendedLv;
  int enemyLv = 0;
  std::vector<std::string> enemyBuffList;
  std::vector<std::string> playerBuffList;
  TheaterFullRatingDataPtr rating;  // null: none of its own
  std::vector<TheaterDropDataPtr> dropDataList;

  // A list of texts: an array's elements (the writer's form), or one comma-separated text
  // (empty pieces dropped); entries trimmed.
  struct TextList {
    void Read(const Engine::JSONNode& value, std::vector<std::string>& field) const;
  };
  // "drop": the entries with members (also from text holding the list); a missing or empty
  // value gives none.
  struct Drops {
    void Read(const Engine::JSONNode& value, std::vector<TheaterDropDataPtr>& field) const;
  };

  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("nameKey", nameKey);
    v("mainStageID", mainStage);
    v("prefixStage", prefixStage);
    v("inGroupWeight", inGroupWeight);
    v("stamina", stamina);
    v("exp", exp);
    v("rankRequire", rankRequire);
    v("prerequisite", prerequisite);
    v("eventID", eventID);
    v("path", path);
    v("pathWeight", pathWeight);
    v("backgroundPath", backgroundPath);
    v("isDaily", isDaily);
    v("canSweep", canSweep);
    v("startDate", startDate);
    v("endDate", endDate);
    v("startTime", startTime);
    v("endTime", endTime);
    v("landmarkKey", landmarkKey);
    v("downloadLabel", downloadLabel);
    v("gold", gold);
    v("recommendedLv", recommendedLv);
    v("enemyLv", enemyLv);
    v("enemyBuffList", enemyBuffList, TextList{});
    v("playerBuffList", playerBuffList, TextList{});
    v("rating", rating);
    v("drop", dropDataList, Drops{});
  }

  // Stage ids in fight order, and the stage rows of those that have one.
  const std::vector<int>& StageIDList() const { return stageIDList_; }
  void StageIDList(std::vector<int> value) { stageIDList_ = std::move(value); }
  const std::vector<std::shared_ptr<StageData>>& StageDataList() const { return stageDataList_; }
  void StageDataList(std::vector<std::shared_ptr<StageData>> value) { stageDataList_ = std::move(value); }

  // Reads one theater and resolves its stages (with the shared random generator, or `random`).
  // The buff lists are comma-separated texts or arrays of texts. Malformed text gives a
  // theater with no fields set.
  static TheaterDataPtr DecodeFromJson(const Engine::JSONNode& json);
  static TheaterDataPtr DecodeFromJson(const Engine::JSONNode& json, Engine::RandomSource& random);
  static TheaterDataPtr DecodeFromJson(std::string_view jsonStr);
  static TheaterDataPtr DecodeFromJson(std::string_view jsonStr, Engine::RandomSource& random);
  static TheaterDataPtr DecodeFromJson(const std::string& jsonStr) { return DecodeFromJson(std::string_view(jsonStr)); }
  static TheaterDataPtr DecodeFromJson(const char* jsonStr) {
    return DecodeFromJson(std::string_view(jsonStr ? jsonStr : ""));
  }
  static TheaterDataPtr DecodeFromJson(const std::string& jsonStr, Engine::RandomSource& random) {
    return DecodeFromJson(std::string_view(jsonStr), random);
  }
  static TheaterDataPtr DecodeFromJson(const char* jsonStr, Engine::RandomSource& random) {
    return DecodeFromJson(std::string_view(jsonStr ? jsonStr : ""), random);
  }
  // The reader's keys in order; a theater without rating goals writes an empty "rating" object.
  static Engine::JSONNode EncodeToJson(const TheaterData& data);

  // Resolves prefixStage and mainStage into the stage lists: ids through the remote "StageSet"
  // group, rows from the theater source (an id without a row is left out, with a warning).
  void SetupRuntime();
  void SetupRuntime(Engine::RandomSource& random);

  std::vector<std::shared_ptr<StageData>> GetStageDataList() const { return stageDataList_; }
  // Null for a daily theater; else its own goals, or the game settings' default goals.
  TheaterFullRatingDataPtr Rating() const;
  // Every item that may drop, merged by type and sub id, quantities 0.
  std::vector<ItemDataPtr> GetPossibleDropList() const;
  // The coins stacked up in a wave: the per-stage gold times the share of the wave's enemies
  // defeated, floored. 0 for a wave without enemies.
  int GetCoinDropAmount(int clearCount, int totalEnemyAmount) const;
  bool IsPrerequisitePassed() const;
  bool IsNewMainStage() const;

  // The stage-group expression. Tokens split at commas outside brackets; then a token <a,b>
  // picks one id at random, [a,b] adds all shuffled, (a,b,c) picks by the group "A", "B" or "C"
  // (others read as "A"; the index is capped at the last id) and anything else is one id. One
  // leading and one trailing non-digit are stripped from every token. Tokens that do not read
  // are skipped with a warning.
  static std::vector<std::string> SplitStageTokens(std::string_view expression);
  static void ResolveStageToken(std::string_view token, Engine::RandomSource& random, std::string_view stageSet,
                                std::vector<int>& stageIDs);
  // The ids of `prefixStage` (blanks removed) followed by those of `mainStage` (none when empty).
  static std::vector<int> ResolveStageIDs(std::string_view prefixStage, std::string_view mainStage,
                                          Engine::RandomSource& random, std::string_view stageSet);
  // The remote configuration's "StageSet", "B" without one.
  static std::string StageSet();

 private:
  std::vector<int> stageIDList_;
  std::vector<std::shared_ptr<StageData>> stageDataList_;
};

}  // namespace Data
