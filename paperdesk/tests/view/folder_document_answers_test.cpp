// The by-number document questions of the application facade over the
// real document area: each answer the facade gives equals the store's own
// for the same document, in the facade's forms (global memory blocks, a
// QIcon, text arrays).
#include <paperdesk/app.h>
#include <paperdesk/image_information.h>
#include <plat/ui/icons.h>

#include <QIcon>

#include <filesystem>
#include <fstream>
#include <functional>

#include "../../src/store/area_order.h"
#include "view_fixture.h"

namespace {

using paperdesk::CFdrDocCtrl;
using paperdesk::DocumentNo;
using paperdesk::FolderNo;
namespace mem = plat::memory;

// The bytes of a block as text, to compare two answers by.
std::string bytesOf(const void* p, size_t n) { return p ? std::string(static_cast<const char*>(p), n) : "none"; }
// A handle whose lock gives null turns into the word "none", which the row loop below searches for
// as the mark of an absent answer. The length comes from the block itself, so a block longer than
// the record it carries gives a different text.
std::string blockOf(mem::Global g) { return bytesOf(mem::globalLock(g), mem::globalSize(g)); }
template <class Image>
std::string imageOf(Image* image) {
  // The fields before byBits are compared even when dwSize is smaller than that header; a larger
  // dwSize brings the image bytes in as well.
  return image ? bytesOf(image, std::max<size_t>(image->dwSize, offsetof(Image, byBits))) : "none";
}
// A page information's number, image and thumbnail by their records' own
// sizes (its blocks freed): a block's capacity is the allocator's and may
// differ between two copies of one page.
std::string pageOf(II_PGINFO* p) {
  // The record itself is not freed here. Its block belongs to the caller, who releases it after
  // the text is built.
  if (!p) return "none";
  // The bytes are copied into the string before the blocks are freed, since both pointers lead
  // into those blocks. The annotation block takes no part in the text, yet it is freed with the
  // others.
  const std::string out = std::to_string(p->dwPgNo) + ":" +
                          imageOf(static_cast<II_PGIMGINFO*>(paperdesk::GetMemoryBlockPointer(&p->PgImg))) + "|" +
                          imageOf(static_cast<II_TMBINFO*>(paperdesk::GetMemoryBlockPointer(&p->Tmb))) + "|";
  paperdesk::freeMemoryBlock(p->PgImg);
  paperdesk::freeMemoryBlock(p->Tmb);
  paperdesk::freeMemoryBlock(p->Anno);
  return out;
}
// An annotation list's areas by their records' heads (the list freed): a
// block's capacity is the allocator's, at least what was asked for, and may
// differ between two copies of one area.
std::string annotationOf(II_ANNOINFO* list) {
  if (!list) return "none";
  std::string out = std::to_string(list->dwNumAreas) + ":";
  for (uint32_t a = 0; a < list->dwNumAreas; ++a) {
    const auto* area = static_cast<const II_ANNOAREA*>(paperdesk::GetMemoryBlockPointer(&list->Area[a]));
    if (!area) return out + "none";
    // Widening to int64_t gives the braced list one element type, whatever the type of each field;
    // the loop could not deduce one from mixed types. The space after each number keeps 1, 23
    // apart from 12, 3.
    for (const int64_t v : {int64_t{area->dwSize}, int64_t{area->dwAreaKind}, int64_t{area->lX}, int64_t{area->lY},
                            int64_t{area->lWidth}, int64_t{area->lHeight}, int64_t{area->dwNumItems}})
      out += std::to_string(v) + " ";
    out += ",";
  }
  // This frees through the local copy of the pointer, so the caller's variable is not reset and
  // must not be used after the call.
  paperdesk::FreeOfAnnotationInformation(&list);
  return out;
}
// One fixed format lets two images with the same pixels compare equal even if they were held in
// different formats. ARGB32 takes 4 bytes a pixel, so rows carry no padding bytes of unknown
// value: 32 by 32 pixels give exactly 4096 bytes. A null image stays null through the conversion
// and gives "none".
std::string imageOf(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  return argb.isNull() ? "none" : bytesOf(argb.constBits(), size_t(argb.sizeInBytes()));
}
// The bar after each text keeps the borders visible: {"ab", "c"} gives "ab|c|" and {"a", "bc"}
// gives "a|bc|", which would be alike without it.
std::string joined(const std::string* texts, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += texts[i] + "|";
  return out;
}
std::string joined(const std::vector<std::string>& texts) { return joined(texts.data(), texts.size()); }

// Gives each test an open desk folder with three documents: two made before the folder is opened,
// and one imported from a text file through the open area.
class FolderDocumentAnswers : public pdtest::ViewTest {
 protected:
  void configure() override { replaceLine("ExpandFunction=0", "ExpandFunction=1"); }
  void SetUp() override {
    ViewTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // set-up would go on with a half-built view.
    ASSERT_FALSE(HasFatalFailure());
    // The pages differ in size, 64 by 32 and 48 by 24, so an answer for the wrong page shows. Only
    // page 1 has an annotation, which is why the thumbnail and annotation rows ask for page 1.
    memo_ = makeDocumentOf(
        kDesk, "Memo",
        {pdtest::pixelPage(1, {0, 64, 32}, pdtest::rectangleAnnotation(4, 4)), pdtest::pixelPage(2, {6, 48, 24})});
    plain_ = makeDocument(kDesk, "Plain");
    open(kDesk);
    notes_ = dir() + "/notes.txt";
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // the import reads it.
    std::ofstream(notes_) << "plain words\n";
    ASSERT_EQ(area().ImportDocumentFromSpecificationFile(notes_, 0, &files_, 0, 0, 1), 1);
    // The numbers start at 0, so a document that was not made, or an import that reported no
    // number, stops the test here.
    ASSERT_TRUE(memo_ && plain_ && files_);
  }
  paperdesk::CPaperdeskView& store() { return area().store; }
  DocumentNo memo_ = 0, plain_ = 0, files_ = 0;
  std::string notes_;
};

// Each row asks the facade and the store the same question of the open
// folder; both answer, and alike.
TEST_F(FolderDocumentAnswers, TheFacadeAnswersAsTheStoreDoes) {
  paperdesk::CPaperdeskApp& a = app();
  paperdesk::CPaperdeskView& s = store();
  const FolderNo f = kDesk;
  using Answer = std::function<std::string()>;
  // A facade's text receiver of n texts.
  const auto texts = [&a](int (paperdesk::CPaperdeskApp::*get)(std::string*), size_t n) {
    return [&a, get, n] {
      // The slot past the n expected texts is a guard. For n = 6 there are 7 slots, and if the
      // last no longer reads "unset", "overrun" is added and the row fails. A text the facade
      // leaves out stays "unset" and differs from the store's.
      std::vector<std::string> out(n + 1, "unset");
      const int ok = (a.*get)(out.data());
      return std::to_string(ok) + joined(out.data(), n) + (out[n] == "unset" ? "" : "overrun");
    };
  };
  // The store fills a vector, and all of it is joined, so the count is tested too: a row that
  // takes 6 texts from the facade fails if the store gives 5 or 7.
  const auto storeTexts = [&](int (paperdesk::CPaperdeskView::*get)(std::vector<std::string>&) const) {
    return [&s, get] {
      std::vector<std::string> out;
      const int ok = (s.*get)(out);
      return std::to_string(ok) + joined(out);
    };
  };
  // Each answer is a function and runs only in the loop below, under its row's trace. Its text
  // begins with the call's result, which the loop expects to be 1.
  const struct {
    const char* name;
    Answer facade, store;
  } rows[] = {
      {"information with page 2's head",
       [&] {
         std::vector<uint8_t> info(paperdesk::imageInformationBytes(0));
         mem::Global head = 0;
         const int ok = a.GetFolderDocumentInformation(f, memo_, info.data(), 2, &head);
         const std::string out = std::to_string(ok) + paperdesk::imageInformationHead(info.data())->fileInfo.szTitle +
                                 std::to_string(paperdesk::imageInformationHead(info.data())->pageCount) +
                                 bytesOf(mem::globalLock(head), II_PGIMGINFO_BITS);
         // The head came as a global block that the caller frees, and only once its bytes are in
         // the text. The store's side fills a struct on the stack instead and has nothing to free.
         mem::globalFree(head);
         return out;
       },
       [&] {
         std::vector<uint8_t> info(paperdesk::imageInformationBytes(0));
         II_PGIMGINFO head{};
         const int ok = s.GetFolderDocumentInformation(f, memo_, info.data(), 2, &head);
         return std::to_string(ok) + paperdesk::imageInformationHead(info.data())->fileInfo.szTitle +
                std::to_string(paperdesk::imageInformationHead(info.data())->pageCount) +
                bytesOf(&head, II_PGIMGINFO_BITS);
       }},
      {"page information with its image",
       [&] {
         mem::Global g = 0;
         const int ok = a.GetFolderDocumentPageInformation(f, memo_, 2, &g, 1);
         // pageOf frees the blocks the record refers to, and the record's own block goes after it;
         // the other order would lose the handles to the inner blocks.
         const std::string out = std::to_string(ok) + pageOf(reinterpret_cast<II_PGINFO*>(mem::globalLock(g)));
         mem::globalFree(g);
         return out;
       },
       [&] {
         II_PGINFO* p = nullptr;
         const int ok = s.GetFolderDocumentPageInformation(f, memo_, 2, &p, true);
         const std::string out = std::to_string(ok) + pageOf(p);
         iiGlobalFree(p);
         return out;
       }},
      {"page image",
       [&] {
         mem::Global g = 0;
         const int ok = a.GetFolderDocumentPageImageInformation(f, memo_, 1, &g, 0);
         // The facade's length is the size of the global block and the store's is taken from the
         // record, so the row also requires the block to be exactly as long as the record.
         const std::string out = std::to_string(ok) + blockOf(g);
         mem::globalFree(g);
         return out;
       },
       [&] {
         II_PGIMGINFO* p = nullptr;
         const int ok = s.GetFolderDocumentPageImageInformation(f, memo_, 1, &p);
         const std::string out = std::to_string(ok) + imageOf(p);
         iiGlobalFree(p);
         return out;
       }},
      {"thumbnail with its annotation drawn",
       [&] {
         mem::Global g = 0;
         const int ok = a.GetFolderDocumentThumbnail(f, memo_, 1, &g, 1);
         const std::string out = std::to_string(ok) + blockOf(g);
         mem::globalFree(g);
         return out;
       },
       [&] {
         II_TMBINFO* p = nullptr;
         const int ok = s.GetFolderDocumentThumbnail(f, memo_, 1, &p, true);
         const std::string out = std::to_string(ok) + imageOf(p);
         iiGlobalFree(p);
         return out;
       }},
      {"annotation",
       [&] {
         II_ANNOINFO* list = nullptr;
         const int ok = a.GetFolderDocumentAnnotation(f, memo_, 1, &list, 0);
         // The facade hands out the list itself here, not a global handle, so both sides are read
         // and freed by the same helper.
         return std::to_string(ok) + annotationOf(list);
       },
       [&] {
         II_ANNOINFO* list = nullptr;
         const int ok = s.GetFolderDocumentAnnotation(f, memo_, 1, &list, false);
         return std::to_string(ok) + annotationOf(list);
       }},
      {"icon of an attached file",
       [&] {
         QIcon icon;
         const int ok = a.GetFolderDocumentIconOfAttachOriginalData(f, files_, 0, 0, &icon, 1);
         return std::to_string(ok) + imageOf(icon.pixmap(32, 32).toImage());
       },
       [&] {
         uint32_t handle = 0;
         const int ok = s.GetFolderDocumentIconOfAttachOriginalData(f, files_, 0, 0, &handle, true);
         // The pixels are copied into the text before the handle is destroyed. They must match the
         // facade's icon drawn at 32 by 32, so a different size fails as well.
         const std::string out = std::to_string(ok) + imageOf(plat::ui::icons::image(handle));
         plat::ui::icons::destroy(handle);
         return out;
       }},
      {"read-only texts", texts(&paperdesk::CPaperdeskApp::GetReadOnlyExecuteMessageTexts, 6),
       storeTexts(&paperdesk::CPaperdeskView::GetReadOnlyExecuteMessageTexts)},
      {"attach file read-only texts", texts(&paperdesk::CPaperdeskApp::GetAttachFileReadOnlyMessageTexts, 6),
       storeTexts(&paperdesk::CPaperdeskView::GetAttachFileReadOnlyMessageTexts)},
      {"page rearrange texts", texts(&paperdesk::CPaperdeskApp::GetPageRearrangeDialogTexts, 7),
       storeTexts(&paperdesk::CPaperdeskView::GetPageRearrangeDialogTexts)},
      {"page specification texts", texts(&paperdesk::CPaperdeskApp::GetPageSpecificationDialogTexts, 5),
       storeTexts(&paperdesk::CPaperdeskView::GetPageSpecificationDialogTexts)},
      {"name exists texts", texts(&paperdesk::CPaperdeskApp::GetSpecifiedNameExistMessageTexts, 2),
       storeTexts(&paperdesk::CPaperdeskView::GetSpecifiedNameExistMessageTexts)},
      {"viewer page error texts", texts(&paperdesk::CPaperdeskApp::GetViewerPageErrorMessageTexts, 3),
       storeTexts(&paperdesk::CPaperdeskView::GetViewerPageErrorMessageTexts)},
      {"operation error texts", texts(&paperdesk::CPaperdeskApp::GetOperationErrorMessageTexts, 7),
       storeTexts(&paperdesk::CPaperdeskView::GetOperationErrorMessageTexts)},
      {"default document name",
       [&] {
         std::string name;
         const int ok = a.GetDefaultDocumentName(&name);
         return std::to_string(ok) + name;
       },
       [&] {
         std::string name;
         const int ok = s.GetDefaultDocumentName(name);
         return std::to_string(ok) + name;
       }},
      {"comparison by name and by pages",
       [&] {
         const CFdrDocCtrl *m = tile(memo_), *p = tile(plain_);
         // A comparison returns an order, not a success flag, so the "1:" is put in front by hand
         // to satisfy the loop's check of the first character.
         return "1:" + std::to_string(a.CompareDocument(m, p, paperdesk::order::ByName)) + "," +
                std::to_string(a.CompareDocument(m, p, paperdesk::order::ByPages));
       },
       [&] {
         CFdrDocCtrl *m = tile(memo_), *p = tile(plain_);
         return "1:" + std::to_string(s.CompareDocument(m, p, paperdesk::order::ByName)) + "," +
                std::to_string(s.CompareDocument(m, p, paperdesk::order::ByPages));
       }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string facade = r.facade(), own = r.store();
    EXPECT_EQ(facade.substr(0, 1), "1") << "the facade answered 0";
    EXPECT_EQ(facade.find("none"), std::string::npos) << "no block, list or icon";
    // The texts hold raw image bytes, so they are compared inside EXPECT_TRUE and a failure prints
    // the two sizes and at most 200 bytes, not both texts whole.
    EXPECT_TRUE(facade == own) << "facade " << facade.size() << " bytes, store " << own.size() << ": "
                               << own.substr(0, 200);
  }
  // Two different names and page counts: the comparisons are not both 0.
  EXPECT_NE(a.CompareDocument(tile(memo_), tile(plain_), paperdesk::order::ByName), 0);
}

// A page handed to the facade in a global memory block is appended to a
// document of the folder; the block stays the caller's.
TEST_F(FolderDocumentAnswers, APageInAGlobalBlockIsAppended) {
  II_PGINFO* page = pdtest::pixelPage(2, {0, 40, 20});
  const mem::Global block = mem::globalAlloc(sizeof *page);
  // This copies the record alone, so the block and page refer to the same inner blocks, and only
  // one of the two may free them.
  std::memcpy(mem::globalLock(block), page, sizeof *page);
  EXPECT_EQ(app().AddPageFolderDocumentInSpecificFolder(kDesk, plain_, block), 1);
  EXPECT_EQ(store().GetFolderDocumentNumberOfPages(kDesk, plain_), 2u);
  II_PGIMGINFO* added = nullptr;
  // The added page is asked for as page 2, behind the one already there. Its 40 by 20 pixels tell
  // it apart. This is an ASSERT because the lines below read through the pointer.
  ASSERT_EQ(store().GetFolderDocumentPageImageInformation(kDesk, plain_, 2, &added), 1);
  EXPECT_EQ(added->dwNumHPxl, 40u);
  EXPECT_EQ(added->dwNumVPxl, 20u);
  iiGlobalFree(added);
  // A block too small for a page information is refused.
  const mem::Global small = mem::globalAlloc(4);
  // Four bytes cannot hold the record, so the call must return 0 and the page count must stay at
  // 2.
  EXPECT_EQ(app().AddPageFolderDocumentInSpecificFolder(kDesk, plain_, small), 0);
  EXPECT_EQ(store().GetFolderDocumentNumberOfPages(kDesk, plain_), 2u);
  mem::globalFree(small);
  // This releases just the copied record. The inner blocks are still whole and are freed once,
  // through page, on the next line.
  mem::globalFree(block);
  paperdesk::FreeOfPageInformation(&page);
}

}  // namespace
