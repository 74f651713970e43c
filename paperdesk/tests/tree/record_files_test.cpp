// The record files and sub-folder lists on disk: golden sizes and layouts
// as the list grows and shrinks, a short record grown when opened, the
// share modes that keep a second open out, and lists from other computers
// that lie about their count or lead back to their own ancestors.
#include "record_files.h"

#include <gtest/gtest.h>
#include <plat/bytes.h>
#include <testkit/suite_root.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

using paperdesk::tree::countAllSubFolders;
using paperdesk::tree::joinPath;
using paperdesk::tree::RecordFile;
using paperdesk::tree::SubFolderList;
namespace pf = plat::file;

std::vector<uint8_t> bytesOf(const std::string& path) {
  std::vector<uint8_t> b;
  pf::readWhole(path, b);
  return b;
}

TEST(RecordFiles, CreatedOpenedAndLocked) {
  testkit::TempFolder dir;
  const std::string path = dir.at("shrfdr5.cfg");
  {
    RecordFile r;
    ASSERT_EQ(r.create(path, 0x10005), pf::Status::Ok);
    r.record().setTreeItem(77);
    // No sharing: a second open fails while the first holds the file.
    RecordFile second;
    EXPECT_EQ(second.open(path), pf::Status::SharingViolation);
    EXPECT_EQ(second.create(path, 0x10005), pf::Status::SharingViolation);
  }
  auto b = bytesOf(path);
  ASSERT_EQ(b.size(), 560u);
  EXPECT_EQ(plat::bytes::le32(&b[4]), 0x10005u);
  EXPECT_EQ(plat::bytes::le32(&b[8]), 0x10000u);  // the shared root
  EXPECT_EQ(plat::bytes::le32(&b[540]), 77u);
  // A short record grows to 560 bytes, its tree item cleared.
  std::filesystem::resize_file(path, 300);
  RecordFile r;
  ASSERT_EQ(r.open(path), pf::Status::Ok);
  EXPECT_EQ(r.record().number(), 0x10005u);
  r.close();
  b = bytesOf(path);
  EXPECT_EQ(b.size(), 560u);
  EXPECT_EQ(plat::bytes::le32(&b[540]), 0u);
  EXPECT_EQ(r.open(dir.at("none.cfg")), pf::Status::NotFound);
}

TEST(SubFolderLists, GrowAndShrinkByTheSizeRule) {
  testkit::TempFolder dir;
  const std::string file = joinPath(dir.path(), "subfdr.cfg");
  SubFolderList list;
  ASSERT_EQ(list.create(dir.path()), pf::Status::Ok);
  EXPECT_EQ(bytesOf(file).size(), 268u);
  EXPECT_EQ(SubFolderList().create(dir.path()), pf::Status::AlreadyExists);
  struct Step { const char* op; const char* name; size_t size; uint32_t count; };
  const Step steps[] = {{"+", "A", 268, 1}, {"+", "B", 529, 2}, {"+", "C", 790, 3},
                        {"-", "B", 529, 2}, {"-", "Q", 529, 2}, {"r", "C", 529, 2}};
  for (const Step& s : steps) {
    if (*s.op == '+') {
      EXPECT_EQ(list.append(s.name), pf::Status::Ok);
    } else if (*s.op == '-') {
      list.remove(s.name);
    } else {
      EXPECT_EQ(list.rename(s.name, "Cc"), pf::Status::Ok);
    }
    const auto b = bytesOf(file);
    EXPECT_EQ(b.size(), s.size) << s.op << s.name;
    EXPECT_EQ(plat::bytes::le32(b.data()), s.count) << s.op << s.name;
  }
  EXPECT_EQ(list.remove("Q"), pf::Status::NotFound);
  EXPECT_EQ(list.rename("A", std::string(260, 'x')), pf::Status::InvalidArgument);
  EXPECT_EQ(list.entries(), (std::vector<std::string>{"A", "Cc"}));
  const auto b = bytesOf(file);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[4 + 261])), "Cc");
  // Both sides let others only read: while one writes, nobody else opens
  // it; while one reads, others read too but nobody writes.
  SubFolderList reader, writer;
  EXPECT_EQ(reader.open(dir.path(), true), pf::Status::SharingViolation);
  list.close();
  EXPECT_EQ(reader.open(dir.path(), true), pf::Status::Ok);
  EXPECT_EQ(SubFolderList().open(dir.path(), true), pf::Status::Ok);
  EXPECT_EQ(writer.open(dir.path(), false), pf::Status::SharingViolation);
  reader.close();
  EXPECT_EQ(writer.open(dir.path(), false), pf::Status::Ok);
  EXPECT_EQ(writer.find("Cc"), 2u);
}

TEST(SubFolderLists, CountsAreBoundedAndLoopsEnd) {
  testkit::TempFolder dir;
  const std::string a = joinPath(dir.path(), "A");
  std::filesystem::create_directories(a + "/B");
  SubFolderList list;
  ASSERT_EQ(list.create(dir.path()), pf::Status::Ok);
  list.append("A");
  list.append("..");
  list.close();
  ASSERT_EQ(list.create(a), pf::Status::Ok);
  list.append("B");
  list.append("loop");
  list.close();
  // A sub-folder that is its own ancestor: the paths grow until they no
  // longer fit a record.
  std::filesystem::create_directory_symlink(a, a + "/loop");
  const uint32_t n = countAllSubFolders(dir.path());
  EXPECT_GT(n, 2u);
  EXPECT_LT(n, 1000u);
  // A count far past the file's end reads only the entries there are.
  const std::string file = joinPath(dir.path(), "subfdr.cfg");
  {
    pf::File f;
    ASSERT_EQ(f.open(file, pf::kReadWrite, pf::kShareAll, pf::Create::OpenExisting), pf::Status::Ok);
    const uint8_t huge[4] = {0xFF, 0xFF, 0xFF, 0x7F};
    f.writeAt(0, huge, 4);
  }
  ASSERT_EQ(list.open(dir.path(), true), pf::Status::Ok);
  EXPECT_EQ(list.entries().size(), 2u);
  EXPECT_EQ(list.names(), std::vector<std::string>{"A"});
}

}  // namespace
