#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace Korvane::Server {

struct SqlError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One statement; values are only ever bound, never pasted into the text. One taken from a
// connection's cache goes back to it, reset, when the object ends.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  Statement(sqlite3* db, sqlite3_stmt* cached, bool* inUse) : db_(db), stmt_(cached), inUse_(inUse) {}
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
  Statement& BindBlob(int index, std::string_view bytes);
  Statement& BindNull(int index);

  // Next row: true while there is one.
  bool Step();
  // Runs a statement that returns no rows.
  void Run();

  std::string Text(int column) const;
  std::int64_t Int(int column) const;
  int Int32(int column) const;
  bool IsNull(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  bool* inUse_ = nullptr;  // the cache entry's flag; null for a statement of its own
};

// The account file: WAL, a schema version in user_version. The writing connection makes and
// migrates the file; read-only connections see its last commit while a write goes on.
class Database {
 public:
  enum class Access { Write, Read };
  explicit Database(const std::string& path, Access access = Access::Write);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void Exec(std::string_view sql);  // fixed text only
  // A statement of the text, from the connection's cache when one is free.
  Statement Prepare(std::string_view sql);
  std::int64_t Changes() const;
  int schemaVersion() const;
  // Commits then no longer copy the log into the file themselves: `grown` hears the log's pages
  // after each commit, and another connection's Checkpoint() does the copying.
  void OnCommitted(std::function<void(int walPages)> grown);
  // Copies what it can of the log into the file without waiting for anyone.
  void Checkpoint();

 private:
  void Migrate();
  sqlite3* db_ = nullptr;
  struct Cached {
    sqlite3_stmt* stmt = nullptr;
    bool inUse = false;
  };
  std::unordered_map<std::string, Cached> cache_;  // by text; the texts are the code's own, few
  std::function<void(int)> committed_;
};

// BEGIN IMMEDIATE .. COMMIT (a read: BEGIN, one snapshot); rolled back unless committed.
class Transaction {
 public:
  explicit Transaction(Database& db, Database::Access access = Database::Access::Write);
  ~Transaction();
  void Commit();

 private:
  Database& db_;
  bool done_ = false;
};

}  // namespace Korvane::Server
