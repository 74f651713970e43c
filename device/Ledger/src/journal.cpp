// The tables, the time texts, the record fields and the database visit.
#include <ledger/journal.h>

#include <plat/digest.h>
#include <plat/path.h>
#include <plat/text.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <set>

namespace ledger {

namespace {

using plat::db::Column;

plat::db::Table makeTable(const char* name, std::vector<Column> columns, std::vector<plat::db::Index> more = {}) {
  plat::db::Table t;
  t.name = name;
  t.columns = std::move(columns);
  t.indexes.push_back(plat::db::Index{"PrimaryKey", {"RecId"}, true, true});
  t.indexes.insert(t.indexes.end(), more.begin(), more.end());
  return t;
}

Column requiredText(const char* name, int size) { return Column::text(name, size).notNull(); }

}  // namespace

const plat::db::Table& OutLogTable() {
  static const plat::db::Table table = makeTable(
      "T_OutLog",
      {Column::longInt("RecId"),        Column::byte("JobId"),         Column::integer("Status"),
       Column::integer("ErrCode"),      requiredText("DRVName", 16),   Column::byte("DRVType"),
       Column::byte("PortId"),          requiredText("JobFile", 24),   Column::longInt("Pages"),
       requiredText("EntryTime", 20),   requiredText("EndTime", 20),   Column::longInt("BcId"),
       requiredText("APName", 24),      requiredText("OFName", 32),    requiredText("ComName", 16),
       requiredText("CSName", 32),      requiredText("CSNumber", 80),  requiredText("CSSubAdr", 20),
       requiredText("CSPass", 20),      requiredText("CSRemote", 20),  Column::byte("CSPages"),
       Column::longInt("CSBps"),        Column::byte("CSRetry"),       Column::integer("CSDuration"),
       Column::byte("DelFlag"),         Column::integer("RestRecCnt"),
       // The host's retries: tries that failed for a passing reason, the
       // last such try's code, and when the next try may start (seconds
       // since 1970, 0 for at once; a double, as a 32-bit Long ends in 2038).
       Column::integer("TryCount"),     Column::integer("TryCode"),    Column::real("NextTry"),
       // Who is entering the row: "<pid>@<start> <computer>" of the fax
       // sender, so that a row its sender left entered when it ended can be
       // told from one whose sender is still at work ("" in older rows).
       Column::text("EntryOwner", 255).notNull().byDefault(plat::db::Value(std::string()))},
      // A broadcast's rows are looked up by its id at every step of its send
      // and delete: without an index each look reads the whole history.
      {plat::db::Index{"BcId", {"BcId"}}});
  return table;
}

bool UpgradeSendTable(JournalDb& db) {
  struct Added {
    const char* name;
    const char* type;
  };
  static constexpr Added kAdded[] = {{"TryCount", "INTEGER NOT NULL DEFAULT 0"},
                                     {"TryCode", "INTEGER NOT NULL DEFAULT 0"},
                                     {"NextTry", "REAL NOT NULL DEFAULT 0"},
                                     {"EntryOwner", "TEXT NOT NULL DEFAULT ''"}};
  // One look in the common case, a table that has them all.
  plat::db::Value added, columns;
  if (!db.Scalar("SELECT COUNT(*) FROM pragma_table_info('T_OutLog') WHERE name IN ('TryCount', 'TryCode', 'NextTry', "
                 "'EntryOwner')",
                 {}, added))
    return false;
  if (added.asInteger() == static_cast<int64_t>(std::size(kAdded))) return true;
  if (!db.Scalar("SELECT COUNT(*) FROM pragma_table_info('T_OutLog')", {}, columns)) return false;
  if (columns.asInteger() == 0) return true;  // no table: the operation fails on its own
  for (const Added& c : kAdded) {
    plat::db::Value there;
    if (!db.Scalar("SELECT COUNT(*) FROM pragma_table_info('T_OutLog') WHERE name = ?", {std::string(c.name)}, there))
      return false;
    if (there.asInteger() != 0) continue;
    // A journal of an earlier version: its rows read as never retried, and
    // as entered by nobody known.
    if (!db.Execute(std::string("ALTER TABLE T_OutLog ADD COLUMN ") + c.name + " " + c.type))
      return false;
  }
  return true;
}

void AddBroadcastIndex(JournalDb& db, const std::string& path) {
  static std::mutex guard;
  static std::set<std::string> refused;
  {
    const std::lock_guard<std::mutex> lock(guard);
    if (refused.count(path) != 0) return;
  }
  plat::db::Value there;
  if (!db.Scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 'T_OutLog.BcId' OR (type = "
                 "'table' AND name = 'T_OutLog')",
                 {}, there) ||
      there.asInteger() != 1)
    return;  // there already, or no table yet (a new file gets it with its table)
  // Journals made before the index had none.  Where it cannot be made (a
  // full disk) the operations go on without it, and this process does not
  // build it again at each of them.
  if (db.Begin() && db.Execute("CREATE INDEX \"T_OutLog.BcId\" ON T_OutLog (BcId)") && db.Commit()) return;
  db.Rollback();
  const std::lock_guard<std::mutex> lock(guard);
  refused.insert(path);
}

const plat::db::Table& InLogTable() {
  static const plat::db::Table table = makeTable(
      "T_InLog", {Column::longInt("RecId"), Column::byte("JobId"), Column::integer("Status"),
                  Column::integer("ErrCode"), Column::byte("DRVType"), Column::byte("PortId"),
                  requiredText("JobFile", 24), Column::byte("ScanPages"), requiredText("EntryTime", 20),
                  requiredText("EndTime", 20), requiredText("CSRemote", 20), requiredText("CSSubAdr", 20),
                  requiredText("CSPass", 20), Column::byte("CSPages"), Column::longInt("CSBps"),
                  Column::integer("CSDuration"), Column::byte("DelFlag")});
  return table;
}

std::string JournalPath(std::string_view folder, const char* fileName) {
  std::string f = plat::path::isWindowsPath(folder) ? plat::path::fromWindows(folder) : std::string(folder);
  if (!f.empty() && f.back() != '/') f += '/';
  return f + fileName;
}

std::string EntryTimeText(const std::tm& t) {
  char s[32];
  std::snprintf(s, sizeof s, "%02d/%02d/%02d %02d:%02d:%02d", t.tm_year % 100, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec);
  return s;
}

std::string EndTimeText(const std::tm& t) {
  char s[32];
  std::snprintf(s, sizeof s, "%02d/%02d/%02d %02d:%02d:%02d", t.tm_mon + 1, t.tm_mday, t.tm_year % 100, t.tm_hour,
                t.tm_min, t.tm_sec);
  return s;
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

std::string FieldText(const uint8_t* record, Field f) {
  const char* p = reinterpret_cast<const char*>(record + f.offset);
  std::string s(p, strnlen(p, f.width));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void PutFieldText(uint8_t* record, Field f, std::string_view text) {
  const std::string_view cut = plat::text::cutAtBoundary(text, f.width);
  std::memcpy(record + f.offset, cut.data(), cut.size());
}

namespace {

// Bytes of the character at p, reading no byte past one that cannot
// continue it (so never past a zero byte).
size_t characterBytes(const char* p) {
  const size_t most = plat::text::utf8Length(static_cast<unsigned char>(p[0]));
  size_t n = 1;
  while (n < most && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80) ++n;
  return plat::text::characterBytesAt(std::string_view(p, n), 0);
}

}  // namespace

SendRecordFields::SendRecordFields(const char* record) : record_(record) {
  starts_.reserve(kSendJobRecordSize + 1);
  size_t at = 0;
  while (starts_.size() < kSendJobRecordSize && (at < kSendJobRecordSize || record[at] != '\0')) {
    starts_.push_back(at);
    at += characterBytes(record + at);
  }
  if (starts_.size() < kSendJobRecordSize && at == kSendJobRecordSize) {
    // A record laid out by bytes: every byte is a place.
    starts_.resize(kSendJobRecordSize);
    for (size_t i = 0; i < kSendJobRecordSize; ++i) starts_[i] = i;
  }
  if (starts_.size() == kSendJobRecordSize) starts_.push_back(at);
}

std::string SendRecordFields::text(Field f) const {
  if (f.offset + f.width >= starts_.size()) return {};
  const size_t begin = starts_[f.offset];
  std::string_view s(record_ + begin, starts_[f.offset + f.width] - begin);
  s = s.substr(0, s.find('\0'));
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

std::optional<int64_t> ParseInteger(std::string_view text) {
  text = plat::text::trim(text);
  if (text.empty() || text.size() > 18) return std::nullopt;
  size_t i = 0;
  bool negative = false;
  if (text[0] == '-' || text[0] == '+') {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = v * 10 + (text[i] - '0');
  }
  return negative ? -v : v;
}

bool AddNumber(Assignments& a, const char* column, const std::string& text, bool optional) {
  if (plat::text::trim(text).empty()) {
    if (!optional) a.emplace_back(column, plat::db::Value());
    return true;
  }
  const std::optional<int64_t> v = ParseInteger(text);
  if (!v) return false;
  a.emplace_back(column, plat::db::Value(*v));
  return true;
}

// ---- JournalTurn ------------------------------------------------------------

namespace {
// As long as the engine's own wait for a busy file.
constexpr uint32_t kTurnWaitMs = 10000;
}  // namespace

JournalTurn::JournalTurn(const std::string& path) {
  // One name for every spelling of the file's path.
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
  const std::string name = "Ledger journal " + plat::md5Text(ec ? path : real.string());
  if (plat::ipc::Mutex::create(name, false, lock_) != plat::ipc::Result::Ok) return;
  held_ = plat::ipc::wait(lock_, kTurnWaitMs).signalled();
}

JournalTurn::~JournalTurn() {
  if (held_) lock_.release();
}

// ---- JournalDb -------------------------------------------------------------

JournalDb::~JournalDb() {
  tx_.reset();
  if (db_.isOpen()) db_.close();
}

bool JournalDb::failed(const char* source, const plat::db::Error& e) {
  error_.code = e.engineCode != 0 ? e.engineCode : static_cast<int>(e.result);
  error_.source = source;
  error_.text = e.text.empty() ? plat::db::describe(e.result) : e.text;
  return false;
}

bool JournalDb::CreateIfMissing(const std::string& path, const plat::db::Table& table) {
  error_ = {};
  if (plat::path::exists(path)) return true;
  plat::db::Schema schema;
  schema.tables.push_back(table);
  const plat::db::Result r = plat::db::Database::create(path, schema);
  if (r != plat::db::Result::Ok) return failed("Database.Create", plat::db::Error{r, 0, {}});
  return true;
}

bool JournalDb::Open(const std::string& path) {
  error_ = {};
  if (db_.isOpen()) return true;
  const plat::db::Result r = plat::db::Database::open(path, db_);
  if (r != plat::db::Result::Ok) return failed("Database.Open", db_.lastError().result == plat::db::Result::Ok
                                                                     ? plat::db::Error{r, 0, {}}
                                                                     : db_.lastError());
  return true;
}

bool JournalDb::Begin() {
  error_ = {};
  tx_.emplace(db_);
  if (!tx_->ok()) {
    tx_.reset();
    return failed("Database.BeginTrans", db_.lastError());
  }
  return true;
}

bool JournalDb::Commit() {
  error_ = {};
  if (!tx_) return true;
  const plat::db::Result r = tx_->commit();
  tx_.reset();
  if (r != plat::db::Result::Ok) return failed("Database.CommitTrans", db_.lastError());
  return true;
}

void JournalDb::Rollback() { tx_.reset(); }

bool JournalDb::Close() {
  error_ = {};
  tx_.reset();  // work not committed is rolled back
  if (!db_.isOpen()) return true;
  const plat::db::Result r = db_.close();
  if (r != plat::db::Result::Ok) return failed("Database.Close", plat::db::Error{r, 0, {}});
  return true;
}

bool JournalDb::OpenRecordset(plat::db::Recordset& rs, const char* table, std::string_view filter,
                              std::string_view sort, const plat::db::Params& params) {
  error_ = {};
  if (plat::db::Recordset::openTable(db_, table, filter, sort, params, rs) != plat::db::Result::Ok)
    return failed("Recordset.Open", rs.lastError());
  return true;
}

bool JournalDb::OpenRow(plat::db::Recordset& rs, const char* table, int32_t recId) {
  if (!OpenRecordset(rs, table, "RecId = ?", "", {recId})) return false;
  if (!rs.eof()) return true;
  error_.source = "Recordset.Open";
  error_.text = "no current record";
  return false;
}

bool JournalDb::OpenQuery(plat::db::Recordset& rs, const std::string& select, const plat::db::Params& params) {
  error_ = {};
  if (plat::db::Recordset::openQuery(db_, select, params, rs) != plat::db::Result::Ok)
    return failed("Recordset.Open", rs.lastError());
  return true;
}

bool JournalDb::Execute(const std::string& statement, const plat::db::Params& params) {
  error_ = {};
  affected_ = 0;
  if (db_.execute(statement, params, &affected_) != plat::db::Result::Ok)
    return failed("Database.Execute", db_.lastError());
  return true;
}

bool JournalDb::Scalar(const std::string& query, const plat::db::Params& params, plat::db::Value& out) {
  error_ = {};
  if (db_.scalar(query, params, out) != plat::db::Result::Ok) return failed("Database.Query", db_.lastError());
  return true;
}

bool JournalDb::Insert(const char* table, const Assignments& a) {
  std::string names, marks;
  plat::db::Params params;
  for (const auto& [column, value] : a) {
    if (!names.empty()) {
      names += ", ";
      marks += ", ";
    }
    names += column;
    marks += '?';
    params.push_back(value);
  }
  return Execute(std::string("INSERT INTO ") + table + " (" + names + ") VALUES (" + marks + ")", params);
}

bool JournalDb::Update(const char* table, const Assignments& a, std::string_view condition,
                       const plat::db::Params& params) {
  std::string set;
  plat::db::Params all;
  for (const auto& [column, value] : a) {
    if (!set.empty()) set += ", ";
    set += column;
    set += " = ?";
    all.push_back(value);
  }
  all.insert(all.end(), params.begin(), params.end());
  return Execute(std::string("UPDATE ") + table + " SET " + set + " WHERE " + std::string(condition), all);
}

}  // namespace ledger
