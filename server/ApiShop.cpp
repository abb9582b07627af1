// Gacha draws and the shop: banners, bundles and exchanges bought with in-game currency, and
// store purchases granted against a receipt signed with the key the server holds.
#include <algorithm>
#include <random>

#include "server/Api.h"
#include "server/Crypto.h"
#include "server/GameRules.h"

namespace Korvane::Server {

namespace {

// Upper bound on the count of one exchange request. PurchaseOffer accepts 1 to 99 and refuses
// anything else before it looks up the offer.
constexpr std::int64_t kMaxExchangeCount = 99;
constexpr size_t kMaxReceipt = 4096;

// The window includes its start and excludes its end: with start 100 and end 200, time 100 is
// active and time 200 is not. A missing start reads as 0, and an end of 0 or less means the offer
// does not expire.
bool Active(const Json& offer, std::int64_t now) {
  const std::int64_t start = offer.value("startTime", std::int64_t{0});
  const std::int64_t end = offer.value("endTime", std::int64_t{0});
  return start <= now && (end <= 0 || now < end);
}

// The offer of that id in one of the shop's lists (a pointer into the content).
const Json* FindIn(const Json& shop, const char* listKey, const std::string& id) {
  // The list is searched in place with find, because value() would return a copy and the pointer
  // handed back would dangle. The result stays usable only as long as the content is not replaced.
  auto list = shop.find(listKey);
  if (list == shop.end() || !list->is_array()) return nullptr;
  for (const Json& o : *list)
    if (o.is_object() && o.value("id", std::string()) == id) return &o;
  return nullptr;
}

// A required id of the request, or empty when missing or not a short string.
std::string StringField(const Json& body, const char* key) {
  // An id sent as an empty string comes out the same as a missing one, so callers need a single
  // empty() test.
  std::string id;
  return Str(body, key, 128, id) ? id : std::string();
}

// An item with its quantity multiplied (saturating at the int range).
Json Times(Json item, std::int64_t count) {
  if (!item.is_object()) return item;
  const std::int64_t q = item.value("quantity", std::int64_t{0});
  // The product is formed in 64 bits and then clamped: 300 times 99 gives 29700, while 30000000
  // times 99 is cut to 2147483647. A count of 0 keeps the item's other fields and sets the
  // quantity to 0, which Gacha uses for free draws.
  item["quantity"] = std::clamp<std::int64_t>(q * count, 0, INT32_MAX);
  return item;
}

// What the store product's extra info names: the month or forever pass it is.
std::string PassId(const Json& product, const char* key) {
  Json extra = product.value("extraInfo", Json());
  // The extra info may be an object or a string that holds JSON. Parsing runs without exceptions,
  // so malformed text becomes a discarded value, fails the object test below and yields an empty
  // id, meaning no pass.
  if (extra.is_string()) extra = Json::parse(extra.get<std::string>(), nullptr, false);
  return extra.is_object() ? extra.value(key, std::string()) : std::string();
}

}  // namespace

// An account with no row for the offer counts as 0. The kind is part of the key, so a bundle and
// an exchange with the same id keep separate counts.
std::int64_t Api::PurchaseCount(const std::string& account, const char* kind, const std::string& id) {
  auto q = db_.Prepare("SELECT count FROM purchases WHERE account_id = ?1 AND kind = ?2 AND offer_id = ?3");
  return q.Bind(1, account).Bind(2, kind).Bind(3, id).Step() ? q.Int(0) : 0;
}

void Api::CountPurchase(const std::string& account, const char* kind, const std::string& id, std::int64_t count) {
  // One statement covers both the first and later purchases: a stored 5 plus a new 3 becomes 8.
  // Both branches cap at the int maximum. The conflict clause needs a unique key over exactly
  // these three columns.
  db_.Prepare("INSERT INTO purchases(account_id, kind, offer_id, count) VALUES(?1, ?2, ?3, MIN(?4, 2147483647)) "
              "ON CONFLICT(account_id, kind, offer_id) DO UPDATE SET count = MIN(count + excluded.count, 2147483647)")
      .Bind(1, account).Bind(2, kind).Bind(3, id).Bind(4, count)
      .Run();
}

// Returns the active offers of one list and fills record with this account's counts for them. The
// record is reset first, so a caller can pass the same variable for several lists.
Json Api::OfferList(const std::string& account, const char* listKey, const char* kind, std::int64_t now, Json& record) {
  Json out = Json::array();
  record = Json::object();
  for (const Json& offer : content_.shop.value(listKey, Json::array())) {
    if (!offer.is_object() || !Active(offer, now)) continue;
    const std::string id = offer.value("id", std::string());
    // Only counts above zero are recorded, so an id missing from the record means nothing was
    // bought yet.
    if (const std::int64_t n = PurchaseCount(account, kind, id); n > 0) record[id] = n;
    out.push_back(offer);
  }
  return out;
}

Reply Api::GetGachaList(std::int64_t now) {
  Json list = Json::array();
  for (const Json& g : content_.shop.value("gachas", Json::array()))
    if (g.is_object() && Active(g, now)) list.push_back(g);
  return Reply::Ok({{"gachaData", list}});
}

// Runs in a fixed order: check the request and the banner's limits, choose what pays, pay, draw,
// credit the items, then store the new state and a log row. The payment comes before the draw, so
// an account that cannot pay does not advance the random generator.
Reply Api::Gacha(const Session& s, const Json& body, std::int64_t now) {
  const std::string id = StringField(body, "gachaID");
  std::int64_t count = 0;
  bool isFree = false;
  if (id.empty() || !Int(body, "gachaCount", count) || !Bool(body, "isFree", isFree, Need::Optional))
    return Reply::Fail(kBadRequest, "BadRequest");
  const Json* gacha = FindIn(content_.shop, "gachas", id);
  if (!gacha || !Active(*gacha, now)) return Reply::Fail(kFail, "NoSuchGacha");
  const std::vector<int> offered = Rules::IntList(gacha->value("gachaBundle", Json::array()));
  // The count must equal one of the banner's bundle sizes. Those are ints, so the later cast of
  // count to int loses nothing.
  if (std::find(offered.begin(), offered.end(), count) == offered.end()) return Reply::Fail(kFail, "CountNotOffered");
  // The banner's state: requests made (the limit counts requests, as the client's record does),
  // draws since the last pick-up entry, the next free time.
  std::int64_t requests = 0, sincePickUp = 0, freeAt = 0;
  {
    // Without a row the three values stay 0, which makes a first request start with no requests
    // used, no draws counted and no waiting time.
    auto q = db_.Prepare("SELECT requests, since_pick_up, free_at FROM gacha_state WHERE account_id = ?1 AND gacha_id = ?2");
    if (q.Bind(1, s.account).Bind(2, id).Step()) {
      requests = q.Int(0);
      sincePickUp = q.Int(1);
      freeAt = q.Int(2);
    }
  }
  const std::int64_t limit = gacha->value("limitedCount", std::int64_t{0});
  if (limit > 0 && requests >= limit) return Reply::Fail(kFail, "LimitReached");
  // A free draw (paid by a watched ad) needs the banner's cooldown and costs nothing; the
  // cooldown gates free draws and the draws of a banner that has no price.
  const std::int64_t cooldown = gacha->value("freeCooldown", std::int64_t{0});
  const Json price = gacha->value("cost", Json::object());
  const bool unpriced = price.value("quantity", std::int64_t{0}) <= 0;
  if (isFree && cooldown <= 0) return Reply::Fail(kFail, "NoFreeDraw");
  // With a cooldown of 300, a free draw is gated and so is any draw on a banner without a price,
  // but a paid draw on a priced banner is not. A cooldown of 0 gates nothing.
  const bool gated = cooldown > 0 && (isFree || unpriced);
  if (gated && now < freeAt) return Reply::Fail(kFail, "CoolingDown");
  // An accepted ticket held for every draw pays first, in the banner's order; else the cost.
  Json cost;
  // The free cost keeps the price's id with quantity 0. It is also no longer null, which stops the
  // fallback below from charging the full price.
  if (isFree) cost = Times(price, 0);
  for (const int ticket : isFree ? std::vector<int>{} : Rules::IntList(gacha->value("acceptTicket", Json::array()))) {
    const Json held = LoadItem(s.account, "5_" + std::to_string(ticket));
    // One kind of ticket has to cover the whole request. For 10 draws, 9 tickets of one kind are
    // passed over and the next kind is tried; kinds are not combined with each other or with
    // currency.
    if (held.is_object() && held.value("quantity", std::int64_t{0}) >= count) {
      cost = {{"id", held["id"]}, {"itemType", 5}, {"subID", ticket}, {"quantity", count}, {"info", ""}};
      break;
    }
  }
  // Cost is still null only when the draw is not free and no ticket covered it.
  if (cost.is_null()) cost = Times(price, count);
  if (!PayCost(s.account, path_, {{cost.value("id", std::string()), cost.value("quantity", std::int64_t{0})}}, now))
    return Reply::Fail(kFail, "NotEnough");
  // The stored count goes into the draw as pity, and the value pity holds afterwards is saved as
  // since_pick_up, so progress carries over between requests.
  int pity = static_cast<int>(std::clamp<std::int64_t>(sincePickUp, 0, INT32_MAX));
  const Json entries = Rules::DrawGacha(*gacha, static_cast<int>(count), rng_, pity);
  if (entries.size() != static_cast<size_t>(count)) return Reply::Fail(kFail, "EmptyPool");
  Json items = Json::array();
  for (const Json& entry : entries) {
    Credit(s.account, entry["item"]);
    items.push_back(entry["item"]);
  }
  // This counts draws, while gacha_state counts requests: a ten-draw adds 10 here and 1 there. The
  // banner's limit above reads the requests.
  CountPurchase(s.account, "gacha", id, count);
  // A paid draw leaves the free time as it was.
  const std::int64_t nextFree = gated ? now + cooldown : freeAt;
  // The first request inserts a row with requests at 1, later ones add 1. The other two columns
  // are overwritten, since their new values were already worked out from the stored ones.
  db_.Prepare("INSERT INTO gacha_state(account_id, gacha_id, requests, since_pick_up, free_at) VALUES(?1, ?2, 1, ?3, ?4) "
              "ON CONFLICT(account_id, gacha_id) DO UPDATE SET requests = MIN(requests + 1, 2147483647), "
              "since_pick_up = excluded.since_pick_up, free_at = excluded.free_at")
      .Bind(1, s.account).Bind(2, id).Bind(3, std::int64_t{pity}).Bind(4, nextFree)
      .Run();
  db_.Prepare("INSERT INTO gacha_draws(account_id, gacha_id, count, cost, items, at) VALUES(?1, ?2, ?3, ?4, ?5, ?6)")
      .Bind(1, s.account).Bind(2, id).Bind(3, count).Bind(4, cost.dump()).Bind(5, items.dump()).Bind(6, now)
      .Run();
  Json answer = {{"cost", cost}, {"gachaItem", items}, {"gachaEntry", entries}};
  if (gated) answer["refreshTime"] = nextFree;
  return Reply::Ok(std::move(answer));
}

Reply Api::OfferLists(const Session& s, bool bundles, bool products, bool exchanges, std::int64_t now) {
  Json data = Json::object();
  // One record serves all three lists. Each block copies it into data before the next OfferList
  // call clears it.
  Json record;
  if (bundles) {
    data["bundleData"] = OfferList(s.account, "bundles", "bundle", now, record);
    data["bundleRecord"] = record;
  }
  if (products) {
    data["productData"] = OfferList(s.account, "products", "iap", now, record);
    data["IAPRecord"] = record;
  }
  if (exchanges) {
    data["exchangeData"] = OfferList(s.account, "exchanges", "exchange", now, record);
    data["exchangeRecord"] = record;
  }
  return Reply::Ok(std::move(data));
}

// Handles bundles and exchanges alike; the flag picks the request field, content list, purchase
// kind and answer key. A bundle is bought one at a time, while an exchange carries its own count.
Reply Api::PurchaseOffer(const Session& s, const Json& body, bool exchange, std::int64_t now) {
  const std::string id = StringField(body, exchange ? "exchangeID" : "bundleID");
  if (id.empty()) return Reply::Fail(kBadRequest, "BadRequest");
  std::int64_t count = 1;
  if (exchange) {
    if (!Int(body, "count", count)) return Reply::Fail(kBadRequest, "BadRequest");
    if (count < 1 || count > kMaxExchangeCount) return Reply::Fail(kFail, "CountOutOfRange");
  }
  const char* kind = exchange ? "exchange" : "bundle";
  const Json* offer = FindIn(content_.shop, exchange ? "exchanges" : "bundles", id);
  if (!offer || !Active(*offer, now)) return Reply::Fail(kFail, "NoSuchOffer");
  const std::int64_t limit = offer->value("limitedCount", std::int64_t{0});
  // The limit applies to units, not requests: with a limit of 5 and 3 already bought, a count of 3
  // would reach 6 and is refused, while 2 passes.
  if (limit > 0 && PurchaseCount(s.account, kind, id) + count > limit) return Reply::Fail(kFail, "LimitReached");
  const Json cost = Times(offer->value("cost", Json::object()), count);
  // An offer with no cost, or a cost of zero, skips the payment altogether.
  if (cost.value("quantity", std::int64_t{0}) > 0 &&
      !PayCost(s.account, path_,
               {{cost.value("id", std::string()), cost.value("quantity", std::int64_t{0})}}, now))
    return Reply::Fail(kFail, "NotEnough");
  // The answer is a copy of the offer whose cost and items are replaced by the multiplied totals.
  // Writing to the copy leaves the shared content unchanged.
  Json bought = *offer;
  bought["cost"] = cost;
  Json items = Json::array();
  for (const Json& item : offer->value("item", Json::array())) {
    items.push_back(Times(item, count));
    Credit(s.account, items.back());
  }
  bought["item"] = items;
  CountPurchase(s.account, kind, id, count);
  return Reply::Ok({{exchange ? "exchangeData" : "bundleData", bought}});
}

// Returns the product, or null with refusal set to the reason. On success refusal is left as it
// was, so callers must test the pointer.
const Json* Api::PurchasableProduct(const Session& s, const std::string& id, std::int64_t now, std::string& refusal) {
  const Json* product = FindIn(content_.shop, "products", id);
  if (!product || !Active(*product, now)) {
    refusal = "NoSuchProduct";
    return nullptr;
  }
  const std::int64_t limit = product->value("limitedCount", std::int64_t{0});
  // Each granted claim adds 1 to the iap count, so reaching the limit is already enough to refuse
  // the next purchase.
  if (limit > 0 && PurchaseCount(s.account, "iap", id) >= limit) {
    refusal = "LimitReached";
    return nullptr;
  }
  auto rank = db_.Prepare("SELECT rank FROM accounts WHERE id = ?1");
  if (rank.Bind(1, s.account).Step() && rank.Int(0) < product->value("rankRequire", std::int64_t{0})) {
    refusal = "RankTooLow";
    return nullptr;
  }
  return product;
}

// A check before the store is asked for payment: it writes nothing and grants nothing. The items
// are credited in ClaimIAP.
Reply Api::TryPurchaseIAP(const Session& s, const Json& body, std::int64_t now) {
  const std::string id = StringField(body, "IAPID");
  if (id.empty()) return Reply::Fail(kBadRequest, "BadRequest");
  std::string refusal;
  if (!PurchasableProduct(s, id, now, refusal)) return Reply::Fail(kFail, refusal);
  return Reply::Ok();
}

Reply Api::ClaimIAP(const Session& s, const Json& body, std::int64_t now) {
  // A purchase the store delivers again at start comes without the game's product id.
  std::string id, receiptText;
  const std::string storeKey = StringField(body, "storeProductKey");
  if (!Str(body, "IAPID", 128, id, Need::Optional) || storeKey.empty() || !Str(body, "receipt", kMaxReceipt, receiptText))
    return Reply::Fail(kBadRequest, "BadRequest");
  // Without a configured key no receipt can be checked, so every claim is refused here.
  if (options_.receiptKey.empty()) return Reply::Fail(kFail, "ReceiptUnverified");
  const Json receipt = Json::parse(receiptText, nullptr, false);
  const Rules::Receipt r = Rules::ReadReceipt(receipt, options_.receiptKey);
  // The product named in the receipt must match the request's store key, and that key is compared
  // with the content's product below. Together the two tests stop a receipt for one product from
  // granting another.
  if (!r.valid || r.productId != storeKey) return Reply::Fail(kFail, "ReceiptInvalid");
  // A transaction is granted once; claiming it again answers the grant it got.
  auto claimed = db_.Prepare("SELECT account_id, answer FROM iap_claims WHERE transaction_id = ?1");
  if (claimed.Bind(1, r.transactionId).Step()) {
    // A transaction already claimed by a different account gets the same answer as a bad receipt.
    if (claimed.Text(0) != s.account) return Reply::Fail(kFail, "ReceiptInvalid");
    return Reply::Ok(Json::parse(claimed.Text(1), nullptr, false));
  }
  // The id is recovered from the store key. The loop does not stop at a match, so if several
  // products share a key the last one is used.
  if (id.empty())
    for (const Json& p : content_.shop.value("products", Json::array()))
      if (p.is_object() && p.value("storeProductKey", std::string()) == storeKey) id = p.value("id", std::string());
  const Json* product = FindIn(content_.shop, "products", id);
  if (!product || product->value("storeProductKey", std::string()) != storeKey) return Reply::Fail(kFail, "NoSuchProduct");
  for (const Json& item : product->value("item", Json::array())) Credit(s.account, item);
  CountPurchase(s.account, "iap", id, 1);
  Json data = {{"IAPData", *product}};
  // A product may name a month pass, a forever pass, both or neither; each one named is granted
  // and gets its own result in the answer.
  for (const char* kind : {"month", "forever"}) {
    const std::string passId = PassId(*product, kind == std::string("month") ? "monthPass" : "foreverPass");
    if (passId.empty()) continue;
    const int days = product->value("passDays", 30);
    GrantPass(s.account, passId, kind, days, now);
    // The first day's reward is paid with the purchase.
    const std::string prefix = kind == std::string("month") ? "monthPass" : "foreverPass";
    Json passItems = content_.setting.value(prefix + "Item", Json::object()).value(passId, Json::array());
    if (!passItems.is_array()) passItems = Json::array();
    for (const Json& item : passItems) Credit(s.account, item);
    // The record starts with day 1 claimed, matching the reward credited just above.
    Json record = {{"claimedDay", 1}, {"startTime", now}, {"startDate", DateText(now)}};
    if (prefix == "monthPass") {
      // The end is counted in seconds and in 64 bits: 30 days add 2592000. A pass of zero or fewer
      // days is treated as one day here.
      const std::int64_t end = now + static_cast<std::int64_t>(std::max(days, 1)) * 86400;
      record["endTime"] = end;
      record["endDate"] = DateText(end);
    }
    data[prefix + "Result"] = {{prefix + "Item", passItems}, {prefix + "ID", passId}, {prefix + "Record", record}};
  }
  // Stored last because the row holds the complete answer, which a repeated claim of the same
  // transaction reads back instead of crediting again.
  db_.Prepare("INSERT INTO iap_claims(transaction_id, account_id, product_id, answer, at) VALUES(?1, ?2, ?3, ?4, ?5)")
      .Bind(1, r.transactionId).Bind(2, s.account).Bind(3, id).Bind(4, data.dump()).Bind(5, now)
      .Run();
  return Reply::Ok(std::move(data));
}

}  // namespace Korvane::Server
