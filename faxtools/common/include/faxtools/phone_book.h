#pragma once
// The phone book as the fax sender and the phone-book editor read it: the
// folder tree of one country code (the phone book's root with its index
// folders, the groups' root with the groups) and the entry lists of a
// folder, read from the fax database for one operation at a time while the
// other program may change it from another process.  Entry lists are twin
// rows: name, fax number and company on screen; the entry's columns hidden.
#include <faxtools/twin_rows.h>

#include <plat/db.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dispatcher {

// The columns of a phone-book row (entryColumns); a recipient row of the
// fax sender has the same layout with an origin mark after them.
enum PhonebookColumn : size_t {
  kColName = 0,
  kColFax = 1,
  kColCompany = 2,
  kColEntryId = 3,  // tourokuid; empty for a typed row or one detached from the phone book
  kColDepartment = 4,
  kColHonorific = 5,
  kColJobTitle = 6,
  kColAddress = 7,
  kColPhone = 8,
  kColExtension = 9,
  kColLineKind = 10,  // faxcheck
};
inline constexpr size_t kHiddenPhonebookColumns = 11;

// The folder ids of the tree.
inline constexpr int32_t kBookRoot = 101, kGroupRoot = 201;
inline bool isIndexFolder(int32_t id) { return id > 101 && id < 200; }
inline bool isGroup(int32_t id) { return id > 201 && id < 302; }

// The eleven hidden columns of an entry's row (name, fax number, company,
// tourokuid, department, honorific, job title, address, telephone,
// extension, line kind) from a datPhonebook record; Null columns empty.
std::vector<std::string> entryColumns(const plat::db::Recordset& rs);

// How a read of the fax database ended.
enum class BookRead {
  Ok,
  Missing,  // the file is missing or cannot be opened: the database message
  Failed,   // an unexpected database error: its own message
};
// One node of the folder tree, numbered from 0 in the order added (the
// roots first).  The folder id stays with its node, so that two folders of
// one name stay apart.
struct FolderNode {
  int32_t folderId = 0;
  std::string text;
  int parent = -1;    // the root's node number; -1 for a root
  std::string image;  // "closed", "group" or "open"
};

// LoadFolderTree and FillFolderNodes: the nodes of the datFolda rows of the
// country code in folder-id order.  Ok with no nodes when the country has
// no folder row (the caller keeps its tree then).
BookRead readFolderNodes(const std::string& database, int32_t countryCode, std::vector<FolderNode>& nodes,
                         std::string* why = nullptr);

// The ORDER BY column of an entry list: NameSortColumn when it is one of
// the name columns, else "name".
std::string_view entrySortColumn(std::string_view nameSortColumn);

// FillPhoneBookList: appends the datPhonebook rows of `select` to `rows`;
// a row whose name is Null adds nothing.  On a failure `rows` is unchanged.
BookRead appendEntries(const std::string& database, std::string_view select, const plat::db::Params& params,
                       TwinRows& rows, std::string* why = nullptr);

// The entries a folder lists: every entry for the root (100 and 101), the
// folder's entries for an index folder, the members' entries (in datGroup
// order) for a group, none for the groups' root.  `handled` is false for
// other ids (the list stays as it is).  `rows` is replaced only on Ok.
BookRead listFolder(const std::string& database, int32_t folderId, std::string_view nameSortColumn, TwinRows& rows,
                    bool& handled, std::string* why = nullptr);

// The number of member rows of a group.
BookRead groupMemberCount(const std::string& database, int32_t groupId, int64_t& count);

// The columns of a frmPersonal view of the entry: the lines, separated by
// CR, of the name (when it has one), the fax number, the heading, the
// company, address and telephone when not empty, and the mail address when
// not empty.  Empty when no entry has the number.
BookRead entryViewText(const std::string& database, int64_t entryId, const std::string& heading, std::string& text);

}  // namespace dispatcher
