#pragma once
// The groups of a country code in the fax database, as the group editor
// changes them: the work table datGroupTmp that holds the memberships
// while the editor is open, the group names (which share their name space
// with the book's other folders, 100 to 301 of the country code) and ids,
// and the copy of the work rows back into datGroup at OK.  Every value is
// bound.
#include <phonebook/book.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace phonebook {

inline constexpr size_t kMostGroups = 100;

// CopyMembersToWorkTable: the work table emptied (rows an interrupted
// opening left) and filled with every row of datGroup, in one transaction.
plat::db::Result copyMembersToWorkTable(const std::string& database);
// ClearWorkTable.
plat::db::Result clearWorkTable(const std::string& database);

struct GroupRow {
  int32_t id;
  std::string name;  // as stored
};
// The groups of the country code in id order; Null names passed over.
Read readGroups(const std::string& database, int32_t countryCode, std::vector<GroupRow>& groups);

// The members of a group in the work table, in its order, with their
// entries' rows (a member whose entry is gone adds none): name, fax
// number; the twin's stored name, fax number, entry number.
Read readWorkMembers(const std::string& database, int32_t groupId, dispatcher::TwinRows& rows);
// Every entry but the sender row in the sort column's order, as above.
Read readGroupEntries(const std::string& database, std::string_view nameSortColumn, dispatcher::TwinRows& rows);
dispatcher::TwinRows makeGroupEntryRows();
inline constexpr size_t kGroupColEntryId = 2;  // the twin's entry number

enum class NameSave { Saved, Taken, Empty, Full, Failed, Refused };
// SaveGroup: the trimmed name refused when empty or when a folder of the
// country code from 100 to 301 has it exactly (letter case counts); then
// the group renamed (renameId not 0) or created with the lowest free id
// from 202.  `id` receives the group's id.  Failed when the database
// cannot be opened, Refused when it refuses the check or the write (held
// by another program past the busy wait, full).
NameSave saveGroupName(const std::string& database, int32_t countryCode, int32_t renameId, const std::string& name,
                       int32_t* id = nullptr);

// DeleteGroups for one group: its memberships, its work rows and its
// folder row of the country code, in this order.
plat::db::Result deleteGroup(const RunStatement& run, int32_t countryCode, int32_t groupId);

// CommitMembers: in one transaction, the membership rows of each changed
// group replaced by the group's work rows; the memberships of the other
// groups (another program may have written them) stay as they are.
plat::db::Result commitMembers(const std::string& database, const std::set<int32_t>& changedGroups);

}  // namespace phonebook
