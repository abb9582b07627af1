#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace Ravik::GamePlay::BuffSystem {

// The key-and-parameters notation of buff rows: "Name(a,b)" in conditions and actions,
// "Name<a>" for parameterised stat operands in formulas.
class BuffSystemUtility {
 public:
  // Trims the input. Without openChar the key is the trimmed text and there are no parameters;
  // otherwise the key is the trimmed text before the first openChar and the parameters are the
  // text after it up to (not including) the last character, split at every "," with empty
  // pieces kept and nothing trimmed.
  static void DecodeKeyParamString_WithRawParameter(std::string_view input, std::string& key,
                                                    std::vector<std::string>& param);
  static void DecodeKeyParamString_WithRawParameter(std::string_view input, char openChar, std::string& key,
                                                    std::vector<std::string>& param);

  // As the raw variant, but the input is not trimmed first and each piece becomes a number
  // (0 for a piece that does not read as one).
  static void DecodeKeyParamString(std::string_view input, std::string& key, std::vector<float>& param);
  static void DecodeKeyParamString(std::string_view input, char openChar, std::string& key,
                                   std::vector<float>& param);

  // key + "(" + the parameters joined with "," + ")".
  static std::string EncodeKeyParamString(std::string_view key, const std::vector<float>& param);
  static std::string EncodeKeyParamString(std::string_view key, const std::vector<std::string>& param);
};

}  // namespace Ravik::GamePlay::BuffSystem
