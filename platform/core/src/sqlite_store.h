#pragma once
// A small RAII layer over SQLite for the platform's own stores.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::detail {

class Statement {
 public:
  Statement(sqlite3* db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  Statement& bind(int index, int64_t v);
  Statement& bind(int index, std::string_view v);
  Statement& bindBlob(int index, const void* data, size_t size);
  // Steps once: true while a row is available.
  bool step();
  // Runs to completion; true on success.
  bool run();
  int64_t integer(int col) const;
  std::string text(int col) const;
  std::vector<uint8_t> blob(int col) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int last_ = SQLITE_OK;
};

// Runs a statement without parameters; true on success.
bool execute(sqlite3* db, const char* sql);

// A write transaction (BEGIN IMMEDIATE); rolled back unless committed.
class WriteTransaction {
 public:
  explicit WriteTransaction(sqlite3* db);
  ~WriteTransaction();
  bool ok() const { return ok_; }
  bool commit();

 private:
  sqlite3* db_;
  bool ok_ = false;
  bool done_ = false;
};

// Opens (creating) a database file for use by several processes at once:
// WAL journal, a generous busy time-out.  Returns null on failure.
sqlite3* openShared(const std::string& file);

}  // namespace plat::detail
