// The journal views: loading, refreshing and sorting.
#include <logbook/journal_text.h>
#include <logbook/journal_views.h>

#include <plat/db.h>
#include <plat/text.h>
#include <plat/ui/message_box.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include <sys/stat.h>

namespace logbook {

namespace {

namespace db = plat::db;

constexpr const char* kSendSelect =
    "SELECT RecId, JobId, Status, ErrCode, JobFile, Pages, EntryTime, BcId, APName, OFName, ComName, CSName, "
    "CSNumber, CSPages, %s FROM T_OutLog WHERE T_OutLog.DelFlag= 0";
// The host's retry columns, and what stands for them in a journal that an
// earlier version made (opened read only, it is not upgraded here).
constexpr const char* kRetryColumns = "TryCount, TryCode, NextTry";
constexpr const char* kNoRetryColumns = "0 AS TryCount, 0 AS TryCode, 0 AS NextTry";
constexpr const char* kOwnFilter = " AND T_OutLog.ComName = ?";
// The try code of a send the device ended before its last page.
constexpr int64_t kTryCut = 128;
constexpr const char* kReceiveSelect =
    "SELECT RecId, JobId, Status, ErrCode, JobFile, ScanPages, EntryTime, CSRemote FROM T_InLog WHERE "
    "T_InLog.DelFlag= 0";
// The fields of both list queries; the receive journal's end with its
// scanned pages, the entry time and the sender's identification.
enum ListField : size_t {
  kRecId,
  kJobId,
  kStatus,
  kErrCode,
  kJobFile,
  kPages,
  kEntryTime,
  kBcId,
  kAPName,
  kOFName,
  kComName,
  kCSName,
  kCSNumber,
  kCSPages,
  kTryCount,
  kTryCode,
  kNextTry,
  kCSRemote = kBcId  // the receive journal's field after the entry time
};
// Broadcasts with a row being sent: their waiting rows show as being sent.
// Rows are sent only under the queue's ids (the archive takes finished
// rows alone).  Not DISTINCT: that reads the whole history through the
// index of the broadcast ids.
constexpr const char* kSendingBroadcasts =
    "SELECT BcId FROM T_OutLog WHERE RecId <= 999 AND T_OutLog.DelFlag = 0 AND T_OutLog.Status = 2 AND "
    "T_OutLog.BcId <> 0";

// A refresh waits this long for another process's write to end.
constexpr int kBusyWaitMs = 2000;
constexpr int kFinished = 16;
constexpr int kWaiting = 1;
constexpr int kDefaultColumnWidth = 1440;
// The highest record id of the queue; the archive's rows are above it.
constexpr int64_t kHighestQueueId = 999;

// A finished row's result that is no success: not completed, not
// cancelled by the user and not interrupted by the port controller's exit
// (which sends it again at its next start).
bool failure(const db::Value& errCode) {
  if (errCode.isNull()) return false;
  const int64_t code = errCode.asInteger();
  return code != 0 && code != 1040 && code != -10;
}

// The list query of the send journal, with its retry columns when the
// table has them.
std::string sendSelect(db::Database& database) {
  db::Value there;
  const bool has = database.scalar("SELECT COUNT(*) FROM pragma_table_info('T_OutLog') WHERE name = 'NextTry'", {},
                                   there) == db::Result::Ok &&
                   there.asInteger() != 0;
  std::string sql = kSendSelect;
  sql.replace(sql.find("%s"), 2, has ? kRetryColumns : kNoRetryColumns);
  return sql;
}

// A time of seconds since 1970 as an entry time text (year first).
std::string entryTimeOf(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  char s[32];
  std::snprintf(s, sizeof s, "%02d/%02d/%02d %02d:%02d:%02d", local.tm_year % 100, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min, local.tm_sec);
  return s;
}

// The ordering clause of a load, from fixed column names only.
std::string orderClause(int view, LoadOrder order) {
  const char* column = "EntryTime";
  if (order.by == SortKind::Pages) column = view == kReceiveView ? "ScanPages" : "Pages";
  if (order.by == SortKind::SentPages) column = "CSPages";
  // Rows of one entry time come in the order of their ids.
  return std::string(" ORDER BY ") + column + (order.descending ? " DESC" : " ASC") + ", RecId";
}

// Two values as the journal orders them: NULL (none) before any number.
template <class T>
int compareKeys(const std::optional<T>& a, const std::optional<T>& b) {
  if (a.has_value() != b.has_value()) return a ? 1 : -1;
  return !a || *a == *b ? 0 : *a < *b ? -1 : 1;
}

// The order of a load as the journal orders it: by the entry time (their
// folds' bytes order as the journal's collation orders the texts; rows
// without one are NULL, the least) or by a page count, and among rows of
// one value the lower record id first.  The default order is the later
// entry time first.
bool comesBefore(LoadOrder order, const JournalRow& a, const JournalRow& b) {
  int c = 0;
  if (order.by == SortKind::Pages) c = compareKeys(a.pages, b.pages);
  else if (order.by == SortKind::SentPages) c = compareKeys(a.sentPages, b.sentPages);
  else if (a.timeless != b.timeless) c = a.timeless ? -1 : 1;
  else if (!a.timeless) c = a.entryTime.compare(b.entryTime);
  if (c != 0) return order.descending ? c > 0 : c < 0;
  return a.id < b.id;
}

// The device and inode of a file: a journal replaced under the same path
// is another file.
bool fileIdentity(const std::string& path, uint64_t& device, uint64_t& inode) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  device = uint64_t(st.st_dev);
  inode = uint64_t(st.st_ino);
  return true;
}

// Label texts of one load, each read once.
class TextMemo {
 public:
  explicit TextMemo(const Labels& labels) : labels_(labels) {}
  const std::string& status(const std::string& value) {
    auto [it, added] = status_.try_emplace(value);
    if (added) it->second = labels_.get("Status" + value);
    return it->second;
  }
  const std::string& errCode(const std::string& code) {
    auto [it, added] = errCode_.try_emplace(code);
    if (added) it->second = errCodeText(labels_, code);
    return it->second;
  }

 private:
  const Labels& labels_;
  std::map<std::string, std::string> status_, errCode_;
};

// The list control's text order: letter case ignored.
bool textLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) < std::tolower(y);
  });
}
bool textBefore(const std::string& a, const std::string& b, bool descending) {
  return descending ? textLess(b, a) : textLess(a, b);
}

// Of the send journal's archive: the fields of the row at `top` into
// `topRow` (when `readTop`; left as it is when there is no such row), and
// into `count` the number of live rows above `from` up to `top`.
db::Result archiveRange(db::Database& database, int64_t from, bool readTop, int64_t top, std::vector<db::Value>& topRow,
                        size_t& count) {
  db::Result r = db::Result::Ok;
  if (readTop)
    r = database.forEach("SELECT * FROM T_OutLog WHERE RecId = ?", {top}, [&](const std::vector<db::Value>& f) {
      topRow = f;
      return false;
    });
  db::Value n;
  if (r == db::Result::Ok)
    r = database.scalar("SELECT COUNT(*) FROM T_OutLog WHERE T_OutLog.DelFlag= 0 AND RecId > ? AND RecId <= ?",
                        {from, top}, n);
  count = size_t(n.asInteger());
  return r;
}

// The condition and parameters of the ids `from` to `to`.  A lone id is
// read by direct lookup: a range's read steps past its last id to find its
// end, onto the next page, which may be a damaged one.
std::pair<const char*, db::Params> idRange(int64_t from, int64_t to) {
  if (from == to) return {" AND RecId = ?", {from}};
  return {" AND RecId BETWEEN ? AND ?", {from, to}};
}

// Reads the ids `from` to `to` around damaged pages of the file with
// `readPart` (which reads one range of them): a range whose read meets the
// damage is halved until the ids that cannot be read stand alone, and those
// are left out.
db::Result readAroundDamage(int64_t from, int64_t to, const std::function<db::Result(int64_t, int64_t)>& readPart) {
  const db::Result got = readPart(from, to);
  if (got != db::Result::Corrupt) return got;
  if (from == to) return db::Result::Ok;
  const int64_t half = from + (to - from) / 2;
  const db::Result first = readAroundDamage(from, half, readPart);
  return first == db::Result::Ok ? readAroundDamage(half + 1, to, readPart) : first;
}

}  // namespace

int journalKindOf(int view) { return view == kSendView ? 1 : view == kReceiveView ? 3 : 2; }

std::vector<int> columnKeys(int view, ConnectionMode mode) {
  // The receive view ends with the identification the sending station gave.
  if (view == kReceiveView) return {1, 2, 5, 6, 15};
  if (view == kSendView && mode != ConnectionMode::Server) return {1, 2, 4, 6, 14, 11, 12};
  return {1, 2, 4, 6, 14, 8, 11, 12};
}

SortKind sortKindOf(int key) {
  switch (key) {
    case 4:
    case 5: return SortKind::Time;
    case 6: return SortKind::Pages;
    case 14: return SortKind::SentPages;
    default: return SortKind::Text;
  }
}

db::Result JournalViews::archiveState(db::Database& database, const Archive* held, Archive& archive) {
  // From the journal's highest id, or (`held`) the one held before.
  db::Value top;
  db::Result r = held ? db::Result::Ok : database.scalar("SELECT MAX(RecId) FROM T_OutLog", {}, top);
  archive.top = held ? held->top : top.isNull() ? kHighestQueueId : std::max(top.asInteger(), kHighestQueueId);
  archive.topRow.clear();
  archive.count = 0;
  if (r == db::Result::Ok)
    r = archiveRange(database, kHighestQueueId, archive.top > kHighestQueueId, archive.top, archive.topRow,
                     archive.count);
  return r;
}

db::Result JournalViews::archiveAfter(db::Database& database, const Archive& held, Archive& archive) {
  // The held part counted again only past its end.
  db::Value top;
  db::Result r = database.scalar("SELECT MAX(RecId) FROM T_OutLog", {}, top);
  archive.top = std::max(held.top, top.asInteger());
  archive.topRow = held.topRow;
  size_t after = 0;
  if (r == db::Result::Ok)
    r = archiveRange(database, held.top, archive.top != held.top, archive.top, archive.topRow, after);
  archive.count = held.count + after;
  return r;
}

LoadResult JournalViews::load(int view, LoadOrder order, std::vector<JournalRow>& rows, std::string& error) {
  Reading reading;
  const LoadResult r = read(view, order, false, reading, error);
  rows = std::move(reading.rows);
  return r;
}

LoadResult JournalViews::read(int view, LoadOrder order, bool mayMerge, Reading& reading, std::string& error,
                              SharedRead* shared) {
  reading = {};
  std::vector<JournalRow>& rows = reading.rows;
  const bool send = view != kReceiveView;
  const std::string& path = send ? settings_.sendLogPath : settings_.recvLogPath;
  // The error names the journal's file, and what the engine said of it.
  auto failed = [&](db::Result why, const db::Error& e) {
    error = path + ": " + db::describe(why) + (e.text.empty() ? "" : ": " + e.text);
    return LoadResult::Failed;
  };
  db::Database own;
  db::Database& database = shared ? shared->database : own;
  db::Result r = db::Result::Ok;
  bool ownSnapshot = false;
  if (!shared || !shared->open) {
    if (!journalFileExists(path, labels_)) return LoadResult::FileMissing;
    db::OpenOptions options;
    options.access = db::Access::ReadOnly;
    options.busyTimeoutMs = kBusyWaitMs;
    r = db::Database::open(path, database, options);
    if (r != db::Result::Ok) return r == db::Result::FileMissing ? LoadResult::FileMissing : failed(r, {});
    // The reads of one load see one state of the journal.
    const bool inSnapshot = database.execute("BEGIN") == db::Result::Ok;
    if (shared) shared->open = true;
    else ownSnapshot = inSnapshot;
  }
  ArchiveMemo ownMemo;
  ArchiveMemo& memo = shared ? shared->memo : ownMemo;

  // Both send views read in one state ask the same.
  SendQuery ownQuery;
  SendQuery& query = shared ? shared->query : ownQuery;
  // Only the send journal in Server and Local mode fills view 0; a view not
  // filled asks nothing of the journal.
  const bool fill = view != kSendView || settings_.mode != ConnectionMode::Client;
  if (send && fill && !query.asked) {
    query.select = sendSelect(database);
    // Rows read before a damaged page are the same when read again.
    auto readSending = [&](const std::string& condition, const db::Params& ids) {
      return database.forEach(kSendingBroadcasts + condition, ids, [&](const std::vector<db::Value>& f) {
        query.sending.insert(f[0].asInteger());
        return true;
      });
    };
    r = readSending("", {});
    if (r == db::Result::Corrupt) {
      // Every broadcast being sent on a readable row still marks its
      // waiting rows.
      query.damaged = true;
      r = readAroundDamage(1, kHighestQueueId, [&](int64_t from, int64_t to) {
        const auto [condition, ids] = idRange(from, to);
        return readSending(condition, ids);
      });
    }
    query.asked = r == db::Result::Ok;
  }
  const std::set<int64_t>& sending = query.sending;
  std::string select = send ? query.select : kReceiveSelect;
  db::Params params;
  if (view == kOwnView) {
    select += kOwnFilter;
    params.emplace_back(settings_.computerName);
  }
  const std::string ordering = orderClause(view, order);

  TextMemo texts(labels_);
  const std::string pattern = labels_.get("DateFormat");
  // Whether every entry time read is a text or empty and every page count
  // a number or empty, as the merge orders them.
  bool plainKeys = true;
  // The rows of the list query further limited by `condition`, in its order.
  auto readRows = [&](const std::string& condition, const db::Params& more, std::vector<JournalRow>& into) {
    db::Params all = params;
    all.insert(all.end(), more.begin(), more.end());
    return database.forEach(select + condition + ordering, all, [&](const std::vector<db::Value>& f) {
      JournalRow row;
      const int64_t status = f[kStatus].asInteger();
      const int64_t bcId = send ? f[kBcId].asInteger() : 0;
      const bool broadcastWaits =
          bcId != 0 && status != kFinished && f[kErrCode].asInteger() == 0 && sending.count(bcId);
      row.failed = status == kFinished && failure(f[kErrCode]);
      // A try that did not go, with the next one to come.
      row.waitingRetry = send && status == kWaiting && f[kNextTry].asInteger() != 0;
      row.cells.push_back(texts.status(broadcastWaits     ? "2"
                                       : row.failed       ? "16Failed"
                                       : row.waitingRetry ? "1Retry"
                                                          : f[kStatus].asText()));
      if (row.waitingRetry) {
        // A fax send's try ends 128 only when the device stopped before
        // its last page; ErrCode128's text (a busy device) does not fit a
        // send's try, so RetryCut is shown.
        const std::string reason =
            f[kTryCode].asInteger() == kTryCut ? labels_.get("RetryCut") : texts.errCode(f[kTryCode].asText());
        row.cells.push_back(
            retryText(labels_, reason, f[kTryCount].asText(),
                      entryTimeText(entryTimeOf(f[kNextTry].asInteger()), settings_.countryCode, pattern)));
      } else {
        row.cells.push_back(status == kFinished && !f[kErrCode].isNull() ? texts.errCode(f[kErrCode].asText())
                                                                         : std::string());
      }
      row.cells.push_back(f[kEntryTime].isNull()
                              ? std::string()
                              : entryTimeText(f[kEntryTime].asText(), settings_.countryCode, pattern));
      row.cells.push_back(f[kPages].asText());
      if (send) {
        row.cells.push_back(f[kCSPages].asText());
        if (view == kOwnView || settings_.mode == ConnectionMode::Server) row.cells.push_back(f[kComName].asText());
        row.cells.push_back(f[kCSName].asText());
        row.cells.push_back(maskPinCode(f[kCSNumber].asText()));
        row.bcId = bcIdText(f[kBcId].asText());
      } else {
        row.cells.push_back(f[kCSRemote].asText());
      }
      row.recId = f[kRecId].asText();
      row.id = f[kRecId].asInteger();
      row.jobFile = f[kJobFile].asText();
      row.timeless = f[kEntryTime].isNull();
      if (!row.timeless) row.entryTime = db::foldText(f[kEntryTime].asText());
      if (!f[kPages].isNull()) row.pages = f[kPages].asInteger();
      if (send && !f[kCSPages].isNull()) row.sentPages = f[kCSPages].asInteger();
      plainKeys = plainKeys && (row.timeless || f[kEntryTime].isText()) &&
                  (f[kPages].isNull() || f[kPages].isInteger()) &&
                  (!send || f[kCSPages].isNull() || f[kCSPages].isInteger());
      into.push_back(std::move(row));
      return true;
    });
  };

  uint64_t device = 0, inode = 0;
  const bool known = fileIdentity(path, device, inode);
  // A send view keeps what its archive holds, in any order the database
  // reads it in.
  const bool keeps = send && fill && known;
  const Archive& held = archive_[view];
  // What the view keeps of the archive for the next refresh.
  auto keep = [&](const Archive& archive) {
    reading.archive = archive;
    reading.archive.held = plainKeys;
    reading.archive.device = device;
    reading.archive.inode = inode;
  };
  if (r == db::Result::Ok && fill && mayMerge && keeps && held.held && held.device == device && held.inode == inode) {
    // The archived rows held are all still there, unchanged, when the row
    // at the highest id held is the same and the archive has as many rows
    // up to it: no id up to it was given again (the archive gives ids
    // above every id in use), and its rows do not change.
    bool same = false;
    // Both send views read in one state ask the same.
    if (memo.heldTop != held.top) {
      r = archiveState(database, &held, memo.held);
      memo.heldTop = r == db::Result::Ok ? held.top : -1;
      memo.afterDone = false;
    }
    reading.archive = memo.held;
    if (r == db::Result::Ok) same = reading.archive.topRow == held.topRow && reading.archive.count == held.count;
    if (r == db::Result::Ok && same) {
      std::vector<JournalRow> queue, newer;
      r = readRows(" AND RecId <= ?", {kHighestQueueId}, queue);
      if (r == db::Result::Ok) r = readRows(" AND RecId > ?", {held.top}, newer);
      if (r == db::Result::Ok && !memo.afterDone) {
        r = archiveAfter(database, held, memo.after);
        memo.afterDone = r == db::Result::Ok;
      }
      if (r == db::Result::Ok) {
        reading.fresh = true;
        keep(memo.after);
        rows.reserve(queue.size() + newer.size());
        std::merge(std::make_move_iterator(queue.begin()), std::make_move_iterator(queue.end()),
                   std::make_move_iterator(newer.begin()), std::make_move_iterator(newer.end()),
                   std::back_inserter(rows),
                   [&](const JournalRow& a, const JournalRow& b) { return comesBefore(order, a, b); });
      }
    }
  }
  if (r == db::Result::Ok && fill && !reading.fresh) {
    r = readRows("", {}, rows);
    if (r == db::Result::Ok && keeps && !memo.wholeDone) {
      r = archiveState(database, nullptr, memo.whole);
      memo.wholeDone = r == db::Result::Ok;
    }
    reading.archive = {};
    if (r == db::Result::Ok && keeps) keep(memo.whole);
  }
  if (r == db::Result::Corrupt && fill) {
    // A damaged page of the file hides none of the rows that can still be
    // read: the ids are read around it, and the rows put in the view's
    // order.  Nothing of it is kept for the next refresh, which reads the
    // file whole again.
    rows.clear();
    reading = {};
    db::Value top;
    r = database.scalar(send ? "SELECT MAX(RecId) FROM T_OutLog" : "SELECT MAX(RecId) FROM T_InLog", {}, top);
    if (r == db::Result::Ok && !top.isNull())
      r = readAroundDamage(1, top.asInteger(), [&](int64_t from, int64_t to) {
        std::vector<JournalRow> part;
        const auto [condition, ids] = idRange(from, to);
        const db::Result got = readRows(condition, ids, part);
        if (got == db::Result::Ok) std::move(part.begin(), part.end(), std::back_inserter(rows));
        return got;
      });
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const JournalRow& a, const JournalRow& b) { return comesBefore(order, a, b); });
    if (r == db::Result::Ok) damaged_.insert(path);
  } else if (r == db::Result::Ok && fill && send && query.damaged) {
    damaged_.insert(path);
  } else if (r == db::Result::Ok && fill) {
    damaged_.erase(path);
    told_.erase(path);
  }
  if (ownSnapshot) database.execute("COMMIT");
  if (r == db::Result::TableMissing) {
    rows.clear();
    reading = {};
    database.close();
    if (shared) shared->open = false;
    // The journal's table is gone: offer to delete the file, which the
    // journal library makes again with its next row.
    const int answer =
        plat::ui::messageBox(nullptr, "ログテーブルが不正です。\r\nログを表示できません。ファイルを削除します。",
                             "ファイルの削除", plat::ui::mb::OkCancel);
    if (answer == plat::ui::id::Ok) {
      std::error_code ec;
      std::filesystem::remove(path, ec);
      journalDeleted_ = true;
    }
    return LoadResult::TableBroken;
  }
  if (r != db::Result::Ok) {
    reading = {};
    return failed(r, database.lastError());
  }
  return LoadResult::Filled;
}

void JournalViews::replaceRows(int view, std::vector<JournalRow>&& rows) {
  // Only the rows between the common first and last ones count as changed.
  const std::vector<JournalRow>& old = rows_[view];
  const size_t both = std::min(old.size(), rows.size());
  size_t first = 0, last = 0;
  while (first < both && old[first] == rows[first]) ++first;
  while (last < both - first && old[old.size() - 1 - last] == rows[rows.size() - 1 - last]) ++last;
  change_[view] = {first, old.size() - first - last, rows.size() - first - last, {}};
  if (first == 0 && last == 0 && !old.empty()) {
    // Every row replaced: which of them were there before, unchanged.
    std::unordered_map<int64_t, size_t> at;
    at.reserve(old.size());
    for (size_t i = 0; i < old.size(); ++i) at.emplace(old[i].id, i);
    std::vector<ptrdiff_t>& source = change_[view].source;
    source.reserve(rows.size());
    for (const JournalRow& row : rows) {
      const auto it = at.find(row.id);
      source.push_back(it != at.end() && old[it->second] == row ? ptrdiff_t(it->second) : -1);
    }
  }
  rows_[view] = std::move(rows);
}

void JournalViews::mergeFresh(int view, LoadOrder order, std::vector<JournalRow>&& fresh) {
  // The view's rows are its archived rows held (in their order, the one
  // the database reads the view in) merged with the fresh ones.  Only the part between the rows that stay where
  // they are is made anew.
  std::vector<JournalRow>& old = rows_[view];
  std::vector<size_t> kept;  // the archived rows' places in `old`
  kept.reserve(old.size());
  for (size_t i = 0; i < old.size(); ++i)
    if (old[i].id > kHighestQueueId) kept.push_back(i);
  const size_t total = kept.size() + fresh.size();
  // Which of the two comes next (from the front) or last (from the back).
  auto keptFirst = [&](size_t k, size_t f) {
    return k < kept.size() && (f == fresh.size() || comesBefore(order, old[kept[k]], fresh[f]));
  };
  auto keptLast = [&](size_t k, size_t f) {
    return k > 0 && (f == 0 || comesBefore(order, fresh[f - 1], old[kept[k - 1]]));
  };
  const size_t both = std::min(old.size(), total);
  size_t first = 0, k = 0, f = 0;
  for (; first < both; ++first) {
    if (keptFirst(k, f) ? kept[k] != first : !(fresh[f] == old[first])) break;
    keptFirst(k, f) ? ++k : ++f;
  }
  const size_t fromK = k, fromF = f;
  size_t last = 0;
  k = kept.size(), f = fresh.size();
  for (; last < both - first; ++last) {
    const size_t at = old.size() - 1 - last;
    if (keptLast(k, f) ? kept[k - 1] != at : !(fresh[f - 1] == old[at])) break;
    keptLast(k, f) ? --k : --f;
  }
  std::vector<JournalRow> middle;
  middle.reserve(total - first - last);
  for (k = fromK, f = fromF; middle.size() < total - first - last;) {
    if (keptFirst(k, f)) middle.push_back(old[kept[k++]]);
    else middle.push_back(std::move(fresh[f++]));
  }
  change_[view] = {first, old.size() - first - last, middle.size(), {}};
  old.erase(old.begin() + ptrdiff_t(first), old.end() - ptrdiff_t(last));
  old.insert(old.begin() + ptrdiff_t(first), std::make_move_iterator(middle.begin()),
             std::make_move_iterator(middle.end()));
}

bool JournalViews::refresh(std::string& error) {
  error.clear();
  Reading readings[kViewCount];
  const int order[] = {kSendView, kOwnView, kReceiveView};
  int done = 0;
  LoadResult r = LoadResult::Filled;
  // The next view in `order`; `done` counts the views filled.
  auto readNext = [&](SharedRead* shared) {
    const int v = order[done];
    // Each view is read in its database order, and the archive's new rows
    // are merged into the rows held; text sorts are made again on top.
    r = read(v, databaseOrder(v), true, readings[v], error, shared);
    if (r == LoadResult::Filled) ++done;
    return r == LoadResult::Filled;
  };
  {
    // The two send views are read in one open, in one state of the journal.
    // It ends before the receive view is read, whose boxes wait for the
    // user: an open read would keep the send journal's writers waiting
    // all that while where the journal has no write-ahead log.
    SharedRead send;
    if (readNext(&send)) readNext(&send);
  }
  if (r == LoadResult::Filled) readNext(nullptr);
  if (r == LoadResult::Failed) {
    // Every view stays as it was.
    for (RowChange& c : change_) c = {};
    return false;
  }
  // A view in the default order has its mark on the time column; a view
  // the user sorted keeps the order, the mark and the direction chosen.
  for (int v = 0; v < kViewCount; ++v)
    if (sorts_[v].empty()) mark_[v] = 3, descending_[v] = true;
  // A missing or broken journal leaves its view and the ones after it empty.
  for (int i = 0; i < kViewCount; ++i) {
    const int v = order[i];
    Reading& reading = readings[v];
    const bool byText = sorts_[v].size() > (sortedByDatabase(v) ? 1u : 0u);
    if (reading.fresh && byText) {
      // The archived rows held and the fresh ones, sorted as the user
      // sorted the view.
      std::vector<JournalRow> rows;
      rows.reserve(rows_[v].size() + reading.rows.size());
      std::copy_if(rows_[v].begin(), rows_[v].end(), std::back_inserter(rows),
                   [](const JournalRow& row) { return row.id > kHighestQueueId; });
      std::move(reading.rows.begin(), reading.rows.end(), std::back_inserter(rows));
      sortAgainByText(v, rows, true);
      replaceRows(v, std::move(rows));
    } else if (reading.fresh) {
      mergeFresh(v, databaseOrder(v), std::move(reading.rows));
    } else {
      if (byText) sortAgainByText(v, reading.rows, false);
      replaceRows(v, std::move(reading.rows));
    }
    archive_[v] = i < done ? reading.archive : Archive{};
  }
  return r == LoadResult::Filled;
}

void JournalViews::sortAgainByText(int view, std::vector<JournalRow>& rows, bool byDatabase) const {
  const LoadOrder order = databaseOrder(view);
  std::vector<SortStep> steps;  // the last click first
  for (auto step = sorts_[view].rbegin(); step != sorts_[view].rend(); ++step)
    if (kindAt(view, step->position) == SortKind::Text) steps.push_back(*step);
  std::stable_sort(rows.begin(), rows.end(), [&](const JournalRow& a, const JournalRow& b) {
    for (const SortStep& step : steps) {
      const std::string &x = a.cells[size_t(step.position - 1)], &y = b.cells[size_t(step.position - 1)];
      if (textBefore(x, y, step.descending)) return true;
      if (textBefore(y, x, step.descending)) return false;
    }
    return byDatabase && comesBefore(order, a, b);
  });
}

std::pair<std::vector<JournalRow>, std::vector<ptrdiff_t>> JournalViews::sortedByText(std::vector<JournalRow>&& rows,
                                                                                      size_t at, bool descending) {
  std::vector<ptrdiff_t> order(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) order[i] = ptrdiff_t(i);
  std::stable_sort(order.begin(), order.end(), [&](ptrdiff_t a, ptrdiff_t b) {
    return textBefore(rows[size_t(a)].cells[at], rows[size_t(b)].cells[at], descending);
  });
  std::vector<JournalRow> sorted;
  sorted.reserve(rows.size());
  for (ptrdiff_t i : order) sorted.push_back(std::move(rows[size_t(i)]));
  return {std::move(sorted), std::move(order)};
}

int JournalViews::chooseDirection(int view, int position) const {
  const int stored = memory_.direction[view][position];
  if (position == memory_.lastColumn[view]) return stored == 1 ? 0 : 1;
  return stored;
}

bool JournalViews::sortByColumn(int view, int position, std::string& error) {
  const std::vector<int> keys = columns(view);
  if (position < 1 || position > int(keys.size())) return true;
  const SortKind kind = sortKindOf(keys[position - 1]);
  const int d = chooseDirection(view, position);
  if (kind == SortKind::Text) {
    auto [sorted, order] = sortedByText(std::move(rows_[view]), size_t(position - 1), d == 1);
    rows_[view] = std::move(sorted);
    change_[view] = {0, rows_[view].size(), rows_[view].size(), std::move(order)};
    // It comes last among the view's sorts; the view holds the same rows,
    // and what it holds of the archive stays.
    std::erase_if(sorts_[view], [&](const SortStep& step) { return step.position == position; });
    sorts_[view].push_back({position, d == 1});
  } else {
    Reading reading;
    if (read(view, {kind, d == 1}, false, reading, error) == LoadResult::Failed) return false;
    replaceRows(view, std::move(reading.rows));
    // The next refresh merges the archive's new rows into what this read
    // holds, in its order.  Newest first is the default order again.
    const bool byDefault = kind == SortKind::Time && d == 1;
    archive_[view] = reading.archive;
    sorts_[view].clear();
    if (!byDefault) sorts_[view].push_back({position, d == 1});
  }
  memory_.direction[view][position] = int8_t(d);
  memory_.lastColumn[view] = position;
  mark_[view] = position;
  descending_[view] = d == 1;
  return true;
}

std::string JournalViews::takeDamageNotice() {
  // Each damaged journal is told once, until it reads whole again.
  std::string files;
  for (const std::string& path : damaged_)
    if (told_.insert(path).second) files += (files.empty() ? "" : "\n") + path;
  return files;
}

std::string JournalViews::caption(int view, int position) const {
  const std::vector<int> keys = columns(view);
  std::string text = labels_.get("ColumnHeaders" + std::to_string(keys.at(position - 1)));
  if (position == mark_[view]) text += " " + labels_.get(descending_[view] ? "SortDESC" : "SortASC");
  return text;
}

int JournalViews::columnWidth(int key) const {
  const int w = labels_.number("ColumnSize" + std::to_string(key), kDefaultColumnWidth);
  return w >= 0 ? w : kDefaultColumnWidth;
}

std::string JournalViews::countText(int view) const {
  if (!rows_[view].empty()) return labels_.get("Message16") + std::to_string(rows_[view].size());
  return labels_.get(view == kReceiveView ? "Message14" : "Message13");
}

}  // namespace logbook
