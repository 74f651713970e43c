// A sheet's rows in the fax database.
#include <coverlet/designer/labels.h>
#include <coverlet/designer/sheet_register.h>
#include <coverlet/psf_lookup.h>
#include <faxtools/fax_database.h>
#include <faxtools/sheet_register.h>

#include <plat/db.h>
#include <plat/path.h>
#include <plat/text.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace coverlet::designer {

namespace db = plat::db;

namespace {

// Keeps a cover sheet's row in datCoverlet and its field flags in datHyouji, joined by coverletno.
// Registering and deleting follow one path: open the database, begin a transaction, find the row
// by name, change the rows, do the file work, and commit last, so that an early return leaves the
// stored rows as they were. Names match when their folded forms do. Of several such rows the one
// spelled exactly as asked sorts first, then the lowest rowid: with "quick.psf" stored before
// "Quick.psf", asking for "Quick.psf" finds the second.
constexpr const char* kFindRow = "SELECT coverletno FROM datCoverlet WHERE nvfold(psfname) = nvfold(?1) "
                                 "ORDER BY psfname = ?1 DESC, rowid";

// A missing file counts as a failure and no open is tried; d may be used only after true.
bool openDatabase(const std::string& path, db::Database& d) {
  return plat::path::exists(path) && db::Database::open(path, d) == db::Result::Ok;
}

// The flag rows of a sheet number: "1" a frame for the field, "2" none.
bool writeFlagRows(db::Database& d, int16_t number, const FieldFlags& flags) {
  // The old rows go first, so a number taken over ends with one recipient row and one sender row.
  // Until both inserts are through the set is incomplete, hence the caller's transaction.
  if (d.execute("DELETE FROM datHyouji WHERE coverletno = ?", {int32_t(number)}) != db::Result::Ok) return false;
  for (const bool recipient : {true, false}) {
    const auto& f = recipient ? flags.recipient : flags.sender;
    // Values bind by position: the number, hassinck ("1" recipient, "0" sender), then the flags in
    // array order. The column list has room for twelve flags, so its order and the arrays must
    // change together.
    db::Params row{int32_t(number), std::string(recipient ? "1" : "0")};
    for (bool present : f) row.push_back(std::string(present ? "1" : "2"));
    if (d.execute("INSERT INTO datHyouji (coverletno, hassinck, nameflg, comflg, addflg, syozokuflg, yakuflg, "
                  "ntelflg, gtelflg, nfaxflg, gfaxflg, mailaddflg, countryflg, keisyouflg) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  row) != db::Result::Ok)
      return false;
  }
  return true;
}

// The number of the row of that name; -1 for none; nothing on a failure.
std::optional<int32_t> rowOf(db::Database& d, const std::string& name) {
  db::Value v;
  // An error and an absent row stay apart: callers give up on nullopt, and take only numbers from
  // 0 up as an existing row.
  if (d.scalar(kFindRow, {name}, v) != db::Result::Ok) return std::nullopt;
  return v.isNull() ? -1 : int32_t(v.asInteger());
}

void logFailure(const char* what, const std::string& name, const db::Database& d) {
  std::fprintf(stderr, "Coverlet: %s \"%s\": %s\n", what, name.c_str(), d.lastError().text.c_str());
}

std::string folded(std::string_view s) {
  std::string out(s);
  // The cast is needed because tolower is undefined for negative char values. Folding goes byte by
  // byte.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// Nothing means that the database could not be read; a sheet without a row gives a default record
// instead.
std::optional<SheetRecord> lookupSheetRecord(const std::string& databasePath, const std::string& sheetName) {
  db::Database d;
  if (!openDatabase(databasePath, d)) return std::nullopt;
  SheetRecord r;
  bool read = false;
  const db::Result res = d.forEach(
      "SELECT foldaid, syurui FROM datCoverlet WHERE nvfold(psfname) = nvfold(?1) ORDER BY psfname = ?1 DESC, rowid",
      {sheetName}, [&](const std::vector<db::Value>& row) {
        r.folderId = int16_t(row[0].asInteger());
        r.kind = row[1].isNull() ? std::string() : row[1].asText();
        r.registered = read = true;
        // One row is enough, since the ordering puts the best match first.
        return false;
      });
  if (res != db::Result::Ok) return std::nullopt;
  return read ? r : SheetRecord{};
}

std::optional<int16_t> nextCoverletNo(db::Database& d) {
  // registerRows calls this inside its transaction, so that choosing the number and inserting it
  // belong together. It reports an empty result as NumbersFull.
  const std::optional<int32_t> n = dispatcher::nextNumber(d, dispatcher::Numbering::CoverSheet, 0);
  if (!n) return std::nullopt;
  return int16_t(*n);
}

FieldFlags fieldFlags(const CoverSheet& sheet) {
  FieldFlags f;
  // Only the presence of an entry counts, not its contents, and each flag keeps the index of its
  // field.
  for (size_t i = 0; i < sheet.recipient.size(); ++i) f.recipient[i] = sheet.recipient[i].has_value();
  for (size_t i = 0; i < sheet.sender.size(); ++i) f.sender[i] = sheet.sender[i].has_value();
  return f;
}

// Derives the flags from a sheet's text instead of a loaded CoverSheet. The key is label 107
// followed by the index, so index 3 asks for that label plus "3", in the section named by label
// 102 or 101. A key counts as present when the lookup returns anything other than the kAbsent
// default.
FieldFlags fieldFlagsOfFile(std::string_view text, const Labels& labels) {
  static constexpr std::string_view kAbsent = "@@@@@@";
  const PsfLookup file(text);
  const std::string top = labels.get(107);
  FieldFlags f;
  for (const bool recipient : {true, false}) {
    const std::string section = labels.get(recipient ? 102 : 101);
    auto& flags = recipient ? f.recipient : f.sender;
    for (size_t j = 0; j < flags.size(); ++j)
      flags[j] = file.text(section, top + std::to_string(j), kAbsent, 70) != kAbsent;
  }
  return f;
}

namespace {

// A sheet's rows in one transaction: its row (an existing one taken over,
// or refused), its flag rows, then `write` before the commit.
RegisterEnd registerRows(const std::string& databasePath, const std::string& sheetName, const SheetRecord& record,
                         const FieldFlags& flags, bool takeOver, const std::function<bool()>& write) {
  db::Database d;
  if (!openDatabase(databasePath, d)) return RegisterEnd::DatabaseFailed;
  // The transaction starts before the name is looked up, so the answer and the writes resting on
  // it belong together.
  db::Transaction t(d);
  if (!t.ok()) return RegisterEnd::DatabaseFailed;
  const std::optional<int32_t> row = rowOf(d, sheetName);
  if (!row) return RegisterEnd::DatabaseFailed;
  // The refusal comes before the first write, so nothing has changed yet.
  if (*row >= 0 && !takeOver) return RegisterEnd::Taken;
  int16_t number = 0;
  db::Result r = db::Result::Ok;
  if (*row >= 0) {
    number = int16_t(*row);
    // The row keeps its number but takes the new spelling of the name: registering "Quick.psf"
    // over a matching "QUICK.PSF" stores "Quick.psf".
    r = d.execute("UPDATE datCoverlet SET psfname = ?, foldaid = ?, syurui = ? WHERE coverletno = ?",
                  {sheetName, int32_t(record.folderId), record.kind, int32_t(number)});
  } else {
    const std::optional<int16_t> next = nextCoverletNo(d);
    if (!next) return RegisterEnd::NumbersFull;
    number = *next;
    r = d.execute("INSERT INTO datCoverlet (coverletno, psfname, foldaid, syurui) VALUES (?, ?, ?, ?)",
                  {int32_t(number), sheetName, int32_t(record.folderId), record.kind});
  }
  // The flag rows are tried only once the sheet's own row is written.
  if (r != db::Result::Ok || !writeFlagRows(d, number, flags)) {
    logFailure("the sheet cannot be registered", sheetName, d);
    return RegisterEnd::DatabaseFailed;
  }
  // The callback runs only after the row statements have succeeded; an empty one is skipped.
  if (write && !write()) return RegisterEnd::WriteFailed;  // the rows roll back
  if (t.commit() != db::Result::Ok) {
    logFailure("the registration of the sheet cannot be committed", sheetName, d);
    return RegisterEnd::DatabaseFailed;
  }
  return RegisterEnd::Done;
}

}  // namespace

// An existing row of the name is taken over, with its record and flags replaced.
RegisterEnd registerSheet(const std::string& databasePath, const std::string& sheetName, const SheetRecord& record,
                          const FieldFlags& flags, const std::function<bool()>& write) {
  return registerRows(databasePath, sheetName, record, flags, true, write);
}

// Never replaces an existing row: a matching name ends in Taken.
RegisterEnd registerSheetFile(const std::string& databasePath, const std::string& sheetName,
                              const SheetRecord& record, const FieldFlags& flags) {
  return registerRows(databasePath, sheetName, record, flags, false, {});
}

bool isPlainSheetName(std::string_view name, std::string_view extension) {
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return false;
  // The length test comes first because the subtraction would wrap for a shorter name. "QUICK.PSF"
  // with ".psf" compares its last four characters, folded, and passes.
  return name.size() >= extension.size() && folded(name.substr(name.size() - extension.size())) == folded(extension);
}

// Spaces around the name and its case do not matter; unregisteredSheetFiles leaves these names out
// of its list.
bool isWorkFile(std::string_view name) {
  const std::string n = folded(plat::text::trim(name));
  return n == "tmpfile.psf" || n == "cstmp.psf";
}

DeleteEnd deleteSheet(const std::string& databasePath, const std::string& commonFolder, const std::string& sheetName,
                      std::string_view extension) {
  // Checked before anything is opened, because the name is later joined to commonFolder and must
  // denote an entry directly in it.
  if (!isPlainSheetName(sheetName, extension)) return DeleteEnd::NotPlain;
  db::Database d;
  if (!openDatabase(databasePath, d)) return DeleteEnd::DatabaseFailed;
  db::Transaction t(d);
  if (!t.ok()) return DeleteEnd::DatabaseFailed;
  const std::optional<int32_t> row = rowOf(d, sheetName);
  if (!row) return DeleteEnd::DatabaseFailed;
  // With no row (-1) both deletes are skipped, and a file of that name is still removed.
  if (*row >= 0 && (d.execute("DELETE FROM datHyouji WHERE coverletno = ?", {*row}) != db::Result::Ok ||
                    d.execute("DELETE FROM datCoverlet WHERE coverletno = ?", {*row}) != db::Result::Ok)) {
    logFailure("the sheet's rows cannot be deleted", sheetName, d);
    return DeleteEnd::DatabaseFailed;
  }
  // The file goes while the rows wait: a file that stays keeps its rows.
  namespace fs = std::filesystem;
  const fs::path file = fs::path(commonFolder) / sheetName;
  std::error_code ec;
  // The status is that of the entry itself, so a symbolic link is removed rather than its target.
  // A file already gone is no failure: the rows are still deleted.
  const fs::file_status st = fs::symlink_status(file, ec);
  if (fs::exists(st) && !fs::is_directory(st) && !fs::remove(file, ec)) return DeleteEnd::FileFailed;
  // A directory of that name is left alone, and returning before the commit keeps the rows.
  if (fs::is_directory(st)) return DeleteEnd::FileFailed;
  if (t.commit() != db::Result::Ok) return DeleteEnd::DatabaseFailed;
  return DeleteEnd::Deleted;
}

bool readSheetNames(const std::string& databasePath, int folderId, std::string_view extension,
                    std::vector<std::string>& out) {
  out.clear();
  db::Database d;
  if (!openDatabase(databasePath, d)) return false;
  const auto add = [&](const std::vector<db::Value>& row) {
    // A null name becomes empty and then fails the plain-name check, so it is left out without
    // ending the listing.
    const std::string name(plat::text::trim(row[0].isNull() ? std::string() : row[0].asText()));
    if (isPlainSheetName(name, extension)) out.push_back(name);
    return true;
  };
  // A negative folderId lists the sheets of all folders; 0 and up select one.
  return (folderId < 0 ? d.forEach("SELECT psfname FROM datCoverlet ORDER BY rowid", {}, add)
                       : d.forEach("SELECT psfname FROM datCoverlet WHERE foldaid = ? ORDER BY rowid",
                                   {int32_t(folderId)}, add)) == db::Result::Ok;
}

bool unregisteredSheetFiles(const std::string& databasePath, const std::string& commonFolder,
                            std::string_view extension, std::vector<std::string>& out) {
  out.clear();
  db::Database d;
  if (!openDatabase(databasePath, d) || !dispatcher::unregisteredSheetFiles(d, commonFolder, extension, out))
    return false;
  // The list is narrowed to names that deleteSheet would also accept, without the work files.
  std::erase_if(out, [&](const std::string& n) { return isWorkFile(n) || !isPlainSheetName(n, extension); });
  return true;
}

}  // namespace coverlet::designer
