// Stamina recoveries, the gift box, the ad stone reward, team sets and their skill trees,
// and the small requests no screen sends.
#include <algorithm>
#include <climits>
#include <map>

#include "server/Api.h"
#include "server/GameRules.h"

namespace Korvane::Server {

namespace {
// Checked before the multiplication in RecoverStamina, so one request's recovered points stay at
// most 99 times the item's value.
constexpr std::int64_t kMaxUseCount = 99;
// The longest node list SetTeamSkillTree accepts; a longer one is refused as malformed before the
// stored tree is read.
constexpr size_t kMaxSkillNodes = 256;
}  // namespace

// kind: "Ad", "Stone", "Gem" or "Item". The ad and stone recoveries share the daily ad allowance.
Reply Api::RecoverStamina(const Session& s, const std::string& kind, const Json& body, std::int64_t now) {
  // Stamina is stored as seconds, not points: with 300 seconds per point, recovering 20 points
  // adds 6000. A negative setting counts as 0.
  const std::int64_t perPoint = std::max(SettingInt("staminaRecoverSecond", 0), 0);
  std::int64_t points = SettingInt("staminaRecoverValue", 0);
  Json data = Json::object();
  if (kind == "Ad" || kind == "Stone") {
    // The allowance is used up before the stone is charged and the overflow limit is checked. A
    // refusal further down therefore relies on the caller's transaction rolling back, as do the
    // charges in the other branches.
    if (!UseAllowance(s.account, "staminaAd", SettingInt("staminaAdRecoverCount", 0), now))
      return Reply::Fail(kFail, "NoRecoveryLeft");
    if (kind == "Stone") {
      if (!ChangeCurrency(s.account, path_, "stone", -std::max(SettingInt("staminaRecoverStoneCost", 0), 0), now))
        return Reply::Fail(kFail, "NotEnoughStone");
      data["stone"] = Balance(s.account, "stone");
    }
  } else if (kind == "Gem") {
    // The price rises with the recoveries bought today, the list's last entry repeating.
    const std::vector<int> prices = Rules::IntList(content_.setting.value("staminaRecoverGemCost", Json::array()));
    // An empty list has to stop here: the index below would otherwise become -1.
    if (prices.empty()) return Reply::Fail(kFail, "NotAvailable");
    const std::int64_t bought = AllowanceUsed(s.account, "staminaGem", now);
    // With prices 50, 100, 200, the first recovery of the day costs 50 and the second 100; after
    // five, min(5, 2) picks index 2, so it costs 200.
    const int price = prices[static_cast<size_t>(std::min<std::int64_t>(bought, static_cast<std::int64_t>(prices.size()) - 1))];
    // Counted only so that the next price rises; the huge limit means the day's count does not
    // refuse a purchase. The count is read above, before this adds one, so the first purchase gets
    // the first price.
    UseAllowance(s.account, "staminaGem", INT32_MAX, now);
    if (!ChangeCurrency(s.account, path_, "gem_paid", -std::max(price, 0), now))
      return Reply::Fail(kFail, "NotEnoughGem");
    data["gemP"] = Balance(s.account, "gem_paid");
    data["gemF"] = Balance(s.account, "gem_free");
  } else if (kind == "Item") {
    auto id = body.find("itemID");
    auto count = body.find("useCount");
    if (id == body.end() || !id->is_string() || count == body.end() || !count->is_number_integer())
      return Reply::Fail(kBadRequest, "BadRequest");
    const std::int64_t n = count->get<std::int64_t>();
    if (n < 1 || n > kMaxUseCount) return Reply::Fail(kBadRequest, "BadRequest");
    const Json item = LoadItem(s.account, id->get<std::string>());
    // LoadItem answers null for an item the account does not own, so the object test must come
    // before the type is read. An owned item of another type gets the same refusal.
    if (!item.is_object() || item["itemType"] != 13) return Reply::Fail(kFail, "NotOwned");
    if (!TakeItem(s.account, id->get<std::string>(), n)) return Reply::Fail(kFail, "NotEnoughItem");
    // Replaces the default points: three items worth 10 each give 30.
    points = n * SettingInt("staminaRecoverItemValue", 0);
    data["usedItem"] = {{"id", item["id"]}, {"itemType", 13}, {"subID", item["subID"]}, {"quantity", n}};
  } else {
    return Reply::Fail(kBadRequest, "BadRequest");
  }
  // Runs after payment and before the addition, so the points go on top of the stamina regenerated
  // up to now rather than an outdated stored value.
  StaminaState st = RefreshStamina(s.account, now);
  // The limit is set in points and compared in seconds: 200 points at 300 seconds are 60000. From
  // 57000, ten points land exactly on 60000 and pass; eleven are refused whole, not cut down to
  // fit.
  const std::int64_t limit = static_cast<std::int64_t>(SettingInt("staminaOverflowLimit", 0)) * perPoint;
  if (st.seconds + points * perPoint > limit) return Reply::Fail(kFail, "StaminaOverflow");
  st.seconds += points * perPoint;
  // Writes the seconds alone; RefreshStamina has already stored the time that goes with them.
  db_.Prepare("UPDATE accounts SET stamina = ?2 WHERE id = ?1").Bind(1, s.account).Bind(2, st.seconds).Run();
  data["stamina"] = st.seconds;
  data["lastStaminaTime"] = st.lastTime;
  return Reply::Ok(std::move(data));
}

// The account's rows hold just gift ids; the contents come from the server's gift file. An id with
// no definition there is left out, and a gift without "expire" does not run out.
Reply Api::GetGiftList(const Session& s, std::int64_t now) {
  Json list = Json::array();
  auto g = db_.Prepare("SELECT gift_id FROM gifts WHERE account_id = ?1 ORDER BY gift_id");
  g.Bind(1, s.account);
  while (g.Step()) {
    const std::string id = g.Text(0);
    for (const Json& gift : content_.gifts)
      if (gift.value("id", std::string()) == id && gift.value("expire", INT64_MAX) > now) list.push_back(gift);
  }
  return Reply::Ok({{"gifts", list}});
}

// Each open gift is claimed once: it leaves the box in the transaction that credits it.
Reply Api::ClaimGifts(const Session& s, const Json& body, bool all, std::int64_t now) {
  // The ids are gathered before any gift is deleted, so the deletes below do not alter a list
  // still being read.
  std::vector<std::string> ids;
  if (all) {
    auto g = db_.Prepare("SELECT gift_id FROM gifts WHERE account_id = ?1 ORDER BY gift_id");
    g.Bind(1, s.account);
    while (g.Step()) ids.push_back(g.Text(0));
  } else {
    auto it = body.find("giftID");
    if (it == body.end() || !it->is_string() || it->get<std::string>().size() > 64) return Reply::Fail(kBadRequest, "BadRequest");
    // Having a gift defined in the content is not enough: this row is what entitles the account to
    // it. Once claimed the row is gone, so a repeated request gets NoSuchGift.
    auto own = db_.Prepare("SELECT 1 FROM gifts WHERE account_id = ?1 AND gift_id = ?2");
    if (!own.Bind(1, s.account).Bind(2, it->get<std::string>()).Step()) return Reply::Fail(kFail, "NoSuchGift");
    ids.push_back(it->get<std::string>());
  }
  Json items = Json::array();
  for (const std::string& id : ids) {
    const Json* found = nullptr;
    for (const Json& gift : content_.gifts)
      if (gift.value("id", std::string()) == id) found = &gift;
    // A gift whose "expire" equals now has already run out, matching the test in GetGiftList. A
    // single claim is refused, while claiming all skips the gift and leaves its row in place.
    if (!found || found->value("expire", INT64_MAX) <= now) {
      if (!all) return Reply::Fail(kFail, "GiftExpired");
      continue;
    }
    for (const Json& item : found->value("item", Json::array())) {
      Credit(s.account, item);
      items.push_back(item);
    }
    db_.Prepare("DELETE FROM gifts WHERE account_id = ?1 AND gift_id = ?2").Bind(1, s.account).Bind(2, id).Run();
  }
  // Read again after the deletes, so the answer lists what is still in the box, including expired
  // gifts that were skipped.
  Json open = Json::array();
  auto g = db_.Prepare("SELECT gift_id FROM gifts WHERE account_id = ?1 ORDER BY gift_id");
  g.Bind(1, s.account);
  while (g.Step()) open.push_back(g.Text(0));
  return Reply::Ok({{"itemData", items}, {"giftList", open}});
}

// Two gates must both be open: the stored time of the next reward and the daily count. With
// `check` set, the request reports whether a reward is available and changes nothing.
Reply Api::WatchAdGetStone(const Session& s, bool check, std::int64_t now) {
  auto t = db_.Prepare("SELECT value FROM server_state WHERE key = ?1");
  const std::string key = "nextAdStone:" + s.account;
  std::int64_t next = 0;
  // The leading "0" makes an empty stored text parse as 0, where stoll would throw; it does not
  // alter other numbers, since stoll reads base 10 by default.
  if (t.Bind(1, key).Step()) next = std::stoll("0" + t.Text(0));
  const std::int64_t used = AllowanceUsed(s.account, "watchAdStone", now);
  const std::int64_t limit = SettingInt("watchAdGetStoneCount", 0);
  if (now < next || used >= limit) return Reply::Fail(kFail, "NotAvailable");
  if (check) return Reply::Ok();
  // The result can be ignored because `used` was found below `limit` just above.
  UseAllowance(s.account, "watchAdStone", limit, now);
  // With a gap of 600, a reward at 1000 sets 1600: a request at 1599 is refused, one at 1600
  // passes.
  next = now + std::max(SettingInt("watchAdGetStoneGap", 0), 0);
  db_.Prepare("INSERT INTO server_state(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value")
      .Bind(1, key).Bind(2, std::to_string(next))
      .Run();
  ChangeCurrency(s.account, path_, "stone", std::max(SettingInt("watchAdGetStoneValue", 0), 0), now);
  // `used` was read before this reward was counted, hence the added one.
  return Reply::Ok({{"nextTime", next}, {"watchCount", used + 1}, {"stone", Balance(s.account, "stone")}});
}

Reply Api::AddTestGem(const Session& s, std::int64_t now) {
  // Gems are granted here only when the server's options turn test grants on.
  if (!options_.testGrants) return Reply::Fail(kFail, "NotAvailable");
  ChangeCurrency(s.account, path_, "gem_paid", 1000, now);
  return Reply::Ok({{"total", Balance(s.account, "gem_paid") + Balance(s.account, "gem_free")}});
}

Json Api::TeamSets(const std::string& account) {
  auto a = db_.Prepare("SELECT team_set FROM accounts WHERE id = ?1");
  a.Bind(1, account).Step();
  // Parsing without exceptions yields a discarded value for malformed text, which is not an
  // object, so callers get an empty set of teams they can index straight away.
  Json sets = Json::parse(a.Text(0), nullptr, false);
  return sets.is_object() ? sets : Json::object();
}

Reply Api::SetTeam(const Session& s, const Json& body) {
  auto slot = body.find("slotID");
  auto ids = body.find("idObj");
  if (slot == body.end() || !slot->is_string() || slot->get<std::string>().size() > 8 || ids == body.end() ||
      !ids->is_object() || ids->size() > 3)
    return Reply::Fail(kBadRequest, "BadRequest");
  // Built from scratch, so a position missing from the request, or sent with an empty id, ends up
  // vacant. Nothing is written until all ids pass, so a refusal midway leaves the stored team as
  // it was.
  Json member = Json::object();
  std::vector<std::string> seen;
  for (const auto& [position, id] : ids->items()) {
    if ((position != "0" && position != "1" && position != "2") || !id.is_string()) return Reply::Fail(kBadRequest, "BadRequest");
    const std::string cid = id.get<std::string>();
    if (cid.empty()) continue;
    const Json c = LoadItem(s.account, cid);
    // Requires an owned item of type 11 that no earlier position used; a character placed twice
    // gets the same NotOwned answer.
    if (!c.is_object() || c["itemType"] != 11 || std::find(seen.begin(), seen.end(), cid) != seen.end())
      return Reply::Fail(kFail, "NotOwned");
    seen.push_back(cid);
    member[position] = cid;
  }
  Json sets = TeamSets(s.account);
  // An existing team keeps its skill tree when its members change. A slot used for the first time
  // starts with an empty tree, and this is what lets SetTeamSkillTree find it later.
  Json team = sets.value(slot->get<std::string>(), Json{{"skillTree", Json::array()}});
  team["member"] = member;
  sets[slot->get<std::string>()] = team;
  db_.Prepare("UPDATE accounts SET team_set = ?2 WHERE id = ?1").Bind(1, s.account).Bind(2, sets.dump()).Run();
  return Reply::Ok({{"team", team}});
}

// The tree follows the team skill tree's rules as the player's rank stands (ranks, one point per
// rank, parents, exclusive groups, levels), whatever the client sends; the price is the server's:
// the gold cost (`pointCost`) of the levels added to the stored list. Another price is refused.
Reply Api::SetTeamSkillTree(const Session& s, const Json& body, std::int64_t now) {
  std::string slot;
  std::vector<std::int64_t> wanted;
  std::int64_t price = 0;
  if (!Str(body, "slotID", 8, slot) || !IntList(body, "skillTree", kMaxSkillNodes, wanted) || !Int(body, "price", price))
    return Reply::Fail(kBadRequest, "BadRequest");
  Json sets = TeamSets(s.account);
  if (!sets.contains(slot)) return Reply::Fail(kFail, "NoSuchTeam");
  Json team = sets[slot];
  std::vector<std::int64_t> stored;
  const Json storedTree = team.value("skillTree", Json::array());
  // Entries that are not integers are dropped, so the rule check compares plain node ids.
  if (storedTree.is_array())
    for (const Json& id : storedTree)
      if (id.is_number_integer()) stored.push_back(id.get<std::int64_t>());
  auto a = db_.Prepare("SELECT rank FROM accounts WHERE id = ?1");
  a.Bind(1, s.account).Step();
  std::int64_t points = 0;
  // Besides the verdict, this fills `points`, which becomes the gold price below.
  switch (Rules::CheckSkillTree(content_.skillTree, stored, wanted, a.Int(0), points)) {
    case Rules::Pick::CanPick: break;
    case Rules::Pick::ExceedsRank: return Reply::Fail(kFail, "RankTooLow");
    case Rules::Pick::NoParentPicked: return Reply::Fail(kFail, "NoParentPicked");
    case Rules::Pick::Exclusive: return Reply::Fail(kFail, "ExclusiveInGroup");
    case Rules::Pick::Complete: return Reply::Fail(kFail, "MaxLevelReached");
    case Rules::Pick::Removed: return Reply::Fail(kFail, "NodeRemoved");  // only a reset takes nodes away
    case Rules::Pick::NoSuchNode: return Reply::Fail(kFail, "NoSuchNode");
    case Rules::Pick::NoPoints: return Reply::Fail(kFail, "NotEnoughPoints");
  }
  const std::int64_t gold = points;
  // Compared before any gold is taken, so the player is not charged an amount other than the one
  // the client sent.
  if (price != gold) return Reply::Fail(kFail, "WrongPrice");
  if (!ChangeCurrency(s.account, path_, "gold", -gold, now)) return Reply::Fail(kFail, "NotEnoughGold");
  // The request carries the whole tree, not just the additions, so it replaces the stored list.
  team["skillTree"] = wanted;
  sets[slot] = team;
  db_.Prepare("UPDATE accounts SET team_set = ?2 WHERE id = ?1").Bind(1, s.account).Bind(2, sets.dump()).Run();
  return Reply::Ok({{"team", team}, {"gold", Balance(s.account, "gold")}});
}

Reply Api::ResetTeamSkillTree(const Session& s, const Json& body, std::int64_t now) {
  auto slot = body.find("slotID");
  if (slot == body.end() || !slot->is_string()) return Reply::Fail(kBadRequest, "BadRequest");
  Json sets = TeamSets(s.account);
  // Tested before the charge, so naming an unknown slot costs no stone.
  if (!sets.contains(slot->get<std::string>())) return Reply::Fail(kFail, "NoSuchTeam");
  if (!ChangeCurrency(s.account, path_, "stone", -std::max(SettingInt("teamSkillTreeResetCost_Stone", 0), 0), now))
    return Reply::Fail(kFail, "NotEnoughStone");
  Json team = sets[slot->get<std::string>()];
  // Just the tree is emptied; the members stay, and the gold spent on nodes is not returned. The
  // next SetTeamSkillTree compares against an empty list and so prices all the nodes it is sent.
  team["skillTree"] = Json::array();
  sets[slot->get<std::string>()] = team;
  db_.Prepare("UPDATE accounts SET team_set = ?2 WHERE id = ?1").Bind(1, s.account).Bind(2, sets.dump()).Run();
  return Reply::Ok({{"team", team}, {"stone", Balance(s.account, "stone")}});
}

}  // namespace Korvane::Server

namespace Korvane::Server {

Reply Api::ClaimItemContainer(const Session& s, const Json& body) {
  // The "?" stays when the pick carries no id. An entry without an id reads as empty text, so the
  // two do not match by accident.
  std::string id, pickId = "?";
  const Json* pick = nullptr;
  if (!Str(body, "itemID", 64, id) || !Object(body, "pick", pick, Need::Optional) ||
      (pick && !Str(*pick, "id", 64, pickId, Need::Optional)))
    return Reply::Fail(kBadRequest, "BadRequest");
  const Json container = LoadItem(s.account, id);
  if (!container.is_object() || container["itemType"] != 17) return Reply::Fail(kFail, "NotOwned");
  // The contents travel in the info text.
  Json info = container["info"];
  // The info may be an object or its JSON text; text that fails to parse ends in the
  // EmptyContainer refusal below.
  if (info.is_string()) info = Json::parse(info.get<std::string>(), nullptr, false);
  if (!info.is_object()) return Reply::Fail(kFail, "EmptyContainer");
  const Json contents = info.value("item", Json::array());
  if (!contents.is_array() || contents.empty()) return Reply::Fail(kFail, "EmptyContainer");
  Json added = Json::array();
  // A container that does not say otherwise allows one pick; "pickOne" must be false for all its
  // contents to be given.
  if (info.value("pickOne", true)) {
    // The pick names an entry of the container; what is credited is the container's own entry.
    if (!pick) return Reply::Fail(kBadRequest, "BadRequest");
    for (const Json& entry : contents)
      if (entry.is_object() && entry.value("id", std::string()) == pickId) {
        added.push_back(entry);
        // Stops at the first match, so two entries sharing an id still give one item.
        break;
      }
    if (added.empty()) return Reply::Fail(kFail, "NotInContainer");
  } else {
    added = contents;
  }
  // The container is removed before its contents are credited, and the count of changed rows
  // confirms it was there; without that check contents could be credited with no container used
  // up.
  db_.Prepare("DELETE FROM inventory WHERE account_id = ?1 AND item_id = ?2").Bind(1, s.account).Bind(2, id).Run();
  if (db_.Changes() == 0) return Reply::Fail(kFail, "NotOwned");
  for (const Json& item : added) Credit(s.account, item);
  return Reply::Ok({{"addedItem", added}});
}

}  // namespace Korvane::Server
