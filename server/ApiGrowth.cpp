// The growth requests: character level-ups, grade-ups and limit breaks, the equipped set and
// selling equipment. Every cost is the server's own; the client's figures are checked.
#include <algorithm>
#include <climits>
#include <charconv>

#include "server/Api.h"
#include "server/GameRules.h"

namespace Korvane::Server {

namespace {

// Limit for one material in one request. It also keeps count times experience small enough for the
// 64-bit sums in the level-up methods.
constexpr std::int64_t kMaxMaterialCount = 9999;
// Bounds the piece lists of both equip requests and the emptyTypeList of EquipCharacter.
constexpr size_t kMaxSlots = 8;
constexpr size_t kMaxSold = 100;

// Gives an object for whatever text is stored, so that callers can use value() on it, which throws
// on other types.
Json ParseInfo(const std::string& text) {
  Json j = Json::parse(text, nullptr, false);
  return j.is_object() ? j : Json::object();
}

// Missing or non-integer fields read as 0, and so do negative ones. Callers cast the result to
// size_t to index cost tables, so it must not be negative.
int InfoInt(const Json& info, const char* key) {
  auto it = info.find(key);
  return it != info.end() && it->is_number_integer() ? static_cast<int>(std::clamp<std::int64_t>(it->get<std::int64_t>(), 0, INT_MAX)) : 0;
}

// The key may be left out, which gives an empty list; a request that needs at least one id has to
// check for that itself.
bool IdList(const Json& body, const char* key, size_t max, std::vector<std::string>& out) {
  return StrList(body, key, max, 64, out, Need::Optional);
}

// A material list: material id -> a count of 1 to the most one request spends.
bool Materials(const Json& body, std::vector<std::pair<std::string, std::int64_t>>& out) {
  const Json* items = nullptr;
  // Between 1 and 16 different materials. They are the keys of one JSON object, so the same
  // material does not come up twice in the list.
  if (!Object(body, "item", items) || items->empty() || items->size() > 16) return false;
  for (const auto& [material, countJson] : items->items()) {
    std::int64_t count = 0;
    if (!Int(*items, material.c_str(), count) || count < 1 || count > kMaxMaterialCount) return false;
    out.emplace_back(material, count);
  }
  return true;
}

}  // namespace

// Returns null when the account does not hold the item, so callers test is_object() and that test
// is also their ownership check. Info that does not parse comes back as an empty string, which is
// why callers replace info that is not an object before editing it.
Json Api::LoadItem(const std::string& account, const std::string& id) {
  auto i = db_.Prepare("SELECT item_type, sub_id, quantity, info FROM inventory WHERE account_id = ?1 AND item_id = ?2");
  if (!i.Bind(1, account).Bind(2, id).Step()) return nullptr;
  Json info = Json::parse(i.Text(3), nullptr, false);
  return {{"id", id}, {"itemType", i.Int(0)}, {"subID", i.Int(1)}, {"quantity", i.Int(2)},
          {"info", info.is_discarded() ? Json("") : info}};
}

// Replaces the whole info column. Callers load the info, change fields in that copy and save it,
// which keeps the fields they do not know about.
void Api::SaveInfo(const std::string& account, const std::string& id, const Json& info) {
  db_.Prepare("UPDATE inventory SET info = ?3 WHERE account_id = ?1 AND item_id = ?2").Bind(1, account).Bind(2, id).Bind(3, info.dump()).Run();
}

// Check and subtraction happen in one statement: with 5 held and 7 asked, no row matches, nothing
// is taken and the result is false. Taking exactly what is held leaves the row with quantity 0.
bool Api::TakeItem(const std::string& account, const std::string& id, std::int64_t count) {
  if (count < 0) return false;
  db_.Prepare("UPDATE inventory SET quantity = quantity - ?3 WHERE account_id = ?1 AND item_id = ?2 AND quantity >= ?3")
      .Bind(1, account).Bind(2, id).Bind(3, count)
      .Run();
  // A count of 0 succeeds even when the account has no such row.
  return count == 0 || db_.Changes() > 0;
}

// Pays a cost object of item id to count. The part of an id before "_" picks the source: 1, 2 and
// 3 are paid gems, gold and stones, and other ids come out of the inventory. So {"2_0": 500,
// "5_3": 2} takes 500 gold and 2 of item 5_3. An empty object costs nothing.
bool Api::PayCost(const std::string& account, const std::string& path, const Json& cost, std::int64_t now) {
  if (!cost.is_object()) return false;
  for (const auto& [id, count] : cost.items()) {
    if (!count.is_number_integer() || count.get<std::int64_t>() < 0) return false;
    const std::int64_t n = count.get<std::int64_t>();
    const std::string type = id.substr(0, id.find('_'));
    const char* currency = type == "1" ? "gem_paid" : type == "2" ? "gold" : type == "3" ? "stone" : nullptr;
    // ChangeCurrency expects a negative delta for a cost, TakeItem a positive count.
    if (currency ? !ChangeCurrency(account, path, currency, -n, now) : !TakeItem(account, id, n)) return false;
  }
  return true;
}

// toTarget: up to a target level, paid in gold; else materials for experience.
Reply Api::LevelUpCharacter(const Session& s, const Json& body, std::int64_t now, bool toTarget) {
  std::string id;
  std::int64_t wanted = 0;
  std::vector<std::pair<std::string, std::int64_t>> materials;
  // The mode decides which field is required: a target level or a material list.
  if (!Str(body, "id", 64, id) || (toTarget ? !Int(body, "targetLevel", wanted) : !Materials(body, materials)))
    return Reply::Fail(kBadRequest, "BadRequest");
  Json character = LoadItem(s.account, id);
  // In the inventory, item type 11 is a character and 10 a piece of equipment; the checks in this
  // file depend on these two values.
  if (!character.is_object() || character["itemType"] != 11) return Reply::Fail(kFail, "NotOwned");
  Json info = character["info"].is_object() ? character["info"] : Json::object();
  // A character whose info has no level yet counts as level 1.
  const int level = std::max(InfoInt(info, "level"), 1);
  // The highest level allowed depends on the grade, so a character at its cap needs a grade-up
  // before it can go on.
  const int clamp = Rules::LevelClamp(content_.setting, InfoInt(info, "grade"));
  const std::vector<int> expTable = Rules::IntList(content_.setting.value("characterLevelExpTable", Json::array()));
  const std::int64_t capExp = Rules::ExpOfLevel(expTable, clamp);
  // Stored experience below the threshold of the stored level is raised to it, so that new
  // experience counts from the level the character really has.
  std::int64_t exp = std::max<std::int64_t>(InfoInt(info, "exp"), Rules::ExpOfLevel(expTable, level));
  int target = level;
  std::int64_t added = 0;
  if (toTarget) {
    if (wanted <= level || wanted > clamp) return Reply::Fail(kFail, "LevelOutOfRange");
    target = static_cast<int>(wanted);
    // A bought level puts the character exactly at that level's threshold, with no progress
    // towards the next.
    exp = Rules::ExpOfLevel(expTable, target);
  } else {
    const Json expOf = content_.setting.value("characterExp", Json::object());
    for (const auto& [material, count] : materials) {
      auto per = expOf.find(material);
      // Only materials listed in characterExp can be spent; another item id is a bad request even
      // if the account owns it.
      if (per == expOf.end() || !per->is_number_integer()) return Reply::Fail(kBadRequest, "BadRequest");
      if (!TakeItem(s.account, material, count)) return Reply::Fail(kFail, "NotEnoughMaterial");
      // Sums what the materials are worth and stops at the 32-bit maximum: 3 of a material worth
      // 200 add 600. A negative table value counts as 0.
      added = std::min<std::int64_t>(added + count * std::max<std::int64_t>(per->get<std::int64_t>(), 0), INT32_MAX);
    }
    if (level >= clamp) return Reply::Fail(kFail, "LevelOutOfRange");
    // Experience stops at the threshold of the highest allowed level; what goes beyond it is not
    // kept for a later grade.
    exp = std::min(std::min<std::int64_t>(exp + added, INT32_MAX), capExp);
    // The level is looked up from the total, so one request can pass several levels. It uses the
    // same lookup as the account rank, with the character's table.
    target = std::min(Rules::RankFromExp(expTable, exp), clamp);
  }
  // Bought levels cost the table's entry of each level passed; experience items one gold a point.
  std::int64_t gold = added;
  if (toTarget) {
    const auto price = Rules::CharacterLevelUpGold(
        Rules::IntList(content_.setting.value("characterLevelUpCurrencyTable", Json::array())), level, target);
    // The price is an optional value; without one the levels cannot be bought, and it must not be
    // read.
    if (!price) return Reply::Fail(kFail, "LevelOutOfRange");
    gold = *price;
  }
  if (!ChangeCurrency(s.account, path_, "gold", -gold, now))
    return Reply::Fail(kFail, "NotEnoughGold");
  info["level"] = target;
  info["exp"] = exp;
  SaveInfo(s.account, id, info);
  // Loaded again after the save, so the client gets the character as it is stored.
  return Reply::Ok({{"character", LoadItem(s.account, id)}, {"gold", Balance(s.account, "gold")}});
}

// Raises the grade by one against the cost listed for the current grade. The new grade is what
// LevelClamp reads in LevelUpCharacter, so the level cap follows from it; the level itself is left
// alone.
Reply Api::GradeUpCharacter(const Session& s, const Json& body, std::int64_t now) {
  std::string id;
  std::int64_t claimed = 0;
  if (!Str(body, "id", 64, id) || !Int(body, "grade", claimed)) return Reply::Fail(kBadRequest, "BadRequest");
  Json character = LoadItem(s.account, id);
  if (!character.is_object() || character["itemType"] != 11) return Reply::Fail(kFail, "NotOwned");
  Json info = character["info"].is_object() ? character["info"] : Json::object();
  const int grade = InfoInt(info, "grade");
  // The client sends the grade it believes the character has. After a step from 2 to 3, a repeat
  // of the same request still says 2 and is refused, so it does not pay for a second step.
  if (claimed != grade) return Reply::Fail(kFail, "GradeMismatch");
  const Json setting = content_.characters.value(std::to_string(character["subID"].get<std::int64_t>()), Json::object());
  const Json steps = setting.value("gradeUpInfo", Json::array());
  // Two limits apply: the clamp from the settings, which is 0 when missing and then blocks every
  // step, and the length of the cost list. The current grade is the index: with 3 steps, grades 0
  // to 2 can rise and grade 3 is at the maximum.
  if (grade >= content_.setting.value("characterGradeClamp", 0) || !steps.is_array() ||
      static_cast<size_t>(grade) >= steps.size())
    return Reply::Fail(kFail, "GradeAtMaximum");
  // A grade step is its cost: item id -> count, currencies included.
  if (!PayCost(s.account, path_, steps[static_cast<size_t>(grade)], now))
    return Reply::Fail(kFail, "NotEnoughMaterial");
  info["grade"] = grade + 1;
  SaveInfo(s.account, id, info);
  return Reply::Ok({{"character", LoadItem(s.account, id)}, {"gold", Balance(s.account, "gold")}});
}

// Raises the "break" count by one. The claimed count guards against repeats as in
// GradeUpCharacter, but the only limit is the length of the cost list; there is no clamp from the
// settings.
Reply Api::LimitBreakCharacter(const Session& s, const Json& body, std::int64_t now) {
  std::string id;
  std::int64_t claimed = 0;
  if (!Str(body, "id", 64, id) || !Int(body, "break", claimed)) return Reply::Fail(kBadRequest, "BadRequest");
  Json character = LoadItem(s.account, id);
  if (!character.is_object() || character["itemType"] != 11) return Reply::Fail(kFail, "NotOwned");
  Json info = character["info"].is_object() ? character["info"] : Json::object();
  const int level = InfoInt(info, "break");
  if (claimed != level) return Reply::Fail(kFail, "BreakMismatch");
  const Json setting = content_.characters.value(std::to_string(character["subID"].get<std::int64_t>()), Json::object());
  const Json steps = setting.value("breakLevelInfo", Json::array());
  if (!steps.is_array() || static_cast<size_t>(level) >= steps.size()) return Reply::Fail(kFail, "BreakAtMaximum");
  // Here a step is an object with its price under "cost", unlike a grade step, which is the price
  // itself. The gold below comes on top of it: 10,000 for the first break, 30,000 for the third.
  if (!PayCost(s.account, path_, steps[static_cast<size_t>(level)].value("cost", Json::object()), now))
    return Reply::Fail(kFail, "NotEnoughMaterial");
  // Each limit break also costs (current level + 1) x 10,000 gold.
  if (!ChangeCurrency(s.account, path_, "gold", -(std::int64_t{level} + 1) * 10000, now))
    return Reply::Fail(kFail, "NotEnoughGold");
  // `level` is the number of breaks so far, not the character's level.
  info["break"] = level + 1;
  SaveInfo(s.account, id, info);
  return Reply::Ok({{"character", LoadItem(s.account, id)}, {"gold", Balance(s.account, "gold")}});
}

// Replaces the account's whole equipped set with the list sent, so an empty or missing list clears
// it. The check of each piece comes before the single write, so a bad id leaves the old set in
// place.
Reply Api::EquipEquipment(const Session& s, const Json& body) {
  std::vector<std::string> ids;
  if (!IdList(body, "equipmentIDList", kMaxSlots, ids)) return Reply::Fail(kBadRequest, "BadRequest");
  Json list = Json::array(), equipped = Json::array();
  for (const std::string& id : ids) {
    // An empty id stands for an empty slot. It is kept in both lists so that the pieces after it
    // stay in their positions.
    if (id.empty()) {
      list.push_back(Json::object());
      equipped.push_back("");
      continue;
    }
    Json piece = LoadItem(s.account, id);
    if (!piece.is_object() || piece["itemType"] != 10) return Reply::Fail(kFail, "NotOwned");
    // The same piece cannot fill two slots; empty slots have already been handled above and may
    // repeat.
    if (std::find(equipped.begin(), equipped.end(), Json(id)) != equipped.end()) return Reply::Fail(kBadRequest, "BadRequest");
    list.push_back(piece);
    equipped.push_back(id);
  }
  // Stored as JSON text, which SellEquipment and LoadEquipment parse to see whether a piece is in
  // use.
  db_.Prepare("UPDATE accounts SET curr_equippings = ?2 WHERE id = ?1").Bind(1, s.account).Bind(2, equipped.dump()).Run();
  return Reply::Ok({{"equipmentList", list}});
}

// Goes over the list three times: to check the pieces, to price them and to delete them. Nothing
// is removed until the whole list has passed, so one bad id refuses the sale.
Reply Api::SellEquipment(const Session& s, const Json& body, std::int64_t now) {
  std::vector<std::string> ids;
  if (!IdList(body, "equipmentIDList", kMaxSold, ids) || ids.empty()) return Reply::Fail(kBadRequest, "BadRequest");
  auto equippedRow = db_.Prepare("SELECT curr_equippings FROM accounts WHERE id = ?1");
  equippedRow.Bind(1, s.account).Step();
  const Json equipped = Json::parse(equippedRow.Text(0), nullptr, false);
  for (size_t i = 0; i < ids.size(); ++i) {
    const Json piece = LoadItem(s.account, ids[i]);
    if (!piece.is_object() || piece["itemType"] != 10) return Reply::Fail(kFail, "NotOwned");
    // Looks only at the ids before this one. Without this a piece named twice would be priced
    // twice but deleted once.
    if (std::find(ids.begin(), ids.begin() + static_cast<long>(i), ids[i]) != ids.begin() + static_cast<long>(i))
      return Reply::Fail(kBadRequest, "BadRequest");
    if (equipped.is_array() && std::find(equipped.begin(), equipped.end(), Json(ids[i])) != equipped.end())
      return Reply::Fail(kFail, "Equipped");
  }
  // Each piece is worth the ash of its rarity (the nearest entry outside the table); without a
  // table, the flat amount of the ash item.
  const std::vector<int> rates = Rules::IntList(content_.setting.value("equipmentAshConvertRate", Json::array()));
  // The settings' ash item serves as a template: its quantity is the flat price when there is no
  // rate table, and is replaced by the total before it is credited.
  Json ash = content_.setting.value("equipmentSellAsh", Json::object());
  std::int64_t total = 0;
  for (const std::string& id : ids) {
    const Json piece = LoadItem(s.account, id);
    const int rarity = std::max(InfoInt(piece.is_object() ? piece["info"] : Json(), "rarity"), 1);
    // Rarity starts at 1 and the table at 0. With 4 rates, rarity 2 reads index 1, and rarity 6
    // would be index 5, so it is held at 3, the last entry.
    const std::int64_t each =
        rates.empty() ? ash.value("quantity", std::int64_t{0})
                      : std::max(rates[static_cast<size_t>(std::clamp(rarity - 1, 0, static_cast<int>(rates.size()) - 1))], 0);
    total = std::min<std::int64_t>(total + each, INT32_MAX);
  }
  // Deleting has to wait until the prices are summed, because the loop above loads each piece to
  // read its rarity.
  for (const std::string& id : ids)
    db_.Prepare("DELETE FROM inventory WHERE account_id = ?1 AND item_id = ?2").Bind(1, s.account).Bind(2, id).Run();
  ash["quantity"] = total;
  Credit(s.account, ash);
  return Reply::Ok({{"ashData", ash}, {"returnItem", Json::array()}});
}

}  // namespace Korvane::Server

namespace Korvane::Server {

namespace {

// The request's piece id, or empty when missing or not a short string.
std::string BodyId(const Json& body, const char* key) {
  std::string id;
  return Str(body, key, 64, id) ? id : std::string();
}

// Rarity starts at 1, so a piece without one counts as the lowest.
int RarityOf(const Json& info) { return std::max(InfoInt(info, "rarity"), 1); }

}  // namespace

// Returns the piece, or null if the account does not hold it or it is not equipment, and tells
// through `equipped` whether it is in use. The returned info is an object, so callers can read and
// edit it directly.
Json Api::LoadEquipment(const std::string& account, const std::string& id, bool& equipped) {
  equipped = false;
  Json piece = LoadItem(account, id);
  if (!piece.is_object() || piece["itemType"] != 10) return nullptr;
  if (!piece["info"].is_object()) piece["info"] = Json::object();
  auto set = db_.Prepare("SELECT curr_equippings FROM accounts WHERE id = ?1");
  set.Bind(1, account).Step();
  const Json current = Json::parse(set.Text(0), nullptr, false);
  // A piece can be in use in two places: the account's own set, looked up here, and the slots of a
  // character, searched below.
  equipped = current.is_array() && std::find(current.begin(), current.end(), Json(id)) != current.end();
  auto chars = db_.Prepare("SELECT info FROM inventory WHERE account_id = ?1 AND item_type = 11");
  chars.Bind(1, account);
  // Each character keeps its pieces in info under "equipment", as type to piece id. The search
  // ends with the first match and is skipped if the account's set already had the piece.
  while (!equipped && chars.Step()) {
    const Json slots = ParseInfo(chars.Text(0)).value("equipment", Json::object());
    for (const auto& [type, worn] : slots.items())
      if (worn == id) equipped = true;
  }
  return piece;
}

Reply Api::LevelUpEquipment(const Session& s, const Json& body, std::int64_t now, bool toTarget) {
  const std::string id = BodyId(body, "id");
  std::int64_t wanted = 0;
  std::vector<std::pair<std::string, std::int64_t>> materials;
  // BodyId gives an empty id for a missing or unusable one, so a single test covers both.
  if (id.empty() || (toTarget ? !Int(body, "targetLevel", wanted) : !Materials(body, materials)))
    return Reply::Fail(kBadRequest, "BadRequest");
  bool equipped = false;
  Json piece = LoadEquipment(s.account, id, equipped);
  if (!piece.is_object()) return Reply::Fail(kFail, "NotOwned");
  // The kind is the content entry for the piece's sub id. An unknown one becomes an empty object,
  // so its fields read as their defaults.
  const Json kind = content_.equipment.value(std::to_string(piece.value("subID", std::int64_t{0})), Json::object());
  Json info = piece["info"];
  const int level = std::max(InfoInt(info, "level"), 1);
  // The cap is indexed by the rarity itself, as the client reads it.
  const int clamp = Rules::LevelClamp(content_.setting, RarityOf(info), "equipmentLevelClamp");
  const std::vector<int> expTable = Rules::IntList(content_.setting.value("equipmentLevelExpTable", Json::array()));
  const Json expOf = content_.setting.value("reinforceStoneExp", Json::object());
  // As for characters, experience counts from at least the threshold of the stored level.
  std::int64_t exp = std::max<std::int64_t>(InfoInt(info, "exp"), Rules::ExpOfLevel(expTable, level));
  int target = level;
  Json data = Json::object();
  std::int64_t gold = 0;
  if (toTarget) {
    // Level by level: each level's count of the kind's level-up material and its gold, from the
    // settings' tables, as the client prices it; the experience follows the level.
    if (wanted <= level || wanted > clamp) return Reply::Fail(kFail, "LevelOutOfRange");
    const std::string material = kind.value("levelUpMaterial", std::string());
    // A kind with no material, or with "9_0", cannot be levelled to a target; the request is
    // refused before a price is worked out.
    if (material.empty() || material == "9_0") return Reply::Fail(kFail, "NoLevelUpMaterial");
    target = static_cast<int>(wanted);
    const std::int64_t units = Rules::LevelStepCost(
        Rules::IntList(content_.setting.value("equipmentLevelUpTableMaterial", Json::array())), level, target);
    gold = Rules::LevelStepCost(Rules::IntList(content_.setting.value("equipmentLevelUpTableCurrency", Json::array())), level, target);
    // The price may contain no material at all, and then the inventory is left alone and gold is
    // the whole price.
    if (units > 0 && !TakeItem(s.account, material, units)) return Reply::Fail(kFail, "NotEnoughMaterial");
    // Takes the higher value so that experience already above the target's threshold is not lost.
    exp = std::max(exp, Rules::ExpOfLevel(expTable, target));
    data["MatRemoveAmount"] = units;
  } else {
    // Checked before the loop, so a piece at its cap does not use up materials.
    if (level >= clamp) return Reply::Fail(kFail, "LevelOutOfRange");
    for (const auto& [material, count] : materials) {
      auto per = expOf.find(material);
      if (per == expOf.end() || !per->is_number_integer()) return Reply::Fail(kBadRequest, "BadRequest");
      if (!TakeItem(s.account, material, count)) return Reply::Fail(kFail, "NotEnoughMaterial");
      // Each material adds its count times its reinforceStoneExp value: 4 stones worth 50 add 200.
      // The sum stops at the 32-bit maximum.
      exp = std::min<std::int64_t>(exp + count * std::max<std::int64_t>(per->get<std::int64_t>(), 0), INT32_MAX);
    }
    // Held at the threshold of the highest level; the rest of the experience is dropped.
    exp = std::min(exp, Rules::ExpOfLevel(expTable, clamp));
    target = std::min(Rules::RankFromExp(expTable, exp), clamp);
    // Note the setting's name: equipmentLevelUpCurrencyTable prices levels gained with materials,
    // while equipmentLevelUpTableCurrency prices levels bought as a target. They are read by
    // different rules and are not interchangeable.
    gold = Rules::LevelUpGold(Rules::IntList(content_.setting.value("equipmentLevelUpCurrencyTable", Json::array())), level, target);
  }
  // Both modes arrive here with their gold price, and the new level and experience are saved only
  // after it is paid.
  if (!ChangeCurrency(s.account, path_, "gold", -gold, now))
    return Reply::Fail(kFail, "NotEnoughGold");
  info["level"] = target;
  info["exp"] = exp;
  SaveInfo(s.account, id, info);
  data["eq"] = LoadItem(s.account, id);
  data["gold"] = Balance(s.account, "gold");
  return Reply::Ok(std::move(data));
}

// Follows GradeUpCharacter, with the steps taken from the equipment content and the limit from
// equipmentGradeClamp. The piece may be in use: `equipped` is filled in but does not block the
// step.
Reply Api::GradeUpEquipment(const Session& s, const Json& body, std::int64_t now) {
  const std::string id = BodyId(body, "id");
  std::int64_t claimed = 0;
  if (id.empty() || !Int(body, "grade", claimed)) return Reply::Fail(kBadRequest, "BadRequest");
  bool equipped = false;
  Json piece = LoadEquipment(s.account, id, equipped);
  if (!piece.is_object()) return Reply::Fail(kFail, "NotOwned");
  Json info = piece["info"];
  const int grade = InfoInt(info, "grade");
  // As with characters, a claimed grade that is out of date is refused, which stops a repeated
  // request from buying the next step too.
  if (claimed != grade) return Reply::Fail(kFail, "GradeMismatch");
  const Json kind = content_.equipment.value(std::to_string(piece.value("subID", std::int64_t{0})), Json::object());
  const Json steps = kind.value("gradeUpInfo", Json::array());
  if (grade >= content_.setting.value("equipmentGradeClamp", 0) || !steps.is_array() ||
      static_cast<size_t>(grade) >= steps.size())
    return Reply::Fail(kFail, "GradeAtMaximum");
  if (!PayCost(s.account, path_, steps[static_cast<size_t>(grade)], now))
    return Reply::Fail(kFail, "NotEnoughMaterial");
  info["grade"] = grade + 1;
  SaveInfo(s.account, id, info);
  return Reply::Ok({{"eq", LoadItem(s.account, id)}, {"gold", Balance(s.account, "gold")}});
}

// Raises the piece's "break" count by one at the price of its step and of a second copy, which is
// deleted.
Reply Api::LimitBreakEquipment(const Session& s, const Json& body, std::int64_t now) {
  const std::string id = BodyId(body, "id"), consumeId = BodyId(body, "consumeID");
  // A piece cannot be its own copy; otherwise it would be deleted by its own limit break.
  if (id.empty() || consumeId.empty() || id == consumeId) return Reply::Fail(kBadRequest, "BadRequest");
  bool equipped = false, consumedEquipped = false;
  Json piece = LoadEquipment(s.account, id, equipped);
  const Json consumed = LoadEquipment(s.account, consumeId, consumedEquipped);
  if (!piece.is_object() || !consumed.is_object()) return Reply::Fail(kFail, "NotOwned");
  // Only the copy has to be free, since deleting a piece in use would leave its id behind in a
  // slot. The piece being improved may be worn.
  if (consumedEquipped) return Reply::Fail(kFail, "Equipped");
  // A copy is a piece with the same sub id; its level, grade and rarity do not matter.
  if (consumed["subID"] != piece["subID"]) return Reply::Fail(kFail, "NotACopy");
  Json info = piece["info"];
  const int level = InfoInt(info, "break");
  const Json kind = content_.equipment.value(std::to_string(piece.value("subID", std::int64_t{0})), Json::object());
  const Json steps = kind.value("breakLevelInfo", Json::array());
  if (!steps.is_array() || static_cast<size_t>(level) >= steps.size()) return Reply::Fail(kFail, "BreakAtMaximum");
  if (!PayCost(s.account, path_, steps[static_cast<size_t>(level)].value("cost", Json::object()), now))
    return Reply::Fail(kFail, "NotEnoughMaterial");
  // The copy goes after the price is paid, so a refused payment does not cost it.
  db_.Prepare("DELETE FROM inventory WHERE account_id = ?1 AND item_id = ?2").Bind(1, s.account).Bind(2, consumeId).Run();
  info["break"] = level + 1;
  SaveInfo(s.account, id, info);
  return Reply::Ok({{"eq", LoadItem(s.account, id)}, {"gold", Balance(s.account, "gold")}});
}

// Raises a piece's rarity by one by spending other pieces. The order matters: check every spent
// piece, work out the refund while their rows still exist, delete them, then save the new rarity
// and credit the refund.
Reply Api::AwakeEquipment(const Session& s, const Json& body, std::int64_t now) {
  const std::string id = BodyId(body, "id");
  std::vector<std::string> spent;
  if (id.empty() || !IdList(body, "consumeEquipmentIDList", 8, spent)) return Reply::Fail(kBadRequest, "BadRequest");
  bool equipped = false;
  Json piece = LoadEquipment(s.account, id, equipped);
  if (!piece.is_object()) return Reply::Fail(kFail, "NotOwned");
  Json info = piece["info"];
  const int rarity = RarityOf(info);
  // The rule depends on the current rarity and says how many pieces are spent, which rarity they
  // must have, and whether they must be copies or just share the type.
  const Rules::AwakeRule rule = Rules::AwakeRuleOf(rarity);
  if (static_cast<int>(spent.size()) != rule.count) return Reply::Fail(kFail, "WrongMaterialCount");
  const Json kind = content_.equipment.value(std::to_string(piece.value("subID", std::int64_t{0})), Json::object());
  for (size_t i = 0; i < spent.size(); ++i) {
    // Refuses the piece itself and an id named earlier in the list, so one piece cannot stand in
    // for two.
    if (spent[i] == id || std::find(spent.begin(), spent.begin() + static_cast<long>(i), spent[i]) != spent.begin() + static_cast<long>(i))
      return Reply::Fail(kBadRequest, "BadRequest");
    bool spentEquipped = false;
    const Json other = LoadEquipment(s.account, spent[i], spentEquipped);
    if (!other.is_object()) return Reply::Fail(kFail, "NotOwned");
    if (spentEquipped) return Reply::Fail(kFail, "Equipped");
    const Json otherKind = content_.equipment.value(std::to_string(other.value("subID", std::int64_t{0})), Json::object());
    const bool sameKind = other["subID"] == piece["subID"];
    // The defaults differ on purpose of the comparison: two kinds that both lack a type give -1
    // and -2 and so do not count as the same type.
    const bool sameType = otherKind.value("type", -1) == kind.value("type", -2);
    if (RarityOf(other["info"]) != rule.rarity || !(rule.copies ? sameKind : sameType))
      return Reply::Fail(kFail, "WrongMaterial");
  }
  // An awakening itself costs no gold (the client's price reads 0).
  // Part of the levelling of the spent pieces comes back: their level-up material and gold. The
  // answer carries one material, so pieces levelled with another give back their gold only.
  const std::vector<int> matTable = Rules::IntList(content_.setting.value("equipmentLevelUpTableMaterial", Json::array()));
  const std::vector<int> goldTable = Rules::IntList(content_.setting.value("equipmentLevelUpTableCurrency", Json::array()));
  // The return rates default to 0 when the settings lack them.
  const double matRate = content_.setting.value("equipmentAwakeReturn_Mat", 0.0);
  const double goldRate = content_.setting.value("equipmentAwakeReturn_Gold", 0.0);
  std::string material;
  std::int64_t materialBack = 0, goldBack = 0;
  for (const std::string& other : spent) {
    bool unused = false;
    // This `piece` is the spent one and hides the outer `piece` that is being awakened. Its
    // equipped flag was already checked in the loop above.
    const Json piece = LoadEquipment(s.account, other, unused);
    const int pieceLevel = std::max(InfoInt(piece["info"], "level"), 1);
    const Json pieceKind = content_.equipment.value(std::to_string(piece.value("subID", std::int64_t{0})), Json::object());
    const std::string pieceMaterial = pieceKind.value("levelUpMaterial", std::string());
    // Added before the test on the material, so a piece gives its gold back even if its material
    // is left out.
    goldBack += Rules::LevelRefund(goldTable, goldRate, pieceLevel);
    const std::int64_t back = Rules::LevelRefund(matTable, matRate, pieceLevel);
    if (back <= 0 || pieceMaterial.empty()) continue;
    // The first piece with a material refund decides which material is returned. Refunds of 3 A, 2
    // B and 4 A give back 7 A, and the 2 B are dropped.
    if (material.empty()) material = pieceMaterial;
    if (pieceMaterial == material) materialBack += back;
  }
  for (const std::string& other : spent)
    db_.Prepare("DELETE FROM inventory WHERE account_id = ?1 AND item_id = ?2").Bind(1, s.account).Bind(2, other).Run();
  info["rarity"] = rarity + 1;
  SaveInfo(s.account, id, info);
  // When there is nothing to give back the amount is 0, which succeeds without a ledger row.
  ChangeCurrency(s.account, path_, "gold", goldBack, now);
  Json data = {{"eq", LoadItem(s.account, id)}};
  // The material's id is its item type and sub id joined by "_".
  const size_t cut = material.find('_');
  int type = 0, sub = 0;
  // Each half has to be used up by the number: "5_3" gives type 5 and sub id 3, while "5_3x" is
  // not readable. An empty first half leaves the type at 0, which the test on `type` below
  // refuses.
  const bool readable = cut != std::string::npos &&
                        std::from_chars(material.data(), material.data() + cut, type).ptr == material.data() + cut &&
                        std::from_chars(material.data() + cut + 1, material.data() + material.size(), sub).ptr ==
                            material.data() + material.size();
  if (materialBack > 0 && readable && type > 0) {
    // The quantity is held at the 32-bit maximum, and the same object is credited and sent as
    // returnMatData, so the client is shown what was granted. Without a material refund the field
    // is missing from the reply.
    const Json item = {{"id", material},
                       {"itemType", type},
                       {"subID", sub},
                       {"quantity", std::min<std::int64_t>(materialBack, INT32_MAX)},
                       {"rarity", 1}};
    Credit(s.account, item);
    data["returnMatData"] = item;
  }
  data["gold"] = Balance(s.account, "gold");
  return Reply::Ok(std::move(data));
}

// Puts pieces into a character's slots and takes them off other characters, so a piece is worn by
// one character at a time. The reply lists the pieces and each changed character.
Reply Api::EquipCharacter(const Session& s, const Json& body) {
  const std::string characterId = BodyId(body, "characterID");
  std::vector<std::string> ids;
  if (characterId.empty() || !IdList(body, "equipmentIDList", kMaxSlots, ids)) return Reply::Fail(kBadRequest, "BadRequest");
  std::vector<std::int64_t> emptyTypes;
  if (!IntList(body, "emptyTypeList", kMaxSlots, emptyTypes, Need::Optional)) return Reply::Fail(kBadRequest, "BadRequest");
  Json character = LoadItem(s.account, characterId);
  if (!character.is_object() || character["itemType"] != 11) return Reply::Fail(kFail, "NotOwned");
  Json info = character["info"].is_object() ? character["info"] : Json::object();
  // Maps an equipment type, written as text, to the id of the piece worn there. Edits are made to
  // this copy and saved once, after the loop.
  Json slots = info.value("equipment", Json::object());
  Json pieces = Json::array(), characters = Json::array();
  for (const std::string& id : ids) {
    Json piece = LoadItem(s.account, id);
    if (!piece.is_object() || piece["itemType"] != 10) return Reply::Fail(kFail, "NotOwned");
    const Json kind = content_.equipment.value(std::to_string(piece.value("subID", std::int64_t{0})), Json::object());
    // The slot follows from the piece's kind in the content; the client does not choose it.
    const std::string type = std::to_string(kind.value("type", 0));
    if (slots.contains(type) && slots[type] != id) return Reply::Fail(kBadRequest, "BadRequest");  // two for one slot
    // A piece worn by another character moves here.
    auto others = db_.Prepare("SELECT item_id, info FROM inventory WHERE account_id = ?1 AND item_type = 11 AND item_id != ?2");
    others.Bind(1, s.account).Bind(2, characterId);
    // Changes are collected first and saved after the scan, so the inventory table is not written
    // while the query over it is still being stepped.
    std::vector<std::pair<std::string, Json>> changed;
    while (others.Step()) {
      Json otherInfo = ParseInfo(others.Text(1));
      Json otherSlots = otherInfo.value("equipment", Json::object());
      bool wore = false;
      for (auto it = otherSlots.begin(); it != otherSlots.end();)
        if (*it == id) {
          // erase() returns the iterator after the removed entry, so the loop moves on by itself
          // in this branch; another ++ would skip an entry.
          it = otherSlots.erase(it);
          wore = true;
        } else {
          ++it;
        }
      if (wore) {
        otherInfo["equipment"] = otherSlots;
        changed.emplace_back(others.Text(0), otherInfo);
      }
    }
    for (auto& [otherId, otherInfo] : changed) {
      SaveInfo(s.account, otherId, otherInfo);
      // Sent back so that the client also sees the slot emptied on the other character. One that
      // loses two pieces appears twice, the later entry being the current one.
      characters.push_back(LoadItem(s.account, otherId));
    }
    slots[type] = id;
    pieces.push_back(piece);
  }
  // Emptied after the pieces are placed, so a type named in both lists ends up empty. Erasing a
  // type that holds nothing changes nothing.
  for (std::int64_t t : emptyTypes) slots.erase(std::to_string(t));
  info["equipment"] = slots;
  SaveInfo(s.account, characterId, info);
  // The character itself comes last, loaded after its save.
  characters.push_back(LoadItem(s.account, characterId));
  return Reply::Ok({{"equipmentList", pieces}, {"characterList", characters}});
}

}  // namespace Korvane::Server
