/*
 * Holds one decoded key with its raw parameter texts, and derives typed values from them on
 * demand. The texts are the source for cloning and encoding, while the typed list is just a cache.
 */
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/KeyParamInfo.h"

#include "GeneralModule/Scripts/FormulaParser.h"
#include "combat/GamePlay/Scripts/Character/BuffSystem/Utility/BuffSystemUtility.h"

namespace Ravik::GamePlay::BuffSystem {

KeyParamInfo::KeyParamInfo(std::string_view str) {
  BuffSystemUtility::DecodeKeyParamString_WithRawParameter(str, key, parameters);
}

const std::vector<TypedParameter>* KeyParamInfo::TypedParameters() const {
  if (parameters.empty()) return nullptr;
  // The list is built once, so later edits to parameters do not show in it after the first read.
  if (!typedParameters) {
    std::vector<TypedParameter> typed;
    typed.reserve(parameters.size());
    for (const std::string& p : parameters) {
      float number = 0;
      if (RavikCommon::FormulaParser::TryReadNumber(p, number))
        typed.emplace_back(number);
      else
        typed.emplace_back(p);
    }
    typedParameters = std::move(typed);
  }
  // Points into this object, so the caller must not keep it longer than the object lives.
  return &*typedParameters;
}

KeyParamInfo KeyParamInfo::Clone() const {
  KeyParamInfo copy;
  copy.key = key;
  copy.parameters = parameters;
  return copy;
}

std::string KeyParamInfo::ToKeyParamString() const {
  if (key.empty()) return "";
  return BuffSystemUtility::EncodeKeyParamString(key, parameters);
}

}  // namespace Ravik::GamePlay::BuffSystem
