#pragma once
// The journal's insides: the two tables, the time texts, the fixed fields
// of the records, and JournalDb, the database visit of one operation.
#include <ledger/ledger.h>

#include <plat/db.h>
#include <plat/ipc.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ledger {

inline constexpr const char* kSendFile = "SndLogbook.mdb";
inline constexpr const char* kReceiveFile = "RcvLogbook.mdb";

// The tables as they are created: the columns in order, every text
// required but allowing "", the primary index on RecId.
const plat::db::Table& OutLogTable();
const plat::db::Table& InLogTable();

// The database file's path: the folder (a Windows path mapped into the
// suite root) with the file name appended.
std::string JournalPath(std::string_view folder, const char* fileName);

// "yy/mm/dd hh:mm:ss", year first, so that text order is time order.
std::string EntryTimeText(const std::tm& t);
// "mm/dd/yy hh:mm:ss", month first.
std::string EndTimeText(const std::tm& t);
std::tm LocalNow();

// A text field of a record: `width` bytes from `offset`, up to the first
// zero byte, blanks at the end cut.
std::string FieldText(const uint8_t* record, Field f);
// Writes `text` left-aligned into a field, cut to its width at a character
// boundary, without terminator; the rest of the field keeps its bytes.
void PutFieldText(uint8_t* record, Field f, std::string_view text);

// The fields of a SendJobRecord as a caller gives it.  Its offsets and
// widths count characters (plat::text): a record of one-byte characters is
// its 407 bytes, one with longer characters runs on to its 407th character.
// A record of 407 bytes followed by a zero byte that holds fewer characters
// was laid out by bytes and is read so.  Nothing past a zero byte after the
// 407th byte is read.
class SendRecordFields {
 public:
  explicit SendRecordFields(const char* record);
  // False when the text ends before the record's last character.
  bool whole() const { return starts_.size() == kSendJobRecordSize + 1; }
  // The field up to its first zero byte, blanks at the end cut.
  std::string text(Field f) const;

 private:
  const char* record_;
  std::vector<size_t> starts_;  // where each character begins, then the end
};

// A decimal integer with blanks around it; nullopt for anything else.
std::optional<int64_t> ParseInteger(std::string_view text);

// A column and its value for an insert or an update.  Column names are
// the tables' own; values are always bound.
using Assignments = std::vector<std::pair<const char*, plat::db::Value>>;

// Adds a numeric column from a record's text: an empty text is left out
// when `optional` (and is Null otherwise); a text that is no integer makes
// the entry fail.
bool AddNumber(Assignments& a, const char* column, const std::string& text, bool optional);

// The turn of one operation on a journal file.  The engine waits for a
// busy file by sleeping and looking again, and a process that writes back
// to back (a sender entering many jobs) leaves the file free only for
// moments that such a look seldom meets: the other writer could wait out
// its whole bound.  Ledger's operations on one file therefore queue on a
// named lock first, asleep until the holder lets go, and the system frees
// the lock of a process that ends while holding it.  A turn not had within
// the bound leaves the operation to the engine's own wait.
class JournalTurn {
 public:
  explicit JournalTurn(const std::string& path);
  ~JournalTurn();
  JournalTurn(const JournalTurn&) = delete;
  JournalTurn& operator=(const JournalTurn&) = delete;
  bool held() const { return held_; }

 private:
  plat::ipc::Mutex lock_;
  bool held_ = false;
};

// The database visit of one operation: open, work in one write
// transaction, close.  The last failure's engine code, source and text are
// kept for the log.
class JournalDb {
 public:
  JournalDb() = default;
  ~JournalDb();
  JournalDb(const JournalDb&) = delete;
  JournalDb& operator=(const JournalDb&) = delete;

  // Makes the file with its table when it is missing: all or nothing.
  bool CreateIfMissing(const std::string& path, const plat::db::Table& table);
  bool Open(const std::string& path);
  // Takes the write lock for the operation's work.
  bool Begin();
  bool Commit();
  void Rollback();
  bool Close();

  // The rows of `table` that meet `filter`, in `sort` order.
  bool OpenRecordset(plat::db::Recordset& rs, const char* table, std::string_view filter, std::string_view sort,
                     const plat::db::Params& params = {});
  // The row with that RecId; false when the recordset fails or the row is
  // not there.
  bool OpenRow(plat::db::Recordset& rs, const char* table, int32_t recId);
  // The rows of a query (read only).
  bool OpenQuery(plat::db::Recordset& rs, const std::string& select, const plat::db::Params& params = {});
  bool Execute(const std::string& statement, const plat::db::Params& params = {});
  // One value of a query (Null when there is no row).
  bool Scalar(const std::string& query, const plat::db::Params& params, plat::db::Value& out);

  // INSERT INTO table (columns) VALUES (?...), and UPDATE table SET c=?...
  // WHERE condition (with its own parameters after the values).
  bool Insert(const char* table, const Assignments& a);
  bool Update(const char* table, const Assignments& a, std::string_view condition, const plat::db::Params& params);

  int64_t RecordsAffected() const { return affected_; }
  struct LastError {
    int code = 0;
    std::string source;
    std::string text;
  };
  const LastError& Error() const { return error_; }
  plat::db::Database& Db() { return db_; }

 private:
  bool failed(const char* source, const plat::db::Error& e);
  plat::db::Database db_;
  std::optional<plat::db::Transaction> tx_;
  int64_t affected_ = 0;
  LastError error_;
};

// Adds the retry columns to a send table made by an earlier version, in
// the operation's transaction; false when that fails.
bool UpgradeSendTable(JournalDb& db);
// Gives a send journal made before it the index of its broadcast ids, in a
// transaction of its own before the operation's; a journal where that fails
// is left without it (the operations work, more slowly) for the rest of this
// process.
void AddBroadcastIndex(JournalDb& db, const std::string& path);

}  // namespace ledger
