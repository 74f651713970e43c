// Reading pages back: the annotations that were burned leave the
// document, those the file kept come back from it, attached files of the
// Original format come back as copies, and attachment entries follow their
// pages when pages are dropped.
#include <filesystem>
#include <fstream>
#include <map>

#include <testkit/adjunct_builders.h>
#include "memblk_ops.h"
#include "send_internal.h"
#include "send_support.h"

namespace {

namespace pb = adjunct::pluginbar;
using sendtest::bwPage;
using sendtest::pageInfo;

const uint8_t kInk[3] = {0, 0, 0};

// Items made here differ in kind alone: each has the same 4 x 4 figure in ink, so a test that
// finds one gone can put it down to its kind.
II_MEMBLK itemOf(uint32_t kind) {
  return adjtest::item(kind, 0, 0, 0, 0, 4, 4, {adjtest::figure(0, 0, 4, 4, 0, 6, kInk, 0, kInk)});
}

// Item kinds by area kind of an annotation block.
std::multimap<uint32_t, uint32_t> itemsOf(II_MEMBLK* block) {
  // Entries with equal keys keep the order they were added in, and comparing two multimaps
  // respects it. The expected lists must therefore name the items of one area kind in slot order.
  std::multimap<uint32_t, uint32_t> out;
  II_ANNOINFO* info = adjunct::annoInfoOf(block);
  for (uint32_t a = 0; info && a < adjunct::areaSlots(info); ++a) {
    II_ANNOAREA* area = adjunct::annoAreaOf(&info->Area[a]);
    for (uint32_t i = 0; area && i < adjunct::itemSlots(area); ++i) {
      // Slots without an item are passed over, so a list with a hole and a closed-up list give the
      // same result.
      if (II_ANNOITEM* item = adjunct::annoItemOf(&area->Item[i])) out.emplace(area->dwAreaKind, item->dwItemKind);
    }
  }
  return out;
}

std::vector<AttachFileEntry> attachmentsOf(ImageInformation* doc) {
  std::vector<AttachFileEntry> out;
  II_PGINFO* page0 = sendtest::pageOf(doc, 0);
  auto* list = static_cast<AttachFileList*>(MemBlkGetData(&page0->Tmb));
  // Every slot of the list holds an entry: none is left without its file.
  for (uint32_t i = 0; list && page0->Tmb.dwKind != II_MEMBLK_EMPTY && i < list->dwNumFiles; ++i) {
    auto* e = static_cast<AttachFileEntry*>(MemBlkGetData(&list->File[i]));
    // EXPECT, since ASSERT returns without a value and cannot stand in a function that returns
    // one.
    EXPECT_NE(e, nullptr) << "slot " << i;
    if (e) out.push_back(*e);
  }
  return out;
}

class ReadBack : public sendtest::SendTest {
 protected:
  std::string attachment(const std::string& name, const std::string& text) {
    std::string path = rootPath(name);
    // The stream is a temporary: it closes at the end of the statement, so the text is on disk
    // before a send reads the file.
    std::ofstream(path) << text;
    return path;
  }
  static std::string contentOf(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(ReadBack, BurnedAnnotationsLeaveTheDocument) {
  struct Case {
    uint8_t tag;
    std::multimap<uint32_t, uint32_t> left;
  };
  // The black item is burned in both cases and the bookmark in neither. The tag follows
  // annotationTag: with 0 it stays in the document, with 1 it leaves with the burned items.
  for (const Case& c : {Case{0, {{0, II_ITEM_TAG}, {0, II_ITEM_BOOKMARK}}}, Case{1, {{0, II_ITEM_BOOKMARK}}}}) {
    SCOPED_TRACE(int(c.tag));
    pb::PluginApplication& app = programPlace(CFILEFRM_TIFF);
    app.imageUpdate = 1;
    app.annotationStick = 1;
    app.annotationTag = c.tag;
    II_MEMBLK anno = adjtest::info(
        {adjtest::area(0, 0, 0, 32, 32, {itemOf(II_ITEM_BLACK), itemOf(II_ITEM_TAG), itemOf(II_ITEM_BOOKMARK)})});
    // Area kind 1 marks a document-level area, held by page 0; the page's own area above has kind
    // 0.
    II_MEMBLK docAnno = adjtest::info({adjtest::area(1, 0, 0, 32, 32, {itemOf(II_ITEM_RECT), itemOf(II_ITEM_TAG)})});
    sendtest::Documents docs{{sendtest::document("Burn", {pageInfo(1, bwPage(32, 32, 200, 200), anno)}, docAnno)}};
    // 1 means the pages were read back. A send without imageUpdate would give 0 and leave the
    // documents unread.
    ASSERT_EQ(send(0, docs.v), 1);
    ASSERT_NE(docs.v[0], nullptr);
    EXPECT_EQ(itemsOf(&sendtest::pageOf(docs.v[0], 1)->Anno), c.left);
    // With tag 1 both document items are burned, and the expected map stays empty.
    std::multimap<uint32_t, uint32_t> docLeft;
    if (!c.tag) docLeft = {{1, II_ITEM_TAG}};
    EXPECT_EQ(itemsOf(&sendtest::pageOf(docs.v[0], 0)->Anno), docLeft);
  }
}

TEST_F(ReadBack, TheOriginalFormatKeepsAnnotationsAndAttachedFiles) {
  programPlace(CFILEFRM_RQTN).imageUpdate = 1;
  std::string note = attachment("note.txt", "attached to page 1");
  // Page 1: a page-level area and a document-level one.
  II_MEMBLK anno = adjtest::info({adjtest::area(0, 0, 0, 16, 16, {itemOf(II_ITEM_RECT)}),
                                  adjtest::area(1, 0, 0, 16, 16, {itemOf(II_ITEM_CIRCLE)})});
  // The attachment entry gives name, path and page number. This format holds several pages in a
  // file, so both pages go out in one file and the program starts once.
  sendtest::Documents docs{
      {sendtest::document("Orig", {pageInfo(1, bwPage(32, 32, 200, 200), anno), pageInfo(2, bwPage(32, 32, 200, 200))},
                          {}, {{"note.txt", note, 1}})}};
  ASSERT_EQ(send(0, docs.v), 1);
  ASSERT_NE(docs.v[0], nullptr);
  ASSERT_EQ(docs.v[0]->dwNumPages, 2u);
  // The file held each area where it belongs, once.
  EXPECT_EQ(itemsOf(&sendtest::pageOf(docs.v[0], 1)->Anno), (std::multimap<uint32_t, uint32_t>{{0, II_ITEM_RECT}}));
  // The circle was handed over in page 1's block, but its area is of kind 1, so it comes back
  // under page 0.
  EXPECT_EQ(itemsOf(&sendtest::pageOf(docs.v[0], 0)->Anno), (std::multimap<uint32_t, uint32_t>{{1, II_ITEM_CIRCLE}}));
  auto files = attachmentsOf(docs.v[0]);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].dwPgNo, 1u);
  EXPECT_STREQ(files[0].szName, "note.txt");
  // The path now lies in the send folder and not where the test wrote the note, which shows a
  // copy. parent_path() drops the last slash, hence the one added.
  EXPECT_EQ(std::filesystem::path(files[0].szPath).parent_path().string() + "/", sendFolder());
  EXPECT_EQ(contentOf(files[0].szPath), "attached to page 1");
}

TEST_F(ReadBack, AttachmentsFollowTheirPagesWhenPagesAreDropped) {
  // TIFF takes one file a page, and a document of two pages gets numbered names: Att_1 and Att_2
  // with the extension. The program deletes the first, so page 1 has nothing to read back.
  programPlace(CFILEFRM_TIFF, "delete:_1.").imageUpdate = 1;
  sendtest::Documents docs{
      {sendtest::document("Att", {pageInfo(1, bwPage(32, 32, 200, 200)), pageInfo(2, bwPage(32, 32, 200, 200))}, {},
                          {{"one", attachment("one", "1"), 1}, {"two", attachment("two", "2"), 2}})}};
  ASSERT_EQ(send(0, docs.v), 1);
  ASSERT_NE(docs.v[0], nullptr);
  ASSERT_EQ(docs.v[0]->dwNumPages, 1u);
  auto files = attachmentsOf(docs.v[0]);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_STREQ(files[0].szName, "two");
  // Its page was number 2 and moved up when page 1 went; the entry's number moved with it.
  EXPECT_EQ(files[0].dwPgNo, 1u);
  // A list left empty goes; the document with its pages stays.
  programPlace(CFILEFRM_TIFF, "delete:_2.").imageUpdate = 1;
  // Freed before the assignment below, which overwrites the pointer.
  sendtest::freeDocument(docs.v[0]);
  docs.v = {sendtest::document("Last", {pageInfo(1, bwPage(32, 32, 200, 200)), pageInfo(2, bwPage(32, 32, 200, 200))},
                               {}, {{"two", attachment("two", "2"), 2}})};
  ASSERT_EQ(send(0, docs.v), 1);
  ASSERT_NE(docs.v[0], nullptr);
  EXPECT_EQ(docs.v[0]->dwNumPages, 1u);
  EXPECT_TRUE(attachmentsOf(docs.v[0]).empty());
}

TEST_F(ReadBack, ADocumentWhosePagesAllWentBecomesNull) {
  // A document of one page gets no number in its file name, so the text to match is the title
  // itself.
  programPlace(CFILEFRM_TIFF, "delete:Gone").imageUpdate = 1;
  sendtest::Documents docs{{sendtest::document("Gone", {pageInfo(1, bwPage(32, 32, 200, 200))}),
                            sendtest::document("Kept", {pageInfo(1, bwPage(32, 32, 200, 200))})}};
  ASSERT_EQ(send(0, docs.v), 1);
  // The dropped document leaves a null in its place: the second one keeps index 1, and the send
  // still reports 1.
  EXPECT_EQ(docs.v[0], nullptr);
  ASSERT_NE(docs.v[1], nullptr);
  EXPECT_EQ(docs.v[1]->dwNumPages, 1u);
}

}  // namespace
