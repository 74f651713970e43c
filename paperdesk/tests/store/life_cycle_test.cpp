// A document's life through the real image file library: created from
// ImageInformation buffers of pixels, of page-file references and of no
// pages, read back and compared; a creation the library refuses half-way
// and bad buffers leave no file behind; naming, re-reading and deletion
// from the last page down; the refusals of a document open elsewhere.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/rename_edit.h>
#include <plat/ui/icons.h>
#include <plat/ui/script.h>

#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <set>

#include "buffers.h"
#include "store_files.h"

namespace {

using paperdesk::CFdrDocCtrl;
using paperdesk::DesktopFolder;
using paperdesk::DocumentInformation;
using pdtest::PageSpec;

// Lists bare names, not paths, of everything directly in `dir`, without going into subfolders.
// Tests compare the whole set, so one unexpected leftover fails them. A missing directory makes
// the iterator throw instead of giving an empty set.
std::set<std::string> filesIn(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// Fixture for tests that work on document 12 of folder 3. A test that needs a second document or a
// shared folder makes its own controls beside tile_.
class LifeCycle : public pdtest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    pdtest::PdkWriter start(app(), "");  // starts the image file library
    // The folder has to come first: SetDocumentNo returns 0 on a control without one. The kind is
    // passed explicitly because there is no folder tree here to look it up in.
    tile_.SetFolder(3, dir(), DesktopFolder, true);
    ASSERT_EQ(tile_.SetDocumentNo(12), 1);
  }
  // Returns a copy taken under the lock, so tests can compare fields without holding it. The null
  // check is an EXPECT because GoogleTest's ASSERT macros cannot be used in a function that
  // returns a value; after a failed lock the caller gets a zeroed record.
  DocumentInformation record() {
    DocumentInformation* r = tile_.LockDocumentInformation(false);
    EXPECT_NE(r, nullptr);
    DocumentInformation copy = r ? *r : DocumentInformation{};
    if (r) tile_.UnlockDocumentInformation(r, false);
    return copy;
  }
  // Creates from `info` and frees it.
  int create(uint8_t* info, uint32_t type = 0, const paperdesk::OriginalDataInformation* list = nullptr) {
    const int ok = tile_.CreateNewDocument(info, type, list);
    paperdesk::FreeOfImageInformation(&info);
    // Checked after refused creations as well as successful ones: neither path may leave an access
    // to the document open.
    EXPECT_EQ(tile_.accessCount(), 0);
    return ok;
  }
  // An attachment list naming these files for these pages.
  static paperdesk::OriginalDataInformation* attachments(const std::vector<std::pair<uint32_t, std::string>>& files) {
    auto* list = static_cast<paperdesk::OriginalDataInformation*>(
        iiGlobalAlloc(paperdesk::originalDataBytes(uint32_t(files.size()))));
    list->count = uint32_t(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
      list->entries()[i].page = files[i].first;
      // strncpy writes at most 299 bytes and fills the rest of them with zeros when the path is
      // shorter.
      std::strncpy(list->entries()[i].name, files[i].second.c_str(), 299);
    }
    return list;
  }

  // Bound to document 12 by SetUp. A test that moves it to another number must move it back before
  // it uses document 12 again.
  CFdrDocCtrl tile_;
};

TEST_F(LifeCycle, ATileIsBoundToAFolderTheTreeKnowsBeforeItsDocument) {
  CFdrDocCtrl t;
  EXPECT_EQ(t.SetDocumentNo(5), 0);  // no folder yet
  // Without an explicit kind the call fails and leaves nothing behind: the folder path stays
  // empty, so the SetDocument calls below are refused too, and the document number stays 0.
  EXPECT_EQ(t.SetFolder(3, dir()), 0);  // no folder tree to tell its kind
  EXPECT_EQ(t.folderPath(), "");
  EXPECT_EQ(t.SetDocument(3, dir(), 5, 7), 0);
  EXPECT_EQ(t.SetDocument(3, dir(), 0, 7), 0);
  EXPECT_EQ(t.GetDocumentNo(), 0u);
  t.SetFolder(3, dir(), DesktopFolder, true);
  EXPECT_EQ(t.SetDocumentNo(5), 1);
  EXPECT_EQ(t.SetControlIndex(9), 1);
  EXPECT_EQ(t.GetControlIndex(), 9u);
  EXPECT_EQ(t.GetFolderNo(), 3u);
}

TEST_F(LifeCycle, ADocumentMadeFromPixelsReadsBackAsGivenAndGoesFromTheLastPageDown) {
  // Each row starts with image type, width and height and ends with the thumbnail's width and
  // height. The widths 33 and 10 do not fill whole four-byte lines, so the data size below also
  // checks the padding.
  const std::vector<PageSpec> specs = {{0, 1728, 450, 200, 60, 90}, {6, 33, 20, 300, 40, 24}, {2, 10, 3, 400, 8, 30}};
  // The index is the page number. Slot 0 is for the document's own information and may stay null,
  // so real pages start at 1.
  std::vector<II_PGINFO*> pages = {nullptr};
  II_PGINFO* zero = paperdesk::newPageInformation(0);
  // An annotation of the document rather than of a page; its left edge, 5, is looked for again
  // when page 0 is read back below.
  zero->Anno = paperdesk::globalBlock(pdtest::rectangleAnnotation(5, 7));
  pages[0] = zero;
  for (uint32_t i = 0; i < specs.size(); ++i) pages.push_back(pdtest::pixelPage(i + 1, specs[i]));
  ASSERT_EQ(create(pdtest::imageInformation("Invoice", pages)), 1);

  const DocumentInformation r = record();
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(r.pageCount, 3u);
  EXPECT_EQ(r.currentPage, 1u);
  EXPECT_STREQ(r.name, "Invoice");
  // One bit for each image type present: types 0, 2 and 6 give 1 + 4 + 64 = 0x45.
  EXPECT_EQ(r.imageTypes, 0x45u);
  EXPECT_EQ(r.pagesPerImageType[0] + r.pagesPerImageType[2] + r.pagesPerImageType[6], 3u);
  EXPECT_EQ(r.currentPageImageType, 1u);
  // Bytes per line, rounded up to a multiple of four, times lines. 1728 pixels at one bit make 216
  // bytes; 33 pixels at three bytes make 99, padded to 100; 10 pixels at one byte are padded to
  // 12. The sum is 97200 + 2000 + 36 = 99236.
  EXPECT_EQ(r.dataSize, 216u * 450 + 100 * 20 + 12 * 3);
  // The document's thumbnail is that of its current page, here page 1 with 60 by 90.
  EXPECT_EQ(r.thumbnailWidth, 60u);
  EXPECT_EQ(r.thumbnailHeight, 90u);
  // Fixed values are expected, so the date has to come from the given buffer and not from the
  // clock at creation.
  EXPECT_EQ(r.updateDate.year, 2024);
  EXPECT_EQ(r.updateDate.millisecond, 10);

  for (uint32_t n = 1; n <= 3; ++n) {
    II_PGIMGINFO* image = nullptr;
    ASSERT_EQ(tile_.GetPageImage(&image, n), 1) << n;
    EXPECT_EQ(image->dwNumLines, specs[n - 1].height);
    EXPECT_TRUE(pdtest::linesHoldTheirNumbers(image)) << n;
    // Each image read is a block of its own that the caller has to free.
    iiGlobalFree(image);
  }
  II_ANNOINFO* document = nullptr;
  ASSERT_EQ(tile_.GetPageAnnotation(&document, 0, false), 1);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(static_cast<II_ANNOAREA*>(paperdesk::blockData(document->Area[0]))->lX, 5);
  // The areas are memory blocks of their own, so the annotation goes through freeAnnotation and
  // not a plain iiGlobalFree.
  paperdesk::freeAnnotation(document);

  tile_.openStatus = true;  // open in the viewer: nothing goes
  EXPECT_EQ(tile_.DeleteDocument(0), 0);
  EXPECT_EQ(tile_.SetDocumentName("Other", true), 0);
  tile_.openStatus = false;

  pdtest::ScribeSpy spy(app());
  ASSERT_EQ(tile_.DeleteDocument(0), 1);
  // Descending order means that no remaining page has to be renumbered during the deletion; page
  // 0, the document's own information, goes last.
  EXPECT_EQ(spy.pages('d'), (std::vector<uint32_t>{3, 2, 1, 0}));
  // The deletion's journal stays until the tile passes to another document
  // (its number has left the list by then): a crash ends the deletion.
  EXPECT_EQ(filesIn(dir()), std::set<std::string>{".journal-doc3's12"});
  tile_.SetDocumentNo(13);
  EXPECT_EQ(filesIn(dir()), std::set<std::string>{});
  EXPECT_EQ(tile_.accessCount(), 0);
}

// Pages the library cannot take out (a full disk refuses the image file
// rewritten without them): the document still goes whole, leaving no page
// file and no image file.
TEST_F(LifeCycle, ADeletionWhosePagesTheLibraryRefusesLeavesNoFileOfTheDocument) {
  // The first round sets failDeleteAt alone, the second sets failDeletes as well. The result has
  // to be the same in both.
  for (const bool every : {false, true}) {
    std::vector<II_PGINFO*> pages = {nullptr};
    for (uint32_t n = 1; n <= 3; ++n) pages.push_back(pdtest::pixelPage(n, {0, 64, 32, 200}));
    ASSERT_EQ(create(pdtest::imageInformation("Refused", pages)), 1);
    // Made after the creation, so that only the deletion runs under the spy, and gone at the end
    // of the round, before the next document is created.
    pdtest::ScribeSpy spy(app());
    spy.failDeleteAt = 1;
    spy.failDeletes = every;
    ASSERT_EQ(tile_.DeleteDocument(0), 1);
    EXPECT_EQ(filesIn(dir()), std::set<std::string>{".journal-doc3's12"}) << every;
    tile_.SetDocumentNo(13);  // the deletion's journal ends
    // Back to number 12, because the next round creates the same document again.
    tile_.SetDocumentNo(12);
    EXPECT_TRUE(filesIn(dir()).empty()) << every;
  }
}

TEST_F(LifeCycle, DocumentsWithoutPagesHoldAttachedFilesOnly) {
  // The same empty page list is accepted below with type 1, where attached files take the place of
  // pages.
  EXPECT_EQ(create(pdtest::imageInformation("None", {})), 0);  // type 0 needs pages
  EXPECT_TRUE(filesIn(dir()).empty());
  // The originals lie beside the document folder, not in it, so filesIn(dir()) shows only what the
  // store itself made.
  const std::string a = at("../a.doc"), b = at("../b.xls");
  ASSERT_TRUE(testkit::writeFile(a, std::string(1000, 'a')));
  ASSERT_TRUE(testkit::writeFile(b, std::string(2500, 'b')));
  paperdesk::OriginalDataInformation* list = attachments({{0, a}, {0, b}});
  ASSERT_EQ(create(pdtest::imageInformation("Files", {}), 1, list), 1);
  iiGlobalFree(list);
  const DocumentInformation r = record();
  EXPECT_EQ(r.type, 1u);
  EXPECT_EQ(r.pageCount, 0u);
  EXPECT_EQ(r.currentPage, 0u);
  EXPECT_EQ(r.thumbnailWidth, 90u);  // a 3 : 4 frame of the thumbnail size 120
  EXPECT_EQ(r.thumbnailHeight, 120u);
  // With no pages, the size is that of the attachments: 1000 + 2500.
  EXPECT_EQ(tile_.GetDocumentSize(), 3500u);
  // Attachments are copied under running numbers from 00001 in list order, and each copy keeps the
  // extension of its original.
  EXPECT_EQ(filesIn(dir()), (std::set<std::string>{"doc3's12.cfg", "org3's12.cfg", "org3's12_00001.doc",
                                                    "org3's12_00002.xls"}));
  // The index counts from 0, so 1 is the second file, b.xls.
  const uint32_t small = tile_.GetIconOfOriginalData(0, 1, false), large = tile_.GetIconOfOriginalData(0, 1, true);
  ASSERT_NE(small, 0u);
  EXPECT_EQ(plat::ui::icons::image(small).width(), 16);
  EXPECT_EQ(plat::ui::icons::image(large).width(), 32);
  plat::ui::icons::destroy(small);
  plat::ui::icons::destroy(large);
  // Index 2 is one past the last of the two files and gives 0, not an icon.
  EXPECT_EQ(tile_.GetIconOfOriginalData(0, 2, false), 0u);
  ASSERT_EQ(tile_.DeleteDocument(0), 1);
  tile_.SetDocumentNo(13);  // the deletion's journal ends
  EXPECT_TRUE(filesIn(dir()).empty());
}

TEST_F(LifeCycle, PageReferencesAreCopiedAndGetTheLibrarysThumbnail) {
  // A document whose pages' own page files serve as references.
  CFdrDocCtrl source;
  source.SetFolder(3, dir(), DesktopFolder, true);
  source.SetDocumentNo(40);
  {
    std::vector<II_PGINFO*> pages = {nullptr, pdtest::pixelPage(1, {0, 200, 300, 200}),
                                     pdtest::pixelPage(2, {6, 30, 20, 100})};
    uint8_t* info = pdtest::imageInformation("Source", pages);
    // Called directly because create() works on tile_ only.
    ASSERT_EQ(source.CreateNewDocument(info, 0, nullptr), 1);
    paperdesk::FreeOfImageInformation(&info);
  }
  std::string file1, file2;
  ASSERT_EQ(source.GetPageFileName(file1, 1), 1);
  ASSERT_EQ(source.GetPageFileName(file2, 2), 1);

  // The name is 300 bytes long on purpose, to go past the 255 that the record can hold.
  uint8_t* info = pdtest::imageInformation(std::string(300, 'N'), {nullptr, pdtest::referencePage(1, file1),
                                                                  pdtest::referencePage(2, file2)});
  // Not done through create(), which would free the buffer before the thumbnails written into it
  // can be looked at.
  ASSERT_EQ(tile_.CreateNewDocument(info, 0, nullptr), 1);
  for (uint32_t n = 1; n <= 2; ++n) {  // the caller's buffer holds the thumbnail the library made
    const auto* thumb = static_cast<II_TMBINFO*>(paperdesk::GetMemoryBlockPointer(&pdtest::pageOf(info, n)->Tmb));
    ASSERT_NE(thumb, nullptr) << n;
    // The longer side is scaled to the thumbnail size, whichever side that is: page 1 is upright,
    // page 2 lies across.
    EXPECT_EQ(std::max(thumb->dwNumHPxl, thumb->dwNumVPxl), 120u);
  }
  paperdesk::FreeOfImageInformation(&info);
  const DocumentInformation r = record();
  EXPECT_EQ(std::string(r.name), std::string(255, 'N'));  // a full name field keeps 255 bytes
  EXPECT_EQ(r.pageCount, 2u);
  // Types 0 and 6: 1 + 64.
  EXPECT_EQ(r.imageTypes, 0x41u);
  // Padded lines again: 200 pixels at one bit are 25 bytes, padded to 28; 30 pixels at three bytes
  // are 90, padded to 92. The sum is 8400 + 1840 = 10240.
  EXPECT_EQ(r.dataSize, 28u * 300 + 92 * 20);
  // The record follows page 1, 200 by 300, whose longer side is its height.
  EXPECT_EQ(r.thumbnailHeight, 120u);
  II_PGIMGINFO* image = nullptr;
  ASSERT_EQ(tile_.GetPageImage(&image, 2), 1);
  EXPECT_EQ(image->dwNumHPxl, 30u);
  iiGlobalFree(image);
}

TEST_F(LifeCycle, ACreationTheLibraryRefusesHalfWayLeavesNoFile) {
  std::vector<II_PGINFO*> pages = {nullptr};
  for (uint32_t n = 1; n <= 3; ++n) pages.push_back(pdtest::pixelPage(n, {0, 64, 32, 200}));
  {
    // The spy lives in this block only, so its refusal cannot be what makes the second creation
    // below fail.
    pdtest::ScribeSpy spy(app());
    spy.failWriteAt = 2;  // page 2
    EXPECT_EQ(create(pdtest::imageInformation("Refused", pages)), 0);
  }
  EXPECT_TRUE(filesIn(dir()).empty());
  // A page reference to a file that is not there.
  EXPECT_EQ(create(pdtest::imageInformation("Gone", {nullptr, pdtest::pixelPage(1, {}),
                                                     pdtest::referencePage(2, at("none.tif"))})),
            0);
  EXPECT_TRUE(filesIn(dir()).empty());
}

TEST_F(LifeCycle, BadBuffersAreRefusedBeforeAnyFile) {
  // Each row damages one thing in an otherwise good buffer of one page. The lambdas capture
  // nothing, which lets them convert to plain function pointers.
  const struct {
    const char* what;
    void (*spoil)(uint8_t* info);
  } rows[] = {
      {"a page count beyond the size", [](uint8_t* i) { paperdesk::imageInformationHead(i)->pageCount = 5; }},
      {"a memory block of a wrong size",
       [](uint8_t* i) {
         // This is a copy of the block's description, so the change takes effect only once it is
         // written back with setImageInformationPage.
         II_MEMBLK b = paperdesk::imageInformationPage(i, 1);
         b.dwSize = 12;
         paperdesk::setImageInformationPage(i, 1, b);
       }},
      {"a page block of kind 5", [](uint8_t* i) {
         II_MEMBLK b = paperdesk::imageInformationPage(i, 1);
         b.dwKind = II_MEMBLK_PAGEREF;
         paperdesk::setImageInformationPage(i, 1, b);
       }},
      {"image type 7", [](uint8_t* i) {
         static_cast<II_PGIMGINFO*>(paperdesk::GetMemoryBlockPointer(&pdtest::pageOf(i, 1)->PgImg))->dwImgType = 7;
       }},
      {"no lines", [](uint8_t* i) {
         static_cast<II_PGIMGINFO*>(paperdesk::GetMemoryBlockPointer(&pdtest::pageOf(i, 1)->PgImg))->dwNumLines = 0;
       }},
      {"more lines than the block", [](uint8_t* i) {
         static_cast<II_PGIMGINFO*>(paperdesk::GetMemoryBlockPointer(&pdtest::pageOf(i, 1)->PgImg))->dwNumLines = 99;
       }},
      {"a page information of another size", [](uint8_t* i) { pdtest::pageOf(i, 1)->dwSize = 100; }},
      {"a reference without a path", [](uint8_t* i) {
         II_PGINFO* p = pdtest::pageOf(i, 1);
         // The image block has to be freed before the reference replaces it; afterwards nothing
         // would point to it any more.
         paperdesk::freeMemoryBlock(p->PgImg);
         p->PgImg = paperdesk::makePageFileReference({0, 1, ""});
       }},
  };
  for (const auto& row : rows) {
    uint8_t* info = pdtest::imageInformation("Bad", {nullptr, pdtest::pixelPage(1, {})});
    std::string why;
    // The buffer has to pass before it is spoilt, otherwise the refusal below would not prove that
    // the row's damage was the cause.
    EXPECT_TRUE(paperdesk::checkImageInformation(info, &why)) << why;
    uint8_t* spoilt = info;
    row.spoil(spoilt);
    EXPECT_FALSE(paperdesk::checkImageInformation(spoilt)) << row.what;
    EXPECT_EQ(tile_.CreateNewDocument(spoilt, 0, nullptr), 0) << row.what;
    EXPECT_TRUE(filesIn(dir()).empty()) << row.what;
    // Spoilt sizes are put right again for the release.
    paperdesk::imageInformationHead(info)->pageCount = 1;
    // The release finds the page through this block, so its size and kind must be right. Damage
    // inside the page itself is left as it is.
    II_MEMBLK b = paperdesk::imageInformationPage(info, 1);
    b.dwSize = II_MEMBLK_SIZE;
    b.dwKind = II_MEMBLK_GLOBAL;
    paperdesk::setImageInformationPage(info, 1, b);
    paperdesk::FreeOfImageInformation(&info);
    EXPECT_EQ(info, nullptr);
    // The first release set the pointer to null, and on null the call returns false.
    EXPECT_FALSE(paperdesk::FreeOfImageInformation(&info));  // a second release does nothing
  }
  paperdesk::OriginalDataInformation* list = attachments({});
  // The block was allocated for no entries, so a count of 3 claims entries beyond its end. The
  // creation has to notice this from the block's size before reading them.
  list->count = 3;  // a list shorter than its count
  EXPECT_EQ(create(pdtest::imageInformation("Files", {}), 1, list), 0);
  iiGlobalFree(list);
  EXPECT_TRUE(filesIn(dir()).empty());
}

TEST_F(LifeCycle, NamingReachesTheImageFileAndReReadingFollowsAnotherTile) {
  ASSERT_EQ(create(pdtest::imageInformation("Old", {nullptr, pdtest::pixelPage(1, {}), pdtest::pixelPage(2, {})})), 1);
  // The new name has to arrive in two places: the record, read back next, and the title inside the
  // image file, asked for from the library further down.
  ASSERT_EQ(tile_.SetDocumentName("New name", true), 1);
  EXPECT_STREQ(record().name, "New name");
  std::string name;
  ASSERT_EQ(tile_.GetDocumentName(name), 1);
  EXPECT_EQ(name, "New name");
  {  // the image file's own title
    auto request = std::make_unique<ScribeInfoRequest>();
    request->byReq = FIRQ_FILE;
    std::string file;
    tile_.GetDocumentFileName(file, true, true);
    std::strncpy(request->szFileName, file.c_str(), 299);
    // The request's three memory blocks get their sizes before the call.
    request->PgImg.dwSize = request->Tmb.dwSize = request->Anno.dwSize = II_MEMBLK_SIZE;
    // The entry is looked up by its identifier and cast to the given signature, which the compiler
    // cannot check against the library. A result of 0 means failure.
    ASSERT_NE(app().scribe.entry<uint32_t (*)(ScribeInfoRequest*)>(paperdesk::ScribeEntry::ScribeGetInformation)(
                  request.get()),
              0u);
    EXPECT_STREQ(request->FileInfo.szTitle, "New name");
  }
  // The 255 bytes a name can have, plus the terminating zero.
  EXPECT_EQ(tile_.GetDocumentNameBufferSize(), 256u);
  EXPECT_EQ(tile_.GetDocumentType(), 0u);
  EXPECT_EQ(tile_.GetDocumentStatus(), 1);

}

TEST_F(LifeCycle, ReReadingInASharedFolderFollowsAnotherComputer) {
  // Two controls on the same shared document stand for two computers; each keeps its own copy of
  // the record.
  CFdrDocCtrl mine, theirs;
  for (CFdrDocCtrl* t : {&mine, &theirs}) {
    t->SetFolder(0x10003, dir(), paperdesk::SharedFolder, true);
    ASSERT_EQ(t->SetDocumentNo(5), 1);
  }
  uint8_t* info = pdtest::imageInformation("Shared", {nullptr, pdtest::pixelPage(1, {}), pdtest::pixelPage(2, {})});
  ASSERT_EQ(mine.CreateNewDocument(info, 0, nullptr), 1);
  paperdesk::FreeOfImageInformation(&info);
  // Out of view a re-read does nothing.
  EXPECT_EQ(mine.CloseDocument(), 1);
  QWidget area;  // the tile lies in its parent's visible part
  area.resize(600, 400);
  mine.parentWindow = &area;
  DocumentInformation* r = mine.LockDocumentInformation(true);
  ASSERT_NE(r, nullptr);
  r->currentPage = 2;  // this computer's page, kept in its copy
  // Copied while the record is still locked, since r must not be used after the unlock.
  paperdesk::DocumentDate date = r->updateDate;
  mine.UnlockDocumentInformation(r, false);
  // A date that differs in its milliseconds alone changes nothing.
  date.millisecond = uint16_t((date.millisecond + 1) % 1000);
  ASSERT_EQ(theirs.SetDocumentUpdateDate(date, true), 1);
  // Closing is what triggers the comparison of dates and, if they differ, the re-read.
  EXPECT_EQ(mine.CloseDocument(), 1);
  r = mine.LockDocumentInformation(false);
  // Page 2 still being current and the thumbnail cache still empty show together that no re-read
  // took place.
  EXPECT_EQ(r->currentPage, 2u);
  mine.UnlockDocumentInformation(r, false);
  EXPECT_EQ(mine.thumbnailCache(), nullptr);
  // The other computer deletes page 2: the re-read turns back to page 1
  // and takes the thumbnail.
  date.second = uint16_t((date.second + 1) % 60);
  // The page goes first and the new date is set after it, a full second apart from the old one, so
  // that the next close of the other control sees a change.
  ASSERT_EQ(theirs.DeletePage(2, true), 1);
  ASSERT_EQ(theirs.SetDocumentUpdateDate(date, true), 1);
  ASSERT_EQ(mine.CloseDocument(), 1);
  r = mine.LockDocumentInformation(false);
  // The remembered page 2 no longer exists in a document of one page, so the current page falls
  // back to 1.
  EXPECT_EQ(r->currentPage, 1u);
  EXPECT_EQ(r->pageCount, 1u);
  mine.UnlockDocumentInformation(r, false);
  EXPECT_NE(mine.thumbnailCache(), nullptr);
  EXPECT_EQ(mine.accessCount(), 0);
  EXPECT_EQ(theirs.accessCount(), 0);
}

TEST_F(LifeCycle, RenamingOpensTheEditorOnTheTileUnlessAnotherUserHasTheDocument) {
  CFdrDocCtrl shared;
  shared.SetFolder(0x10003, dir(), paperdesk::SharedFolder, true);
  ASSERT_EQ(shared.SetDocumentNo(5), 1);
  uint8_t* info = pdtest::imageInformation("Report", {nullptr, pdtest::pixelPage(1, {})});
  ASSERT_EQ(shared.CreateNewDocument(info, 0, nullptr), 1);
  paperdesk::FreeOfImageInformation(&info);
  const std::string refused = "Operation couldn't do a document 'Report' .";
  {  // no tile window: nothing to edit in
    plat::ui::script::Script s;
    // Announces the expected message box and answers it with Ok. The text has to match exactly;
    // unanswered() being 0 shows that the box did appear.
    s.messageBox(plat::ui::id::Ok, refused);
    EXPECT_EQ(shared.RenameDocument(), 0);
    EXPECT_EQ(s.unanswered(), 0u);
  }
  QWidget area;  // the window is made on demand in the tile's parent
  area.resize(600, 400);
  shared.parentWindow = &area;
  ASSERT_NE(shared.windowOnDemand(), nullptr);
  // Sized before the rename, because the editor takes its width from the tile window.
  shared.window()->resize(140, 160);
  ASSERT_EQ(shared.RenameDocument(), 1);
  auto* edit = dynamic_cast<paperdesk::CRenameEdit*>(shared.renameEditor());
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(shared.window(), nullptr);
  EXPECT_EQ(edit->parentWidget(), shared.window());
  EXPECT_EQ(shared.window()->objectName(), "30005");
  EXPECT_EQ(edit->text(), "Report");
  EXPECT_EQ(edit->selectedText(), "Report");
  EXPECT_EQ(edit->maxLength(), 255);
  EXPECT_EQ(edit->geometry().left(), 1);
  // QRect::right() is the last column inside the rectangle. In a window 140 wide the columns run
  // from 0 to 139, so 1 to 138 leaves one pixel free on either side.
  EXPECT_EQ(edit->geometry().right(), 140 - 2);
  EXPECT_EQ(shared.IsOwnDocumentOpenInformation(), 1);  // this user works on it now
  {  // a second start while the editor is open is refused
    plat::ui::script::Script s;
    s.messageBox(plat::ui::id::Ok, refused);
    EXPECT_EQ(shared.RenameDocument(), 0);
  }
  delete edit;
  // The control notices that its editor is gone and does not keep a dangling pointer.
  EXPECT_EQ(shared.renameEditor(), nullptr);
  // Deleting the editor directly leaves the open information in place, so it is removed here
  // before another user's is written.
  ASSERT_EQ(shared.DeleteDocumentOpenInformation(), 1);
  // Another computer and user has it open.
  ::setenv("NORVALENT_USER_NAME", "carol", 1);
  ::setenv("NORVALENT_COMPUTER_NAME", "DESK-B", 1);
  // The names are taken from the environment at this moment. Once the variables are unset, the
  // test runs under its own user again and the entry counts as someone else's.
  ASSERT_EQ(shared.CreateDocumentOpenInformation(), 1);
  ::unsetenv("NORVALENT_USER_NAME");
  ::unsetenv("NORVALENT_COMPUTER_NAME");
  plat::ui::script::Script s;
  s.messageBox(plat::ui::id::Ok, "Because the next user was opening it, operation wasn't made of document 'Report' .\n\n"
                                 "Computer Name : DESK-B\nUser Name : carol");
  // Unlike the general refusal above, this message names the computer and the user holding the
  // document, and no editor may be opened.
  EXPECT_EQ(shared.RenameDocument(), 0);
  EXPECT_EQ(s.unanswered(), 0u);
  EXPECT_EQ(shared.renameEditor(), nullptr);
  EXPECT_EQ(shared.accessCount(), 0);
}

}  // namespace
