#include "sqlite_store.h"

namespace plat::detail {

Statement::Statement(sqlite3* db, const char* sql) {
  if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int i, int64_t v) {
  if (stmt_) sqlite3_bind_int64(stmt_, i, v);
  return *this;
}

Statement& Statement::bind(int i, std::string_view v) {
  if (stmt_) sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bindBlob(int i, const void* data, size_t size) {
  if (stmt_) sqlite3_bind_blob(stmt_, i, size ? data : "", static_cast<int>(size), SQLITE_TRANSIENT);
  return *this;
}

bool Statement::step() {
  if (!stmt_) return false;
  last_ = sqlite3_step(stmt_);
  return last_ == SQLITE_ROW;
}

bool Statement::run() {
  if (!stmt_) return false;
  while ((last_ = sqlite3_step(stmt_)) == SQLITE_ROW) {
  }
  return last_ == SQLITE_DONE;
}

int64_t Statement::integer(int col) const { return sqlite3_column_int64(stmt_, col); }

std::string Statement::text(int col) const {
  auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
}

std::vector<uint8_t> Statement::blob(int col) const {
  auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, col));
  int n = sqlite3_column_bytes(stmt_, col);
  return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
}

bool execute(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

WriteTransaction::WriteTransaction(sqlite3* db) : db_(db) { ok_ = execute(db, "BEGIN IMMEDIATE"); }

WriteTransaction::~WriteTransaction() {
  if (ok_ && !done_) execute(db_, "ROLLBACK");
}

bool WriteTransaction::commit() {
  if (!ok_ || done_) return false;
  done_ = true;
  if (execute(db_, "COMMIT")) return true;
  execute(db_, "ROLLBACK");
  return false;
}

sqlite3* openShared(const std::string& file) {
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    if (db) sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 60000);
  execute(db, "PRAGMA journal_mode=WAL");
  execute(db, "PRAGMA synchronous=NORMAL");
  return db;
}

}  // namespace plat::detail
