// The bookmark tree of a document: built from its stored record of
// labels, stored back and read again through the real image file library,
// and its items found, taken out and put back by their location texts.
#include <zelcmn/annotation.h>
#include <zelcmn/save.h>

#include <string>
#include <vector>

#include "ant_test_support.h"
#include "page_edits/bk_store.h"
#include "bk_doc_support.h"
#include "doc_test_support.h"

namespace bk_store_test {

using zeltest::Image;
namespace bktree = zel::bktree;

using zeltest::kSep;
using zeltest::location;
using zeltest::shape;

class BkStore : public zeltest::ZelDocument {
 protected:
  Image openDocument(const std::string& path) {
    ZelImgHandle* h = nullptr;
    EXPECT_EQ(ZelILCreateImgHandleEx(&h, path.c_str(), 0, "", "", nullptr), 0);
    return Image(h);
  }
  void setRecord(ZelImgHandle* image, const std::vector<std::string>& texts) { zeltest::setBookmarks(image, texts); }
};

TEST_F(BkStore, TheTreeIsBuiltFromItsRecordAndSurvivesASaveThroughTheFileLibrary) {
  const std::string path = rootPath("marks.pdk");
  writeDocument(path, CFILEFRM_RQTN, 0, 3);
  Image img = openDocument(path);
  setRecord(img.get(), {location("001", 1, "One"), location("001-001", 2, "One.a"),
                        location("001-002", 3, "One.b"), location("002", 3, "Two")});
  const std::vector<std::string> expected = {"1 One@1", "2 One.a@2", "2 One.b@3", "1 Two@3"};
  EXPECT_EQ(shape(img.get()), expected);
  // Each item is linked into its page's bookmarks too.
  ZelPageBkInfo* third = nullptr;
  ASSERT_EQ(bktree::pageBkInfo(img.get(), 3, &third), 0);
  int32_t count = 0;
  EXPECT_EQ(PageBkInfoGetCount(third, &count), 0);
  EXPECT_EQ(count, 2);

  // Stored after an edit, saved, and read back from the document.
  ZelBkItem* two = nullptr;
  ASSERT_EQ(bktree::find(img.get(), location("002", 0, "").c_str(), &two), 0);
  ASSERT_EQ(bktree::remove(img.get(), two), 0);
  ZelBkInfo* root = nullptr;
  ASSERT_EQ(bktree::get(img.get(), &root), 0);
  BkInfoSetChanged(root, 1);  // as the bookmark edits mark it
  int32_t changed = 0;
  EXPECT_EQ(bktree::isChanged(img.get(), &changed), 0);
  EXPECT_EQ(changed, 1);
  ASSERT_EQ(ZelILSaveImgInfo(img.get(), 0, 0, nullptr), 0);
  img.reset();
  Image back = openDocument(path);
  EXPECT_EQ(shape(back.get()), (std::vector<std::string>{"1 One@1", "2 One.a@2", "2 One.b@3"}));
  EXPECT_EQ(bktree::isChanged(back.get(), &changed), 0);
  EXPECT_EQ(changed, 0);
}

TEST_F(BkStore, ItemsAreTakenAndPutBackByLocationAndBadTextsAreRefused) {
  const std::string path = rootPath("marks.pdk");
  writeDocument(path, CFILEFRM_RQTN, 0, 4);
  Image img = openDocument(path);
  setRecord(img.get(), {location("001", 1, "A"), location("001-001", 2, "A1"), location("001-001-001", 2, "A11"),
                        location("002", 2, "B"), location("003", 4, "C")});
  ZelBkItem* item = nullptr;
  ASSERT_EQ(bktree::take(img.get(), location("001-001", 0, "").c_str(), &item), 0);
  EXPECT_EQ(shape(img.get()), (std::vector<std::string>{"1 A@1", "1 B@2", "1 C@4"}));
  ASSERT_EQ(bktree::insert(img.get(), location("001-001", 2, "A1").c_str(), item), 0);
  EXPECT_EQ(shape(img.get()),
            (std::vector<std::string>{"1 A@1", "2 A1@2", "3 A11@2", "1 B@2", "1 C@4"}));

  // The last of the first run in tree order of the page's bookmarks, or of
  // the nearest page before that has one: A1, A11 and B run on page 2.
  struct Case {
    int32_t page;
    const char* title;
  };
  for (const Case& c : {Case{2, "B"}, Case{3, "B"}, Case{4, "C"}, Case{1, "A"}, Case{0, nullptr}}) {
    ZelBkItem* found = nullptr;
    ASSERT_EQ(bktree::findOfPageBefore(img.get(), c.page, &found), 0);
    char title[64] = "";
    if (found) BkItemGetTitle(found, title, sizeof title);
    EXPECT_EQ(std::string(title), c.title ? c.title : "") << c.page;
  }

  // Positions beyond a record's end, and texts without their fields.
  EXPECT_EQ(bktree::find(img.get(), location("004", 1, "").c_str(), &item), ZEL_BK_NO_POSITION);
  EXPECT_EQ(item, nullptr);
  EXPECT_EQ(bktree::find(img.get(), location("001-002", 1, "").c_str(), &item), ZEL_BK_NO_POSITION);
  bktree::Location at;
  EXPECT_EQ(bktree::parse("", at), ZEL_BK_LOC_NO_PATH);
  EXPECT_EQ(bktree::parse("001", at), ZEL_BK_LOC_NO_PAGE);
  EXPECT_EQ(bktree::parse((std::string("001") + kSep + "0002").c_str(), at), ZEL_BK_LOC_NO_TITLE);
  ASSERT_EQ(bktree::parse(location("002-010-003", 12, "T").c_str(), at), 0);
  EXPECT_EQ(at.steps, (std::vector<int32_t>{2, 10, 3}));
  EXPECT_EQ(at.pageNo, 12);

  // A record whose third text has no title keeps what came before it.
  Image other = openDocument(path);
  setRecord(other.get(), {location("001", 1, "A"), location("002", 2, "B"), std::string("003") + kSep + "0003",
                          location("004", 4, "D")});
  ZelBkInfo* root = nullptr;
  EXPECT_EQ(bktree::get(other.get(), &root), ZEL_BK_LOC_NO_TITLE);
  EXPECT_EQ(shape(other.get()), (std::vector<std::string>{"1 A@1", "1 B@2"}));
}

}  // namespace bk_store_test
