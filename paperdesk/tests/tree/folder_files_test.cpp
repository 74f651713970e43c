// Folder numbers and the folder list files as bytes: kinds and record names
// at the range edges, the smallest free number, golden layouts of the three
// list formats, and sub-folder lists from other computers that lie about
// their count or hold names that would leave the share.
#include "folder_files.h"
#include "folder_record.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <testkit/suite_root.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace {

using paperdesk::tree::decodeDesktop;
using paperdesk::tree::decodeShareList;
using paperdesk::tree::decodeSubFolders;
using paperdesk::tree::DesktopInformation;
using paperdesk::tree::encodeDesktop;
using paperdesk::tree::encodeShareList;
using paperdesk::tree::encodeSubFolders;
using paperdesk::tree::FolderKind;
using paperdesk::tree::FolderNo;
using paperdesk::tree::kindOf;
using paperdesk::tree::recordFileName;
using paperdesk::tree::smallestFreeNumber;
using paperdesk::tree::subtreeEnd;

// The high 16 bits choose the kind (0 Desktop, 1 Shared, anything else none) and the low 16 bits
// give the number in the file name, so 0x10005 becomes shrfdr5.cfg. A low half of 0 is a root,
// which has a kind but no record file.
TEST(FolderNumbers, KindAndRecordNameAtRangeEdges) {
  struct Case { FolderNo no; std::optional<FolderKind> kind; const char* name; };
  const Case cases[] = {
      {0, FolderKind::Desktop, ""},
      {1, FolderKind::Desktop, "dskfdr1.cfg"},
      {0xFFFF, FolderKind::Desktop, "dskfdr65535.cfg"},
      {0x10000, FolderKind::Shared, ""},
      {0x10005, FolderKind::Shared, "shrfdr5.cfg"},
      {0x1FFFF, FolderKind::Shared, "shrfdr65535.cfg"},
      {0x20000, std::nullopt, ""},
      {0xFFFFFFFF, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kindOf(c.no), c.kind) << std::hex << c.no;
    EXPECT_EQ(recordFileName(c.no), c.name) << std::hex << c.no;
  }
}

TEST(FolderNumbers, SmallestFreeSkipsOtherKindAndRefusesFullRange) {
  // The search starts at 0x10001 because 0x10000 is the shared root itself.
  EXPECT_EQ(smallestFreeNumber(FolderKind::Shared, {}), 0x10001u);
  const FolderNo used[] = {1, 2, 4, 0x10001, 0x10003};
  EXPECT_EQ(smallestFreeNumber(FolderKind::Desktop, used), 3u);
  EXPECT_EQ(smallestFreeNumber(FolderKind::Shared, used), 0x10002u);
  std::vector<FolderNo> all;
  // With 1 to 65535 taken, the next number up would be 0x10000, which belongs to the other kind,
  // so the result must be empty rather than a number.
  for (FolderNo no = 1; no <= 0xFFFF; ++no) all.push_back(no);
  EXPECT_EQ(smallestFreeNumber(FolderKind::Desktop, all), std::nullopt);
}

TEST(FolderNumbers, SubtreeEndsAtFirstEntryNotDeeper) {
  // a, a/b, a/b/c, a/d, e; and levels that skip a step stay inside the list.
  const uint32_t levels[] = {0, 1, 2, 1, 0, 3};
  struct Case { size_t i, end; };
  // The end is one past the last deeper entry. From entry 1 (level 1), entry 2 is deeper and entry
  // 3 is level 1 again, giving 3; entry 4 has only the level 3 entry after it, so the list's end,
  // 6, stops it.
  for (auto c : {Case{0, 4}, Case{1, 3}, Case{2, 3}, Case{3, 4}, Case{4, 6}, Case{5, 6}})
    EXPECT_EQ(subtreeEnd(levels, c.i), c.end) << c.i;
}

TEST(FolderListFiles, GoldenLayouts) {
  DesktopInformation d{-1, 2, 3, 4, true, 7, {7, 9}};
  // Seven little-endian 32-bit values form a 28-byte header, the last being the folder count, here
  // 2; the folder numbers 7 and 9 follow.
  const std::vector<uint8_t> desktop = {0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0,
                                        1, 0, 0, 0, 7, 0, 0, 0, 2, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0};
  EXPECT_EQ(encodeDesktop(d), desktop);
  auto back = decodeDesktop(desktop);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->extentX, -1);
  EXPECT_EQ(back->folders, d.folders);

  // The header is 8 bytes, a flag and a count, and 0x10005 is stored low byte first as 5, 0, 1, 0.
  const std::vector<uint8_t> share = {0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 1, 0};
  EXPECT_EQ(encodeShareList({false, {0x10005}}), share);
  EXPECT_EQ(decodeShareList(share)->folders, std::vector<FolderNo>{0x10005});

  // An empty list is as large as a list of one, 268 bytes; each further name adds 261, so two
  // names take 529.
  EXPECT_EQ(encodeSubFolders({}).size(), 268u);
  EXPECT_EQ(encodeSubFolders({"a"}).size(), 268u);
  auto two = encodeSubFolders({"a", "bc"});
  ASSERT_EQ(two.size(), 529u);
  EXPECT_EQ(two[0], 2);
  // The second entry starts at 4 + 261 = 265, after the count and the first entry, so 266 is the
  // second letter of "bc".
  EXPECT_EQ(two[4 + 261 + 1], 'c');
  EXPECT_EQ(decodeSubFolders(two), (std::vector<std::string>{"a", "bc"}));
}

TEST(FolderListFiles, HostileInputIsBounded) {
  // Counts past the end take only what the file holds; short headers fail.
  std::vector<uint8_t> desktop(32, 0);
  // The count at offset 24 becomes 65535, while 32 bytes leave room for a single number after the
  // header.
  desktop[24] = 0xFF, desktop[25] = 0xFF, desktop[28] = 3;
  EXPECT_EQ(decodeDesktop(desktop)->folders, std::vector<FolderNo>{3});
  EXPECT_FALSE(decodeDesktop(std::vector<uint8_t>(27, 0)));
  EXPECT_FALSE(decodeShareList(std::vector<uint8_t>(7, 0)));

  // The encoder stores names as given, ".." included, so dropping those that would leave the
  // folder falls to the decoder.
  auto list = encodeSubFolders({"ok", "..", "x/../../etc", "fine"});
  list[0] = 0xFF, list[1] = 0xFF, list[2] = 0xFF, list[3] = 0xFF;
  // An unterminated name is read only within its 261 bytes.
  std::memset(list.data() + 4 + 261 * 3, 'n', 261);
  auto names = decodeSubFolders(list);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "ok");
  EXPECT_EQ(names[1], std::string(261, 'n'));
  // Too short even for the count, this gives an empty list, where the other two decoders return no
  // value.
  EXPECT_TRUE(decodeSubFolders(std::vector<uint8_t>(3, 0)).empty());
}

}  // namespace

namespace {

TEST(FolderRecordLayout, FieldsAtTheirOffsets) {
  std::array<uint8_t, paperdesk::tree::kFolderRecordSize> bytes;
  // A non-zero fill makes any byte that create() fails to clear show up in the zero check below.
  bytes.fill(0xEE);
  // The record works directly on this array, so its changes can be read from the bytes at once.
  paperdesk::tree::FolderRecord r(bytes);
  r.create(0x10005, 0x10000, 0, 0x10001, "Team", "/srv/share/Team/");
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes[2], 1);
  EXPECT_EQ(bytes[4], 5);
  EXPECT_EQ(bytes[6], 1);
  EXPECT_EQ(bytes[10], 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&bytes[20])), "Team");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&bytes[276])), "/srv/share/Team/");
  EXPECT_EQ(bytes[537] | bytes[538] | bytes[539] | bytes[559], 0);
  EXPECT_TRUE(r.available());
  EXPECT_TRUE(r.readOnly());
  r.setViewValue(3, -2);
  EXPECT_EQ(bytes[556], 0xFE);
  EXPECT_EQ(r.viewValue(3), -2);
  // A name longer than its field keeps its terminator.
  r.setName(std::string(400, 'x'));
  // The name field runs from 20 to 275, leaving 255 characters and a terminator; the directory
  // starting at 276 must come through unchanged.
  EXPECT_EQ(r.name().size(), 255u);
  EXPECT_EQ(r.directory(), "/srv/share/Team/");
}

}  // namespace

namespace {

TEST(FolderListFiles, SavedWholeAndKeptWhenAWriteFails) {
  using namespace paperdesk::tree;
  testkit::TempFolder dir;
  const std::string desk = dir.path() + "/";
  EXPECT_FALSE(loadDesktop(desk));
  ASSERT_EQ(saveDesktop(desk, {0, 0, 0, 0, false, 2, {1, 2}}), plat::file::Status::Ok);
  ASSERT_EQ(saveShareLists(desk, {true, {0x10001}}, {true, {0x10001, 0x10002}}), plat::file::Status::Ok);
  EXPECT_EQ(testkit::readFile(desk + "~sharetop.cfg").size(), 16u);
  EXPECT_EQ(loadShareTop(desk)->folders, std::vector<FolderNo>{0x10001});

  if (geteuid() == 0) GTEST_SKIP() << "a read-only folder does not stop root";
  // Without write permission on the directory no file can be created or renamed in it, though an
  // existing file could still be overwritten in place.
  ASSERT_EQ(chmod(dir.path().c_str(), 0500), 0);
  // A failure here must not end the test, or the permissions would not be restored below.
  EXPECT_NE(saveDesktop(desk, {0, 0, 0, 0, false, 0, {}}), plat::file::Status::Ok);
  chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(loadDesktop(desk)->folders, (std::vector<FolderNo>{1, 2}));
}

}  // namespace
