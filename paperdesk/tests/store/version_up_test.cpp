// The start-up version-up on real folders: documents written through the
// store and put back into the old naming (records, image files and page
// files), converted through the real frame with the registry values in the
// program key; the ambiguous old stem, a rename that would replace a file
// and an image file that refuses a page file's new name.
#include <gtest/gtest.h>
#include <paperdesk/bound_libraries.h>
#include <testkit/paperdesk_facts_area.h>

#include "dust_fixture.h"

namespace pdtest {
namespace {

using paperdesk::CFdrDocCtrl;
using paperdesk::DocumentNo;
using paperdesk::kCurrentNaming;
using paperdesk::kOldNaming;
using paperdesk::ScribeEntry;

class VersionUpArea : public StoreFactsArea {
 public:
  using StoreFactsArea::StoreFactsArea;
  int VersionUpDocumentManagementFiles(FolderNo f) override { return store.VersionUpDocumentManagementFiles(f); }
  int VersionUpAllFolderDocument(FolderNo f) override { return store.VersionUpAllFolderDocument(f); }
};

uint32_t refusePageFile(const char*, uint32_t, const char*) { return 0; }

class VersionUp : public DustTest {
 protected:
  // Old (11) below Letters shares its directory, so that "doc112" may be
  // folder 1's document 12 or folder 11's document 2.
  void beforeFrame() override {
    writeRecord(11, 1, 1, "Old", desk() + "L");
    writeDesktop({1, 2, 3, 11, 5}, 5);
    useArea([](QWidget* parent) { return std::make_unique<VersionUpArea>(parent); });
  }
  using SetPageFile = uint32_t (*)(const char*, uint32_t, const char*);

  std::unique_ptr<CFdrDocCtrl> tileOf(FolderNo f, DocumentNo d) {
    auto t = std::make_unique<CFdrDocCtrl>();
    t->SetFolder(f, dirOf(f));
    t->SetDocumentNo(d);
    return t;
  }
  std::string recordName(FolderNo f, DocumentNo d, uint32_t naming) {
    std::string s;
    tileOf(f, d)->GetDocumentInformationFileName(s, true, true, naming);
    return s;
  }
  std::string imageName(FolderNo f, DocumentNo d, uint32_t naming) {
    std::string s;
    tileOf(f, d)->GetDocumentFileName(s, true, true, naming);
    return s;
  }
  std::vector<std::string> pageFiles(FolderNo f, DocumentNo d) {
    auto t = tileOf(f, d);
    std::vector<std::string> out;
    for (uint32_t p = 1; p <= t->GetNumberOfPages(); ++p) {
      std::string s;
      t->GetPageFileName(s, p);
      out.push_back(s.substr(s.rfind('/') + 1));
    }
    return out;
  }
  // The document's files as the older release named them.
  void toOldNaming(FolderNo f, DocumentNo d) {
    const std::string image = imageName(f, d, kCurrentNaming);
    std::string oldStem;
    tileOf(f, d)->GetDocumentFileName(oldStem, false, false, kOldNaming);
    auto t = tileOf(f, d);
    const auto set = app().scribe.entry<SetPageFile>(ScribeEntry::ScribeSetPageFile);
    for (uint32_t p = 1; p <= t->GetNumberOfPages(); ++p) {
      std::string file;
      ASSERT_EQ(t->GetPageFileName(file, p), 1);
      const std::string name = file.substr(file.rfind('/') + 1);
      const std::string old = dirOf(f) + oldStem + name.substr(name.find('.'));
      ASSERT_EQ(plat::file::renameNoReplace(file, old), plat::file::Status::Ok);
      ASSERT_EQ(set(image.c_str(), p, old.c_str()), 1u);
    }
    ASSERT_EQ(plat::file::renameNoReplace(image, imageName(f, d, kOldNaming)), plat::file::Status::Ok);
    ASSERT_EQ(plat::file::renameNoReplace(recordName(f, d, kCurrentNaming), recordName(f, d, kOldNaming)),
              plat::file::Status::Ok);
  }
  int versionUp(uint32_t stored) {
    programKey().setDword("Management file version", stored);
    return app().VersionUpManagementFiles();
  }
  uint32_t stored(const char* name) {
    uint32_t v = 0;
    return programKey().queryDword(name, v) == plat::registry::Result::Ok ? v : 0;
  }
  std::set<std::string> filesOf(const std::string& dir) {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename().string());
    return out;
  }
};

TEST_F(VersionUp, OldNamesBecomeCurrentWithTheirPageFilesAndStayThen) {
  for (int i = 1; i <= 12; ++i) makeDocument(1, "Letter " + std::to_string(i), i == 12 ? 2 : 1);
  for (int i = 1; i <= 5; ++i) makeDocument(0, "Desk " + std::to_string(i), 1);
  for (DocumentNo d = 1; d <= 12; ++d) toOldNaming(1, d);
  toOldNaming(0, 5);
  const std::string L = dirOf(1);
  ASSERT_TRUE(exists(L + "doc112.cfg"));
  ASSERT_TRUE(exists(L + "doc112.pdk"));
  ASSERT_EQ(pageFiles(1, 12).size(), 0u);  // the current names find nothing

  // 65537 or more skips; below starts it.
  EXPECT_EQ(versionUp(65537), 1);
  EXPECT_TRUE(exists(L + "doc112.cfg"));
  EXPECT_EQ(versionUp(65536), 1);
  EXPECT_EQ(stored("Management file version"), 65537u);
  EXPECT_FALSE(exists(L + "doc112.cfg"));
  EXPECT_TRUE(exists(L + "doc1's12.cfg"));
  EXPECT_TRUE(exists(L + "doc1's12.pdk"));
  EXPECT_TRUE(exists(dirOf(0) + "doc0's5.cfg"));
  EXPECT_FALSE(exists(dirOf(0) + "doc05.cfg"));
  // The image records the page files' new names, and the pages read.
  const auto pages = pageFiles(1, 12);
  ASSERT_EQ(pages.size(), 2u);
  for (const std::string& p : pages) {
    EXPECT_TRUE(p.starts_with("doc1's12.")) << p;
    EXPECT_TRUE(exists(L + p)) << p;
  }
  const Facts f = factsOf(1, 12);
  EXPECT_EQ(f.name, "Letter 12");
  EXPECT_EQ(f.pageHeights, (std::vector<uint32_t>{40, 48}));
  EXPECT_EQ(factsOf(1, 1).name, "Letter 1");
  for (const std::string& n : filesOf(L)) EXPECT_FALSE(n.starts_with("doc11")) << n;

  // Current names stay as they are.
  const auto before = filesOf(L);
  EXPECT_EQ(versionUp(65536), 1);
  EXPECT_EQ(filesOf(L), before);
}

TEST_F(VersionUp, AmbiguousStemsAndRefusedRenamesLeaveFilesAndTheVersion) {
  // Folder 1 lists document 12 (its files gone); folder 11's document 2 is
  // "doc112" in the old naming and belongs to folder 11 alone.
  makeDocument(11, "Old 1", 1);
  makeDocument(11, "Old 2", 1);
  toOldNaming(11, 2);
  const std::vector<uint8_t> list{1, 0, 0, 0, 12, 0, 0, 0};
  ASSERT_EQ(plat::file::replaceContent(desk() + "dfdocs1.cfg", list), plat::file::Status::Ok);
  // Archive's document 1 in the old naming, with a file of its new record
  // name in the way.
  makeDocument(5, "Blocked", 1);
  toOldNaming(5, 1);
  ASSERT_TRUE(testkit::writeFile(recordName(5, 1, kCurrentNaming), "someone's"));

  programKey().deleteValue("Management file version");
  programKey().deleteValue("Document version");
  EXPECT_EQ(app().VersionUpManagementFiles(), 0);
  EXPECT_EQ(stored("Management file version"), 0u);  // tried again at the next start
  EXPECT_EQ(stored("Document version"), 0u);
  const std::string L = dirOf(1);
  EXPECT_FALSE(exists(L + "doc112.cfg"));
  EXPECT_EQ(factsOf(11, 2).name, "Old 2");
  EXPECT_FALSE(exists(L + "doc1's12.cfg"));
  EXPECT_TRUE(exists(recordName(5, 1, kOldNaming)));
  EXPECT_EQ(testkit::readFile(recordName(5, 1, kCurrentNaming)), "someone's");

  // The page file's new name refused by the image file: the page file keeps
  // its old name, and the image still finds it.
  std::filesystem::remove(recordName(5, 1, kCurrentNaming));
  auto& entry = app().scribe.entries[size_t(ScribeEntry::ScribeSetPageFile)];
  void* const real = entry;
  entry = reinterpret_cast<void*>(&refusePageFile);
  EXPECT_EQ(versionUp(65536), 0);
  entry = real;
  const Facts blocked = factsOf(5, 1);
  EXPECT_EQ(blocked.name, "Blocked");
  EXPECT_EQ(blocked.pageHeights, (std::vector<uint32_t>{40}));
  const auto pages = pageFiles(5, 1);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(pages[0].starts_with("doc51.")) << pages[0];
  EXPECT_TRUE(exists(dirOf(5) + pages[0]));
  // Next start: done.
  EXPECT_EQ(versionUp(65536), 1);
  EXPECT_TRUE(pageFiles(5, 1)[0].starts_with("doc5's1.")) << pageFiles(5, 1)[0];
  EXPECT_EQ(stored("Management file version"), 65537u);
}

TEST_F(VersionUp, DocumentsConvertOnlyFromMajorVersionTwo) {
  makeDocument(1, "Pages", 2);
  makeDocument(1, "Files only", 0, {{0, "a.txt", "A"}});
  programKey().setDword("Management file version", 65537);
  programKey().setDword("Document version", 1);
  EXPECT_EQ(app().VersionUpManagementFiles(), 1);
  EXPECT_EQ(stored("Document version"), 2u);
  EXPECT_EQ(factsOf(1, 1).pageHeights.size(), 2u);
}

}  // namespace
}  // namespace pdtest
