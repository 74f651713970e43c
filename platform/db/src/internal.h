#pragma once
// What the parts of the database module share: the connection state, the
// statement cache and the mapping of engine results.
#include <plat/db.h>
#include <sqlite3.h>

#include <string>
#include <string_view>
#include <unordered_map>

namespace plat::db::detail {

// The names under which the module's text collation and folding function
// are registered on its connections.  Statements may use them; schemas never
// do, so that the files stay readable by any SQLite tool.
inline constexpr const char* kCollation = "NVTEXT";
inline constexpr const char* kFoldFunction = "nvfold";

// Names of tables, columns and fields are ASCII and compare without regard
// to case, as the engine compares them.
inline bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    char x = a[k], y = b[k];
    if (x == y) continue;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Registers the collation and the folding function on a fresh connection.
bool registerCollation(sqlite3* db);

// Takes the collation out of the schema of a file made before schemas
// stopped naming it: each such table is made again without it, with its
// rows and indexes, in one write transaction.
Result dropCollationFromSchema(Database::Impl& db);

// Column definitions and index statements of a table.
std::string createTableSql(const Table& t);
std::vector<std::string> createIndexSql(const Table& t);

// Binds a value to a statement parameter; the value must stay until the
// statement is reset.
int bindValue(sqlite3_stmt* st, int index, const Value& v);
// Reads column `col` of the current row into a value, in place.
void readColumn(sqlite3_stmt* st, int col, Value& out);

// Maps an engine result code (with its message) to a module result.
Result mapEngine(int code, std::string_view message);

// One call of the module that reaches the engine (an open, a statement, a
// recordset's read), for the wait observer: the first pause of a busy wait
// inside it tells the observer that a wait started, and its end that the
// wait ended.  Calls nest on a thread (a statement run in a forEach row);
// a pause belongs to the innermost.
class WaitSpan {
 public:
  WaitSpan();
  ~WaitSpan();
  WaitSpan(const WaitSpan&) = delete;
  WaitSpan& operator=(const WaitSpan&) = delete;
  // A busy wait of this thread is about to pause.
  static void pausing();

 private:
  WaitSpan* outer_;
  bool paused_ = false;
  WaitObserver* told_ = nullptr;
};

// A prepared statement borrowed from a connection's cache; reset when
// given back.
// A statement that is already running (a nested use of the same text) is
// prepared afresh and finalized when given back.
class CachedStatement {
 public:
  CachedStatement() = default;
  CachedStatement(sqlite3_stmt* st, bool owned) : st_(st), owned_(owned) {}
  ~CachedStatement() { release(); }
  CachedStatement(CachedStatement&& o) noexcept : st_(o.st_), owned_(o.owned_) { o.st_ = nullptr; }
  CachedStatement& operator=(CachedStatement&& o) noexcept {
    if (this != &o) {
      release();
      st_ = o.st_;
      owned_ = o.owned_;
      o.st_ = nullptr;
    }
    return *this;
  }
  CachedStatement(const CachedStatement&) = delete;
  CachedStatement& operator=(const CachedStatement&) = delete;
  sqlite3_stmt* get() const { return st_; }
  explicit operator bool() const { return st_ != nullptr; }
  void release() {
    if (!st_) return;
    // Every use binds every parameter anew, so the old bindings may stay.
    if (owned_) {
      sqlite3_finalize(st_);
    } else {
      sqlite3_reset(st_);
    }
    st_ = nullptr;
  }

 private:
  sqlite3_stmt* st_ = nullptr;
  bool owned_ = false;
};

}  // namespace plat::db::detail

namespace plat::db {

struct Database::Impl {
  sqlite3* db = nullptr;
  std::string path;
  bool rollback = false;
  int busyTimeoutMs = 0;
  sqlite3_vfs* vfs = nullptr;  // the connection's file system, which sleeps the busy wait's pauses
  int64_t affected = 0;
  Error error;
  int savepointDepth = 0;
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> cache;

  ~Impl();
  int closeHandle();
  void finalizeCache();
  // Records a failure of the engine and returns its mapped result.
  Result fail(int code);
  Result fail(Result r, std::string text);
  void clearError() {
    error.result = Result::Ok;
    error.engineCode = 0;
    error.text.clear();
  }
  // Prepares (or finds in the cache) the one statement of `sql`, with its
  // parameters bound.  On failure the error is recorded and null returned.
  detail::CachedStatement prepare(std::string_view sql, const Params& params);
  Result run(std::string_view sql, const Params& params);
};

}  // namespace plat::db
