#pragma once
// Folder numbers and the fixed layouts of the folder list files: which kind a
// number is, the name of its record file, the smallest free number, and the
// Desktop list (desktop.cfg), the shared lists (sharetop.cfg, ~sharetop.cfg)
// and a shared folder's sub-folder list (subfdr.cfg) as bytes.
#include <cstddef>
#include <cstdint>
#include <plat/file.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace paperdesk::tree {

using FolderNo = uint32_t;

inline constexpr FolderNo kDesktopRoot = 0;
inline constexpr FolderNo kSharedRoot = 0x10000;
inline constexpr size_t kFolderRecordSize = 560;
inline constexpr size_t kSubFolderNameSize = 261;

enum class FolderKind { Desktop, Shared };

// The kind a number belongs to; none for numbers whose high 16 bits are 2 or more.
std::optional<FolderKind> kindOf(FolderNo no);

// "dskfdrN.cfg" or "shrfdrN.cfg" (N less 0x10000 for a shared folder);
// empty for a root or an invalid number.
std::string recordFileName(FolderNo no);

// The smallest number of the kind past its root that `used` does not hold;
// none when the kind's range is full.
std::optional<FolderNo> smallestFreeNumber(FolderKind kind, std::span<const FolderNo> used);

// The folder lists are kept in tree pre-order: a folder is followed at once by
// its whole sub-tree, which ends at the first later entry whose level is not
// greater than its own. `levels[i]` is the level of entry i.
size_t subtreeEnd(std::span<const uint32_t> levels, size_t i);

struct DesktopInformation {
  int32_t extentX = 0, extentY = 0, originX = 0, originY = 0;
  bool rootExpanded = false;
  FolderNo current = 0;
  std::vector<FolderNo> folders;
};
std::vector<uint8_t> encodeDesktop(const DesktopInformation& info);
// None when the file is shorter than its header; a count past the file's end
// takes only the numbers the file holds.
std::optional<DesktopInformation> decodeDesktop(std::span<const uint8_t> bytes);

struct ShareFolderList {
  bool rootExpanded = false;
  std::vector<FolderNo> folders;
};
std::vector<uint8_t> encodeShareList(const ShareFolderList& list);
std::optional<ShareFolderList> decodeShareList(std::span<const uint8_t> bytes);

// subfdr.cfg: a new list is 268 bytes with no names; otherwise 261 * N + 7.
std::vector<uint8_t> encodeSubFolders(const std::vector<std::string>& names);
// The names the file holds: N is bounded by the file's size, each name is read
// within its 261 bytes, and a name that is not a plain directory name is
// skipped so that no folder points outside its share.
std::vector<std::string> decodeSubFolders(std::span<const uint8_t> bytes);

// The list files in the Desktop folder (`desktopFolder` ends with '/'). Each
// is written whole through a temporary file, so a failed write keeps the old
// list instead of losing every folder at the next start.
plat::file::Status saveDesktop(const std::string& desktopFolder, const DesktopInformation& info);
// The Desktop list; none when desktop.cfg is missing or shorter than its header.
std::optional<DesktopInformation> loadDesktop(const std::string& desktopFolder);
// sharetop.cfg with the top folders and ~sharetop.cfg with every shared folder.
plat::file::Status saveShareLists(const std::string& desktopFolder, const ShareFolderList& top,
                                  const ShareFolderList& all);
std::optional<ShareFolderList> loadShareTop(const std::string& desktopFolder);

}  // namespace paperdesk::tree
