/*
 * Reads and writes theater dialogue rows, draws one for a battle moment and plays its lines.
 * PickDialogue filters rows with IsEligible, draws by weight and then follows upperSwap;
 * ShowDialogue sends the chosen row's lines to the installed DialogueHost, at once or after a
 * delay. The host is process-wide state, and a base host without a battle stands in while none is
 * installed. Where nothing can be shown, the finish action still runs, so a caller waiting for it
 * goes on.
 */
#include "Programme/Data/CharacterTheaterDialogueData.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include "GeneralModule/Scripts/CoroutineReceiver.h"
#include "GeneralModule/Scripts/EditorDebug.h"
#include "Programme/Core/Scripts/Translate.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"
#include "engine/core/World.h"
#include "engine/json/NumberText.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

namespace {

std::shared_ptr<const DialogueHost>& InstalledHost() {
  static std::shared_ptr<const DialogueHost> host = [] {
    // The reset is registered once, on first use. The lambda may name InstalledHost because it
    // runs later, when the static is already initialised.
    Engine::Singletons::Register([] { InstalledHost().reset(); });
    return std::shared_ptr<const DialogueHost>();
  }();
  return host;
}

constexpr float kBonusRoomDelay = 2.0f;

// Uniform in [0, span): one int draw while the span fits an int (the draw every ticket count of
// the table gives), else 64 bits with rejection.
std::uint64_t DrawBelow(Engine::RandomSource& random, std::uint64_t span) {
  // Range's upper bound counts as exclusive here, so a span of 5 gives 0 to 4.
  if (span <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
    return static_cast<std::uint64_t>(random.Range(0, static_cast<int>(span)));
  // The limit is a multiple of span, so each remainder is equally likely below it. In small
  // numbers: with a maximum of 10 and a span of 4, the limit is 10 - 2 = 8; 0 to 7 are accepted
  // and 8 to 10 are drawn again.
  const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() -
                              std::numeric_limits<std::uint64_t>::max() % span;
  for (;;) {
    const std::uint64_t bits = (static_cast<std::uint64_t>(random.NextUInt()) << 32) | random.NextUInt();
    if (bits < limit) return bits % span;
  }
}

// Shows the lines when a battle is still there; otherwise lets the caller go on at once.
void Present(const std::vector<CharacterTheaterDialogueData::CharacterDialogue>& dialogues, bool pauseGame,
             const std::function<void()>& finishAction) {
  const DialogueHost& host = DialogueHost::Get();
  if (!host.HasBattle()) {
    if (finishAction) finishAction();
    return;
  }
  std::vector<NarrativeLine> lines;
  lines.reserve(dialogues.size());
  // Keys are translated here, when the lines are shown, not when the row is decoded.
  for (const auto& line : dialogues) lines.push_back({Game::Translate::T(line.dialogueKey), 0, line.characterID});
  // The wrapper gives the host a callable completion even when finishAction is empty.
  host.ShowNarrative(std::move(lines), pauseGame, [finishAction] {
    if (finishAction) finishAction();
  });
}

}  // namespace

void DialogueHost::ShowNarrative(std::vector<NarrativeLine> lines, bool pauseGame,
                                 std::function<void()> onComplete) const {
  // The base shows nothing, so it completes at once instead of leaving the caller waiting.
  if (onComplete) onComplete();
}

void DialogueHost::Set(std::shared_ptr<const DialogueHost> host) { InstalledHost() = std::move(host); }

const DialogueHost& DialogueHost::Get() {
  static const DialogueHost base;
  const auto& host = InstalledHost();
  // The reference to an installed host lasts only as long as something owns that host; Set drops
  // the owner kept here, so callers should fetch it anew rather than store it.
  return host ? *host : base;
}

// ---------------------------------------------------------------- lines

std::shared_ptr<CharacterTheaterDialogueData::CharacterDialogue>
CharacterTheaterDialogueData::CharacterDialogue::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<CharacterDialogue>();
  RecordFields::Read(*data, RecordText::Nested(json));
  return data;
}

std::shared_ptr<CharacterTheaterDialogueData::CharacterDialogue>
CharacterTheaterDialogueData::CharacterDialogue::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "CharacterDialogue"));
}

Engine::JSONNode CharacterTheaterDialogueData::CharacterDialogue::EncodeToJsonNode(const CharacterDialogue& data) {
  return RecordFields::Write(data);
}

std::string CharacterTheaterDialogueData::CharacterDialogue::EncodeToJson(const CharacterDialogue& data) {
  return EncodeToJsonNode(data).ToString();
}

// ---------------------------------------------------------------- rows

std::string CharacterTheaterDialogueData::TimingText(TriggerTiming timing) {
  // A value without a name is written as its number, for example 7 as "7", and ParseTiming reads
  // that back to the same value.
  std::string_view name = Engine::EnumName(timing);
  return name.empty() ? std::to_string(static_cast<std::int32_t>(timing)) : std::string(name);
}

CharacterTheaterDialogueData::TriggerTiming CharacterTheaterDialogueData::ParseTiming(std::string_view text) {
  if (auto named = Engine::EnumFromName<TriggerTiming>(text)) return *named;
  std::int32_t number = 0;
  if (Engine::ParseInt32(text, number)) return static_cast<TriggerTiming>(number);
  return TriggerTiming::NONE;
}

template <class T>
void CharacterTheaterDialogueData::LoggedCell::Read(const Engine::JSONNode& value, std::vector<T>& field) const {
  const std::string text = value.Value();
  // Each cell is logged in one direction only: VisitFields passes true for theaterKeys, logged on
  // reading, and false for characterIDs, logged on writing.
  if (logRead && !text.empty()) RavikCommon::EditorDebug::Log(text);
  RecordText::Cell{}.Read(value, field);
}

template <class T>
Engine::JSONNode CharacterTheaterDialogueData::LoggedCell::Write(const std::vector<T>& field) const {
  const std::string text = RecordText::JoinCell(field);
  if (!logRead && !text.empty()) RavikCommon::EditorDebug::Log(text);
  return Engine::JSONNode(text);
}

void CharacterTheaterDialogueData::Lines::Read(const Engine::JSONNode& value, std::vector<CharacterDialogue>& field) const {
  const std::string text = value.Value();
  if (text.empty()) return;
  Engine::JSONNode list;
  // The warning reads the row's id through a pointer, so it names the right row only because
  // VisitFields visits "id" before "dialogues". On failure the field keeps what it had.
  if (!Engine::JSONNode::TryParse(text, list) || !list.IsArray()) {
    Engine::Log::Warning("CharacterTheaterDialogueData " + std::to_string(*id) + ": dialogues is not a JSON array");
    return;
  }
  for (const Engine::JSONNode& element : list.Children()) field.push_back(*CharacterDialogue::DecodeFromJson(element));
}

CharacterTheaterDialogueDataPtr CharacterTheaterDialogueData::DecodeFromJson(const Engine::JSONNode& json) {
  auto data = std::make_shared<CharacterTheaterDialogueData>();
  RecordFields::Read(*data, RecordText::Nested(json));
  return data;
}

CharacterTheaterDialogueDataPtr CharacterTheaterDialogueData::DecodeFromJson(std::string_view jsonStr) {
  return DecodeFromJson(RecordText::ParseRow(jsonStr, "CharacterTheaterDialogueData"));
}

std::string CharacterTheaterDialogueData::EncodeToJson(const CharacterTheaterDialogueData& data) {
  return RecordFields::Write(data).ToString();
}

// ---------------------------------------------------------------- playing

void CharacterTheaterDialogueData::ShowDialogue(std::function<void()> finishAction) const {
  switch (triggerTiming) {
    case TriggerTiming::BossAppear:
    case TriggerTiming::KillBoss:
      Present(dialogues, true, finishAction);
      return;
    case TriggerTiming::AfterFirstBonusRoom: {
      // Without a battle (or a world to wait in) nothing will be shown: no reason to wait.
      if (!DialogueHost::Get().HasBattle() || Engine::World::Current() == nullptr) break;
      auto lines = dialogues;  // the row may be gone (a new registry) by the time the delay ends
      RavikCommon::CoroutineReceiver::Register(
          [lines = std::move(lines), finishAction] { Present(lines, false, finishAction); }, kBonusRoomDelay, false);
      return;
    }
    default:
      break;
  }
  if (finishAction) finishAction();
}

// An empty list sets no condition. With characterIDs {3, 5}, players {5, 3, 8} qualify in any
// order, while {5, 8} fail because 3 is absent.
bool CharacterTheaterDialogueData::IsEligible(std::string_view theaterID,
                                              const std::vector<int>& playerCharacterIDs) const {
  if (!theaterKeys.empty() && std::find(theaterKeys.begin(), theaterKeys.end(), theaterID) == theaterKeys.end())
    return false;
  for (int characterID : characterIDs)
    if (std::find(playerCharacterIDs.begin(), playerCharacterIDs.end(), characterID) == playerCharacterIDs.end())
      return false;
  return true;
}

CharacterTheaterDialogueDataPtr CharacterTheaterDialogueData::PickDialogue(
    const std::vector<CharacterTheaterDialogueDataPtr>& rows, std::string_view theaterID,
    const std::vector<int>& playerCharacterIDs, Engine::RandomSource& random) {
  std::map<int, CharacterTheaterDialogueDataPtr> eligible;  // by id; the first row of an id
  // Each row with tickets and the running ticket total up to and including it.
  std::vector<std::pair<std::uint64_t, const CharacterTheaterDialogueData*>> cumulative;
  std::uint64_t total = 0;
  for (const auto& row : rows) {
    if (!row || !row->IsEligible(theaterID, playerCharacterIDs)) continue;
    // This comes before the weight check, so a later row with a repeated id adds no tickets. The
    // map also keeps the rows alive for the raw pointers in cumulative.
    if (!eligible.emplace(row->id, row).second) continue;
    // A row without tickets cannot be drawn but stays in eligible, so an upperSwap can still lead
    // to it.
    if (row->weight <= 0) continue;
    total += static_cast<std::uint64_t>(row->weight);
    cumulative.emplace_back(total, row.get());
  }
  // DrawBelow needs a span above 0, so this return must come before the draw.
  if (total == 0) return nullptr;

  // Ticket t belongs to the first row whose running total is above it.
  const std::uint64_t ticket = DrawBelow(random, total);
  // Weights 3, 0 and 2 give totals 3 and 5: tickets 0 to 2 pick the first row, 3 and 4 the third.
  // The ticket is below the last total, so an owner is always found.
  auto owner = std::upper_bound(cumulative.begin(), cumulative.end(), ticket,
                                [](std::uint64_t t, const auto& entry) { return t < entry.first; });
  CharacterTheaterDialogueDataPtr picked = eligible[owner->second->id];
  // A chain that comes back to a row it passed stops where it stands, with one warning.
  std::set<int> visited{picked->id};
  for (;;) {
    std::vector<int> swaps;
    // An id listed twice is added twice and so has double the chance; ids that are not eligible
    // are left out.
    for (int swapID : picked->upperSwap)
      if (eligible.count(swapID)) swaps.push_back(swapID);
    if (swaps.empty()) return picked;
    // A number is drawn even for a single candidate, so the chain's length affects what later
    // users of the same random source get.
    const int next = swaps[random.Range(0, static_cast<int>(swaps.size()))];
    // Each step adds a new id from a finite set, so the loop ends. If row 1 swaps to 2 and row 2
    // back to 1, drawing 1 moves to 2, finds 1 already visited and returns row 2. A row that names
    // itself stops the same way.
    if (!visited.insert(next).second) {
      Engine::Log::Warning("CharacterTheaterDialogueData: the upperSwap chain comes back to dialogue " +
                           std::to_string(next) + "; it stops at dialogue " + std::to_string(picked->id));
      return picked;
    }
    picked = eligible[next];
  }
}

}  // namespace Data
