/*
 * Runs SQL on the server's SQLite account file through a separate read-only handle and returns the
 * columns as text, so tests can compare stored state with the server's answers.
 */
#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace Korvane::Testing {

// Rows of the account file, read over a connection of the test's own.
class Rows {
 public:
  explicit Rows(const std::string& file) { sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr); }
  ~Rows() { sqlite3_close(db_); }
  // Each row as column texts.
  std::vector<std::vector<std::string>> Query(const std::string& sql, const std::string& param = "") {
    std::vector<std::vector<std::string>> out;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db_);
      return out;
    }
    // An empty param binds nothing; a ? left in the SQL is then NULL and equals no value.
    if (!param.empty()) sqlite3_bind_text(s, 1, param.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        const auto* t = sqlite3_column_text(s, i);
        // A NULL column becomes "", the same as empty text.
        row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
      }
      out.push_back(std::move(row));
    }
    sqlite3_finalize(s);
    return out;
  }
  int Int(const std::string& sql, const std::string& param = "") {
    auto rows = Query(sql, param);
    // -1 means no row; a first column that is no number makes std::stoi throw.
    return rows.empty() ? -1 : std::stoi(rows[0][0]);
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace Korvane::Testing
