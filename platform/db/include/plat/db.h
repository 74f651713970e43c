#pragma once
// Databases and recordsets over SQLite, for the suite's journals, its fax
// database and its own stores.
//
// A database file keeps the name its users give it ("SndLogbook.mdb") and is
// an SQLite database.  Several processes use one file at once: each open is a
// short visit (open, read or change, close); writes take the write lock at
// once and wait for it up to the open's busy time-out; every commit is on
// disk when it returns.  A recordset reads its rows in one read transaction
// and then holds no lock, so `update` and `remove` check that the row is
// still as it was read and answer Conflict when another process changed it.
//
// Every value of a statement is a bound parameter; a text is one statement.
// A schema names only what every SQLite tool has: text columns compare by
// their bytes.  Statements compare without regard to letter case (in every
// cased script) through the collation NVTEXT ("ORDER BY name COLLATE
// NVTEXT") or, for a lookup an index serves, against a folded key column:
// a column that holds nvfold(text) (`foldText`), compared with nvfold(?).
// Files made before schemas stopped naming NVTEXT are made over on open.
//
// One Database (and its recordsets) is used by one thread at a time; a
// process that forks opens its own databases in the child.
#include <plat/export.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace plat::db {

// Why a call failed.  Which step failed (create, open, recordset,
// statement, close) is told by the call that returned it.
enum class Result {
  Ok = 0,
  FileMissing,      // open: there is no file at the path
  CannotCreate,     // create: the file could not be made
  ForeignFormat,    // the file is no database of ours (an old Jet file, other data); kept as it is
  Corrupt,          // the file is damaged
  TableMissing,     // a statement or recordset names a table the database lacks
  BadStatement,     // not one valid statement: syntax, unknown column, two statements, ...
  InvalidArgument,  // wrong parameter count, unknown field, a call the object's state does not allow
  NoCurrentRecord,  // field access or change at the end or on a removed row
  Constraint,       // a value breaks a rule of its table: range, length, required, unique key, type
  Conflict,         // update or remove: another user changed or removed the row since it was read
  Busy,             // another process held the lock past the busy time-out
  ReadOnly,         // a change through a read-only open, or to a file that cannot be written
  DiskFull,         // the disk or the file system quota is full
  IoError,          // the operating system failed a read or write
  Failed,           // anything else the engine reports
};

// Text of a result, for logs.
PLAT_EXPORT const char* describe(Result r);

// The last failure of a database or recordset: the result and the engine's
// own code and text.
struct Error {
  Result result = Result::Ok;
  int engineCode = 0;
  std::string text;
};

using Blob = std::vector<uint8_t>;

namespace detail {
struct ValueAccess;
}

// A field or parameter value.  Null reads as "" or 0 through the as...()
// readers; isNull() tells it apart.
class PLAT_EXPORT Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}
  template <typename T>
  requires std::is_integral_v<T> Value(T v) : v_(static_cast<int64_t>(v)) {}
  Value(double v) : v_(v) {}
  Value(const char* v) : v_(std::string(v)) {}
  Value(std::string_view v) : v_(std::string(v)) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(Blob v) : v_(std::move(v)) {}

  bool isNull() const { return v_.index() == 0; }
  bool isInteger() const { return v_.index() == 1; }
  bool isReal() const { return v_.index() == 2; }
  bool isText() const { return v_.index() == 3; }
  bool isBlob() const { return v_.index() == 4; }

  // Null gives "", numbers their decimal text, a blob its bytes.
  std::string asText() const;
  // Null gives 0; a real is cut toward zero; a text is read as a decimal
  // number (0 when it is none).
  int64_t asInteger() const;
  double asReal() const;
  Blob asBlob() const;

  // Direct access when the kind is known.
  const std::string& text() const { return std::get<3>(v_); }
  const Blob& blob() const { return std::get<4>(v_); }
  int64_t integer() const { return std::get<1>(v_); }

  bool operator==(const Value& o) const = default;

 private:
  friend struct detail::ValueAccess;
  std::variant<std::monostate, int64_t, double, std::string, Blob> v_;
};

using Params = std::vector<Value>;

// ---- Schema -------------------------------------------------------------

// Column types, with the ranges the tables enforce.
enum class Type {
  Byte,      // integer 0..255
  Integer,   // integer -32768..32767
  Long,      // integer -2^31..2^31-1
  Text,      // text of at most `size` characters
  Memo,      // text of any length
  Double,    // real number
  DateTime,  // text "YYYY-MM-DD HH:MM:SS" of a valid date and time
  Binary,    // bytes
};

struct Column {
  std::string name;
  Type type = Type::Long;
  int size = 0;                 // Text: most characters
  bool required = false;        // no Null
  bool allowZeroLength = true;  // Text, Memo: "" allowed
  std::optional<Value> defaultValue{};

  static Column byte(std::string n) { return {std::move(n), Type::Byte}; }
  static Column integer(std::string n) { return {std::move(n), Type::Integer}; }
  static Column longInt(std::string n) { return {std::move(n), Type::Long}; }
  static Column text(std::string n, int size) { return {std::move(n), Type::Text, size}; }
  static Column memo(std::string n) { return {std::move(n), Type::Memo}; }
  static Column real(std::string n) { return {std::move(n), Type::Double}; }
  static Column dateTime(std::string n) { return {std::move(n), Type::DateTime}; }
  static Column binary(std::string n) { return {std::move(n), Type::Binary}; }
  Column& notNull() {
    required = true;
    return *this;
  }
  Column& noZeroLength() {
    allowZeroLength = false;
    return *this;
  }
  Column& byDefault(Value v) {
    defaultValue = std::move(v);
    return *this;
  }
};

struct Index {
  std::string name;
  std::vector<std::string> columns;
  bool primary = false;  // the table's primary key (unique, required)
  bool unique = false;
};

struct Table {
  std::string name;
  std::vector<Column> columns;  // in this order
  std::vector<Index> indexes;
};

struct Schema {
  std::vector<Table> tables;
};

// ---- SQL helpers ---------------------------------------------------------

// The name quoted for use as an identifier in a statement ("a""b"), for
// table and column names that come from outside (file names, say).
PLAT_EXPORT std::string quoteIdentifier(std::string_view name);

// Rewrites the Jet forms the suite's statements use into SQLite's:
// "DELETE * FROM t" becomes "DELETE FROM t".  Every statement passes here.
PLAT_EXPORT std::string fromJetSql(std::string_view sql);

// The case-blind text comparison (the collation NVTEXT): <0, 0, >0,
// ignoring letter case in every cased script (Unicode simple case folding).
PLAT_EXPORT int compareText(std::string_view a, std::string_view b);
// The text folded (the statement function nvfold): two texts compare equal
// under compareText exactly when their folds are equal, and the folds'
// bytes order as compareText orders the texts.
PLAT_EXPORT std::string foldText(std::string_view text);

// Where the module logs what a user should know (the rollback-journal mode
// of a file on a network share).  The default writes a line to stderr.
PLAT_EXPORT void setLogSink(std::function<void(std::string_view)> sink);

// ---- Waits ---------------------------------------------------------------

// Told when a call of this module first pauses in a busy wait (another
// connection holds the lock it needs) and when that call's statement, or
// the open, ends, whatever its result: the window layer shows the wait
// cursor meanwhile.  Both come on the waiting thread, one waitEnded for
// each waitStarted; a statement run inside another's (a forEach row) that
// waits too is told within the outer one's pair.  A call that never pauses
// tells nothing.
class WaitObserver {
 public:
  virtual void waitStarted() = 0;
  virtual void waitEnded() = 0;

 protected:
  ~WaitObserver() = default;
};

// Sets the process's observer (null for none) and gives back the one
// before.  A wait under way ends with the observer it started with, which
// must outlive it.
PLAT_EXPORT WaitObserver* setWaitObserver(WaitObserver* observer);

// ---- Database ------------------------------------------------------------

enum class Access {
  Shared,     // read and write, with other processes
  ReadOnly,   // read only, with other processes
  Exclusive,  // read and write; other opens fail with Busy until close
};

// On a network file system WAL's shared memory does not reach the other
// machines: such a file is used with a rollback journal, POSIX locks and no
// memory mapping, and the open says so in the log.  NORVALENT_DB_ROLLBACK=1
// in the environment makes Auto act as Rollback everywhere.
enum class Journal {
  Auto,      // WAL; the rollback journal on a network file system
  Rollback,  // the network-share mode, forced
};

struct OpenOptions {
  Access access = Access::Shared;
  int busyTimeoutMs = 10000;
  Journal journal = Journal::Auto;
};

class Recordset;
class Transaction;

class PLAT_EXPORT Database {
 public:
  Database();
  ~Database();
  Database(Database&&) noexcept;
  Database& operator=(Database&&) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens an existing database file; never creates one.
  static Result open(const std::string& path, Database& out, const OpenOptions& options = {});

  // Makes a database file with the tables of `schema`, owner-only, all at
  // once: either the complete file appears or none.  An existing file is
  // kept untouched (created tells which happened).  Does not open it.
  static Result create(const std::string& path, const Schema& schema, bool* created = nullptr,
                       const OpenOptions& options = {});

  // A private database in memory, gone with the object.
  static Result openMemory(Database& out);

  bool isOpen() const;
  const std::string& path() const;
  // True when the file is used in the network-share mode.
  bool rollbackJournal() const;

  // Closes the database; recordsets opened on it must be gone.
  Result close();
  // Forgets a connection inherited through fork() without touching it.
  void abandon();

  // Runs one statement; `affected` receives the rows it changed.
  Result execute(std::string_view sql, const Params& params = {}, int64_t* affected = nullptr);
  // The first column of the first row of a query; Null when there is no row.
  Result scalar(std::string_view sql, const Params& params, Value& out);
  // Calls `row` for each row of a query, in one read transaction; `row`
  // returns false to stop.  The fields are in the query's order; `columns`,
  // when given, receives their names before the first row.
  Result forEach(std::string_view sql, const Params& params, const std::function<bool(const std::vector<Value>&)>& row,
                 std::vector<std::string>* columns = nullptr);

  // Makes a table of a schema in this database (for working tables).
  Result createTable(const Table& table);
  bool hasTable(std::string_view name);

  int64_t recordsAffected() const;
  int64_t lastInsertId() const;
  const Error& lastError() const;

  // The engine's handle, for benchmarks and tests.
  sqlite3* handle() const;

  struct Impl;  // the module's own

 private:
  friend class Recordset;
  friend class Transaction;
  std::unique_ptr<Impl> impl_;
};

// ---- Recordset -----------------------------------------------------------

class PLAT_EXPORT Recordset {
 public:
  Recordset();
  ~Recordset();
  Recordset(Recordset&&) noexcept;
  Recordset& operator=(Recordset&&) noexcept;
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  // The rows of one table that meet `filter` (an SQL condition with ?
  // parameters; empty for all rows), in `sort` order (an ORDER BY list;
  // empty for table order).  Rows can be added, changed and removed.
  static Result openTable(Database& db, std::string_view table, std::string_view filter, std::string_view sort,
                          const Params& params, Recordset& out);
  static Result openTable(Database& db, std::string_view table, Recordset& out) {
    return openTable(db, table, {}, {}, {}, out);
  }
  // The rows of a SELECT; read only.
  static Result openQuery(Database& db, std::string_view select, const Params& params, Recordset& out);

  bool isOpen() const;
  bool eof() const;
  size_t recordCount() const;
  void moveFirst();
  void moveNext();

  size_t fieldCount() const;
  const std::string& fieldName(size_t i) const;
  bool hasField(std::string_view name) const;

  // Field of the current row by name, letter case ignored.  An unknown
  // name or no current row gives Null (and sets lastError).
  const Value& value(std::string_view name) const;
  std::string text(std::string_view name) const { return value(name).asText(); }
  int64_t integer(std::string_view name) const { return value(name).asInteger(); }
  double real(std::string_view name) const { return value(name).asReal(); }
  bool isNull(std::string_view name) const { return value(name).isNull(); }

  // Changes of a one-table recordset.  addNew or edit, then set, then
  // update (or cancelUpdate).  A new row does not join the recordset.
  Result addNew();
  Result edit();
  Result set(std::string_view name, Value v);
  Result update();
  void cancelUpdate();
  // Removes the current row.
  Result remove();

  const Error& lastError() const;

  struct Impl;  // the module's own

 private:
  std::unique_ptr<Impl> impl_;
};

// ---- Transaction ---------------------------------------------------------

// A write transaction: takes the write lock at once (waiting up to the busy
// time-out) and is rolled back unless committed.  Nested transactions are
// savepoints of the outer one.
class PLAT_EXPORT Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  Result result() const { return begun_; }
  bool ok() const { return begun_ == Result::Ok; }
  Result commit();
  void rollback();

 private:
  Database* db_;
  Result begun_ = Result::Failed;
  bool done_ = false;
  int depth_ = 0;
};

}  // namespace plat::db
