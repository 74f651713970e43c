#pragma once
// The cover-sheet catalogue of the fax database as the registration and
// folder dialogs change it, on the one connection the option panel opens:
// the sheet files of the common folder not registered yet, the cover-sheet
// folders of a country code, a sheet registered under the lowest free
// number, and a folder made or renamed.  Every value is bound.
#include <plat/db.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dispatcher {

// The files of `folder` whose names end in `suffix` (letter case ignored,
// as the file system of the sheets' first home did) and that no registered
// psfname equals, both trimmed, compared exactly; in name order.  False
// when the register cannot be read.
bool unregisteredSheetFiles(plat::db::Database& db, const std::string& folder, std::string_view suffix,
                            std::vector<std::string>& out);

struct SheetFolder {
  int32_t id;
  std::string name;
};
// The cover-sheet folders 1 to 99 of the country code in id order.
bool readSheetFolders(plat::db::Database& db, int32_t countryCode, std::vector<SheetFolder>& out);

enum class SheetRegister { Registered, Taken, Failed };
// RegisterCoverSheet: refused when a sheet of that name is registered
// (letter case ignored); else the row with the lowest free number from 0,
// the folder and the kind text cut to 32 bytes of the code page.
SheetRegister registerCoverSheet(plat::db::Database& db, const std::string& name, int32_t folder,
                                 const std::string& kind, unsigned codePage);

enum class FolderSave { Saved, Taken, Full, Failed };
// The folder dialog's OK: the name compared trimmed with the names of the
// country code's folders 0 to 99 (letter case counts; renaming a folder to
// its own name is refused too), then stored as typed, cut to 32 bytes of
// the code page: a new folder (editId -1) with the lowest free id from 1,
// Full when 1 to 99 are all in use; else the folder editId renamed.
FolderSave saveSheetFolder(plat::db::Database& db, int32_t countryCode, int32_t editId, const std::string& typed,
                           unsigned codePage);

}  // namespace dispatcher
