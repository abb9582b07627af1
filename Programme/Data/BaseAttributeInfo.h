#pragma once
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace Data {

// A base attribute line on an equipment screen, highlighted in the text colour of its rarity.
class BaseAttributeInfo : public Engine::Component {
 public:
  std::string buffKey;
  int rolledValue = 0;
  int rarity = 0;

  template <class V>
  void VisitFields(V& v) {
    Engine::Component::VisitFields(v);
    v("buffKey", buffKey);
    v("rolledValue", rolledValue);
    v("rarity", rarity);
  }

  // highColorCode and statusUpFontSize are not used: the colour comes from the rarity.
  std::string GetTranslatedString(int indent, std::string_view highColorCode = {}, int statusUpFontSize = 0) const;
  // The rarity's text colour as six hex digits; a rarity outside the colour list takes the
  // nearest entry (with a warning), no list gives white.
  std::string RarityColorCode() const;

  bool ReceivesUpdates() const override { return false; }
};

}  // namespace Data
