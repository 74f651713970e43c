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
#include <map>
#include <set>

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
constexpr const char* kSendingBroadcasts =
    "SELECT DISTINCT BcId FROM T_OutLog WHERE T_OutLog.DelFlag = 0 AND T_OutLog.Status = 2 AND T_OutLog.BcId <> 0";

// A refresh waits this long for another process's write to end.
constexpr int kBusyWaitMs = 2000;
constexpr int kFinished = 16;
constexpr int kWaiting = 1;
constexpr int kDefaultColumnWidth = 1440;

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
  return std::string(" ORDER BY ") + column + (order.descending ? " DESC" : " ASC");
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

LoadResult JournalViews::load(int view, LoadOrder order, std::vector<JournalRow>& rows, std::string& error) {
  rows.clear();
  const bool send = view != kReceiveView;
  const std::string& path = send ? settings_.sendLogPath : settings_.recvLogPath;
  if (!journalFileExists(path, labels_)) return LoadResult::FileMissing;

  db::Database database;
  db::OpenOptions options;
  options.access = db::Access::ReadOnly;
  options.busyTimeoutMs = kBusyWaitMs;
  db::Result r = db::Database::open(path, database, options);
  auto failed = [&](db::Result why, const db::Error& e) {
    error = std::string(db::describe(why)) + (e.text.empty() ? "" : ": " + e.text);
    return LoadResult::Failed;
  };
  if (r != db::Result::Ok) return r == db::Result::FileMissing ? LoadResult::FileMissing : failed(r, {});

  std::string sql = send ? sendSelect(database) : kReceiveSelect;
  db::Params params;
  if (view == kOwnView) {
    sql += kOwnFilter;
    params.emplace_back(settings_.computerName);
  }
  sql += orderClause(view, order);

  std::set<int64_t> sending;
  if (send) {
    r = database.forEach(kSendingBroadcasts, {}, [&](const std::vector<db::Value>& f) {
      sending.insert(f[0].asInteger());
      return true;
    });
  }
  // Only the send journal in Server and Local mode fills view 0.
  const bool fill = view != kSendView || settings_.mode != ConnectionMode::Client;
  if (r == db::Result::Ok && fill) {
    TextMemo texts(labels_);
    const std::string pattern = labels_.get("DateFormat");
    r = database.forEach(sql, params, [&](const std::vector<db::Value>& f) {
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
        row.cells.push_back(
            retryText(labels_, texts.errCode(f[kTryCode].asText()), f[kTryCount].asText(),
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
      row.jobFile = f[kJobFile].asText();
      rows.push_back(std::move(row));
      return true;
    });
  }
  if (r == db::Result::TableMissing) {
    rows.clear();
    database.close();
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
    rows.clear();
    return failed(r, database.lastError());
  }
  return LoadResult::Filled;
}

bool JournalViews::refresh(std::string& error) {
  error.clear();
  std::vector<JournalRow> before[kViewCount];
  for (int v = 0; v < kViewCount; ++v) before[v] = std::move(rows_[v]), rows_[v].clear();
  const int markBefore[kViewCount] = {mark_[0], mark_[1], mark_[2]};
  const bool descBefore[kViewCount] = {descending_[0], descending_[1], descending_[2]};
  for (int v = 0; v < kViewCount; ++v) mark_[v] = 3, descending_[v] = true;
  for (int view : {kSendView, kOwnView, kReceiveView}) {
    const LoadResult r = load(view, {}, rows_[view], error);
    if (r == LoadResult::Failed) {
      for (int v = 0; v < kViewCount; ++v)
        rows_[v] = std::move(before[v]), mark_[v] = markBefore[v], descending_[v] = descBefore[v];
      return false;
    }
    if (r != LoadResult::Filled) return false;
  }
  return true;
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
    const size_t at = position - 1;
    std::vector<JournalRow>& rows = rows_[view];
    std::stable_sort(rows.begin(), rows.end(), [&](const JournalRow& a, const JournalRow& b) {
      return d == 1 ? textLess(b.cells[at], a.cells[at]) : textLess(a.cells[at], b.cells[at]);
    });
  } else {
    std::vector<JournalRow> loaded;
    if (load(view, {kind, d == 1}, loaded, error) == LoadResult::Failed) return false;
    rows_[view] = std::move(loaded);
  }
  memory_.direction[view][position] = int8_t(d);
  memory_.lastColumn[view] = position;
  mark_[view] = position;
  descending_[view] = d == 1;
  return true;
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
