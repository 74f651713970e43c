// The cover-sheet catalogue: registration and folders.
#include <faxtools/ansi_text.h>
#include <faxtools/fax_database.h>
#include <faxtools/sheet_register.h>

#include <plat/text.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

namespace dispatcher {

namespace db = plat::db;

namespace {

// The limit given to leftAnsiBytes for a sheet's kind and a folder's name, together with the code
// page in which the text is measured.
constexpr size_t kCatalogueTextBytes = 32;

// The length test comes first because stepping back from name.end() by a longer suffix would leave
// the string. The casts to unsigned char are needed since std::tolower is undefined for negative
// values, which bytes above 127 can be where char is signed.
bool endsWithFolded(std::string_view name, std::string_view suffix) {
  if (name.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

}  // namespace

// Collects the registered names into a set first, then lists the regular files of the folder that
// have the suffix and are not in it. If the query fails, the result is false and out keeps its old
// contents. A folder that cannot be opened is no failure: the list is empty and the result true.
bool unregisteredSheetFiles(db::Database& d, const std::string& folder, std::string_view suffix,
                            std::vector<std::string>& out) {
  std::set<std::string> registered;
  if (d.forEach("SELECT psfname FROM datCoverlet", {}, [&](const std::vector<db::Value>& row) {
        registered.insert(std::string(plat::text::trim(row[0].isNull() ? std::string() : row[0].asText())));
        return true;
      }) != db::Result::Ok)
    return false;
  out.clear();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file(ec) || !endsWithFolded(name, suffix)) continue;
    // Both sides are trimmed before they are compared, so blanks around a stored name do not make
    // its file look unregistered. The list gets the untrimmed name, which is the one that opens
    // the file.
    if (!registered.count(std::string(plat::text::trim(name)))) out.push_back(name);
  }
  // A directory is read in no particular order; sorting makes the list the same each time. The
  // order is by bytes, so "B.psf" comes before "a.psf".
  std::sort(out.begin(), out.end());
  return true;
}

// Empties the list before the query, so a failed read does not leave folders of an earlier call.
// Ids 1 to 99 of the one country are taken, and a null name becomes an empty text.
bool readSheetFolders(db::Database& d, int32_t countryCode, std::vector<SheetFolder>& out) {
  out.clear();
  return d.forEach("SELECT foldaid, foldaname FROM datFolda WHERE foldaid > 0 AND foldaid < 100 AND countrycode = ? "
                   "ORDER BY foldaid",
                   {countryCode}, [&](const std::vector<db::Value>& row) {
                     out.push_back({static_cast<int32_t>(row[0].asInteger()), row[1].isNull() ? "" : row[1].asText()});
                     return true;
                   }) == db::Result::Ok;
}

SheetRegister registerCoverSheet(db::Database& d, const std::string& name, int32_t folder, const std::string& kind,
                                 unsigned codePage) {
  // The number and the row in one transaction: the cover-sheet editor
  // hands out numbers from the same table.
  db::Transaction t(d);
  if (!t.ok()) return SheetRegister::Failed;
  // The test for the name lies inside the transaction too, so that it and the insert belong to one
  // unit.
  if (coverSheetRegistered(d, name)) return SheetRegister::Taken;
  const std::optional<int32_t> number = nextNumber(d, Numbering::CoverSheet, 0);
  if (!number) return SheetRegister::Failed;
  // The commit is tried only after a successful insert, and Registered is returned only after
  // both.
  return d.execute("INSERT INTO datCoverlet (coverletno, psfname, foldaid, syurui) VALUES (?, ?, ?, ?)",
                   {*number, name, folder, leftAnsiBytes(kind, kCatalogueTextBytes, codePage)}) == db::Result::Ok &&
                 t.commit() == db::Result::Ok
             ? SheetRegister::Registered
             : SheetRegister::Failed;
}

// An editId of -1 adds a folder; another value renames the folder with that id. Folder ids belong
// to a country, so each statement here also selects or stores the country code.
FolderSave saveSheetFolder(db::Database& d, int32_t countryCode, int32_t editId, const std::string& typed,
                           unsigned codePage) {
  const std::string name = leftAnsiBytes(typed, kCatalogueTextBytes, codePage);
  db::Transaction t(d);  // the test, the number and the row, as one
  if (!t.ok()) return FolderSave::Failed;
  db::Value same;
  if (d.scalar("SELECT COUNT(*) FROM datFolda WHERE foldaid < 100 AND countrycode = ? AND trim(foldaname) = ?",
               {countryCode, std::string(plat::text::trim(typed))}, same) != db::Result::Ok)
    return FolderSave::Failed;
  if (same.asInteger() > 0) return FolderSave::Taken;
  if (editId != -1) {
    int64_t changed = 0;
    const db::Result r = d.execute("UPDATE datFolda SET foldaname = ? WHERE foldaid = ? AND countrycode = ?",
                                   {name, editId, countryCode}, &changed);
    // An UPDATE that matches no row still succeeds in SQL. The count of changed rows shows that
    // the folder no longer exists, and that case ends as Failed without a commit.
    return r == db::Result::Ok && changed == 1 && t.commit() == db::Result::Ok ? FolderSave::Saved
                                                                                  : FolderSave::Failed;
  }
  const std::optional<int32_t> id = nextNumber(d, Numbering::SheetFolder, countryCode);
  // No number can mean that the ids have run out or that something failed. The count tells them
  // apart: 99 rows between 1 and 99 give Full, 98 rows or an unreadable count give Failed.
  if (!id) {
    db::Value used;
    const bool read = d.scalar("SELECT COUNT(*) FROM datFolda WHERE foldaid BETWEEN 1 AND 99 AND countrycode = ?",
                               {countryCode}, used) == db::Result::Ok;
    return read && used.asInteger() >= 99 ? FolderSave::Full : FolderSave::Failed;
  }
  return d.execute("INSERT INTO datFolda (foldaid, foldaname, countrycode) VALUES (?, ?, ?)", {*id, name, countryCode}) ==
                     db::Result::Ok &&
                 t.commit() == db::Result::Ok
             ? FolderSave::Saved
             : FolderSave::Failed;
}

}  // namespace dispatcher
