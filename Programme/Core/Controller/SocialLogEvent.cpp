/*
 * Writes a purchase to the log and passes it to the social SDK, with the price parsed to a number
 * and the other details packed as JSON parameters.
 */
#include "Programme/Core/Controller/SocialLogEvent.h"

#include <cstdlib>

#include "Programme/Core/Scripts/Common_Project.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/services/Social.h"

namespace Game {

void SocialLogEvent::LogPurchasedEvent(int numItems, std::string_view contentId, std::string_view currency,
                                       std::string_view price, std::string_view transactionID) {
  if (!Engine::Social::IsInitialized()) return;
  Engine::Log::Info("SocialLogEvent: purchase " + std::string(contentId) + " " + std::string(currency) + " " +
                    std::string(price));
  nlohmann::json parameters = {{"fb_num_items", numItems}, {"fb_content_id", contentId}, {"fb_currency", currency}};
  if (!transactionID.empty()) parameters["event_id"] = transactionID;
  parameters["external_id"] = Engine::Random::Range(0.0f, 999.0f);
  parameters["timestamp"] = Common::timestamp();
  // strtof needs a terminating null, which a string_view does not promise, so the price is copied
  // first.
  const std::string priceText(price);
  char* end = nullptr;
  const float amount = std::strtof(priceText.c_str(), &end);
  // strtof leaves end at the start of the text when it finds no number: "4.99" is sent as 4.99,
  // "free" as 0.
  Engine::Social::LogPurchase(end != priceText.c_str() ? amount : 0.0f, currency, parameters);
}

}  // namespace Game
