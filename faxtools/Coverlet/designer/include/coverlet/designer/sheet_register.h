#pragma once
// A sheet's row in the fax database's cover-sheet register (datCoverlet):
// read back when a sheet is opened, inserted or updated when it is saved.
// Names are handed to the database as values and compared with letter
// case ignored.
#include <cstdint>
#include <string>

namespace coverlet::designer {

struct SheetRecord {
  int16_t folderId = 0;  // the cover-sheet group; 0 for none
  std::string kind;      // syurui; empty for none (Null)
};

// LookupSheetRecord: the row of that sheet name; group 0 and no kind when
// there is none or the database cannot be read.
SheetRecord lookupSheetRecord(const std::string& databasePath, const std::string& sheetName);

// RegisterSheet: the row of that name takes the group and the kind, keeping
// its number; without a row, a new one gets the lowest free sheet number.
// False when the database cannot be written.
bool registerSheet(const std::string& databasePath, const std::string& sheetName, const SheetRecord& record);

}  // namespace coverlet::designer
