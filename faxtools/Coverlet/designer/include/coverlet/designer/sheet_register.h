#pragma once
// A sheet's rows in the fax database: its datCoverlet row (number, name,
// group, kind) and its two datHyouji rows (which recipient and sender
// fields it has a frame for), which the fax sender's renderers read.  Read
// back when a sheet is opened, written at every save and by the
// registration dialog, removed with the sheet.  Names go to the database as
// values and are compared with letter case folded; every change that
// hands out a number runs in one transaction, so that the fax sender,
// which registers sheets in the same tables, never gets the same number.
#include <coverlet/cover_sheet.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::db {
class Database;
}

namespace coverlet::designer {

class Labels;

struct SheetRecord {
  int16_t folderId = 0;     // the cover-sheet group; 0 for none
  std::string kind;         // syurui; empty for none (Null)
  bool registered = false;  // a lookup found the row
};

// LookupSheetRecord: the row of that sheet name; group 0 and no kind when
// there is none; nothing when the database cannot be read.
std::optional<SheetRecord> lookupSheetRecord(const std::string& databasePath, const std::string& sheetName);

// NextCoverletNo: the lowest sheet number from 0 that no row holds;
// nothing when all of 0 to 32767 are taken or the table cannot be read.
std::optional<int16_t> nextCoverletNo(plat::db::Database& db);

// The datHyouji flags of a sheet: field n has a frame ("1") or not ("2").
struct FieldFlags {
  std::array<bool, kRecipientFields> recipient{};
  std::array<bool, kRecipientFields> sender{};  // field 11 never: no sender honorific
};
FieldFlags fieldFlags(const CoverSheet& sheet);
// From a sheet file's text: a field is there when its top key (label 107
// and the field number, in the section of label 102 or 101) is present.
FieldFlags fieldFlagsOfFile(std::string_view text, const Labels& labels);

enum class RegisterEnd {
  Done,
  Taken,           // the registration dialog: the name is registered already
  NumbersFull,     // no sheet number is free
  DatabaseFailed,  // the database could not be read or written: nothing changed
  WriteFailed,     // the sheet file could not be written: nothing changed
};

// RegisterSheet at a save: the row of that name takes the group and the
// kind, keeping its number; without a row a new one gets the next number;
// the flag rows follow the sheet.  `write` writes the sheet file while the
// rows wait uncommitted: a failed write leaves the register as it was.
RegisterEnd registerSheet(const std::string& databasePath, const std::string& sheetName, const SheetRecord& record,
                          const FieldFlags& flags, const std::function<bool()>& write);
// The registration dialog's: a sheet file with no row gets its row and
// both flag rows together; Taken when a row of that name exists.
RegisterEnd registerSheetFile(const std::string& databasePath, const std::string& sheetName,
                              const SheetRecord& record, const FieldFlags& flags);

// A sheet name the file commands may turn into a path of the common
// folder: a plain file name (no separator, not "." or "..") that ends in
// the extension, letter case folded.
bool isPlainSheetName(std::string_view name, std::string_view extension);
// Work files of the suite's tools that lie among the sheets: the preview's
// "tmpfile.psf" and the fax sender's "CStmp.psf".
bool isWorkFile(std::string_view name);

enum class DeleteEnd {
  Deleted,
  NotPlain,        // the name is no plain sheet name: nothing deleted
  DatabaseFailed,  // the rows could not be deleted: the file is kept too
  FileFailed,      // the file could not be deleted: the rows are kept too
};
// Deletes the sheet: its row, its flag rows and its file in the common
// folder, all or none (a missing row or file is no failure).
DeleteEnd deleteSheet(const std::string& databasePath, const std::string& commonFolder, const std::string& sheetName,
                      std::string_view extension);

// The psfnames of the sheets, trimmed, in table order: of one group, or of
// every group (folderId < 0).  Only plain names are listed.  False when the
// table cannot be read.
bool readSheetNames(const std::string& databasePath, int folderId, std::string_view extension,
                    std::vector<std::string>& out);

// The sheet files of the common folder without a row, in name order,
// leaving out work files and names that are not plain.  False when the
// table cannot be read.
bool unregisteredSheetFiles(const std::string& databasePath, const std::string& commonFolder,
                            std::string_view extension, std::vector<std::string>& out);

}  // namespace coverlet::designer
