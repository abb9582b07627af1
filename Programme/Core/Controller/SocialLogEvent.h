#pragma once
#include <string>
#include <string_view>

namespace Game {

// The game's events to the social SDK.
class SocialLogEvent {
 public:
  SocialLogEvent() = delete;
  // A completed store purchase; skipped while the social SDK is not initialised.
  static void LogPurchasedEvent(int numItems, std::string_view contentId, std::string_view currency,
                                std::string_view price, std::string_view transactionID);
};

}  // namespace Game
