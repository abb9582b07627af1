#pragma once
#include <string>
#include <vector>

namespace Data {

// Settings of one accumulating status gauge (posture, burn, wet, erode), built from a character row.
class AccumulateStatusData {
 public:
  // "Posture", "Burn", "Wet" or "Erode".
  std::string key;
  float decreaseValuePerSecond = 0;
  // The value at which the gauge triggers.
  float maxValue = 0;
  // Factors applied to a gain, by how often the gauge has triggered; the last one applies past the end.
  std::vector<float> resistList;
  bool resetWhenTrigger = true;

  // The last resist factor; 1 without any.
  float GetMaxResist() const { return resistList.empty() ? 1.0f : resistList.back(); }
};

}  // namespace Data
