// Opening, creating and closing database files; statements; transactions.
#include <fcntl.h>
#include <linux/magic.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <mutex>
#include <random>
#include <thread>

#include "internal.h"

namespace plat::db {
namespace {

// Guards logSink. writeLog calls the sink with this lock held, so a sink must neither write to
// this log nor call setLogSink: the mutex is not recursive.
std::mutex logMutex;
std::function<void(std::string_view)> logSink;

// Not owned. A span keeps the pointer it loaded until its wait ends, so an observer that has been
// replaced must stay alive until the waits it was told of are over.
std::atomic<WaitObserver*> waitObserver{nullptr};
// Head of this thread's chain of open spans, linked through outer_. Spans must end in the reverse
// order of their start, as local variables do.
thread_local detail::WaitSpan* innermostSpan = nullptr;

// A connection's busy wait: the engine's own schedule of pauses (1, 2, 5,
// 10 ms and on to 100 ms each) until the time asked for adds up to the
// time-out, each slept by the connection's file system.  The first pause
// of a call tells the wait observer.
int busyPause(void* context, int count) {
  // The two tables change together: kTotals[i] is the sum of the delays before step i, for
  // instance kTotals[3] = 1 + 2 + 5 = 8.
  static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  static constexpr int kTotals[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
  constexpr int kSteps = static_cast<int>(std::size(kDelays));
  const auto& im = *static_cast<const Database::Impl*>(context);
  int64_t delay = kDelays[std::min(count, kSteps - 1)];
  // Past the table each further pause adds the last delay: for count 13 the time already slept is
  // 228 + 100 * (13 - 11) = 428 ms.
  const int64_t prior = count < kSteps ? kTotals[count] : kTotals[kSteps - 1] + delay * (count - (kSteps - 1));
  // The last pause is cut to what is left. With a time-out of 250 ms, count 11 has 228 ms behind
  // it and sleeps 22 rather than 100; count 12 then finds nothing left and gives up. A time-out of
  // 0 gives up at count 0 without sleeping.
  if (prior + delay > im.busyTimeoutMs) {
    delay = im.busyTimeoutMs - prior;
    if (delay <= 0) return 0;
  }
  // Told only once a pause is certain, so a call that gives up at once reports no wait.
  detail::WaitSpan::pausing();
  // xSleep takes microseconds. The non-zero return after it makes the engine try for the lock
  // again.
  im.vfs->xSleep(im.vfs, static_cast<int>(delay * 1000));
  return 1;
}

void writeLog(const std::string& line) {
  std::lock_guard<std::mutex> lock(logMutex);
  if (logSink) {
    logSink(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

// Gives "." for "a.db", "/" for "/a.db" and "/x" for "/x/a.db", so the result can be opened as a
// folder in each case.
std::string folderPart(const std::string& path) {
  auto pos = path.find_last_of('/');
  if (pos == std::string::npos) return ".";
  if (pos == 0) return "/";
  return path.substr(0, pos);
}

std::string filePart(const std::string& path) {
  auto pos = path.find_last_of('/');
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

// File systems on which WAL's shared memory does not work between machines.
bool onNetworkFileSystem(const std::string& folder) {
  // A folder that cannot be examined counts as local, which leaves the choice of WAL standing.
  struct statfs fs {};
  if (::statfs(folder.c_str(), &fs) != 0) return false;
  // The cast lets codes with the top bit set, such as 0xFF534D42, match where f_type is a signed
  // 32-bit number.
  switch (static_cast<unsigned long>(fs.f_type)) {
    case NFS_SUPER_MAGIC:  // 0x6969
    case SMB_SUPER_MAGIC:  // 0x517B
    case 0xFF534D42UL:     // CIFS
    case 0xFE534D42UL:     // SMB2
    case CODA_SUPER_MAGIC:
    case AFS_SUPER_MAGIC:
    case 0x6B414653UL:  // AFS (kernel client)
    case V9FS_MAGIC:
    case 0x00C36400UL:      // Ceph
    case FUSE_SUPER_MAGIC:  // sshfs and the like
    case 0x01161970UL:      // GFS2
    case 0x7461636FUL:      // OCFS2
    case 0x0BD00BD0UL:      // Lustre
      return true;
  }
  return false;
}

// Any non-empty value other than exactly "0" forces the rollback journal, so "false" does too.
bool forcedRollback() {
  const char* v = std::getenv("NORVALENT_DB_ROLLBACK");
  return v && *v && std::strcmp(v, "0") != 0;
}

enum class FileKind { Missing, Folder, File, Unreadable };

// Sets `err` only when stat fails. ENOTDIR, where a part of the path is itself a file, counts as
// missing. Links are followed, so a link to nothing is missing as well, and whatever is not a
// folder is reported as a file.
FileKind inspectFile(const std::string& path, int& err) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    err = errno;
    return err == ENOENT || err == ENOTDIR ? FileKind::Missing : FileKind::Unreadable;
  }
  return S_ISDIR(st.st_mode) ? FileKind::Folder : FileKind::File;
}

// What a file the engine does not take for a database holds.
enum class Foreign { Jet, Other };

Foreign foreignKind(const std::string& path) {
  char head[20] = {};
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ssize_t n = fd < 0 ? 0 : ::pread(fd, head, sizeof head, 0);
  if (fd >= 0) ::close(fd);
  // The mark is 15 bytes long and starts at byte 4, so 19 bytes must have been read. A file that
  // cannot be opened or is shorter falls through to Other.
  if (n >= 19 &&
      (std::memcmp(head + 4, "Standard Jet DB", 15) == 0 || std::memcmp(head + 4, "Standard ACE DB", 15) == 0))
    return Foreign::Jet;
  return Foreign::Other;
}


// A new name survives a power cut only once its folder is synced too. Failure is not reported,
// since the file is already in place by then.
void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

Result osFailure(int err) { return err == ENOSPC || err == EDQUOT ? Result::DiskFull : Result::CannotCreate; }

// The content of a new database of `schema`, built in memory, so that no
// file ever holds a database half made; marked for the journal it is opened
// with (header bytes 18 and 19, the file format's write and read versions:
// 2 for WAL).  An empty schema gives an empty file, SQLite's empty database.
Result buildImage(const Schema& schema, bool rollback, std::vector<unsigned char>& image) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(":memory:", &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX |
                               SQLITE_OPEN_EXRESCODE,
                           nullptr);
  Result result = Result::Ok;
  if (rc == SQLITE_OK && detail::registerCollation(db)) {
    // The whole schema runs as one text in one transaction; sqlite3_exec stops at the first
    // statement that fails.
    std::string sql = "BEGIN;";
    for (const Table& t : schema.tables) {
      sql += detail::createTableSql(t) + ";";
      for (const std::string& ix : detail::createIndexSql(t)) sql += ix + ";";
    }
    sql += "COMMIT;";
    rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      result = detail::mapEngine(rc, sqlite3_errmsg(db));
      // Only a full disk and a bad statement keep their own result; every other engine failure
      // becomes CannotCreate for the caller.
      if (result != Result::DiskFull && result != Result::BadStatement) result = Result::CannotCreate;
    }
  } else {
    result = Result::CannotCreate;
  }
  if (result == Result::Ok) {
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0);
    // A null pointer with size 0 is the empty database and no failure; a null pointer with a size
    // means that the copy could not be made.
    if (bytes || size == 0) {
      image.assign(bytes, bytes + size);
    } else {
      result = Result::CannotCreate;
    }
    sqlite3_free(bytes);
  }
  // Needed after a failed open too, since the engine may hand out a handle even then; closing null
  // does nothing.
  sqlite3_close(db);
  // The SQLite header is 100 bytes long, so a shorter image, the empty one, has nothing to mark.
  // For the rollback journal the bytes stay as the engine wrote them.
  if (result == Result::Ok && !rollback && image.size() >= 100) image[18] = image[19] = 2;
  return result;
}

// Returns false with errno set. A write may take only part of the bytes, so the loop goes on from
// `done` until all are written.
bool writeWhole(int fd, const std::vector<unsigned char>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno. The caller takes its error from errno, and a leftover
      // 0 there would pass for success.
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Gives the written file `temp` the name `path` unless a file has it; false
// with `err` (EEXIST when one has).
bool publishNamed(const std::string& temp, const std::string& path, int& err) {
  // link never replaces an existing name, so of two creators one gets EEXIST. It leaves `temp` in
  // place as a second name, which the caller removes; after a rename that removal simply finds
  // nothing.
  bool placed = ::link(temp.c_str(), path.c_str()) == 0;
  err = placed ? 0 : errno;
  if (!placed && err != EEXIST) {
    placed = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0;
    err = placed ? 0 : errno;
  }
  if (!placed && (err == EPERM || err == EINVAL || err == ENOSYS || err == ENOTSUP)) {
    // A share that has neither hard links nor a no-replace rename: look, then
    // rename.  Two creators racing here both publish a fresh database.
    if (inspectFile(path, err) == FileKind::Missing) {
      placed = ::rename(temp.c_str(), path.c_str()) == 0;
      err = placed ? 0 : errno;
    } else {
      err = EEXIST;
    }
  }
  return placed;
}

// Sets the journal of a fresh connection: WAL, or the rollback journal
// without memory mapping on a network share.
bool setJournal(sqlite3* db, bool rollback, bool readOnly) {
  // False means only that the file did not leave its former journal mode, and open answers it by
  // closing and trying again. A read-only connection cannot change the mode and takes it as it is.
  if (rollback) {
    sqlite3_exec(db, "PRAGMA mmap_size=0", nullptr, nullptr, nullptr);
    if (readOnly) return true;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode=DELETE", -1, &st, nullptr) != SQLITE_OK) return false;
    bool ok = sqlite3_step(st) == SQLITE_ROW &&
              sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "delete") == 0;
    sqlite3_finalize(st);
    return ok;
  }
  // The answer is not looked at: where the engine cannot use WAL, the connection goes on in the
  // mode the file has.
  if (!readOnly) sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  return true;
}

// The tables whose definition names the collation, with their text.
std::vector<std::pair<std::string, std::string>> tablesNamingCollation(sqlite3* db) {
  // Copied out in full, so that no read of the schema is still running when the caller starts to
  // change it. A failed prepare gives an empty list.
  std::vector<std::pair<std::string, std::string>> out;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_schema WHERE type='table' AND sql LIKE '% COLLATE NVTEXT%'",
                         -1, &st, nullptr) != SQLITE_OK)
    return out;
  while (sqlite3_step(st) == SQLITE_ROW)
    out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                     reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
  sqlite3_finalize(st);
  return out;
}

std::string withoutCollation(std::string sql) {
  static constexpr std::string_view kClause = " COLLATE NVTEXT";
  // Turns "a TEXT COLLATE NVTEXT NOT NULL" into "a TEXT NOT NULL". Each round shortens the text,
  // so the loop ends.
  for (size_t at; (at = sql.find(kClause)) != std::string::npos;) sql.erase(at, kClause.size());
  return sql;
}

}  // namespace

namespace detail {

WaitSpan::WaitSpan() : outer_(innermostSpan) { innermostSpan = this; }

WaitSpan::~WaitSpan() {
  // Unlinked before the observer is called, so a pause made from within waitEnded outside a span
  // of its own is not charged to this one.
  innermostSpan = outer_;
  // Uses the observer that was told of the start, not the present one, so that starts and ends
  // pair up even when the observer is changed during the wait.
  if (told_) told_->waitEnded();
}

void WaitSpan::pausing() {
  WaitSpan* span = innermostSpan;
  if (!span || span->paused_) return;
  // Set before the observer is loaded and called, so a span reports one wait at most, however many
  // pauses it makes. An observer installed after the first pause hears nothing of this span.
  span->paused_ = true;
  span->told_ = waitObserver.load();
  if (span->told_) span->told_->waitStarted();
}

Result dropCollationFromSchema(Database::Impl& im) {
  // A first look without a transaction, so that opening a file that needs no change takes no write
  // lock.
  if (tablesNamingCollation(im.db).empty()) return Result::Ok;
  auto exec = [&](const std::string& sql) {
    const int rc = sqlite3_exec(im.db, sql.c_str(), nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? Result::Ok : im.fail(rc);
  };
  // Takes the write lock at the start, so the list read next cannot be changed by another process
  // before the commit.
  if (Result r = exec("BEGIN IMMEDIATE"); r != Result::Ok) return r;
  Result r = Result::Ok;
  // Another process may have made the file over meanwhile.
  for (const auto& [name, sql] : tablesNamingCollation(im.db)) {
    // The index texts are collected now because dropping the table removes its indexes from the
    // schema. Indexes without text belong to UNIQUE or PRIMARY KEY clauses and come back with the
    // new table.
    std::vector<std::string> indexes;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(im.db, "SELECT sql FROM sqlite_schema WHERE type='index' AND tbl_name=? AND sql IS NOT NULL",
                           -1, &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_STATIC);
      while (sqlite3_step(st) == SQLITE_ROW) indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      sqlite3_finalize(st);
    }
    // The expected prefix is tried first because a quoted name may itself hold a "(", at which the
    // search for the first one would cut too early. Text that starts differently is taken from its
    // first "(", or as empty if it has none.
    const std::string prefix = "CREATE TABLE " + quoteIdentifier(name);
    const std::string columns = sql.compare(0, prefix.size(), prefix) == 0 ? sql.substr(prefix.size())
                                                                          : sql.substr(std::min(sql.find('('), sql.size()));
    const std::string made = quoteIdentifier(name + " made over");
    r = exec("CREATE TABLE " + made + withoutCollation(columns));
    // Copying in rowid order has the new rowids handed out in the order of the old ones.
    if (r == Result::Ok) r = exec("INSERT INTO " + made + " SELECT * FROM " + quoteIdentifier(name) + " ORDER BY rowid");
    // The old table must go before the new one can take its name, and before its indexes are made
    // again, since index names are unique within the database.
    if (r == Result::Ok) r = exec("DROP TABLE " + quoteIdentifier(name));
    if (r == Result::Ok) r = exec("ALTER TABLE " + made + " RENAME TO " + quoteIdentifier(name));
    for (const std::string& index : indexes)
      if (r == Result::Ok) r = exec(withoutCollation(index));
    if (r != Result::Ok) break;
  }
  if (r == Result::Ok) r = exec("COMMIT");
  // Also reached when COMMIT fails, which can leave the transaction open. The rollback undoes the
  // tables already made over, so the file changes as a whole or not at all.
  if (r != Result::Ok) {
    Error keep = im.error;
    sqlite3_exec(im.db, "ROLLBACK", nullptr, nullptr, nullptr);
    im.error = keep;
    return r;
  }
  writeLog("database " + im.path + ": text columns no longer name the collation " + kCollation);
  return Result::Ok;
}

}  // namespace detail

// Returns the observer that was set before, so that a caller can put it back; null turns the
// reports off.
WaitObserver* setWaitObserver(WaitObserver* observer) { return waitObserver.exchange(observer); }

// An empty function sends the lines to stderr again.
void setLogSink(std::function<void(std::string_view)> sink) {
  std::lock_guard<std::mutex> lock(logMutex);
  logSink = std::move(sink);
}

const char* describe(Result r) {
  switch (r) {
    case Result::Ok: return "ok";
    case Result::FileMissing: return "database file missing";
    case Result::CannotCreate: return "database file cannot be created";
    case Result::ForeignFormat: return "not a database of this suite";
    case Result::Corrupt: return "database file damaged";
    case Result::TableMissing: return "table missing";
    case Result::BadStatement: return "invalid statement";
    case Result::InvalidArgument: return "invalid argument";
    case Result::NoCurrentRecord: return "no current record";
    case Result::Constraint: return "value refused by the table";
    case Result::Conflict: return "row changed by another user";
    case Result::Busy: return "database busy";
    case Result::ReadOnly: return "database read-only";
    case Result::DiskFull: return "disk full";
    case Result::IoError: return "input/output error";
    case Result::Failed: return "database error";
  }
  return "unknown";
}

// ---- Impl ------------------------------------------------------------------

Database::Impl::~Impl() { closeHandle(); }

void Database::Impl::finalizeCache() {
  for (auto& [sql, st] : cache) sqlite3_finalize(st);
  cache.clear();
}

// Safe to repeat: with `db` null it does nothing and returns SQLITE_OK. Otherwise it returns what
// the first close said, even though the handle is given up in either case.
int Database::Impl::closeHandle() {
  // sqlite3_close refuses while a prepared statement remains, so the cached ones go first.
  finalizeCache();
  int rc = SQLITE_OK;
  if (db) {
    rc = sqlite3_close(db);
    if (rc != SQLITE_OK) sqlite3_close_v2(db);  // closes once the last statement goes
    db = nullptr;
  }
  return rc;
}

Result Database::Impl::fail(int code) {
  error.engineCode = code;
  // The message belongs to the engine's latest call on this connection, so fail must run before
  // another call or the close replaces it.
  error.text = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  error.result = detail::mapEngine(code, error.text);
  // Keeps a failure path from ever returning Ok, whatever the code maps to.
  if (error.result == Result::Ok) error.result = Result::Failed;
  if (error.result == Result::IoError && db) {
    // A write refused for lack of room is a full disk, whatever the engine calls it.
    int err = sqlite3_system_errno(db);
    if (err == ENOSPC || err == EDQUOT || err == EFBIG) error.result = Result::DiskFull;
  }
  return error.result;
}

// For failures the module finds itself; engine code 0 sets them apart from the engine's own.
Result Database::Impl::fail(Result r, std::string text) {
  error.result = r;
  error.engineCode = 0;
  error.text = std::move(text);
  return r;
}

namespace {

// True when only blanks and statement ends follow.
bool onlyTail(const char* tail) {
  // A null tail passes. Anything else than these characters, a trailing comment included, counts
  // as a further statement.
  for (; tail && *tail; ++tail)
    if (*tail != ';' && *tail != ' ' && *tail != '\t' && *tail != '\r' && *tail != '\n') return false;
  return true;
}

}  // namespace

detail::CachedStatement Database::Impl::prepare(std::string_view sql, const Params& params) {
  if (!db) {
    fail(Result::InvalidArgument, "database not open");
    return {};
  }
  sqlite3_stmt* st = nullptr;
  bool owned = false;
  // The key is the text as the caller gave it, before fromJetSql, so a hit saves both the
  // translation and the prepare.
  auto it = cache.find(sql);
  // A busy statement has been stepped and not yet reset, as in a forEach whose row runs the same
  // text. Binding it anew would disturb the outer loop, so it is left alone.
  if (it != cache.end() && !sqlite3_stmt_busy(it->second)) {
    st = it->second;
  } else {
    std::string text = fromJetSql(sql);
    // Points into `text`, so it may be read only while `text` lives.
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(db, text.c_str(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &st, &tail);
    if (rc != SQLITE_OK) {
      fail(rc);
      return {};
    }
    // Empty text, or nothing but comments, prepares without error and yields no statement.
    if (!st) {
      fail(Result::BadStatement, "no statement in the text");
      return {};
    }
    if (!onlyTail(tail)) {
      sqlite3_finalize(st);
      fail(Result::BadStatement, "more than one statement in the text");
      return {};
    }
    if (it != cache.end()) {
      owned = true;  // the cached one is running
    } else {
      if (cache.size() >= 256) finalizeCache();
      cache.emplace(std::string(sql), st);
    }
  }
  // Wrapped before the checks below, so that each early return gives the statement back: a cached
  // one is reset, an owned one finalized.
  detail::CachedStatement out(st, owned);
  // The count must match exactly. Bindings survive a reset, so a parameter left out would silently
  // keep the value of the previous call.
  if (sqlite3_bind_parameter_count(st) != static_cast<int>(params.size())) {
    fail(Result::InvalidArgument, "the statement takes " + std::to_string(sqlite3_bind_parameter_count(st)) +
                                      " parameters, " + std::to_string(params.size()) + " given");
    return {};
  }
  for (size_t i = 0; i < params.size(); ++i) {
    // The engine counts parameters from 1: params[0] goes to parameter 1.
    int rc = detail::bindValue(st, static_cast<int>(i + 1), params[i]);
    if (rc != SQLITE_OK) {
      fail(rc);
      return {};
    }
  }
  return out;
}

Result Database::Impl::run(std::string_view sql, const Params& params) {
  detail::WaitSpan span;
  clearError();
  detail::CachedStatement st = prepare(sql, params);
  if (!st) return error.result;
  int rc;
  // Rows are thrown away; stepping on to the end is what completes the statement.
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    Result r = fail(rc);
    return r;
  }
  // The engine's count is that of the latest INSERT, UPDATE or DELETE, so a statement of another
  // kind, such as BEGIN, leaves the earlier number standing. A failed run does not touch
  // `affected`.
  affected = sqlite3_changes64(db);
  return Result::Ok;
}

// ---- Database --------------------------------------------------------------

Database::Database() = default;
Database::~Database() = default;
Database::Database(Database&&) noexcept = default;
Database& Database::operator=(Database&&) noexcept = default;

Result Database::open(const std::string& path, Database& out, const OpenOptions& options) {
  detail::WaitSpan span;
  // The connection `out` held before is closed first, even if this open then fails. On failure
  // `out` gets an Impl without a handle, so that lastError and path can still tell what went
  // wrong.
  out.impl_.reset();
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  int err = 0;
  switch (inspectFile(path, err)) {
    case FileKind::Missing:
      impl->fail(Result::FileMissing, "no database file at " + path);
      out.impl_ = std::move(impl);
      return Result::FileMissing;
    case FileKind::Folder:
      impl->fail(Result::ForeignFormat, path + " is a folder");
      out.impl_ = std::move(impl);
      return Result::ForeignFormat;
    case FileKind::Unreadable:
      impl->fail(err == EACCES ? Result::ReadOnly : Result::IoError, path + ": " + std::strerror(err));
      {
        Result r = impl->error.result;
        out.impl_ = std::move(impl);
        return r;
      }
    case FileKind::File: break;
  }
  bool readOnly = options.access == Access::ReadOnly;
  impl->rollback = options.journal == Journal::Rollback || forcedRollback() || onNetworkFileSystem(folderPart(path));
  // A WAL reader opens the file for writing where it may and refuses changes
  // itself (query_only): whichever connection closes last, reader or not,
  // then checkpoints the write-ahead log and removes it and its index, which
  // a connection opened read-only never can.  A file this process may not
  // write is opened read-only all the same.
  int flags = (readOnly && impl->rollback ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX |
              SQLITE_OPEN_EXRESCODE;
  int rc = SQLITE_OK;
  // Moves `impl` away, so the caller must return at once. The failure is recorded before the
  // handle is closed because its message comes from the handle.
  auto failed = [&](int code) {
    Result r = impl->fail(code);
    // Extended result codes are on; the low byte holds the primary code.
    if ((code & 0xff) == SQLITE_NOTADB) {
      bool jet = foreignKind(path) == Foreign::Jet;
      r = impl->fail(Result::ForeignFormat,
                     path + (jet ? " is a Jet database; it is kept as it is" : " is not a database"));
    }
    impl->closeHandle();
    out.impl_ = std::move(impl);
    return r;
  };
  // A file still marked for WAL leaves that mode only while no other
  // connection has it open, so two programs opening it at once in the
  // network-share mode (a fresh copy of a shipped file on a share) each
  // stop the other's switch.  Each then closes and tries again after a
  // random pause of 2 to 20 ms (seeded by the process and the handle, so
  // that two openers do not meet again), up to the busy time-out: one of
  // them switches the file and the others find it switched.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, options.busyTimeoutMs));
  std::minstd_rand pause(static_cast<unsigned>(::getpid()) ^
                         static_cast<unsigned>(reinterpret_cast<uintptr_t>(impl.get())));
  for (;;) {
    rc = sqlite3_open_v2(path.c_str(), &impl->db, flags, nullptr);
    // A failed open can still have produced a handle, which `failed` closes.
    if (rc != SQLITE_OK) return failed(rc);
    if (readOnly && (rc = sqlite3_exec(impl->db, "PRAGMA query_only=1", nullptr, nullptr, nullptr)) != SQLITE_OK)
      return failed(rc);
    if (!detail::registerCollation(impl->db)) return failed(SQLITE_NOMEM);
    impl->busyTimeoutMs = options.busyTimeoutMs;
    // The pauses are to be slept by the file system that this connection really uses; the engine's
    // default one stands in if it cannot be asked.
    if (sqlite3_file_control(impl->db, "main", SQLITE_FCNTL_VFS_POINTER, &impl->vfs) != SQLITE_OK || !impl->vfs)
      impl->vfs = sqlite3_vfs_find(nullptr);
    // The handler keeps the address of the Impl. It stays valid when a Database is moved, because
    // only the owning pointer moves.
    sqlite3_busy_handler(impl->db, busyPause, impl.get());
    // Set before the first access to the file: in this mode the engine then runs WAL without the
    // shared-memory index.
    if (options.access == Access::Exclusive)
      sqlite3_exec(impl->db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
    // Reading the header tells a foreign file and a held lock at once.
    rc = sqlite3_exec(impl->db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    if (setJournal(impl->db, impl->rollback, readOnly)) break;
    impl->closeHandle();
    // Looked at only after an attempt, so a time-out of 0 still gets one try.
    if (std::chrono::steady_clock::now() >= deadline) {
      impl->fail(Result::Busy, path + " is in use in WAL mode; it cannot be used over a network share now");
      out.impl_ = std::move(impl);
      return Result::Busy;
    }
    detail::WaitSpan::pausing();
    std::this_thread::sleep_for(std::chrono::milliseconds(2 + pause() % 19));
  }
  if (impl->rollback)
    writeLog("database " + path + " is on a network file system: rollback journal, no memory mapping");
  if (!readOnly) {
    // With FULL the engine syncs at each commit, in WAL mode too, so a committed change outlasts a
    // power cut.
    sqlite3_exec(impl->db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    // The failure is already recorded in the Impl, so the result is passed on as it is.
    if (Result r = detail::dropCollationFromSchema(*impl); r != Result::Ok) {
      impl->closeHandle();
      out.impl_ = std::move(impl);
      return r;
    }
  }
  if (options.access == Access::Exclusive) {
    // In exclusive locking mode the engine keeps its locks after the COMMIT. A file in use
    // elsewhere thus fails here, at the open, rather than at the first write.
    rc = sqlite3_exec(impl->db, "BEGIN EXCLUSIVE; COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
  }
  out.impl_ = std::move(impl);
  return Result::Ok;
}

Result Database::create(const std::string& path, const Schema& schema, bool* created, const OpenOptions& options) {
  if (created) *created = false;
  int err = 0;
  FileKind kind = inspectFile(path, err);
  if (kind == FileKind::Unreadable) return Result::CannotCreate;
  // A folder of that name also ends here with Ok; open is what reports it.
  if (kind != FileKind::Missing) return Result::Ok;  // kept as it is
  std::string folder = folderPart(path);
  // The same choice as in open, so the journal mark in the image fits the mode the file will be
  // opened in.
  bool rollback = options.journal == Journal::Rollback || forcedRollback() || onNetworkFileSystem(folder);
  std::vector<unsigned char> image;
  if (Result r = buildImage(schema, rollback, image); r != Result::Ok) return r;

  // The file is written whole and synced before it has a name; where the
  // file system makes no unnamed files, under a hidden one beside it.
  std::string temp;
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);  // owner-only
  // These codes mean that unnamed files are not supported here; any other, such as a full disk, is
  // reported at once.
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // "/x/a.db" becomes "/x/.a.db." with six characters that mkostemp fills in. It must lie in the
    // same folder, since neither link nor rename crosses file systems.
    temp = folder + "/." + filePart(path) + ".XXXXXX";
    fd = ::mkostemp(temp.data(), O_CLOEXEC);
  }
  if (fd < 0) return osFailure(errno);
  err = writeWhole(fd, image) && ::fsync(fd) == 0 ? 0 : errno;
  if (err != 0) {
    ::close(fd);
    // An unnamed file disappears with its descriptor; only a named one has to be removed.
    if (!temp.empty()) ::unlink(temp.c_str());
    return osFailure(err);
  }
  bool placed = false;
  if (temp.empty()) {
    // Named at its place, never over a file that appeared meanwhile.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // The /proc entry is a link to the open file, and AT_SYMLINK_FOLLOW names the file rather than
    // that link. The descriptor must still be open here, and errno is saved before close can
    // change it.
    placed = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
    err = placed ? 0 : errno;
    ::close(fd);
  } else {
    ::close(fd);
    placed = publishNamed(temp, path, err);
    ::unlink(temp.c_str());
  }
  if (placed) {
    syncFolder(folder);
    if (created) *created = true;
    return Result::Ok;
  }
  // Another creator was faster. Its file is kept and the result is Ok, with `created` left false
  // to tell the difference.
  return err == EEXIST ? Result::Ok : osFailure(err);
}

Result Database::openMemory(Database& out) {
  out.impl_.reset();
  auto impl = std::make_unique<Impl>();
  impl->path = ":memory:";
  int rc =
      sqlite3_open_v2(":memory:", &impl->db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK || !detail::registerCollation(impl->db)) {
    Result r = impl->fail(rc == SQLITE_OK ? SQLITE_NOMEM : rc);
    impl->closeHandle();
    out.impl_ = std::move(impl);
    return r;
  }
  out.impl_ = std::move(impl);
  return Result::Ok;
}

// An Impl alone is not enough: after a failed open or a close it remains without a handle.
bool Database::isOpen() const { return impl_ && impl_->db; }

const std::string& Database::path() const {
  static const std::string none;
  return impl_ ? impl_->path : none;
}

bool Database::rollbackJournal() const { return impl_ && impl_->rollback; }

// Keeps the Impl, so path and lastError still answer afterwards. Closing twice gives Ok.
Result Database::close() {
  if (!impl_) return Result::Ok;
  int rc = impl_->closeHandle();
  if (rc != SQLITE_OK) return impl_->fail(Result::Failed, sqlite3_errstr(rc));
  return Result::Ok;
}

void Database::abandon() {
  if (!impl_) return;
  // Forgets the statements and the handle without finalizing or closing them, so that the
  // destructor finds nothing to do and the engine is not called. Both must be cleared before the
  // reset, whose destructor would otherwise close the connection.
  impl_->cache.clear();
  impl_->db = nullptr;
  impl_.reset();
}

Result Database::execute(std::string_view sql, const Params& params, int64_t* affected) {
  if (!impl_) return Result::InvalidArgument;
  Result r = impl_->run(sql, params);
  if (affected) *affected = r == Result::Ok ? impl_->affected : 0;
  return r;
}

Result Database::scalar(std::string_view sql, const Params& params, Value& out) {
  // No row also gives Ok and leaves this null value, so a caller cannot tell it from a NULL in the
  // first column. Further rows are not read.
  out = Value();
  if (!impl_) return Result::InvalidArgument;
  detail::WaitSpan span;
  impl_->clearError();
  detail::CachedStatement st = impl_->prepare(sql, params);
  if (!st) return impl_->error.result;
  int rc = sqlite3_step(st.get());
  if (rc == SQLITE_ROW) {
    detail::readColumn(st.get(), 0, out);
    return Result::Ok;
  }
  return rc == SQLITE_DONE ? Result::Ok : impl_->fail(rc);
}

Result Database::forEach(std::string_view sql, const Params& params,
                         const std::function<bool(const std::vector<Value>&)>& row, std::vector<std::string>* columns) {
  if (!impl_) return Result::InvalidArgument;
  detail::WaitSpan span;
  impl_->clearError();
  detail::CachedStatement st = impl_->prepare(sql, params);
  if (!st) return impl_->error.result;
  int n = sqlite3_column_count(st.get());
  // Filled before the first step, so the names are there even when no row comes.
  if (columns) {
    columns->clear();
    for (int i = 0; i < n; ++i) {
      const char* name = sqlite3_column_name(st.get(), i);
      columns->push_back(name ? name : "");
    }
  }
  // One vector serves all rows and is overwritten by the next; a callback must copy what it wants
  // to keep.
  std::vector<Value> values(static_cast<size_t>(n));
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    for (int i = 0; i < n; ++i) detail::readColumn(st.get(), i, values[static_cast<size_t>(i)]);
    // A callback that returns false ends the reading early, which counts as success.
    if (!row(values)) return Result::Ok;
  }
  return rc == SQLITE_DONE ? Result::Ok : impl_->fail(rc);
}

Result Database::createTable(const Table& table) {
  if (!isOpen()) return Result::InvalidArgument;
  Transaction tx(*this);
  if (!tx.ok()) return tx.result();
  Result r = impl_->run(detail::createTableSql(table), {});
  for (const std::string& ix : detail::createIndexSql(table))
    if (r == Result::Ok) r = impl_->run(ix, {});
  // Leaving without commit lets the destructor of `tx` roll back the table and the indexes made so
  // far; the recorded error is kept.
  if (r != Result::Ok) return r;
  return tx.commit();
}

// Any failure, a closed database included, reads as false.
bool Database::hasTable(std::string_view name) {
  Value v;
  return scalar("SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE", {std::string(name)}, v) ==
             Result::Ok &&
         !v.isNull();
}

int64_t Database::recordsAffected() const { return impl_ ? impl_->affected : 0; }

int64_t Database::lastInsertId() const { return isOpen() ? sqlite3_last_insert_rowid(impl_->db) : 0; }

// The reference shows the connection's current error and changes with the next call; copy it to
// keep it.
const Error& Database::lastError() const {
  static const Error none{Result::InvalidArgument, 0, "database not open"};
  return impl_ ? impl_->error : none;
}

sqlite3* Database::handle() const { return impl_ ? impl_->db : nullptr; }

// ---- Transaction -----------------------------------------------------------

Transaction::Transaction(Database& db) : db_(&db) {
  if (!db.isOpen()) {
    begun_ = Result::InvalidArgument;
    return;
  }
  auto& im = *db.impl_;
  // Autocommit is off inside a transaction, even one begun by plain SQL, and then a savepoint
  // nests in it. The outermost takes the write lock at once, so a busy database shows here and not
  // at a later write.
  if (sqlite3_get_autocommit(im.db)) {
    begun_ = im.run("BEGIN IMMEDIATE", {});
  } else {
    // The outermost keeps depth 0; the first one nested in it becomes nv_tx1, the next nv_tx2.
    // They must end innermost first, since releasing nv_tx1 also ends nv_tx2.
    depth_ = ++im.savepointDepth;
    begun_ = im.run("SAVEPOINT nv_tx" + std::to_string(depth_), {});
    if (begun_ != Result::Ok) --im.savepointDepth;
  }
}

Transaction::~Transaction() {
  if (begun_ == Result::Ok && !done_) rollback();
}

Result Transaction::commit() {
  if (begun_ != Result::Ok || done_) return Result::InvalidArgument;
  auto& im = *db_->impl_;
  // Set before the engine is asked, so the destructor does not roll back again after a failed
  // commit.
  done_ = true;
  if (depth_ > 0) {
    Result r = im.run("RELEASE nv_tx" + std::to_string(depth_), {});
    --im.savepointDepth;
    return r;
  }
  Result r = im.run("COMMIT", {});
  // A COMMIT that fails as busy leaves the transaction open. If the engine has already rolled back
  // by itself, autocommit is on again and there is nothing left to undo.
  if (r != Result::Ok && !sqlite3_get_autocommit(im.db)) {
    // run clears the error, so the cause of the failed commit is saved over the ROLLBACK.
    Error keep = im.error;
    im.run("ROLLBACK", {});
    im.error = keep;
  }
  return r;
}

void Transaction::rollback() {
  if (begun_ != Result::Ok || done_) return;
  done_ = true;
  // The database may have been closed within the transaction's scope; then there is nothing to
  // undo.
  if (!db_->impl_ || !db_->impl_->db) return;
  auto& im = *db_->impl_;
  Error keep = im.error;
  if (depth_ > 0) {
    std::string name = "nv_tx" + std::to_string(depth_);
    // ROLLBACK TO undoes the changes but leaves the savepoint standing; the RELEASE after it takes
    // it away.
    im.run("ROLLBACK TO " + name, {});
    im.run("RELEASE " + name, {});
    --im.savepointDepth;
  } else if (!sqlite3_get_autocommit(im.db)) {
    im.run("ROLLBACK", {});
  }
  im.error = keep;
}

}  // namespace plat::db
