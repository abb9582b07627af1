#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Programme/Core/Scripts/ItemData.h"
#include "Programme/Data/GachaPoolEntryData.h"
#include "combat/GamePlay/Data/RecordText.h"
#include "engine/json/JSONNode.h"

namespace Data {

class GachaData;
using GachaDataPtr = std::shared_ptr<GachaData>;

// What banners read of the player's record: draws made per type key and banner id. The base
// knows none; the runtime data installs one backed by the user record.
class GachaRecordSource {
 public:
  virtual ~GachaRecordSource() = default;
  virtual int GachaCount(std::string_view typeStr, std::string_view gachaID) const { return 0; }

  // Null goes back to the base source. Reset with the process-wide singletons.
  static void Set(std::shared_ptr<const GachaRecordSource> source);
  static const GachaRecordSource& Get();
};

// A gacha banner: its pool, the cost of one draw and the draw rules.
class GachaData {
 public:
  std::string id;
  std::string nameKey;
  std::vector<GachaPoolEntryDataPtr> pool;
  ItemDataPtr cost = std::make_shared<ItemData>();
  std::vector<int> gachaBundle;  // draw counts offered, one button each
  int limitedCount = 0;          // 0 or less: unlimited
  std::string typeStr;           // draw counts are kept per type key
  int type = 0;
  int weight = 0;
  int startTime = 0;
  int endTime = 0;
  std::vector<int> acceptTicket;  // Ticket sub ids accepted instead of the cost, one per draw
  int minGuarantee = 0;
  std::string promoPath;
  std::string promoTextKey_1;
  std::string bannerPath;

  template <class V>
  void VisitFields(V& v) {
    v("id", id);
    v("nameKey", nameKey);
    v("pool", pool);
    v("cost", cost);
    v("gachaBundle", gachaBundle);
    v("limitedCount", limitedCount);
    v("typeStr", typeStr);
    v("type", type);
    v("startTime", startTime);
    v("endTime", endTime);
    v("acceptTicket", acceptTicket);
    v("minGuarantee", minGuarantee);
    v("promoPath", promoPath);
    v("promoTextKey_1", promoTextKey_1);
    v("bannerPath", bannerPath);
    v("weight", weight);
  }

  // The player's draws on this banner.
  int GachaedCount() const;
  bool GachaCountLimitReached() const { return limitedCount > 0 && GachaedCount() >= limitedCount; }

  KORVANE_RECORD_DECODERS(GachaData)
  // The reader's keys, "weight" last.
  static Engine::JSONNode EncodeToJson(const GachaData& targetData);
};

}  // namespace Data
