/*
 * Wraps SQLite for the account file: opening it, bringing its schema up to date, and running
 * statements and transactions. Prepare hands out a Statement that borrows a compiled query from
 * the connection's cache, or owns one when the cache cannot serve it; the caller binds, steps and
 * reads columns, and the destructor returns or finalizes it. Nearly all failures surface as
 * SqlError, so a Transaction left by an exception before Commit rolls back. Statements and
 * transactions point into their Database and must end before it does.
 */
#include "server/Sql.h"

#include <sqlite3.h>

#include <vector>

namespace Korvane::Server {

namespace {

// Each entry brings the schema from its index to the next version.
const std::vector<std::string_view> kMigrations = {
    R"sql(
CREATE TABLE server_state (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE accounts (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  guest_hash TEXT,
  email TEXT UNIQUE,
  pwd_hash TEXT,
  status INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL,
  last_login_date TEXT NOT NULL DEFAULT '',
  total_login_day INTEGER NOT NULL DEFAULT 0,
  rank INTEGER NOT NULL DEFAULT 1,
  rank_exp INTEGER NOT NULL DEFAULT 0,
  gold INTEGER NOT NULL DEFAULT 0,
  gem_paid INTEGER NOT NULL DEFAULT 0,
  gem_free INTEGER NOT NULL DEFAULT 0,
  stone INTEGER NOT NULL DEFAULT 0,
  stamina INTEGER NOT NULL DEFAULT 0,
  last_stamina_time INTEGER NOT NULL DEFAULT 0,
  tutorial_record TEXT,
  team_set TEXT NOT NULL DEFAULT '{}'
);
CREATE TABLE auth_ids (
  selector TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  hash TEXT NOT NULL,
  created INTEGER NOT NULL
);
CREATE TABLE sessions (
  token_hash TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  issued INTEGER NOT NULL,
  expires INTEGER NOT NULL,
  state INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX sessions_by_account ON sessions(account_id);
CREATE TABLE inventory (
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  item_id TEXT NOT NULL,
  item_type INTEGER NOT NULL,
  sub_id INTEGER NOT NULL,
  quantity INTEGER NOT NULL,
  info TEXT NOT NULL DEFAULT '""',
  PRIMARY KEY (account_id, item_id)
);
CREATE TABLE gifts (
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  gift_id TEXT NOT NULL,
  PRIMARY KEY (account_id, gift_id)
);
CREATE TABLE login_event_days (
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  event_id TEXT NOT NULL,
  date TEXT NOT NULL,
  PRIMARY KEY (account_id, event_id, date)
);
CREATE TABLE passes (
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  pass_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  start_time INTEGER NOT NULL,
  end_time INTEGER NOT NULL,
  claimed_day INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (account_id, pass_id)
);
CREATE TABLE password_resets (
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  code_hash TEXT NOT NULL,
  expires INTEGER NOT NULL
);
CREATE TABLE replies (
  key TEXT PRIMARY KEY,
  path TEXT NOT NULL,
  created INTEGER NOT NULL,
  sealed BLOB NOT NULL
);
CREATE INDEX replies_by_age ON replies(created);
)sql",
    R"sql(
CREATE TABLE battles (
  battle_id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  theater_id TEXT NOT NULL,
  issued INTEGER NOT NULL,
  reported INTEGER NOT NULL DEFAULT 0,
  revive_ad_used INTEGER NOT NULL DEFAULT 0,
  revive_gem_used INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX battles_by_account ON battles(account_id, issued);
CREATE TABLE theater_records (
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  theater_id TEXT NOT NULL,
  ratings TEXT NOT NULL DEFAULT '[]',
  completed_count INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (account_id, theater_id)
);
CREATE TABLE daily_records (
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  theater_id TEXT NOT NULL,
  score INTEGER NOT NULL,
  grade INTEGER NOT NULL,
  PRIMARY KEY (account_id, theater_id)
);
CREATE TABLE allowances (
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  date TEXT NOT NULL,
  used INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (account_id, kind, date)
);
CREATE TABLE ledger (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  path TEXT NOT NULL,
  currency TEXT NOT NULL,
  delta INTEGER NOT NULL,
  at INTEGER NOT NULL
);
ALTER TABLE accounts ADD COLUMN tutorial_reported INTEGER NOT NULL DEFAULT 0;
ALTER TABLE accounts ADD COLUMN curr_equippings TEXT NOT NULL DEFAULT '[]';
CREATE TABLE mission_tasks (
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  mission_id TEXT NOT NULL,
  period_start INTEGER NOT NULL,
  task_id TEXT NOT NULL,
  progress INTEGER NOT NULL DEFAULT 0,
  claimed INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (account_id, mission_id, period_start, task_id)
);
CREATE TABLE mission_scores (
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  mission_id TEXT NOT NULL,
  period_start INTEGER NOT NULL,
  score INTEGER NOT NULL DEFAULT 0,
  claimed_rewards TEXT NOT NULL DEFAULT '[]',
  PRIMARY KEY (account_id, mission_id, period_start)
);
)sql",
    R"sql(
CREATE TABLE purchases (
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  offer_id TEXT NOT NULL,
  count INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (account_id, kind, offer_id)
);
CREATE TABLE iap_claims (
  transaction_id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  product_id TEXT NOT NULL,
  answer TEXT NOT NULL,
  at INTEGER NOT NULL
);
)sql",
    R"sql(
ALTER TABLE mission_scores ADD COLUMN classes TEXT NOT NULL DEFAULT '[0]';
)sql",
    R"sql(
CREATE TABLE gacha_state (
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  gacha_id TEXT NOT NULL,
  requests INTEGER NOT NULL DEFAULT 0,
  since_pick_up INTEGER NOT NULL DEFAULT 0,
  free_at INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (account_id, gacha_id)
);
CREATE TABLE gacha_draws (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  gacha_id TEXT NOT NULL,
  count INTEGER NOT NULL,
  cost TEXT NOT NULL,
  items TEXT NOT NULL,
  at INTEGER NOT NULL
);
)sql",
    R"sql(
ALTER TABLE theater_records ADD COLUMN best_progress INTEGER NOT NULL DEFAULT 0;
)sql",
};

}  // namespace

// Makes a statement that owns its query, for use outside the cache. Only the first SQL statement
// in the text is compiled, as the tail is not asked for; scripts of several go through Exec. On
// failure SQLite leaves stmt_ null, so nothing leaks when this throws.
Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
    throw SqlError(std::string("prepare: ") + sqlite3_errmsg(db));
}

// A null inUse_ marks an owned query, which is finalized. A borrowed one is reset, which ends its
// read and lets go of its locks, and its bindings are cleared so that the next user does not
// inherit them; only then is it marked free.
Statement::~Statement() {
  if (!inUse_) {
    sqlite3_finalize(stmt_);
    return;
  }
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  *inUse_ = false;
}

// The SQL text is the key, so values belong in bound parameters: text with values written into it
// would make a new entry each time. Nothing is evicted; once 512 texts are cached, further ones
// are compiled for each use.
Statement Database::Prepare(std::string_view sql) {
  constexpr size_t kMaxCached = 512;
  auto it = cache_.find(std::string(sql));
  if (it == cache_.end() && cache_.size() < kMaxCached) {
    sqlite3_stmt* stmt = nullptr;
    // The persistent flag tells SQLite that the statement will be kept for long, so it avoids its
    // small lookaside memory.
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
        SQLITE_OK) {
      sqlite3_finalize(stmt);
      throw SqlError(std::string("prepare: ") + sqlite3_errmsg(db_));
    }
    it = cache_.emplace(std::string(sql), Cached{stmt, false}).first;
  }
  // A text already in use (a statement still open while the same one runs again) gets one of its own.
  if (it == cache_.end() || it->second.inUse) return Statement(db_, sql);
  it->second.inUse = true;
  // The statement keeps the address of this flag, so cache_ must hold its entries in place while
  // others are added.
  return Statement(db_, it->second.stmt, &it->second.inUse);
}

// Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end right
// after the call. A view whose data pointer is null binds NULL, not an empty text. Bind before the
// first Step: on a statement already stepped and not reset, SQLite refuses and this throws.
Statement& Statement::Bind(int index, std::string_view text) {
  if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    throw SqlError(std::string("bind: ") + sqlite3_errmsg(db_));
  return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) throw SqlError(std::string("bind: ") + sqlite3_errmsg(db_));
  return *this;
}

Statement& Statement::BindBlob(int index, std::string_view bytes) {
  if (sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    throw SqlError(std::string("bind: ") + sqlite3_errmsg(db_));
  return *this;
}

// Parameters never bound, or cleared on return to the cache, already read as NULL; this spells it
// out at the call.
Statement& Statement::BindNull(int index) {
  sqlite3_bind_null(stmt_, index);
  return *this;
}

// True means a row is ready to read, false that the statement has finished. Stepping again after
// false starts it over, so a write would be carried out twice. A lock not obtained within the busy
// timeout arrives here as SqlError.
bool Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw SqlError(std::string("step: ") + sqlite3_errmsg(db_));
}

// Rows are discarded. Going on to the end matters for statements that return rows, which are not
// complete after the first step.
void Statement::Run() {
  while (Step()) {
  }
}

// Reading as a blob keeps zero bytes inside the value. The size is asked for after the pointer, as
// fetching the value may convert it and change its length. The result is a copy, because SQLite's
// memory lasts only until the next step or reset. NULL and empty both come back as an empty
// string; IsNull tells them apart.
std::string Statement::Text(int column) const {
  const auto* p = sqlite3_column_blob(stmt_, column);
  const int n = sqlite3_column_bytes(stmt_, column);
  return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

// NULL reads as 0.
std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

// Clamps instead of wrapping: a stored 3000000000 comes back as 2147483647, where a plain cast
// would give -1294967296.
int Statement::Int32(int column) const {
  const std::int64_t v = Int(column);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

// Ask before reading the same column with Text or Int, since SQLite leaves the type undefined
// after a conversion.
bool Statement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

// SQLITE_OPEN_NOMUTEX leaves out the connection's own locking, so two threads must not use one
// Database at the same time. A Read connection neither creates the file nor migrates it, so a
// writing one has to have opened it first.
Database::Database(const std::string& path, Access access) {
  const int flags = access == Access::Read ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    // SQLite usually gives a handle even when opening fails. It holds the message, so the text is
    // copied before the handle is closed.
    std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqlError("open: " + why);
  }
  // A statement that meets another connection's lock retries for up to five seconds before it
  // fails.
  sqlite3_busy_timeout(db_, 5000);
  // WAL mode is recorded in the file itself, so readers need not set it; the remaining settings
  // concern writes.
  if (access == Access::Read) return;
  try {
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    // Off by default and set per connection. Without it, ON DELETE CASCADE in the schema would do
    // nothing. SQLite ignores the setting inside a transaction, so it has to come before Migrate.
    Exec("PRAGMA foreign_keys=ON");
    Exec("PRAGMA secure_delete=ON");
    Migrate();
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the handle is closed
    // here.
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

// Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
// ones.
Database::~Database() {
  for (auto& [text, cached] : cache_) sqlite3_finalize(cached.stmt);
  if (db_) sqlite3_close(db_);
}

// Runs every statement of the text in turn and stops at the first failure; those before it stay in
// effect unless a transaction encloses them. The copy supplies the terminating zero that
// sqlite3_exec needs and a view lacks.
void Database::Exec(std::string_view sql) {
  char* error = nullptr;
  const std::string text(sql);
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string why = error ? error : "unknown";
    sqlite3_free(error);
    throw SqlError("exec: " + why);
  }
}

// SQLite calls the hook after each commit in WAL mode, on the committing thread. Setting it
// replaces SQLite's automatic checkpoint, so the callback has to see to it that Checkpoint gets
// run, or the WAL file keeps growing. The hook holds `this`, so the object must stay where it is,
// and `grown` must not be empty.
void Database::OnCommitted(std::function<void(int walPages)> grown) {
  committed_ = std::move(grown);
  sqlite3_wal_hook(
      db_,
      [](void* self, sqlite3*, const char*, int pages) {
        static_cast<Database*>(self)->committed_(pages);
        return SQLITE_OK;
      },
      this);
}

// Passive: it copies what it can into the main file without waiting for readers or writers. Pages
// still in use are left for a later call, so an incomplete run is not an error.
void Database::Checkpoint() { sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr); }

// Rows changed directly by the latest INSERT, UPDATE or DELETE. Rows removed through a cascade are
// not counted, and a SELECT leaves the earlier number standing, so read it right after the write.
std::int64_t Database::Changes() const { return sqlite3_changes64(db_); }

// A new file answers 0, so it gets every migration.
int Database::schemaVersion() const {
  Statement s(db_, "PRAGMA user_version");
  return s.Step() ? s.Int32(0) : 0;
}

// The version stored in the file is the index of the next entry to run. With the six entries
// above, a file at 4 runs entries 4 and 5 and ends at 6, while one at 7 is refused. Existing files
// never run an earlier entry again, so schema changes belong in a new entry at the end.
void Database::Migrate() {
  const int version = schemaVersion();
  const int known = static_cast<int>(kMigrations.size());
  if (version > known)
    throw SqlError("the account file has schema " + std::to_string(version) + ", newer than this server's " +
                   std::to_string(known));
  for (int v = version; v < known; ++v) {
    // Each entry commits together with its version number; a failure midway leaves the file at the
    // last complete version, and the next start resumes there.
    Transaction t(*this);
    Exec(kMigrations[static_cast<size_t>(v)]);
    Exec("PRAGMA user_version=" + std::to_string(v + 1));
    t.Commit();
  }
}

// A writer takes the write lock at once, so waiting for another writer happens here and not
// halfway through, where turning a read into a write can fail. A plain BEGIN takes its snapshot at
// the first read. SQLite does not nest these: a second one on the same connection throws.
Transaction::Transaction(Database& db, Database::Access access) : db_(db) {
  db_.Exec(access == Database::Access::Read ? "BEGIN" : "BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  if (!done_) {
    // A destructor must not throw, and after some errors SQLite has already rolled back by itself,
    // which makes this ROLLBACK fail.
    try {
      db_.Exec("ROLLBACK");
    } catch (...) {
    }
  }
}

void Transaction::Commit() {
  db_.Exec("COMMIT");
  // Set only after COMMIT has succeeded; if it throws, the destructor still rolls back.
  done_ = true;
}

}  // namespace Korvane::Server
