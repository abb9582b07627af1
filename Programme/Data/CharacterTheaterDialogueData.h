#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "combat/GamePlay/Data/RecordText.h"
#include "engine/core/EnumNames.h"
#include "engine/json/JSONNode.h"
#include "engine/math/Random.h"
#include "combat/GamePlay/Data/RecordFields.h"

namespace Data {

class CharacterTheaterDialogueData;
using CharacterTheaterDialogueDataPtr = std::shared_ptr<CharacterTheaterDialogueData>;

// One line of the narrative pop-up, as the screens take it.
struct NarrativeLine {
  std::string content;
  int popUpYPosIndex = 0;
  int speakerID = 0;
};

// What a dialogue needs of the running game: whether a battle system exists, and the narrative
// pop-up (view 205) opened through the pop-up layer, one frame later. The base answers "no
// battle"; the battle layer installs one backed by the battle system and the screen manager.
class DialogueHost {
 public:
  virtual ~DialogueHost() = default;
  virtual bool HasBattle() const { return false; }
  // `onComplete` runs when the pop-up closes.
  virtual void ShowNarrative(std::vector<NarrativeLine> lines, bool pauseGame, std::function<void()> onComplete) const;

  // Null goes back to the base host. Reset with the process-wide singletons.
  static void Set(std::shared_ptr<const DialogueHost> host);
  static const DialogueHost& Get();
};

// A row of the theater dialogue table: a short exchange of the player's characters that may
// play at one battle moment.
class CharacterTheaterDialogueData {
 public:
  enum class TriggerTiming : std::int32_t { NONE = 0, AfterFirstBonusRoom = 1, BossAppear = 2, KillBoss = 3 };

  class CharacterDialogue {
   public:
    int characterID = 0;
    std::string dialogueKey;

    template <class V>
    void VisitFields(V& v) {
      v("characterID", characterID, RecordText::NumberText{});
      v("dialogueKey", dialogueKey);
    }

    KORVANE_RECORD_DECODERS(CharacterDialogue)
    // {"characterID": "<number>", "dialogueKey": text}.
    static std::string EncodeToJson(const CharacterDialogue& data);
    static Engine::JSONNode EncodeToJsonNode(const CharacterDialogue& data);
  };

  int id = 0;
  TriggerTiming triggerTiming = TriggerTiming::NONE;
  std::vector<std::string> theaterKeys;  // empty: any theater
  std::vector<int> characterIDs;         // all must be among the battle's player characters
  int weight = 0;                        // tickets in the draw
  std::vector<int> upperSwap;            // rows that replace this one when they are eligible too
  std::vector<CharacterDialogue> dialogues;

  // "triggerTiming": a TriggerTiming name or number (TimingText / ParseTiming).
  struct Timing {
    void Read(const Engine::JSONNode& value, TriggerTiming& field) const { field = ParseTiming(value.Value()); }
    Engine::JSONNode Write(const TriggerTiming& field) const { return Engine::JSONNode(TimingText(field)); }
  };
  // A list cell whose text is logged when read (or written) and not empty.
  struct LoggedCell {
    bool logRead;
    template <class T>
    void Read(const Engine::JSONNode& value, std::vector<T>& field) const;
    template <class T>
    Engine::JSONNode Write(const std::vector<T>& field) const;
  };
  // "dialogues": text holding the array of lines (written as the array itself).
  struct Lines {
    const int* id;
    void Read(const Engine::JSONNode& value, std::vector<CharacterDialogue>& field) const;
  };

  template <class V>
  void VisitFields(V& v) {
    v("id", id, RecordText::NumberText{});
    v("triggerTiming", triggerTiming, Timing{});
    v("theaterKeys", theaterKeys, LoggedCell{true});
    v("characterIDs", characterIDs, LoggedCell{false});
    v("weight", weight, RecordText::NumberText{});
    v("upperSwap", upperSwap, RecordText::Cell{});
    v("dialogues", dialogues, Lines{&id});
  }

  // "triggerTiming" is a value's name exactly as written, or a number (kept even outside the
  // known values); anything else is NONE. The three lists are comma-separated cells;
  // "dialogues" is an array, or a text holding one.
  KORVANE_RECORD_DECODERS(CharacterTheaterDialogueData)
  static std::string EncodeToJson(const CharacterTheaterDialogueData& data);

  // Plays the lines in the narrative pop-up: boss moments at once with the game paused, the
  // first bonus room 2 s of game time later without pausing. `finishAction` runs when the
  // pop-up closes, and at once whenever nothing is shown (no battle, no timing, an unknown one).
  void ShowDialogue(std::function<void()> finishAction) const;

  // The row may play in this theater with these player characters.
  bool IsEligible(std::string_view theaterID, const std::vector<int>& playerCharacterIDs) const;

  // The weighted draw of one moment among `rows` (one timing's rows): every eligible row puts
  // `weight` tickets in; the drawn row is replaced by a random eligible row of its `upperSwap`
  // (one ticket per listing) for as long as it names one; a swap back to a row the chain has
  // passed stops the chain at the row it stands on, with a warning. Null when no row has a ticket.
  static CharacterTheaterDialogueDataPtr PickDialogue(const std::vector<CharacterTheaterDialogueDataPtr>& rows,
                                                      std::string_view theaterID,
                                                      const std::vector<int>& playerCharacterIDs,
                                                      Engine::RandomSource& random);

  static std::string TimingText(TriggerTiming timing);
  static TriggerTiming ParseTiming(std::string_view text);
};

}  // namespace Data

template <>
struct Engine::EnumNames<Data::CharacterTheaterDialogueData::TriggerTiming> {
  using E = Data::CharacterTheaterDialogueData::TriggerTiming;
  static constexpr std::pair<E, std::string_view> entries[] = {{E::NONE, "NONE"},
                                                               {E::AfterFirstBonusRoom, "AfterFirstBonusRoom"},
                                                               {E::BossAppear, "BossAppear"},
                                                               {E::KillBoss, "KillBoss"}};
};
