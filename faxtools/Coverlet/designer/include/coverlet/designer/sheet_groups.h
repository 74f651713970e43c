#pragma once
// The cover-sheet groups of the fax database: datFolda rows 1 to 99 of
// the installation's country code under the root row 0.  Names are stored
// as typed, cut to 32 bytes of the ANSI code page, and compared trimmed
// with letter case folded; a new group's number and its row are written in
// one transaction, as the fax sender, which keeps the same groups, does.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace coverlet::designer {

struct SheetGroup {
  int16_t id = 0;
  std::string name;
};

// The tree of the sheet file dialogs: the root's name (the first row 0 of
// the country code; none when it has none) and the groups 1 to 99 in table
// order.  Nothing when the database cannot be read.
struct GroupTree {
  std::optional<std::string> root;
  std::vector<SheetGroup> groups;
};
std::optional<GroupTree> readGroupTree(const std::string& databasePath, int16_t countryCode);

// The group list: the groups 1 to 99 in number order.
std::optional<std::vector<SheetGroup>> readGroups(const std::string& databasePath, int16_t countryCode);

enum class GroupSave {
  Saved,
  Taken,   // a row 0 to 99 of the country code has that name (the group's own too)
  Full,    // 1 to 99 are all in use
  Gone,    // the group to rename is no longer there
  Failed,  // the database could not be read or written: nothing changed
};
// A new group (editId -1) with the lowest free number from 1, or the
// group editId renamed.
GroupSave saveGroup(const std::string& databasePath, int16_t countryCode, int editId, const std::string& typed,
                    unsigned codePage);

enum class GroupDelete { Deleted, HoldsSheets, Failed };
// Refused while a sheet is registered with that number (of any country).
GroupDelete deleteGroup(const std::string& databasePath, int16_t countryCode, int id);

}  // namespace coverlet::designer
