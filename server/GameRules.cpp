#include "server/GameRules.h"

#include <cmath>

#include "server/Crypto.h"

#include <algorithm>
#include <climits>
#include <sstream>

namespace Korvane::Server::Rules {

namespace {
std::int64_t ToInt(const Json& v, std::int64_t fallback = 0) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number()) return static_cast<std::int64_t>(v.get<double>());
  if (v.is_string()) {
    try {
      return std::stoll(v.get<std::string>());
    } catch (...) {
      return fallback;
    }
  }
  return fallback;
}
}  // namespace

std::vector<int> IntList(const Json& node) {
  std::vector<int> out;
  if (!node.is_array()) return out;
  for (const Json& v : node) out.push_back(static_cast<int>(std::clamp<std::int64_t>(ToInt(v), INT_MIN, INT_MAX)));
  return out;
}

int RankFromExp(const std::vector<int>& table, std::int64_t exp) {
  if (table.empty() || exp < table.front()) return 1;
  if (exp >= table.back()) return static_cast<int>(table.size());
  return static_cast<int>(std::upper_bound(table.begin(), table.end(), exp) - table.begin());
}

std::int64_t StaminaCapSeconds(const Json& setting, int rank) {
  const std::vector<int> table = IntList(setting.value("userRankStaminaTable", Json::array()));
  const std::int64_t perPoint = std::max<std::int64_t>(ToInt(setting.value("staminaRecoverSecond", Json(0))), 0);
  if (table.empty()) return 0;
  const int index = std::clamp(rank - 1, 0, static_cast<int>(table.size()) - 1);
  return static_cast<std::int64_t>(std::max(table[static_cast<size_t>(index)], 0)) * perPoint;
}

Stamina Refresh(Stamina s, std::int64_t capSeconds, std::int64_t now) {
  if (s.seconds < capSeconds) s.seconds = std::min(s.seconds + std::max<std::int64_t>(now - s.lastTime, 0), capSeconds);
  s.lastTime = now;
  return s;
}

std::vector<std::string> RatingsMet(const Json& theater, const Json& record, bool cleared) {
  std::vector<std::string> met;
  if (!cleared) return met;
  const Json goals = theater.value("rating", Json::object()).value("rating", Json::object());
  if (!goals.is_object()) return met;
  const double clearTime = record.value("clearTime", -1.0);
  const auto deaths = static_cast<std::int64_t>(record.value("deadCharacterIDList", Json::array()).size());
  for (const auto& [slot, goal] : goals.items()) {
    if (!goal.is_object()) continue;
    const std::int64_t type = ToInt(goal.value("requirementType", Json(0)));
    const std::int64_t value = ToInt(goal.value("requirementValue", Json(0)));
    const bool ok = (type == 1 && clearTime >= 0 && clearTime <= static_cast<double>(value)) || (type == 2 && deaths <= value);
    if (ok) met.push_back(slot);
  }
  return met;
}

Json DrawDrops(const Json& theater, int totalRating, std::mt19937_64& rng) {
  Json out = Json::array();
  const Json drops = theater.value("drop", Json::array());
  if (!drops.is_array()) return out;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (const Json& entry : drops) {
    if (!entry.is_object() || ToInt(entry.value("requireTotalRating", Json(0))) > totalRating) continue;
    const double ratio = entry.value("ratio", 0.0);
    if (unit(rng) >= ratio) continue;
    for (const Json& item : entry.value("dropItem", Json::array())) out.push_back(item);
  }
  return out;
}

int StageCount(const Json& theater) {
  int count = theater.value("mainStageID", std::string()).empty() ? 0 : 1;
  std::stringstream prefix(theater.value("prefixStage", std::string()));
  std::string token;
  while (std::getline(prefix, token, ','))
    if (token.find_first_not_of(' ') != std::string::npos) ++count;
  return count;
}

int DailyScore(const Json& record) {
  const std::int64_t kills = std::clamp<std::int64_t>(record.value("enemyKillCount", Json(0)).is_number_integer()
                                                          ? record["enemyKillCount"].get<std::int64_t>()
                                                          : 0,
                                                      0, 100000);
  const std::int64_t bosses = std::clamp<std::int64_t>(record.value("bossKillCount", Json(0)).is_number_integer()
                                                           ? record["bossKillCount"].get<std::int64_t>()
                                                           : 0,
                                                       0, 1000);
  return static_cast<int>(kills * 10 + bosses * 100);
}

int DailyGrade(int score) { return score >= 600 ? 3 : score >= 300 ? 2 : score >= 100 ? 1 : 0; }

Json MergeItems(const Json& items) {
  Json out = Json::array();
  for (const Json& item : items) {
    if (!item.is_object()) continue;
    const std::string id = item.value("id", std::string());
    auto same = std::find_if(out.begin(), out.end(), [&](const Json& o) { return o.value("id", std::string()) == id; });
    if (same == out.end() || id.empty()) {
      out.push_back(item);
      continue;
    }
    const std::int64_t sum = ToInt((*same)["quantity"]) + ToInt(item.value("quantity", Json(0)));
    (*same)["quantity"] = std::clamp<std::int64_t>(sum, 0, INT_MAX);
  }
  return out;
}

}  // namespace Korvane::Server::Rules

namespace Korvane::Server::Rules {

std::int64_t LevelUpGold(const std::vector<int>& table, int from, int to) {
  if (table.empty()) return 0;
  std::int64_t sum = 0;
  for (int level = std::max(from, 1); level < to; ++level) {
    const size_t index = std::min<size_t>(static_cast<size_t>(level - 1), table.size() - 1);
    sum = std::min<std::int64_t>(sum + std::max(table[index], 0), INT_MAX);
  }
  return sum;
}

AwakeRule AwakeRuleOf(int r) {
  if (r == 4 || r == 5) return {2, 4, false};
  if (r == 6) return {2, 6, true};
  if (r == 7) return {2, 7, false};
  if (r == 8 || r == 9) return {1, 7, false};
  if (r == 10) return {2, 7, true};
  return {3, r, true};
}

int LevelClamp(const Json& setting, int grade, const char* key) {
  const std::vector<int> clamps = IntList(setting.value(key, Json::array()));
  if (clamps.empty()) return 1;
  return clamps[static_cast<size_t>(std::clamp(grade, 0, static_cast<int>(clamps.size()) - 1))];
}

std::int64_t ExpOfLevel(const std::vector<int>& table, int level) {
  if (level <= 1 || table.empty()) return 0;
  return table[static_cast<size_t>(std::min<int>(level, static_cast<int>(table.size())) - 1)];
}

std::int64_t LevelRefund(const std::vector<int>& table, double rate, int level) {
  if (level <= 1 || !(rate > 0)) return 0;
  std::int64_t sum = 0;
  for (size_t i = 1; i <= static_cast<size_t>(level) && i < table.size(); ++i) sum += std::max(table[i], 0);
  return static_cast<std::int64_t>(std::nearbyint(std::min(rate, 1.0) * static_cast<double>(sum)));
}

}  // namespace Korvane::Server::Rules

namespace Korvane::Server::Rules {

Json DrawGacha(const Json& gacha, int count, std::mt19937_64& rng) {
  Json out = Json::array();
  const Json pool = gacha.value("pool", Json::array());
  std::vector<double> weights;
  double total = 0;
  for (const Json& entry : pool) {
    const double w = entry.is_object() ? std::max(entry.value("ratio", 0.0), 0.0) : 0.0;
    weights.push_back(w);
    total += w;
  }
  if (total <= 0) return out;
  std::uniform_real_distribution<double> pick(0.0, total);
  for (int i = 0; i < count; ++i) {
    double r = pick(rng);
    size_t chosen = weights.size() - 1;
    for (size_t k = 0; k < weights.size(); ++k) {
      if (weights[k] > 0 && r < weights[k]) {
        chosen = k;
        break;
      }
      r -= weights[k];
    }
    while (weights[chosen] <= 0) --chosen;  // rounding at the end lands on the last positive entry
    out.push_back(pool[chosen]);
  }
  return out;
}

Receipt ReadReceipt(const Json& receipt, const std::string& key) {
  Receipt r;
  if (!receipt.is_object() || key.empty()) return r;
  const Json product = receipt.value("productId", Json()), transaction = receipt.value("transactionId", Json()),
             time = receipt.value("purchaseTime", Json()), signature = receipt.value("signature", Json());
  if (!product.is_string() || !transaction.is_string() || !time.is_number_integer() || !signature.is_string()) return r;
  r.productId = product.get<std::string>();
  r.transactionId = transaction.get<std::string>();
  if (r.transactionId.empty()) return r;
  const std::string text = r.productId + "|" + r.transactionId + "|" + std::to_string(time.get<std::int64_t>());
  r.valid = Crypto::ConstantTimeEqual(Crypto::HmacSha256Hex(key, text), signature.get<std::string>());
  return r;
}

}  // namespace Korvane::Server::Rules
