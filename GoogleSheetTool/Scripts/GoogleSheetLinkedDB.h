#pragma once
#include <any>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "GoogleSheetTool/Scripts/GoogleSheetConnectSetting.h"
#include "engine/assets/AssetTypes.h"
#include "engine/json/JSONNode.h"

namespace GoogleSheetConnectTool {

// One row handed through the untyped side of a table asset: a shared row of some class, or none.
class RowObject {
 public:
  RowObject() = default;
  template <class T>
  RowObject(std::shared_ptr<T> row) {
    if (row) row_ = std::shared_ptr<T>(std::move(row));
  }
  bool IsNone() const { return !row_.has_value(); }
  template <class T>
  bool Is() const {
    return row_.type() == typeid(std::shared_ptr<T>);
  }
  // The row when it is a T; null otherwise.
  template <class T>
  std::shared_ptr<T> As() const {
    const auto* p = std::any_cast<std::shared_ptr<T>>(&row_);
    return p ? *p : nullptr;
  }

 private:
  std::any row_;
};

template <class T = void>
class GoogleSheetLinkedDB;

// A design-table asset: the rows of one spreadsheet sheet. The spreadsheet's column names become
// the rows' JSON keys (GetFieldName) when rows are imported; the game itself only reads the rows.
// GoogleSheetLinkedDB<> is the untyped base, GoogleSheetLinkedDB<Row> the table of one row class.
template <>
class GoogleSheetLinkedDB<void> : public Engine::Asset {
 public:
  std::shared_ptr<GoogleSheetConnectSetting> connectSetting;
  std::string sheetName;

  GoogleSheetLinkedDB() { type = Engine::AssetType::Table; }
  GoogleSheetLinkedDB(const GoogleSheetLinkedDB&) = default;
  GoogleSheetLinkedDB& operator=(const GoogleSheetLinkedDB&) = default;
  ~GoogleSheetLinkedDB() override = default;

  // Column name -> field name for the columns that do not follow the default rule; set up on
  // first use.
  const std::unordered_map<std::string, std::string>& SheetToLocalFieldNameMapping();
  // The mapped name of the column, else DefaultKeyFormating of it.
  std::string GetFieldName(std::string_view sheetField);

  void AddData(std::string_view jsonStr) { AddData(JsonToData(jsonStr)); }
  void AddData(const char* jsonStr) { AddData(std::string_view(jsonStr ? jsonStr : "")); }
  void AddData(std::nullptr_t) { AddData(RowObject()); }
  void SetData(int index, std::string_view jsonStr) { SetData(index, JsonToData(jsonStr)); }
  void SetData(int index, const char* jsonStr) { SetData(index, std::string_view(jsonStr ? jsonStr : "")); }

  virtual void SetupFieldNameMapping() {}
  // Blanks removed and the first character lower-cased ("Stagger Strength" -> "staggerStrength").
  virtual std::string DefaultKeyFormating(std::string_view field);
  virtual std::vector<RowObject> GetDataList() const { return {}; }
  virtual RowObject JsonToData(std::string_view jsonStr) { return {}; }
  virtual std::string DataToJson(const RowObject& obj) { return {}; }
  virtual void AddData(RowObject newData) {}
  virtual void SetData(int index, RowObject newData) {}
  virtual void ClearData() {}

  // The stored rows: replaces the rows by those of a table file's row list, each row an object
  // in its reader's JSON form. Entries that are not objects are skipped with a warning.
  virtual void LoadRows(const Engine::JSONNode& rows) {}
  virtual int RowCount() const { return 0; }
  // For messages.
  virtual std::string_view ClassName() const { return "GoogleSheetLinkedDB"; }

  std::shared_ptr<Engine::Asset> Clone() const override { return std::make_shared<GoogleSheetLinkedDB>(*this); }

 protected:
  void AddFieldNameMapping(std::string sheetField, std::string localField) {
    sheetToLocalFieldNameMapping.emplace(std::move(sheetField), std::move(localField));
  }
  void WarnRowNotObject(int index) const;

  std::unordered_map<std::string, std::string> sheetToLocalFieldNameMapping;  // not stored
};

namespace LinkedDBDetail {
// The class's name without its namespace ("AttackData").
std::string ShortTypeName(const std::type_info& type);
void WarnIndexOutOfRange();
void WarnWrongRowClass(std::string_view tableName, std::string_view rowName);
void WarnNoReader(std::string_view rowName, std::string_view tableName);
void WarnNoWriter(std::string_view rowName, std::string_view tableName);

template <class T, class R>
std::shared_ptr<T> ToShared(R&& result) {
  using U = std::remove_cvref_t<R>;
  if constexpr (std::is_pointer_v<U>) {
    return std::shared_ptr<T>(result);
  } else if constexpr (requires { typename U::element_type; result.get(); }) {
    return std::shared_ptr<T>(std::forward<R>(result));  // shared_ptr or unique_ptr
  } else if constexpr (requires { result.has_value(); *result; }) {
    return result ? std::make_shared<T>(std::move(*result)) : nullptr;
  } else {
    return std::make_shared<T>(std::forward<R>(result));
  }
}

template <class T>
concept HasTextReader = requires(const std::string& text) { T::DecodeFromJson(text); };
template <class T>
concept HasNodeReader = requires(const Engine::JSONNode& node) { T::DecodeFromJson(node); };
template <class T>
concept HasWriter = requires(const T& row) { T::EncodeToJson(row); };

template <class R>
std::string WrittenText(R&& written) {
  if constexpr (std::is_convertible_v<R, std::string>) {
    return std::string(std::forward<R>(written));
  } else {
    return written.ToString();
  }
}
}  // namespace LinkedDBDetail

// A table asset whose rows are of class T. The codec is T's static DecodeFromJson/EncodeToJson.
template <class T>
class GoogleSheetLinkedDB : public GoogleSheetLinkedDB<> {
 public:
  using Row = T;
  using GoogleSheetLinkedDB<>::AddData;
  using GoogleSheetLinkedDB<>::SetData;

  // The rows in table order (a row may be none when an import made none).
  std::vector<std::shared_ptr<T>> data;

  std::vector<RowObject> GetDataList() const override {
    std::vector<RowObject> out;
    out.reserve(data.size());
    for (const auto& row : data) out.emplace_back(row);
    return out;
  }

  void AddData(RowObject newData) override {
    if (!newData.IsNone() && !newData.Is<T>()) {
      LinkedDBDetail::WarnWrongRowClass(ClassName(), RowClassName());
      return;
    }
    data.push_back(newData.As<T>());
  }

  void SetData(int index, RowObject newData) override {
    if (index < 0 || static_cast<std::size_t>(index) >= data.size()) {
      LinkedDBDetail::WarnIndexOutOfRange();
      return;
    }
    if (!newData.IsNone() && !newData.Is<T>()) {
      LinkedDBDetail::WarnWrongRowClass(ClassName(), RowClassName());
      return;
    }
    data[static_cast<std::size_t>(index)] = newData.As<T>();
  }

  void ClearData() override { data.clear(); }

  RowObject JsonToData(std::string_view jsonStr) override {
    if constexpr (LinkedDBDetail::HasTextReader<T>) {
      return RowObject(LinkedDBDetail::ToShared<T>(T::DecodeFromJson(std::string(jsonStr))));
    } else {
      LinkedDBDetail::WarnNoReader(RowClassName(), ClassName());
      return {};
    }
  }

  std::string DataToJson(const RowObject& obj) override {
    if constexpr (LinkedDBDetail::HasWriter<T>) {
      std::shared_ptr<T> row = obj.As<T>();
      if (!row) return {};
      return LinkedDBDetail::WrittenText(T::EncodeToJson(*row));
    } else {
      LinkedDBDetail::WarnNoWriter(RowClassName(), ClassName());
      return {};
    }
  }

  void LoadRows(const Engine::JSONNode& rows) override {
    data.clear();
    data.reserve(static_cast<std::size_t>(rows.Count()));
    for (int i = 0, n = rows.Count(); i < n; ++i) {
      const Engine::JSONNode row = rows[i];
      if (row.IsObject()) {
        data.push_back(DecodeRow(row));
      } else {
        WarnRowNotObject(i);
      }
    }
  }

  int RowCount() const override { return static_cast<int>(data.size()); }
  std::string_view ClassName() const override { return "GoogleSheetLinkedDB"; }
  std::shared_ptr<Engine::Asset> Clone() const override { return CloneAs<GoogleSheetLinkedDB>(); }

  static const std::string& RowClassName() {
    static const std::string name = LinkedDBDetail::ShortTypeName(typeid(T));
    return name;
  }

 protected:
  // One stored row. The node reader saves printing and parsing the row again.
  virtual std::shared_ptr<T> DecodeRow(const Engine::JSONNode& row) {
    if constexpr (LinkedDBDetail::HasNodeReader<T>) {
      return LinkedDBDetail::ToShared<T>(T::DecodeFromJson(row));
    } else {
      return JsonToData(row.ToString()).template As<T>();
    }
  }

  // A copy with copies of the rows.
  template <class Self>
  std::shared_ptr<Engine::Asset> CloneAs() const {
    auto copy = std::make_shared<Self>(static_cast<const Self&>(*this));
    if constexpr (std::is_copy_constructible_v<T>) {
      for (auto& row : copy->data)
        if (row) row = std::make_shared<T>(*row);
    }
    return copy;
  }
};

}  // namespace GoogleSheetConnectTool

// Declares a concrete table asset's name and copy.
#define KORVANE_TABLE_ASSET(Self)                                                           \
  std::string_view ClassName() const override { return #Self; }                             \
  std::shared_ptr<Engine::Asset> Clone() const override { return this->template CloneAs<Self>(); }
