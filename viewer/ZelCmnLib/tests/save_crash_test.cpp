// A save of a document manager's document (an Original document whose
// pages lie in page files of their own) ended by SIGKILL at each of its
// steps: this test program runs itself as the saving process, told the
// step it dies at (NORVALENT_CRASH_AT), from the first until a save ends
// by itself.  After each death the manager's recovery of the folder must
// find the document as before the save or as after it: every page file
// the document names there and no other file of it, nothing of the save
// left beside it, page 1 as it was or as saved.
#include <plat/document_journal.h>
#include <testkit/tools.h>
#include <zelcmn/save.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "doc_test_support.h"
#include "output/save_steps.h"

namespace {

namespace fs = std::filesystem;
using zeltest::Image;

constexpr const char* kChildDocument = "ZEL_SAVE_CRASH_DOCUMENT";

class ViewerSave : public zeltest::ZelDocument {
 protected:
  static std::vector<uint8_t> firstPageRows(ZelImgHandle* image) {
    ZelPageImg* first = nullptr;
    if (zel::image::page(image, 1, &first) != 0 || zel::page::load(first, 1, nullptr) != 0) return {};
    return rowBytes(static_cast<II_PGIMGINFO*>(zel::pgmem::data(first->full)));
  }
  static Image openDocument(const std::string& path) {
    ZelImgHandle* h = nullptr;
    EXPECT_EQ(ZelILCreateImgHandleEx(&h, path.c_str(), 0, "", "", nullptr), 0) << path;
    return Image(h);
  }
  // The names of the folder's files but the image file library's working
  // files ("~<...>.tmp"), which a kill in the middle of a page's write
  // leaves beside the document without being part of it.
  static std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      if (!(name.starts_with("~") && name.ends_with(".tmp"))) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

// The saving process: page 1 blanked and the document saved.
TEST_F(ViewerSave, ChildBlanksPageOneAndSaves) {
  const char* path = std::getenv(kChildDocument);
  if (!path) GTEST_SKIP() << "run by ADocumentWithPageFilesIsWholeAfterAKillAtEachStep";
  Image img = openDocument(path);
  ASSERT_NE(img, nullptr);
  ZelPageImg* first = nullptr;
  ASSERT_EQ(zel::image::page(img.get(), 1, &first), 0);
  ASSERT_EQ(zel::page::load(first, 1, nullptr), 0);
  auto* head = static_cast<II_PGIMGINFO*>(zel::pgmem::data(first->full));
  std::memset(iiPageBits(head), 0, head->dwImgSize);
  zel::page::setChanged(first, true);
  ASSERT_EQ(ZelILSaveImgInfo(img.get(), 0, 0, nullptr), 0);
}

TEST_F(ViewerSave, ADocumentWithPageFilesIsWholeAfterAKillAtEachStep) {
  const std::string folder = rootPath("desk"), path = folder + "/doc0's1.pdk";
  fs::create_directories(folder);
  writeDocument(path, CFILEFRM_RQTN, 0, 2, 0, 64, 48, true);
  testkit::writeFile(folder + "/doc0's1.cfg", "record");
  const std::vector<std::string> files = namesIn(folder);
  ASSERT_EQ(files, (std::vector<std::string>{"doc0's1.00001.tif", "doc0's1.00002.tif", "doc0's1.cfg",
                                              "doc0's1.pdk"}));
  std::vector<uint8_t> before;
  {
    Image img = openDocument(path);
    before = firstPageRows(img.get());
  }
  const std::vector<uint8_t> after(before.size(), 0);
  ASSERT_NE(before, after);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  bool ended = false;
  int step = 1;
  for (; step < 400 && !ended; ++step) {
    ::setenv(kChildDocument, path.c_str(), 1);
    ::setenv("NORVALENT_CRASH_AT", std::to_string(step).c_str(), 1);
    const testkit::ToolRun run = testkit::runTool({self, "--gtest_filter=ViewerSave.ChildBlanksPageOneAndSaves"});
    ::unsetenv("NORVALENT_CRASH_AT");
    ::unsetenv(kChildDocument);
    ended = run.ok();
    if (!ended) {
      ASSERT_EQ(run.exitCode, -1) << "step " << step << ": " << run.out << run.err;
      plat::recoverDocumentJournals(folder, {});
    }
    // As the manager finds it: the same files, each page in its own file,
    // page 1 as before or as saved.
    ASSERT_EQ(namesIn(folder), files) << "step " << step;
    ASSERT_EQ(zel::save::pageFilesOf(path), (std::vector<std::string>{folder + "/doc0's1.00001.tif",
                                                                      folder + "/doc0's1.00002.tif"}))
        << "step " << step;
    Image img = openDocument(path);
    const std::vector<uint8_t> now = firstPageRows(img.get());
    EXPECT_TRUE(now == before || now == after) << "step " << step;
    if (ended) {
      EXPECT_EQ(now, after);
    }
  }
  EXPECT_TRUE(ended);
  EXPECT_GT(step, 20);
}

}  // namespace
