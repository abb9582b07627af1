#pragma once
#include <any>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

// Annotations of authored fields for the design tools. The running game only constructs
// them; the tools read their fields.
namespace RavikCommon {

// Buff condition fields.
class ConditionInfoAttribute {};

// Float arrays whose entries are labelled from another field.
class FloatArrayWithHeaderAttribute {
 public:
  FloatArrayWithHeaderAttribute(std::string headerClassNameSpace, std::string keyPropertyPath,
                                std::string parameterPropertyPath)
      : headerClassNameSpace(std::move(headerClassNameSpace)),
        keyPropertyPath(std::move(keyPropertyPath)),
        parameterPropertyPath(std::move(parameterPropertyPath)) {}
  std::string headerClassNameSpace;
  std::string keyPropertyPath;
  std::string parameterPropertyPath;
};

// On buff condition classes: one description per parameter ("HP percent(0 ~ 1)").
class StringParameterInfoAttribute {
 public:
  explicit StringParameterInfoAttribute(std::vector<std::string> parameters) : parameters(std::move(parameters)) {}
  std::vector<std::string> parameters;
};

// Speed and height curves of movement modules.
class AnimationCurveToolAttribute {};

// Read-only fields.
class DisableAttribute {};

// Nested settings shown folded.
class FoldableAttribute {};

// A field holding the id of a row of the table asset class `targetDbType`.
class LinkedDatabaseAttribute {
 public:
  explicit LinkedDatabaseAttribute(std::type_index targetDbType) : targetDbType(targetDbType) {}
  LinkedDatabaseAttribute(std::type_index targetDbType, std::string idFieldNameOverride)
      : targetDbType(targetDbType), idFieldName(std::move(idFieldNameOverride)) {}
  LinkedDatabaseAttribute(std::type_index targetDbType, std::string idFieldNameOverride, std::string dbPath)
      : targetDbType(targetDbType), idFieldName(std::move(idFieldNameOverride)), db_Path(std::move(dbPath)) {}
  std::type_index targetDbType;
  std::string idFieldName = "id";
  std::string KeyFieldName;  // set by no constructor
  std::string db_Path;
};

// A field filled from a template row of a table.
class LoadDatabaseTemplateAttribute : public LinkedDatabaseAttribute {
 public:
  using LinkedDatabaseAttribute::LinkedDatabaseAttribute;
};

class MinMaxSliderAttribute {
 public:
  MinMaxSliderAttribute(float minLimit, float maxLimit) : minLimit(minLimit), maxLimit(maxLimit) {}
  float minLimit = 0.0f;
  float maxLimit = 1.0f;
};

// Text fields chosen from a list. The list comes as given, from a static method of a class, or
// from the static text fields of a class; classes offer those through RegisterStaticMethod and
// RegisterStaticTextFields, since C++ cannot look them up by itself.
class PickStringAttribute {
 public:
  using StaticMethod = std::function<std::optional<std::vector<std::string>>()>;

  explicit PickStringAttribute(std::vector<std::string> strArray) : stringArray(std::move(strArray)) {}
  // The text array of the class's static method `methodName`; empty when there is no such
  // method or it returns nothing.
  PickStringAttribute(std::type_index type, std::string_view methodName);
  // The values of the class's static text fields, in declaration order.
  explicit PickStringAttribute(std::type_index type);

  std::vector<std::string> stringArray;

  static void RegisterStaticMethod(std::type_index type, std::string methodName, StaticMethod method);
  static void RegisterStaticTextFields(std::type_index type, std::vector<std::string> values);
};

// Animator parameter fields, searched on a component of class `type` found upward.
class SearchAnimatorParameterAttribute {
 public:
  SearchAnimatorParameterAttribute(std::type_index findTypeUpward, std::string propertyName)
      : type(findTypeUpward), propertyName(std::move(propertyName)) {}
  SearchAnimatorParameterAttribute(std::type_index findTypeUpward, std::string propertyName,
                                   std::string paramNamePropertyPath, std::string keyTypePropertyPath)
      : type(findTypeUpward),
        propertyName(std::move(propertyName)),
        paramNamePropertyPath(std::move(paramNamePropertyPath)),
        keyTypePropertyPath(std::move(keyTypePropertyPath)) {}
  std::type_index type;
  std::string propertyName;
  std::string paramNamePropertyPath;
  std::string keyTypePropertyPath;
};

// Shown only when the field `compareField` holds `target`.
class ShowHideAttribute {
 public:
  ShowHideAttribute(std::string compareField, std::any target)
      : myTargetCondition(std::move(target)), compareField(std::move(compareField)) {}
  std::any myTargetCondition;
  std::string compareField;
};

}  // namespace RavikCommon
