/*
 * Maps folder numbers to kinds and record file names, and converts the folder lists to and from
 * little-endian bytes. Saving encodes a whole list in memory and then replaces the file in one
 * call; loading reads the whole file and then decodes it. The decoders bound each stored count by
 * the bytes present, so a damaged count cannot make them read past the buffer. The functions share
 * no state, but each encoder and its decoder must agree on the same offsets.
 */
#include "folder_files.h"

#include <plat/bytes.h>
#include <plat/path.h>

#include <algorithm>

namespace paperdesk::tree {

namespace b = plat::bytes;

std::optional<FolderKind> kindOf(FolderNo no) {
  // The high 16 bits choose the kind: 0x10005 >> 16 is 1, so Shared, while 0x20000 gives 2 and has
  // no kind.
  switch (no >> 16) {
    case 0: return FolderKind::Desktop;
    case 1: return FolderKind::Shared;
    default: return std::nullopt;
  }
}

std::string recordFileName(FolderNo no) {
  auto kind = kindOf(no);
  if (!kind || no == kDesktopRoot || no == kSharedRoot) return {};
  if (*kind == FolderKind::Desktop) return "dskfdr" + std::to_string(no) + ".cfg";
  // The two kinds reuse the same low numbers and differ by prefix: 3 gives dskfdr3.cfg and 0x10003
  // gives shrfdr3.cfg.
  return "shrfdr" + std::to_string(no - kSharedRoot) + ".cfg";
}

std::optional<FolderNo> smallestFreeNumber(FolderKind kind, std::span<const FolderNo> used) {
  const FolderNo base = kind == FolderKind::Desktop ? kDesktopRoot : kSharedRoot;
  // One flag for each low 16-bit value, so `used` may be unsorted and hold duplicates. Numbers of
  // the other kind are passed over: for Shared, {0x10001, 0x10002, 3} gives 0x10003.
  std::vector<bool> taken(0x10000, false);
  for (FolderNo no : used)
    if ((no & 0xFFFF0000u) == base) taken[no & 0xFFFF] = true;
  // Starts at 1 because low number 0 is the root itself.
  for (uint32_t low = 1; low <= 0xFFFF; ++low)
    if (!taken[low]) return base + low;
  return std::nullopt;
}

// For levels {1, 2, 3, 2, 1}, i = 1 gives 3: entry 2 is deeper, entry 3 is a sibling. i = 0 gives
// 4. A folder without sub-folders gives i + 1, and `i` must be an index into `levels`.
size_t subtreeEnd(std::span<const uint32_t> levels, size_t i) {
  size_t end = i + 1;
  while (end < levels.size() && levels[end] > levels[i]) ++end;
  return end;
}

namespace {
void appendNumbers(std::vector<uint8_t>& out, const std::vector<FolderNo>& numbers) {
  b::appendLe32(out, static_cast<uint32_t>(numbers.size()));
  for (FolderNo no : numbers) b::appendLe32(out, no);
}
// The caller must already have checked that the four count bytes are there; otherwise the unsigned
// subtraction below would wrap to a huge bound.
std::vector<FolderNo> readNumbers(std::span<const uint8_t> bytes, size_t countAt) {
  const size_t first = countAt + 4;
  // A 36-byte desktop.cfg that claims 5 folders yields (36 - 28) / 4 = 2. Leftover bytes too few
  // for a number are ignored.
  const size_t count = std::min<size_t>(b::le32(bytes.data() + countAt), (bytes.size() - first) / 4);
  std::vector<FolderNo> out(count);
  for (size_t i = 0; i < count; ++i) out[i] = b::le32(bytes.data() + first + 4 * i);
  return out;
}
}  // namespace

std::vector<uint8_t> encodeDesktop(const DesktopInformation& info) {
  std::vector<uint8_t> out;
  // The order of these words is the file format: decodeDesktop reads them back at offsets 0, 4, 8
  // and 12, then the expanded flag at 16, the current folder at 20 and the count at 24.
  for (int32_t v : {info.extentX, info.extentY, info.originX, info.originY})
    b::appendLe32(out, static_cast<uint32_t>(v));
  b::appendLe32(out, info.rootExpanded ? 1 : 0);
  b::appendLe32(out, info.current);
  appendNumbers(out, info.folders);
  return out;
}

std::optional<DesktopInformation> decodeDesktop(std::span<const uint8_t> bytes) {
  // Six 4-byte words and the folder count make 28 bytes, the least that readNumbers needs with its
  // count at 24.
  if (bytes.size() < 28) return std::nullopt;
  const uint8_t* p = bytes.data();
  DesktopInformation info;
  info.extentX = static_cast<int32_t>(b::le32(p));
  info.extentY = static_cast<int32_t>(b::le32(p + 4));
  info.originX = static_cast<int32_t>(b::le32(p + 8));
  info.originY = static_cast<int32_t>(b::le32(p + 12));
  info.rootExpanded = b::le32(p + 16) != 0;
  info.current = b::le32(p + 20);
  info.folders = readNumbers(bytes, 24);
  return info;
}

std::vector<uint8_t> encodeShareList(const ShareFolderList& list) {
  std::vector<uint8_t> out;
  b::appendLe32(out, list.rootExpanded ? 1 : 0);
  appendNumbers(out, list.folders);
  return out;
}

std::optional<ShareFolderList> decodeShareList(std::span<const uint8_t> bytes) {
  // The expanded flag and the count take 8 bytes; a list with no folders is exactly that long.
  if (bytes.size() < 8) return std::nullopt;
  return ShareFolderList{b::le32(bytes.data()) != 0, readNumbers(bytes, 4)};
}

std::vector<uint8_t> encodeSubFolders(const std::vector<std::string>& names) {
  // An empty list still gets one blank slot, 4 + 261 + 3 = 268 bytes, with a stored count of 0.
  // Two names take 4 + 522 + 3 = 529.
  const size_t slots = std::max<size_t>(names.size(), 1);
  std::vector<uint8_t> out(4 + kSubFolderNameSize * slots + 3, 0);
  b::putLe32(out.data(), static_cast<uint32_t>(names.size()));
  for (size_t i = 0; i < names.size(); ++i)
    plat::text::putTerminated(reinterpret_cast<char*>(out.data() + 4 + kSubFolderNameSize * i),
                              kSubFolderNameSize, names[i]);
  return out;
}

std::vector<std::string> decodeSubFolders(std::span<const uint8_t> bytes) {
  std::vector<std::string> out;
  if (bytes.size() < 4) return out;
  // The three trailing bytes never add up to a slot: a 268-byte file has room for (268 - 4) / 261
  // = 1 name, and its stored count of 0 then yields none.
  const size_t count = std::min<size_t>(b::le32(bytes.data()), (bytes.size() - 4) / kSubFolderNameSize);
  for (size_t i = 0; i < count; ++i) {
    const char* entry = reinterpret_cast<const char*>(bytes.data() + 4 + kSubFolderNameSize * i);
    std::string name(plat::text::terminatedText(entry, kSubFolderNameSize));
    // Because names can be skipped, a position in the result need not match the slot number in the
    // file.
    if (plat::path::isPlainFileName(name)) out.push_back(std::move(name));
  }
  return out;
}

plat::file::Status saveDesktop(const std::string& desktopFolder, const DesktopInformation& info) {
  return plat::file::replaceContent(desktopFolder + "desktop.cfg", encodeDesktop(info));
}

std::optional<DesktopInformation> loadDesktop(const std::string& desktopFolder) {
  std::vector<uint8_t> bytes;
  // A failed read and a file that is too short both come back as none, so the caller cannot tell
  // them apart.
  if (plat::file::readWhole(desktopFolder + "desktop.cfg", bytes) != plat::file::Status::Ok) return std::nullopt;
  return decodeDesktop(bytes);
}

plat::file::Status saveShareLists(const std::string& desktopFolder, const ShareFolderList& top,
                                  const ShareFolderList& all) {
  auto status = plat::file::replaceContent(desktopFolder + "sharetop.cfg", encodeShareList(top));
  // When the top list cannot be written, ~sharetop.cfg is left untouched and the caller gets the
  // first failure.
  if (status != plat::file::Status::Ok) return status;
  return plat::file::replaceContent(desktopFolder + "~sharetop.cfg", encodeShareList(all));
}

std::optional<ShareFolderList> loadShareTop(const std::string& desktopFolder) {
  std::vector<uint8_t> bytes;
  if (plat::file::readWhole(desktopFolder + "sharetop.cfg", bytes) != plat::file::Status::Ok) return std::nullopt;
  return decodeShareList(bytes);
}

}  // namespace paperdesk::tree
