/*
 * Applies balances and items from a server answer to the user data; totals go through ApplyTotal,
 * which hands the matching GameController updater the difference, so a "stone" of 120 over a
 * stored 100 passes 20.
 */
#include "Programme/API/AnswerReading.h"

#include "Programme/Core/Controller/GameController.h"
#include "Programme/Data/UserData.h"
#include "combat/Core/Scripts/RuntimeData.h"

namespace API {

using Game::GameController;

void ApplyGemTotals(const Engine::JSONNode& data) {
  auto user = Game::RuntimeData::UserData();
  if (!user) return;
  ApplyTotal(data, "gemP", user->gem_Paid, GameController::UpdateUserGem_Paid);
  ApplyTotal(data, "gemF", user->gem_Free, GameController::UpdateUserGem_Free);
}

void ApplyStoneTotal(const Engine::JSONNode& data) {
  auto user = Game::RuntimeData::UserData();
  if (!user) return;
  ApplyTotal(data, "stone", user->stone, GameController::UpdateUserStone);
}

// Both numbers are read before anything is applied, so an answer with only one of them changes
// nothing and returns false.
bool ApplyStamina(const Engine::JSONNode& data) {
  int stamina = 0;
  std::int64_t time = 0;
  if (!NumericMember(data, "stamina", stamina) || !NumericMember(data, "lastStaminaTime", time)) return false;
  GameController::UpdateUserStamina(stamina, time);
  return true;
}

std::vector<Data::ItemDataPtr> CreditItems(const Engine::JSONNode& list, bool cleanUp) {
  std::vector<Data::ItemDataPtr> items = Data::ItemData::DecodeFromJson_List(list);
  for (const auto& item : items) GameController::AddItem(item, cleanUp);
  return items;
}

}  // namespace API
