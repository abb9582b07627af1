/*
 * Assembles one rich-text string: the stat bonuses first, then a line for each buff entry found
 * for the key. The indent tag opened at the start is closed on both ways out.
 */
#include "Programme/Data/BreakInfoData.h"

#include "Programme/Core/Scripts/DataExtension.h"
#include "engine/json/NumberText.h"

namespace Data {

std::string BreakInfoData::GetTranslatedString(int, int, bool, int indent, std::string_view highColorCode,
                                               int statusUpFontSize) const {
  std::string text = "<indent=" + std::to_string(indent) + "%>";
  bool anyStat = false;
  // Zero, negative and NaN bonuses add nothing, and anyStat records whether one was written. A
  // value of 0.25 is shown as 25 percent.
  auto addStat = [&](float value, const char* sprite) {
    if (!(value > 0)) return;
    anyStat = true;
    text += "<sprite name=\"";
    text += sprite;
    text += "\"> +";
    text += Engine::FormatFloat(value * 100.0f);
    text += "% ";
  };
  addStat(hp, "hp");
  addStat(atk, "atk");
  addStat(def, "def");
  if (buffKey.empty()) return text + "</indent>";

  // The font size matters only when there is both a stat bonus and a buff key.
  if (anyStat)
    text = "<size=" + std::to_string(statusUpFontSize) + ">" + text + "</size>" + "\n<size=12> </size>\n";

  const BuffTextSource& source = DataExtension::GetBuffTextSource();
  std::vector<BuffTextEntry> entries;
  // The key can name a group or a single buff. A missing or empty group falls back to one entry
  // made from the key itself, so the loop below runs at least once.
  if (auto group = source.GetBuffEntryListInGroup(buffKey); group && !group->empty()) entries = std::move(*group);
  else entries.push_back(source.CreateBuffEntry(buffKey));
  for (const BuffTextEntry& entry : entries) {
    text += DataExtension::GetTranslatedDescription(&entry, highColorCode, -1, -1, 1);
    text += '\n';
  }
  return text + "</indent>";
}

}  // namespace Data
