#pragma once
// The phone book in the fax database as this editor reads and changes it:
// every read and every statement opens and closes its own connection, so
// that the fax sender and the cover-sheet editor, which share the file,
// see each change at their next query and this window sees theirs.  Every
// value is a bound parameter: names come from the device and from other
// processes.
//
// The entry list is one twin-row model: the eight columns on screen and
// the hidden twin's nine, the entry number in its last column, in one row
// that no fill, sort or deletion can part.
#include <faxtools/twin_rows.h>

#include <plat/db.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace phonebook {

inline constexpr size_t kListColumns = 8;   // name, fax, company, department, position, address, telephone, extension
inline constexpr size_t kTwinColumns = 9;   // the same and the entry number
inline constexpr size_t kColEntryId = 8;
// The column titles: the list's and its twin's (the twin's last is empty).
inline constexpr int kListTitles[kListColumns] = {22, 24, 27, 28, 29, 30, 31, 32};
inline constexpr int kTwinTitles[kListColumns] = {22, 25, 27, 28, 29, 30, 31, 32};

dispatcher::TwinRows makeEntryRows();
// The entry number of a row.
int32_t entryIdOf(const dispatcher::TwinRows& rows, size_t row);

// The folder ids of the tree.
inline constexpr int32_t kBookRoot = 101, kGroupRoot = 201;
inline bool isIndexFolder(int32_t id) { return id > 101 && id < 200; }
inline bool isGroup(int32_t id) { return id > 201 && id < 302; }

// How a read ended: Missing when the file is not there or cannot be opened
// (the database message), Failed for a query the database refuses.
enum class Read { Ok, Missing, Failed };

// A query of the entry list and its bound values.
struct ListQuery {
  std::string select;
  plat::db::Params params;
};
// The entries a folder lists, in the order of the sort column: every entry
// but the sender row 0 for the root (and 100), the folder's for an index
// folder (up to 200), the members' in the order of their membership rows
// for a group; false for any other id.
bool folderListQuery(int32_t folderId, std::string_view nameSortColumn, ListQuery& out);

// FillEntryList: the query's rows appended to `rows`; on a failure `rows`
// keeps what it had.
Read appendEntryRows(const std::string& database, const ListQuery& query, dispatcher::TwinRows& rows);

// The id of each group of the country code, ascending (the group view's
// search for a group that still exists).
Read readGroupIds(const std::string& database, int32_t countryCode, std::vector<int32_t>& ids);
// RefreshGroupView's step back from a group deleted elsewhere: the
// current id when it exists, else the nearest lower existing group, else
// 199 (also when the country has no group left).
int32_t existingGroupAtOrBelow(int32_t current, const std::vector<int32_t>& groupIds);

// Runs one statement; the window's runner opens the database for it.
using RunStatement = std::function<plat::db::Result(std::string_view sql, const plat::db::Params& params)>;
RunStatement databaseRunner(std::string database);

// Runs statements as one change: `work` is given a runner and its result
// decides; the database's runner (databaseBatch) keeps one connection and
// one transaction for them all, committed when `work` gives Ok and rolled
// back otherwise, so that another program sees every statement or none.
using StatementWork = std::function<plat::db::Result(const RunStatement& run)>;
using RunBatch = std::function<plat::db::Result(const StatementWork& work)>;
RunBatch databaseBatch(std::string database);
// A batch whose statements each go through `run` (tests watch them so).
RunBatch statementBatch(RunStatement run);

// `statement` (ending "IN ") run for the entry numbers a few hundred at a
// time, each time with `lead` bound first and then that part's numbers:
// one statement for many rows, where a table without an index on the
// entry number is read once per statement.  Stops at the first refusal.
plat::db::Result runForEntries(const RunStatement& run, std::string_view statement, const plat::db::Params& lead,
                               const std::vector<int32_t>& entryIds);

// DeleteSelectedEntries' statements for the entry numbers, a few hundred
// numbers to a statement, in their order: in the phone book's root or an
// index folder (100 to 199) the entries' rows, then their memberships; in
// a group (202 to 301) only the memberships of that group.  Stops at the
// first statement refused (its result); Ok also when `folderId` is
// neither (nothing is run).
plat::db::Result deleteEntries(const RunStatement& run, const std::vector<int32_t>& entryIds, int32_t folderId);

}  // namespace phonebook
