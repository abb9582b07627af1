#pragma once
#include <string>
#include <vector>

#include "Programme/Core/Scripts/ItemData.h"

namespace Data {

// The server's answer to a battle report or a sweep, as the requests fill it.
class GamePlayResultData {
 public:
  int previousRankEXP = 0;  // set by the battle report only
  int rank = 0;
  int rankEXP = 0;
  bool isRankUp = false;
  bool isCompleted = false;
  int stamina = 0;
  std::int64_t lastStaminaTime = 0;  // unix seconds
  // Slot numbers of the rating goals completed in total, and newly by this battle.
  std::vector<std::string> allCompletedRating;
  std::vector<std::string> newCompletedRating;
  std::vector<ItemDataPtr> dropItemList;
  int gold = 0;
  // Daily-mission theaters.
  int battleCount = 0;
  int score = 0;
  int resultGrade = 0;
};

}  // namespace Data
