// Recordsets: the rows of one table or one query, read at open in one read
// transaction; changes of one-table recordsets go back row by row, each
// checked against the row as it was read.
#include <memory>

#include "internal.h"

namespace plat::db {
namespace {

// Edit and Add both collect fields in pending and touched. Moving, cancelUpdate, remove and a
// successful update go back to None, which drops what was collected.
enum class EditMode { None, Edit, Add };

// The fields of all rows, in blocks that stay where they are: no block is
// ever moved, and few are allocated.
class CellStore {
 public:
  // A new Null cell at the end.
  Value& append() {
    // A block gets its full room at once, so emplace_back never reallocates it. When blocks_
    // itself grows, only the block headers move, so a reference to a cell stays good while more
    // are appended.
    if (blocks_.empty() || blocks_.back().size() == kBlock) {
      blocks_.emplace_back();
      blocks_.back().reserve(kBlock);
    }
    ++size_;
    return blocks_.back().emplace_back();
  }
  // Cell 600 is slot 88 of block 2, as 600 = 2 * 256 + 88. Nothing checks i: it must be below the
  // number of cells appended.
  Value& operator[](size_t i) { return blocks_[i / kBlock][i % kBlock]; }
  const Value& operator[](size_t i) const { return blocks_[i / kBlock][i % kBlock]; }
  void clear() {
    blocks_.clear();
    size_ = 0;
  }

 private:
  static constexpr size_t kBlock = 256;
  std::vector<std::vector<Value>> blocks_;
  size_t size_ = 0;
};

}  // namespace

// Lets a vector of Value move its elements instead of copying them when it has to grow.
static_assert(std::is_nothrow_move_constructible_v<Value>);

struct Recordset::Impl {
  Database* db = nullptr;
  std::string table;  // empty for a query
  std::vector<std::string> names;
  CellStore cells;  // row after row, names.size() fields each
  size_t count = 0;
  // One per row after openTable, empty for a query, so whereUnchanged must not run on a query.
  std::vector<int64_t> rowids;
  // Removed rows are only marked and keep their place, so pos, rowids and cells still agree for
  // the rows after them.
  std::vector<bool> removed;
  size_t pos = 0;
  bool opened = false;
  EditMode mode = EditMode::None;
  // By field index, and meaningful only where touched is true: a touched Null is a new value to
  // write, an untouched one is not.
  std::vector<Value> pending;
  std::vector<bool> touched;
  Error error;

  // Gives the first match, so of two query columns with the same name only the first can be
  // reached by name. -1 means no such field.
  int find(std::string_view name) const {
    for (size_t i = 0; i < names.size(); ++i)
      if (detail::sameName(names[i], name)) return static_cast<int>(i);
    return -1;
  }
  Result fail(Result r, std::string text) {
    error = Error{r, 0, std::move(text)};
    return r;
  }
  Result failFromDb() {
    error = db->lastError();
    return error.result;
  }
  // False past the end and also on a removed row, where eof() is still false.
  bool current() const { return pos < count && !removed[pos]; }
  Value& cell(size_t row, size_t field) { return cells[row * names.size() + field]; }
  const Value& cell(size_t row, size_t field) const { return cells[row * names.size() + field]; }
  // "rowid=? AND c1 IS ? AND ..." with the values as read.
  void whereUnchanged(std::string& sql, Params& params) const {
    // Needs a current row that has a rowid.
    sql += " WHERE rowid=?";
    params.emplace_back(rowids[pos]);
    for (size_t i = 0; i < names.size(); ++i) {
      // IS matches Null with Null, where = would find no row. BINARY compares the bytes whatever
      // the column's own collation, so a change from zeta to ZETA counts as a change.
      sql += " AND " + quoteIdentifier(names[i]) + " IS ? COLLATE BINARY";
      params.push_back(cell(pos, i));
    }
  }
};

Recordset::Recordset() = default;
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;

namespace {

// Steps the statement to its end and copies the rows into rs, so moving about later needs no open
// statement. rs must be fresh, because names, cells and rowids are appended to.
Result readRows(Database::Impl& dbi, Recordset::Impl& rs, std::string_view sql, const Params& params, bool withRowid) {
  detail::WaitSpan span;
  dbi.clearError();
  detail::CachedStatement st = dbi.prepare(sql, params);
  if (!st) {
    rs.error = dbi.error;
    return rs.error.result;
  }
  int n = sqlite3_column_count(st.get());
  // In a table read column 0 is the rowid and goes to rowids, not to names. A table of two columns
  // gives n = 3, and columns 1 and 2 become fields 0 and 1.
  int first = withRowid ? 1 : 0;
  for (int i = first; i < n; ++i) rs.names.emplace_back(sqlite3_column_name(st.get(), i));
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    if (withRowid) rs.rowids.push_back(sqlite3_column_int64(st.get(), 0));
    for (int i = first; i < n; ++i) detail::readColumn(st.get(), i, rs.cells.append());
    ++rs.count;
  }
  if (rc != SQLITE_DONE) {
    dbi.fail(rc);
    rs.error = dbi.error;
    // Rows read before the failure go too, so a failed open does not pass for a short table.
    rs.names.clear();
    rs.cells.clear();
    rs.count = 0;
    rs.rowids.clear();
    return rs.error.result;
  }
  rs.removed.assign(rs.count, false);
  return Result::Ok;
}

}  // namespace

// db is kept as a pointer for later changes, so it must outlive their use. The old content of out
// is dropped even when the open then fails; the new impl_ stays, so that lastError() can tell why.
Result Recordset::openTable(Database& db, std::string_view table, std::string_view filter, std::string_view sort,
                            const Params& params, Recordset& out) {
  out.impl_ = std::make_unique<Impl>();
  Impl& rs = *out.impl_;
  rs.db = &db;
  // [T_OutLog] becomes T_OutLog, since quoteIdentifier puts its own quotes round the name.
  if (table.size() >= 2 && table.front() == '[' && table.back() == ']') table = table.substr(1, table.size() - 2);
  rs.table = std::string(table);
  if (!db.isOpen()) return rs.fail(Result::InvalidArgument, "database not open");
  std::string sql = "SELECT rowid, * FROM " + quoteIdentifier(table);
  // filter and sort go in as SQL text; their ? marks take params in order.
  if (!filter.empty()) sql += " WHERE " + std::string(filter);
  if (!sort.empty()) sql += " ORDER BY " + std::string(sort);
  Result r = readRows(*db.impl_, rs, sql, params, true);
  rs.opened = r == Result::Ok;
  return r;
}

// table stays empty here, and that is what makes addNew, edit and remove refuse this recordset.
Result Recordset::openQuery(Database& db, std::string_view select, const Params& params, Recordset& out) {
  out.impl_ = std::make_unique<Impl>();
  Impl& rs = *out.impl_;
  rs.db = &db;
  if (!db.isOpen()) return rs.fail(Result::InvalidArgument, "database not open");
  Result r = readRows(*db.impl_, rs, select, params, false);
  rs.opened = r == Result::Ok;
  return r;
}

bool Recordset::isOpen() const { return impl_ && impl_->opened; }
bool Recordset::eof() const { return !impl_ || impl_->pos >= impl_->count; }
size_t Recordset::recordCount() const { return impl_ ? impl_->count : 0; }

void Recordset::moveFirst() {
  if (!impl_) return;
  impl_->pos = 0;
  impl_->mode = EditMode::None;
}

void Recordset::moveNext() {
  if (!impl_) return;
  // Stops at count, one past the last row. Removed rows are not skipped.
  if (impl_->pos < impl_->count) ++impl_->pos;
  impl_->mode = EditMode::None;
}

size_t Recordset::fieldCount() const { return impl_ ? impl_->names.size() : 0; }

const std::string& Recordset::fieldName(size_t i) const {
  static const std::string none;
  return impl_ && i < impl_->names.size() ? impl_->names[i] : none;
}

bool Recordset::hasField(std::string_view name) const { return impl_ && impl_->find(name) >= 0; }

// A pending value wins over the row as read, so a caller sees its own set() before update(). In
// Add an untouched field reads as Null, not as the table's default. The reference points into the
// recordset: copy the value before starting another edit or reopening.
const Value& Recordset::value(std::string_view name) const {
  static const Value null;
  if (!impl_) return null;
  Impl& rs = *impl_;
  int i = rs.find(name);
  if (i < 0) {
    rs.fail(Result::InvalidArgument, "no field " + std::string(name));
    return null;
  }
  auto k = static_cast<size_t>(i);
  if (rs.mode != EditMode::None && rs.touched[k]) return rs.pending[k];
  if (rs.mode == EditMode::Add) return null;
  if (!rs.current()) {
    rs.fail(Result::NoCurrentRecord, "no current record");
    return null;
  }
  return rs.cell(rs.pos, k);
}

Result Recordset::addNew() {
  if (!impl_ || !impl_->db) return Result::InvalidArgument;
  Impl& rs = *impl_;
  if (rs.table.empty()) return rs.fail(Result::InvalidArgument, "a query recordset cannot be changed");
  rs.mode = EditMode::Add;
  rs.pending.assign(rs.names.size(), Value());
  rs.touched.assign(rs.names.size(), false);
  return Result::Ok;
}

Result Recordset::edit() {
  if (!impl_ || !impl_->db) return Result::InvalidArgument;
  Impl& rs = *impl_;
  if (rs.table.empty()) return rs.fail(Result::InvalidArgument, "a query recordset cannot be changed");
  if (!rs.current()) return rs.fail(Result::NoCurrentRecord, "no current record");
  rs.mode = EditMode::Edit;
  rs.pending.assign(rs.names.size(), Value());
  rs.touched.assign(rs.names.size(), false);
  return Result::Ok;
}

Result Recordset::set(std::string_view name, Value v) {
  if (!impl_) return Result::InvalidArgument;
  Impl& rs = *impl_;
  if (rs.mode == EditMode::None) return rs.fail(Result::InvalidArgument, "addNew or edit first");
  int i = rs.find(name);
  if (i < 0) return rs.fail(Result::InvalidArgument, "no field " + std::string(name));
  rs.pending[static_cast<size_t>(i)] = std::move(v);
  rs.touched[static_cast<size_t>(i)] = true;
  return Result::Ok;
}

void Recordset::cancelUpdate() {
  if (impl_) impl_->mode = EditMode::None;
}

// On a failure or a conflict mode and pending are kept, so the caller can try again or call
// cancelUpdate.
Result Recordset::update() {
  if (!impl_ || !impl_->db) return Result::InvalidArgument;
  Impl& rs = *impl_;
  if (rs.mode == EditMode::None) return rs.fail(Result::InvalidArgument, "addNew or edit first");
  std::string sql;
  Params params;
  std::string q = quoteIdentifier(rs.table);
  // Fields not set are left out so that the table's defaults apply; with none set, DEFAULT VALUES
  // stands in for a column list, which may not be empty. The new row does not join the rows in
  // memory: count and pos stay as they were.
  if (rs.mode == EditMode::Add) {
    std::string cols, marks;
    for (size_t i = 0; i < rs.names.size(); ++i) {
      if (!rs.touched[i]) continue;
      cols += (cols.empty() ? "" : ", ") + quoteIdentifier(rs.names[i]);
      marks += marks.empty() ? "?" : ", ?";
      params.push_back(rs.pending[i]);
    }
    sql = cols.empty() ? "INSERT INTO " + q + " DEFAULT VALUES"
                       : "INSERT INTO " + q + " (" + cols + ") VALUES (" + marks + ")";
  } else {
    if (!rs.current()) return rs.fail(Result::NoCurrentRecord, "no current record");
    std::string sets;
    for (size_t i = 0; i < rs.names.size(); ++i) {
      if (!rs.touched[i]) continue;
      sets += (sets.empty() ? "" : ", ") + quoteIdentifier(rs.names[i]) + "=?";
      params.push_back(rs.pending[i]);
    }
    // Nothing set means nothing to write, and an UPDATE with an empty SET list would not parse.
    if (sets.empty()) {
      rs.mode = EditMode::None;
      return Result::Ok;
    }
    sql = "UPDATE " + q + " SET " + sets;
    // The SET marks come first in the text, so their values must be in params before these are
    // added.
    rs.whereUnchanged(sql, params);
  }
  int64_t changed = 0;
  if (rs.db->execute(sql, params, &changed) != Result::Ok) return rs.failFromDb();
  if (rs.mode == EditMode::Edit) {
    // No row had the rowid and all the values as read. If a name was read as alpha and is zeta by
    // now, the WHERE finds nothing and changed stays 0.
    if (changed == 0) return rs.fail(Result::Conflict, "the row was changed or removed by another user");
    // whereUnchanged compares with these cells, so without the copy a second edit of this row
    // would report a conflict with the first.
    for (size_t i = 0; i < rs.names.size(); ++i)
      if (rs.touched[i]) rs.cell(rs.pos, i) = rs.pending[i];
  }
  rs.mode = EditMode::None;
  rs.error = Error{};
  return Result::Ok;
}

Result Recordset::remove() {
  if (!impl_ || !impl_->db) return Result::InvalidArgument;
  Impl& rs = *impl_;
  if (rs.table.empty()) return rs.fail(Result::InvalidArgument, "a query recordset cannot be changed");
  if (!rs.current()) return rs.fail(Result::NoCurrentRecord, "no current record");
  // A pending edit is given up here, even if the delete then fails.
  rs.mode = EditMode::None;
  std::string sql = "DELETE FROM " + quoteIdentifier(rs.table);
  Params params;
  rs.whereUnchanged(sql, params);
  int64_t changed = 0;
  if (rs.db->execute(sql, params, &changed) != Result::Ok) return rs.failFromDb();
  if (changed == 0) return rs.fail(Result::Conflict, "the row was changed or removed by another user");
  rs.removed[rs.pos] = true;
  rs.error = Error{};
  return Result::Ok;
}

const Error& Recordset::lastError() const {
  // Before the first open there is no Impl to hold an error, so a fixed one is given.
  static const Error none{Result::InvalidArgument, 0, "recordset not open"};
  return impl_ ? impl_->error : none;
}

}  // namespace plat::db
