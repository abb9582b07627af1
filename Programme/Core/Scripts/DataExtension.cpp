/*
 * Builds the sentence shown for a buff: it gathers number texts, scales and colours them, and
 * passes them to the translation stored under the buff's key. GetTranslatedDescription looks for
 * the numbers in a given range, then the buff's own formula, then a buff its action adds, then the
 * first member of its group. Questions about other buffs go to one shared BuffTextSource, which
 * SetBuffTextSource replaces and which falls back to a base that knows no groups.
 */
#include "Programme/Core/Scripts/DataExtension.h"

#include <cctype>
#include <cmath>

#include "GeneralModule/Scripts/FormulaParser.h"
#include "Programme/Core/Scripts/Translate.h"
#include "engine/core/Singletons.h"
#include "engine/text/Format.h"

namespace Data {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// "Name(a,b)": the trimmed text's part before the first "(" and the pieces between it and the
// last character, split at "," and not trimmed.
void DecodeKeyParam(std::string_view input, std::string& key, std::vector<std::string>& param) {
  param.clear();
  std::string_view text = Trim(input);
  size_t open = text.find('(');
  // Without "(" param stays empty, and the description code then passes over the action.
  if (open == std::string_view::npos) {
    key = std::string(text);
    return;
  }
  key = std::string(text.substr(0, open));
  // With "(" as the last character the length would wrap below zero, so an empty view is used. The
  // loop still adds one empty piece, as it does for "Name()".
  std::string_view inner = open + 1 <= text.size() - 1 ? text.substr(open + 1, text.size() - 1 - (open + 1))
                                                        : std::string_view{};
  size_t start = 0;
  for (;;) {
    size_t comma = inner.find(',', start);
    param.emplace_back(inner.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

std::string ToLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The pieces stay text because a "." in a piece later decides whether it shows as a percentage.
std::vector<std::string> FormulaParts(const std::string& formula) {
  Ravik::Tool::FormulaParser parser(formula);
  return parser.Analyze(formula);
}

// The registered callback re-enters this function, so it must not run until the static is
// initialised.
std::shared_ptr<const BuffTextSource>& InstalledSource() {
  static std::shared_ptr<const BuffTextSource> source = [] {
    Engine::Singletons::Register([] { InstalledSource().reset(); });
    return std::shared_ptr<const BuffTextSource>();
  }();
  return source;
}

}  // namespace

std::optional<std::vector<BuffTextEntry>> BuffTextSource::GetBuffEntryListInGroup(std::string_view) const {
  return std::nullopt;
}

BuffTextEntry BuffTextSource::CreateBuffEntry(std::string_view key) const {
  BuffTextEntry entry;
  entry.key = std::string(key);
  return entry;
}

// Works through the two virtual calls, so a source that overrides those gets list handling for
// free. Blanks inside a piece go too: "1 2,,7" names "12" and "7". A group that exists but is
// empty adds nothing, whereas nullopt makes the piece a plain buff key.
std::vector<BuffTextEntry> BuffTextSource::CreateBuffEntries(std::string_view buffKeys) const {
  std::vector<BuffTextEntry> out;
  size_t start = 0;
  for (;;) {
    size_t comma = buffKeys.find(',', start);
    std::string piece;
    for (char c : buffKeys.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start))
      if (!std::isspace(static_cast<unsigned char>(c))) piece.push_back(c);
    if (!piece.empty()) {
      if (auto group = GetBuffEntryListInGroup(piece)) {
        for (auto& member : *group) out.push_back(std::move(member));
      } else {
        out.push_back(CreateBuffEntry(piece));
      }
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

std::vector<std::string> BuffTextSource::BuffGroupMembers(std::string_view) const { return {}; }

void DataExtension::SetBuffTextSource(std::shared_ptr<const BuffTextSource> source) {
  InstalledSource() = std::move(source);
}

// The reference does not keep the source alive, so do not hold it across a SetBuffTextSource call.
const BuffTextSource& DataExtension::GetBuffTextSource() {
  static const BuffTextSource base;
  const auto& installed = InstalledSource();
  return installed ? *installed : base;
}

// With 2 digits, 0.125 scales to 12.5 and gives 0.12. A value too large to scale is returned
// unchanged.
double DataExtension::RoundHalfEven(double value, int digits) {
  if (!std::isfinite(value)) return value;
  const double scale = std::pow(10.0, digits);
  const double scaled = value * scale;
  if (!std::isfinite(scaled)) return value;
  // The default rounding mode rounds halves to even.
  return std::nearbyint(scaled) / scale;
}

std::string DataExtension::GetTranslatedDescription(const BuffTextEntry* data, std::string_view highlightColorCode,
                                                    float minValue, float maxValue, int stackCount) {
  if (!data) return {};
  const BuffTextSource& source = GetBuffTextSource();
  // One negative bound is enough to turn the range off; 0 and 0 still count as a range.
  const bool rangeMode = minValue >= 0 && maxValue >= 0;

  std::vector<std::string> parts;
  if (rangeMode) {
    parts.push_back(Engine::ToText(minValue));
    parts.push_back(Engine::ToText(maxValue));
  } else if (!data->formula.empty()) {
    parts = FormulaParts(data->formula);
  } else if (!data->actionCallbackKey.empty()) {
    std::string action;
    std::vector<std::string> param;
    DecodeKeyParam(data->actionCallbackKey, action, param);
    // Only the first parameter names buffs: "AddBuff(12,3)" looks up "12".
    if (!action.empty() && !param.empty() && ToLower(action).find("addbuff") != std::string::npos) {
      std::vector<BuffTextEntry> added = source.CreateBuffEntries(param.front());
      const BuffTextEntry* chosen = nullptr;
      std::optional<BuffTextEntry> groupFirst;
      // The first group member wins even over a plain buff listed before it; otherwise the first
      // entry with a key is taken.
      for (const auto& entry : added) {
        if (entry.key.empty()) continue;
        if (entry.IsGroup()) {
          auto members = source.GetBuffEntryListInGroup(entry.groupKey);
          if (members && !members->empty()) {
            // Moved out of the local list so that chosen still points at a live entry after this
            // block.
            groupFirst = std::move(members->front());
            chosen = &*groupFirst;
          } else {
            chosen = &entry;
          }
          break;
        }
        if (!chosen) chosen = &entry;
      }
      if (chosen && !chosen->formula.empty()) parts = FormulaParts(chosen->formula);
    }
  }
  // A buff whose own formula yields no pieces does not borrow one from its group.
  if (parts.empty() && data->formula.empty()) {
    std::vector<std::string> members = source.BuffGroupMembers(data->key);
    if (!members.empty()) {
      BuffTextEntry member = source.CreateBuffEntry(members.front());
      if (!member.formula.empty()) parts = FormulaParts(member.formula);
    }
  }

  std::string result;
  if (parts.empty()) {
    Game::Translate::TryGet("Buff/" + data->key, result);
    return result;
  }

  // Fractions show as percentages.
  std::vector<Engine::FormatArg> values;
  for (const auto& part : parts) {
    float number = 0;
    // Pieces that are not numbers take no argument position, so arguments follow the order of the
    // numbers alone.
    if (!Ravik::Tool::FormulaParser::TryReadNumber(part, number)) continue;
    // The text decides, not the value: "0.15" at 2 stacks shows 30, while "20" at 3 stacks shows
    // 60. Range bounds are scaled the same way.
    if (part.find('.') != std::string::npos) {
      const float percent = number * 100.0f * static_cast<float>(stackCount);
      values.emplace_back(RoundHalfEven(percent, 2));
    } else {
      values.emplace_back(number * static_cast<float>(stackCount));
    }
  }

  std::vector<Engine::FormatArg> arguments;
  if (rangeMode) {
    std::string joined;
    for (size_t i = 0; i < values.size(); ++i) {
      if (i > 0) joined += " - ";
      joined += Engine::ToText(values[i]);
    }
    arguments.emplace_back("<color=#" + std::string(highlightColorCode) + ">" + joined + "</color>");
  } else {
    for (const auto& value : values)
      arguments.emplace_back("<color=#" + std::string(highlightColorCode) + ">" + Engine::ToText(value) + "</color>");
  }
  Game::Translate::TryGetWith("Buff/" + data->key, result, arguments);
  return result;
}

}  // namespace Data
