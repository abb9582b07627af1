/*
 * Turns the text form of a key with bracketed parameters into a key and its pieces, and builds
 * that text again. Both decoders share one splitter that works on views into the input, so
 * parameter strings or numbers are made last, one for each piece. The raw decoder trims the input
 * before splitting and the numeric one does not, which matters because the splitter drops the last
 * character whatever it is.
 */
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffSystemUtility.h"

#include "GeneralModule/Scripts/FormulaParser.h"

namespace Ravik::GamePlay::BuffSystem {

namespace {

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Gives at least one piece, even for empty text: "a,,b" yields "a", "" and "b". The pieces are
// views, so the text behind them must outlive the result.
std::vector<std::string_view> SplitAtComma(std::string_view s) {
  std::vector<std::string_view> pieces;
  for (;;) {
    std::size_t comma = s.find(',');
    pieces.push_back(s.substr(0, comma));
    if (comma == std::string_view::npos) return pieces;
    s.remove_prefix(comma + 1);
  }
}

// Splits "key<open>params<close>" with the closing character taken as the last one, whatever it
// is. "Key(" has nothing between its brackets and gives one empty piece.
bool SplitKeyParams(std::string_view input, char openChar, std::string& key, std::vector<std::string_view>& pieces) {
  pieces.clear();
  std::size_t open = input.find(openChar);
  if (open == std::string_view::npos) {
    key = std::string(input);
    return false;
  }
  key = std::string(Trim(input.substr(0, open)));
  // The count leaves out the opening and closing characters. For "Name(a,b)" it is 9 - 4 - 2 = 3,
  // which is "a,b". The size test keeps the unsigned subtraction from wrapping for "Key(", where 4
  // - 3 - 2 would fall below zero.
  std::size_t inside = input.size() >= open + 2 ? input.size() - open - 2 : 0;
  pieces = SplitAtComma(input.substr(open + 1, inside));
  return true;
}

}  // namespace

void BuffSystemUtility::DecodeKeyParamString_WithRawParameter(std::string_view input, std::string& key,
                                                              std::vector<std::string>& param) {
  DecodeKeyParamString_WithRawParameter(input, '(', key, param);
}

void BuffSystemUtility::DecodeKeyParamString_WithRawParameter(std::string_view input, char openChar,
                                                              std::string& key, std::vector<std::string>& param) {
  param.clear();
  std::vector<std::string_view> pieces;
  SplitKeyParams(Trim(input), openChar, key, pieces);
  param.assign(pieces.begin(), pieces.end());
}

void BuffSystemUtility::DecodeKeyParamString(std::string_view input, std::string& key, std::vector<float>& param) {
  DecodeKeyParamString(input, '(', key, param);
}

void BuffSystemUtility::DecodeKeyParamString(std::string_view input, char openChar, std::string& key,
                                             std::vector<float>& param) {
  param.clear();
  std::vector<std::string_view> pieces;
  SplitKeyParams(input, openChar, key, pieces);
  for (std::string_view piece : pieces) {
    float value = 0;
    RavikCommon::FormulaParser::TryReadNumber(piece, value);
    // Pushed even when the piece did not read as a number, so each value keeps the position of its
    // piece.
    param.push_back(value);
  }
}

std::string BuffSystemUtility::EncodeKeyParamString(std::string_view key, const std::vector<float>& param) {
  std::string out(key);
  out += '(';
  for (std::size_t i = 0; i < param.size(); ++i) {
    if (i > 0) out += ',';
    out += RavikCommon::FormulaParser::NumberToText(param[i]);
  }
  out += ')';
  return out;
}

// The parameters are written as they stand, with no escaping, so one that holds a comma decodes as
// two.
std::string BuffSystemUtility::EncodeKeyParamString(std::string_view key, const std::vector<std::string>& param) {
  std::string out(key);
  out += '(';
  for (std::size_t i = 0; i < param.size(); ++i) {
    if (i > 0) out += ',';
    out += param[i];
  }
  out += ')';
  return out;
}

}  // namespace Ravik::GamePlay::BuffSystem
