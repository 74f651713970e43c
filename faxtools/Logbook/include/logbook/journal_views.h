#pragma once
// The three journal views and their rows: view 0 the send journal, view 1
// the receive journal, view 2 the send journal of this computer.  Each row
// holds the texts of its visible columns and the keys of its journal row
// (record id, job file, broadcast id), so the visible list and the keys
// can never get out of step: every fill and sort moves whole rows.
//
// The journals are read only and shared: each load opens its database
// read only, reads, and closes it again, while other processes write.
#include <logbook/settings.h>

#include <plat/db.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace logbook {

inline constexpr int kViewCount = 3;
inline constexpr int kSendView = 0, kReceiveView = 1, kOwnView = 2;

// JournalKind of a view: 1 send journal, 3 receive journal, 2 own-PC.
int journalKindOf(int view);

// The columns of a view, as key numbers n of "ColumnHeaders<n>" and
// "ColumnSize<n>", from position 1.
std::vector<int> columnKeys(int view, ConnectionMode mode);

// How a column sorts, by its key number: times and page counts by the
// database, every other column by its text.
enum class SortKind { Text, Time, Pages, SentPages };
SortKind sortKindOf(int key);

struct JournalRow {
  std::vector<std::string> cells;  // the visible columns from position 1
  std::string bcId, recId, jobFile;
  // The record id as a number and the entry time folded as the journal
  // compares it, `timeless` (and no time) when the journal's is NULL: the
  // default order, newest first and the lower id first among rows of one
  // time.
  int64_t id = 0;
  std::string entryTime;
  bool timeless = false;
  // The page counts as the journal orders them (none when NULL): the pages
  // (the receive journal's scanned pages) and the pages sent.
  std::optional<int64_t> pages, sentPages;
  // Finished without its fax: its status reads "Status16Failed" and the
  // window marks it.
  bool failed = false;
  // Waiting for the next try after a try that did not go: its status reads
  // "Status1Retry", its result the reason and the next try's time.
  bool waitingRetry = false;
  bool operator==(const JournalRow&) const = default;
};

// The order of a load: the default is newest entry first.
struct LoadOrder {
  SortKind by = SortKind::Time;
  bool descending = true;
};

// What the last refresh or sort did to a view's rows: `added` rows from
// `first` took the place of `removed` rows; the rows before and after them
// are the ones the view held before, in the same order.
struct RowChange {
  size_t first = 0, removed = 0, added = 0;
  // When every row was replaced (a sort, a read whole): for each row now,
  // the place it had before when it is the same row, else -1.  Empty when
  // not worked out.
  std::vector<ptrdiff_t> source;
};

// What a load of one view did.
enum class LoadResult {
  Filled,
  FileMissing,  // the database file is not there (its warning was shown)
  TableBroken,  // the table is missing (the recovery box was shown)
  Failed,       // another database error, in `error`
};

class JournalViews {
 public:
  JournalViews(const LogbookSettings& settings, const Labels& labels) : settings_(settings), labels_(labels) {}

  // LoadJournalView: the rows of one view in an order.  A missing file
  // shows its warning; a broken table asks whether to delete the file.
  LoadResult load(int view, LoadOrder order, std::vector<JournalRow>& rows, std::string& error);
  // Whether the user had a broken journal deleted since the last call.
  bool takeJournalDeleted() { return std::exchange(journalDeleted_, false); }
  // The journal files found damaged (rows that could not be read were left
  // out of their views) and not told before, one a line; empty when none.
  std::string takeDamageNotice();

  // RefreshJournal: views 0, 2 and 1, each in the order the user sorted
  // it in (the default order, with the sort mark on the time column, until
  // a column is clicked, and again once the time column is back at newest
  // first).  True when all three loads filled; a missing or broken journal
  // leaves its view and the ones after it empty.  Any other database error
  // keeps every view as it was and names the error.
  //
  // The send views read their queue (record ids up to 999) every time, but
  // of the archive above it only the rows past the highest id they hold:
  // the journal library never changes an archived row, and gives an
  // archive id only above every id in use.  The rows held are checked by
  // the journal's count of live archived rows up to that id and by the
  // fields of the row there; a journal file replaced, a row gone or that
  // highest row changed make the view read whole again.  A view sorted by
  // the database has its queue and new rows read in that order and merged
  // by it; a view sorted by text is merged and then sorted again.
  bool refresh(std::string& error);

  // A click on the column at `position` (from 1) of a view: sorts it by
  // the database or by text, with the direction remembered per view and
  // column, and moves the sort mark.  False with `error` set after a
  // database error other than a missing or broken journal (the view keeps
  // its rows and mark).
  bool sortByColumn(int view, int position, std::string& error);

  const std::vector<JournalRow>& rows(int view) const { return rows_[view]; }
  const RowChange& lastChange(int view) const { return change_[view]; }
  std::vector<int> columns(int view) const { return columnKeys(view, settings_.mode); }
  // The caption of a column, with the sort mark when it carries it.
  std::string caption(int view, int position) const;
  // The column width in twips ("ColumnSize<n>"; 1440 when it is no number).
  int columnWidth(int key) const;
  int sortMarkColumn(int view) const { return mark_[view]; }
  bool sortDescending(int view) const { return descending_[view]; }
  // The count line of a view.
  std::string countText(int view) const;

 private:
  struct SortMemory {
    int8_t direction[kViewCount][10] = {};  // 0 ascending, 1 descending
    int lastColumn[kViewCount] = {};
  };
  // A sort the user chose: the column (from 1) and its direction.
  struct SortStep {
    int position = 0;
    bool descending = false;
  };
  // What the archive part of a send view holds, for the next refresh: the
  // journal file it came from, the journal's highest record id (999 for
  // none) with that row's fields, and the number of live archived rows.
  struct Archive {
    bool held = false;
    uint64_t device = 0, inode = 0;
    int64_t top = 0;
    std::vector<plat::db::Value> topRow;
    size_t count = 0;
  };
  // A view read for a refresh: every row, or (`fresh`) only the queue's
  // rows and the archive's new ones.
  struct Reading {
    bool fresh = false;
    std::vector<JournalRow> rows;
    Archive archive;
  };
  // The send journal's archive as one state of it answers, asked once for
  // both send views: up to the highest id held, after it, and whole.
  struct ArchiveMemo {
    int64_t heldTop = -1;
    Archive held, after, whole;
    bool afterDone = false, wholeDone = false;
  };
  // The send journal's list query (with or without the retry columns) and
  // the broadcasts it is sending, as one state of it answers; `damaged`
  // when they were read around a damaged page.
  struct SendQuery {
    bool asked = false, damaged = false;
    std::string select;
    std::set<int64_t> sending;
  };
  // One open journal for the loads of several views.
  struct SharedRead {
    plat::db::Database database;
    bool open = false;
    ArchiveMemo memo;
    SendQuery query;
  };
  int chooseDirection(int view, int position) const;
  SortKind kindAt(int view, int position) const { return sortKindOf(columns(view).at(size_t(position - 1))); }
  // Whether the view's order comes from a database sort (not newest first).
  bool sortedByDatabase(int view) const {
    return !sorts_[view].empty() && kindAt(view, sorts_[view].front().position) != SortKind::Text;
  }
  // The order the database reads the view in: its database sort, else the
  // default.
  LoadOrder databaseOrder(int view) const {
    if (!sortedByDatabase(view)) return {};
    return {kindAt(view, sorts_[view].front().position), sorts_[view].front().descending};
  }
  // The rows ordered by the text of the column at `at` (a stable sort), with
  // the place each had before.
  static std::pair<std::vector<JournalRow>, std::vector<ptrdiff_t>> sortedByText(std::vector<JournalRow>&& rows,
                                                                                 size_t at, bool descending);
  // The rows of a view ordered again by its text sorts, as its clicks
  // ordered them: by the last one, rows of one text by the one before,
  // and so on.  Rows equal in all of them keep their order, or
  // (`byDatabase`) come in the view's database order.
  void sortAgainByText(int view, std::vector<JournalRow>& rows, bool byDatabase) const;
  static plat::db::Result archiveState(plat::db::Database& database, const Archive* held, Archive& archive);
  static plat::db::Result archiveAfter(plat::db::Database& database, const Archive& held, Archive& archive);
  LoadResult read(int view, LoadOrder order, bool mayMerge, Reading& reading, std::string& error,
                  SharedRead* shared = nullptr);
  void replaceRows(int view, std::vector<JournalRow>&& rows);
  void mergeFresh(int view, LoadOrder order, std::vector<JournalRow>&& fresh);

  const LogbookSettings& settings_;
  const Labels& labels_;
  std::vector<JournalRow> rows_[kViewCount];
  RowChange change_[kViewCount];
  Archive archive_[kViewCount];
  SortMemory memory_;
  int mark_[kViewCount] = {};
  bool descending_[kViewCount] = {};
  // The sorts that make each view's order, as a refresh makes it again: a
  // database sort first when there is one, then the text sorts made on
  // top of it, each column once and the last click last.  Empty: the
  // default order.
  std::vector<SortStep> sorts_[kViewCount];
  bool journalDeleted_ = false;
  // The journals read around damage at their last read, and those told.
  std::set<std::string> damaged_, told_;
};

}  // namespace logbook
