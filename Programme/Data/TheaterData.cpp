/*
 * Decodes theater rows, turns their stage expressions into a concrete list of stages and answers
 * questions about drops, coins, rating and progress. Decoding reads the fields and then runs
 * SetupRuntime, which splits the expressions into tokens, resolves each to stage ids and looks the
 * stages up. Tokens may draw random numbers, so two decodes of one row can give different stages.
 * Stage data and clear records come from the installed TheaterSource, or from a plain base object
 * when none is set.
 */
#include "Programme/Data/TheaterData.h"

#include <algorithm>
#include <cmath>

#include "Programme/Core/Scripts/GameCommon.h"
#include "Programme/Core/Scripts/IntRange.h"
#include "Programme/Data/AccountSource.h"
#include "Programme/Data/GameSettingData.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/json/NumberText.h"
#include "engine/services/RemoteConfig.h"
#include "engine/text/Format.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

namespace {

// The holder starts empty, and its first use registers a callback that empties it again. That
// callback calls this function, so it must not run while the static is still being initialised.
std::shared_ptr<const TheaterSource>& InstalledSource() {
  static std::shared_ptr<const TheaterSource> source = [] {
    Engine::Singletons::Register([] { InstalledSource().reset(); });
    return std::shared_ptr<const TheaterSource>();
  }();
  return source;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsOpening(char c) { return c == '<' || c == '[' || c == '('; }
bool IsClosing(char c) { return c == '>' || c == ']' || c == ')'; }

bool Encloses(std::string_view token, char open, char close) {
  // The length test comes first because front and back are undefined on an empty view.
  return token.size() >= 2 && token.front() == open && token.back() == close;
}

}  // namespace

// Setting null brings back the base source.
void TheaterSource::Set(std::shared_ptr<const TheaterSource> source) { InstalledSource() = std::move(source); }

const TheaterSource& TheaterSource::Get() {
  static const TheaterSource base;
  const auto& source = InstalledSource();
  // The reference is tied to the installed source, so fetch it again after a Set instead of
  // keeping it.
  return source ? *source : base;
}

// ---------------------------------------------------------------- reading and writing

TheaterDataPtr TheaterData::DecodeFromJson(const Engine::JSONNode& json) {
  return DecodeFromJson(json, Engine::Random::Shared());
}

void TheaterData::TextList::Read(const Engine::JSONNode& node, std::vector<std::string>& field) const {
  if (!node.IsArray()) {
    field = RecordText::SplitCell(node.Value());
    return;
  }
  field.clear();
  // Elements are trimmed but empty ones are kept, so positions match the array.
  for (const Engine::JSONNode& element : node.Children()) field.emplace_back(Engine::TrimSpace(element.Value()));
}

void TheaterData::Drops::Read(const Engine::JSONNode& drop, std::vector<TheaterDropDataPtr>& field) const {
  // A missing or empty value leaves the field as it was; otherwise entries are appended to what it
  // already holds.
  if (!drop.Exists() || drop.Value().empty()) return;
  for (const Engine::JSONNode& element : RecordText::Nested(drop).Children())
    if (auto entry = TheaterDropData::DecodeFromJson(element)) field.push_back(std::move(entry));
}

TheaterDataPtr TheaterData::DecodeFromJson(const Engine::JSONNode& json, Engine::RandomSource& random) {
  auto data = std::make_shared<TheaterData>();
  RecordFields::Read(*data, RecordText::Nested(json));
  // This must follow the read, since it works from prefixStage, mainStage and id.
  data->SetupRuntime(random);
  return data;
}

TheaterDataPtr TheaterData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(jsonStr, Engine::Random::Shared());
}

TheaterDataPtr TheaterData::DecodeFromJson(std::string_view jsonStr, Engine::RandomSource& random) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "TheaterData"), random);
}

Engine::JSONNode TheaterData::EncodeToJson(const TheaterData& data) { return RecordFields::Write(data); }

// ---------------------------------------------------------------- stages

std::string TheaterData::StageSet() { return Engine::RemoteConfig::GetValue("StageSet", "B"); }

// Splits at commas outside brackets and drops empty pieces: "1,<2,3>,(4,5)" gives "1", "<2,3>" and
// "(4,5)". The group state is a flag and not a depth, so the first closing bracket of whatever
// kind ends the group.
std::vector<std::string> TheaterData::SplitStageTokens(std::string_view expression) {
  std::vector<std::string> tokens;
  std::string current;
  bool inGroup = false;
  for (char c : expression) {
    if (IsOpening(c)) {
      inGroup = true;
      current += c;
    } else if (IsClosing(c)) {
      current += c;
      inGroup = false;
    } else if (inGroup || c != ',') {
      current += c;
    } else {
      if (!current.empty()) tokens.push_back(std::move(current));
      // The string may have been moved from, and clearing it gives it a known empty state again.
      current.clear();
    }
  }
  if (!current.empty()) tokens.push_back(std::move(current));
  return tokens;
}

// Appends the ids one token stands for. "<4,5,6>" adds one of the three at random, "[4,5,6]" adds
// all three in shuffled order, and "(4,5,6)" adds 5 for stage set B, 6 for C and 4 for others. A
// token without a matching pair of brackets is read as a single id.
void TheaterData::ResolveStageToken(std::string_view token, Engine::RandomSource& random, std::string_view stageSet,
                                    std::vector<int>& stageIDs) {
  enum class Kind { Random, Shuffle, Group, Single };
  const Kind kind = Encloses(token, '<', '>')   ? Kind::Random
                    : Encloses(token, '[', ']') ? Kind::Shuffle
                    : Encloses(token, '(', ')') ? Kind::Group
                                                : Kind::Single;
  std::string_view text = token;
  // One non-digit is taken off each end, which removes the brackets and leaves a plain id such as
  // 12 as it is. Emptiness is tested twice because the first cut can use up the only character.
  if (!text.empty() && !IsDigit(text.front())) text.remove_prefix(1);
  if (!text.empty() && !IsDigit(text.back())) text.remove_suffix(1);

  if (kind == Kind::Single) {
    int stageID = 0;
    if (!Engine::ParseInt32(text, stageID)) {
      Engine::Log::Warning("Stage token \"" + std::string(token) + "\" is not a stage id");
      return;
    }
    stageIDs.push_back(stageID);
    return;
  }

  std::vector<int> ids = RecordText::SplitCellInts(text);
  // Without ids there is nothing to draw from, and the group index below would become -1.
  if (ids.empty()) return;
  const int count = static_cast<int>(ids.size());
  switch (kind) {
    case Kind::Random:
      // The index relies on Range leaving out its upper bound.
      stageIDs.push_back(ids[static_cast<std::size_t>(random.Range(0, count))]);
      break;
    case Kind::Shuffle:
      // Fisher-Yates from the end.
      for (int n = count; n > 1;) {
        // The draw comes before n drops, so an id may also stay in place. Three ids take two
        // draws, one from 3 positions and one from 2.
        const int k = random.Range(0, n);
        --n;
        std::swap(ids[static_cast<std::size_t>(k)], ids[static_cast<std::size_t>(n)]);
      }
      stageIDs.insert(stageIDs.end(), ids.begin(), ids.end());
      break;
    case Kind::Group: {
      const int index = stageSet == "B" ? 1 : stageSet == "C" ? 2 : 0;
      // A short group falls back to its last id: "(4,5)" with set C has index 2, cut to 1, and
      // gives 5.
      stageIDs.push_back(ids[static_cast<std::size_t>(std::min(index, count - 1))]);
      break;
    }
    // Single tokens have returned above, so this case only completes the switch.
    case Kind::Single:
      break;
  }
}

// Prefix stages come first and the main stage last. Spaces are removed from the prefix only, and
// the main stage is added whole as one token, so commas in it do not split it.
std::vector<int> TheaterData::ResolveStageIDs(std::string_view prefixStage, std::string_view mainStage,
                                              Engine::RandomSource& random, std::string_view stageSet) {
  std::string compact;
  compact.reserve(prefixStage.size());
  for (char c : prefixStage)
    if (c != ' ') compact += c;
  std::vector<std::string> tokens = SplitStageTokens(compact);
  if (!Engine::TrimSpace(mainStage).empty()) tokens.emplace_back(mainStage);

  std::vector<int> stageIDs;
  for (const std::string& token : tokens) ResolveStageToken(token, random, stageSet, stageIDs);
  return stageIDs;
}

void TheaterData::SetupRuntime() { SetupRuntime(Engine::Random::Shared()); }

// Can be called again, but each call redraws the random tokens and so may change the stages. It
// also strips the spaces from prefixStage itself, so the field is later encoded without them.
void TheaterData::SetupRuntime(Engine::RandomSource& random) {
  prefixStage.erase(std::remove(prefixStage.begin(), prefixStage.end(), ' '), prefixStage.end());
  // This only warns; the prefix stages are still resolved.
  if (Engine::TrimSpace(mainStage).empty()) Engine::Log::Warning("Theater " + id + " has no main stage");
  const std::string stageSet = StageSet();
  stageIDList_ = ResolveStageIDs(prefixStage, mainStage, random, stageSet);

  stageDataList_.clear();
  const TheaterSource& source = TheaterSource::Get();
  for (int stageID : stageIDList_) {
    if (auto stage = source.FindStage(stageID)) {
      stageDataList_.push_back(std::move(stage));
    } else {
      // The id stays in stageIDList_ although no stage is added, so the two lists can differ in
      // length and must not be matched by index.
      Engine::Log::Warning(Engine::Format("Stage {0} is not found in DB!", stageID));
    }
  }
}

// ---------------------------------------------------------------- queries

TheaterFullRatingDataPtr TheaterData::Rating() const {
  // Tested first, so a daily theater has no rating even when its row carries one.
  if (isDaily) return nullptr;
  if (rating) return rating;
  const auto setting = AccountSource::Get().Setting();
  if (!setting) return nullptr;
  // The default is decoded anew on each such call, so callers do not share one object.
  return TheaterFullRatingData::DecodeFromJson(setting->theaterDefaultRating);
}

std::vector<ItemDataPtr> TheaterData::GetPossibleDropList() const {
  std::vector<ItemDataPtr> items;
  for (const auto& entry : dropDataList)
    if (entry)
      for (const auto& item : entry->dropItem)
        if (item) items.push_back(item);
  std::vector<ItemDataPtr> grouped = Game::GameCommon::GroupItemList(items);
  // Quantities are cleared because the list shows what may drop, not how much. The write goes
  // through the grouped pointers, so GroupItemList has to return items separate from those in
  // dropDataList.
  for (const auto& item : grouped)
    if (item) item->quantity = 0;
  return grouped;
}

// Pays one stage's part of the gold, scaled by the share of enemies cleared. With 1000 gold, 3
// stages and 5 of 10 enemies, the integer division gives 333 and the floor of 166.5 gives 166. A
// total of zero or less pays nothing, which also keeps the division valid.
int TheaterData::GetCoinDropAmount(int clearCount, int totalEnemyAmount) const {
  if (totalEnemyAmount <= 0) return 0;
  const int perStage = stageIDList_.empty() ? 0 : gold / static_cast<int>(stageIDList_.size());
  const float share = static_cast<float>(clearCount) / static_cast<float>(totalEnemyAmount);
  return Game::IntRange::Saturate(static_cast<double>(std::floor(share * static_cast<float>(perStage))),
                                  "TheaterData.GetCoinDropAmount " + id);
}

bool TheaterData::IsPrerequisitePassed() const {
  // An empty prerequisite passes without asking the source.
  return prerequisite.empty() || TheaterSource::Get().HasClearRecord(prerequisite);
}

bool TheaterData::IsNewMainStage() const {
  constexpr std::string_view kMainPath = "Normal/";
  constexpr std::string_view kLong = "Long";
  // compare shortens the range to the path's length, so a path shorter than the prefix is simply
  // unequal.
  const bool mainPath = path.compare(0, kMainPath.size(), kMainPath) == 0;
  // The size test must come first, because the unsigned subtraction would wrap for ids shorter
  // than the suffix.
  const bool endsLong = id.size() >= kLong.size() && id.compare(id.size() - kLong.size(), kLong.size(), kLong) == 0;
  return mainPath && !endsLong && !TheaterSource::Get().HasClearRecord(id);
}

}  // namespace Data
