// The phone book's lists and deletions in the fax database.
#include <phonebook/book.h>

#include <faxtools/fax_database.h>

#include <plat/path.h>

#include <algorithm>

namespace phonebook {

namespace db = plat::db;

dispatcher::TwinRows makeEntryRows() { return dispatcher::TwinRows(kListColumns, kTwinColumns); }

// A row read from a Null entry number holds empty text there, which strtol turns into 0, the same
// result as for text that is no number.
int32_t entryIdOf(const dispatcher::TwinRows& rows, size_t row) {
  return static_cast<int32_t>(std::strtol(rows.hidden(row, kColEntryId).c_str(), nullptr, 10));
}

// A column name cannot be bound as a parameter, so the sort column is chosen from two fixed names
// and the caller's text never enters the SQL; any value but "kananame" sorts by name. The folder
// id is bound.
bool folderListQuery(int32_t folderId, std::string_view nameSortColumn, ListQuery& out) {
  // Letter case aside, as the list control compares; the entry number
  // keeps rows of one name in a fixed order.
  const std::string order = " ORDER BY " + std::string(nameSortColumn == "kananame" ? "kananame" : "name") +
                            " COLLATE NVTEXT, tourokuid";
  // Both ids list the whole book; the condition on tourokuid keeps out the sender row.
  if (folderId == 100 || folderId == kBookRoot) {
    out = {"SELECT * FROM datPhonebook WHERE tourokuid > 0" + order, {}};
  } else if (folderId > kBookRoot && folderId <= 200) {
    out = {"SELECT * FROM datPhonebook WHERE tourokuid > 0 AND foldaid = ?" + order, {folderId}};
  } else if (isGroup(folderId)) {
    // Each membership row looks its entry up; one that no longer exists adds nothing.
    out = {"SELECT p.* FROM datGroup g JOIN datPhonebook p ON p.tourokuid = g.tourokuid WHERE g.foldaid = ? "
           "ORDER BY g.rowid",
           {folderId}};
  } else {
    // out is left as it was, so the result must be checked before the query is used.
    return false;
  }
  return true;
}

namespace {

// A read-only query of its own connection.
Read openQuery(const std::string& database, const std::string& select, const db::Params& params, db::Database& d,
               db::Recordset& rs) {
  // Missing covers a file that is absent and one that does not open; Failed means it opened but
  // the query was refused.
  if (!plat::path::exists(database)) return Read::Missing;
  db::OpenOptions options;
  options.access = db::Access::ReadOnly;
  const db::Result opened = db::Database::open(database, d, options);
  if (opened != db::Result::Ok) return Read::Missing;
  return db::Recordset::openQuery(d, select, params, rs) == db::Result::Ok ? Read::Ok : Read::Failed;
}

}  // namespace

Read appendEntryRows(const std::string& database, const ListQuery& query, dispatcher::TwinRows& rows) {
  // The connection is declared before the recordset, so the recordset is destroyed first.
  db::Database d;
  db::Recordset rs;
  if (const Read r = openQuery(database, query.select, query.params, d, rs); r != Read::Ok) return r;
  // Cells are filled in this order, so it must match the list's columns.
  static constexpr const char* kColumns[kListColumns] = {"name",       "gaisenfax", "companyname", "syozoku",
                                                         "yakusyoku", "address",   "gaisentel",   "naisentel"};
  for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
    std::vector<std::string> shown;
    shown.reserve(kListColumns);
    for (const char* c : kColumns) shown.push_back(rs.text(c));  // Null leaves the cell empty
    // Copied before shown is moved away; the entry number then follows the eight shown values, at
    // index 8.
    std::vector<std::string> twin = shown;
    twin.push_back(rs.isNull("tourokuid") ? std::string() : rs.text("tourokuid"));
    rows.append(std::move(shown), std::move(twin));
  }
  return Read::Ok;
}

Read readGroupIds(const std::string& database, int32_t countryCode, std::vector<int32_t>& ids) {
  db::Database d;
  db::Recordset rs;
  if (const Read r = openQuery(database,
                               "SELECT foldaid FROM datFolda WHERE foldaid > 201 AND foldaid < 302 AND countrycode = ? "
                               "ORDER BY foldaid",
                               {countryCode}, d, rs);
      r != Read::Ok)
    return r;
  // Cleared only once the query has opened, so a failed read leaves the caller's ids as they were.
  ids.clear();
  for (rs.moveFirst(); !rs.eof(); rs.moveNext())
    if (!rs.isNull("foldaid")) ids.push_back(static_cast<int32_t>(rs.integer("foldaid")));
  return Read::Ok;
}

// Steps down one id at a time: from 205 with groups 202 and 204 the result is 204. With no group
// at or below, the loop ends at 199; a start below 200 comes back unchanged.
int32_t existingGroupAtOrBelow(int32_t current, const std::vector<int32_t>& groupIds) {
  for (; current >= 200; --current)
    for (int32_t id : groupIds)
      if (id == current) return current;
  return current;
}

RunStatement databaseRunner(std::string database) {
  return [database = std::move(database)](std::string_view sql, const db::Params& params) {
    if (!plat::path::exists(database)) return db::Result::FileMissing;
    return dispatcher::executeSql(database, sql, params);
  };
}

RunBatch databaseBatch(std::string database) {
  return [database = std::move(database)](const StatementWork& work) {
    db::Database d;
    if (!plat::path::exists(database)) return db::Result::FileMissing;
    if (const db::Result opened = db::Database::open(database, d); opened != db::Result::Ok) return opened;
    // Declared after the connection, so that it ends, and rolls back if not committed, while the
    // connection is still open.
    db::Transaction t(d);
    if (!t.ok()) return t.result();
    // The runner handed to work refers to the local connection and must not be kept after work
    // returns.
    const db::Result r = work([&d](std::string_view sql, const db::Params& params) { return d.execute(sql, params); });
    return r == db::Result::Ok ? t.commit() : r;  // the transaction's end rolls back what ran
  };
}

// No transaction is opened here: what ran before a failing statement is not rolled back by this
// batch.
RunBatch statementBatch(RunStatement run) {
  return [run = std::move(run)](const StatementWork& work) { return work(run); };
}

// The statement must end just before the list, as in "IN ", and its own placeholders are filled
// from lead. With 1201 ids it runs three times, for 500, 500 and 201; with none it runs nothing
// and returns Ok.
db::Result runForEntries(const RunStatement& run, std::string_view statement, const db::Params& lead,
                         const std::vector<int32_t>& entryIds) {
  constexpr size_t kChunk = 500;
  for (size_t from = 0; from < entryIds.size(); from += kChunk) {
    const size_t count = std::min(kChunk, entryIds.size() - from);
    std::string sql(statement);
    sql += "(?";
    for (size_t i = 1; i < count; ++i) sql += ", ?";
    sql += ")";
    db::Params params = lead;
    params.insert(params.end(), entryIds.begin() + static_cast<std::ptrdiff_t>(from),
                  entryIds.begin() + static_cast<std::ptrdiff_t>(from + count));
    // Earlier chunks have already run at this point; only a batch with a transaction undoes them.
    if (const db::Result r = run(sql, params); r != db::Result::Ok) return r;
  }
  return db::Result::Ok;
}

db::Result deleteEntries(const RunStatement& run, const std::vector<int32_t>& entryIds, int32_t folderId) {
  if (folderId >= 100 && folderId <= 199) {
    db::Result r = runForEntries(run, "DELETE FROM datPhonebook WHERE tourokuid IN ", {}, entryIds);
    // Memberships go in every group, not just one: new entries take the lowest free number, so a
    // leftover row would put a later entry into the deleted one's groups.
    return r == db::Result::Ok ? runForEntries(run, "DELETE FROM datGroup WHERE tourokuid IN ", {}, entryIds) : r;
  }
  // In a group only the membership is removed; the entry stays in the book and in its other
  // groups.
  if (isGroup(folderId))
    return runForEntries(run, "DELETE FROM datGroup WHERE foldaid = ? AND tourokuid IN ", {folderId}, entryIds);
  return db::Result::Ok;
}

}  // namespace phonebook
