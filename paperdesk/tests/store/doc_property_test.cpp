// The Document Properties dialog over real documents: the values of the
// current page and of the document, page turning by clicks on the
// page-turn buttons, the Close button, a one-page document without the
// page-turn row, and a document of attached files alone; the size texts
// as a table.
#include <gtest/gtest.h>
#include <plat/ui/script.h>
#include <plat/ui/script_frame.h>

#include <QApplication>
#include <QPointer>

#include "area_order.h"
#include "doc_property_dlg.h"
#include "dust_fixture.h"

namespace pdtest {
namespace {

namespace order = paperdesk::order;
using paperdesk::CDocPropertyDlg;
using paperdesk::CFdrDocCtrl;
using paperdesk::DocumentNo;
using paperdesk::InstallDocumentPropertyDialog;

// The table pins both the switch of unit and the rounding. 1024 still prints in bytes, while 1536
// is exactly 1.5 KB and rounds down to 1KB; one byte more, 1537, rounds up to 2KB.
TEST(PropertyTexts, SizesInBytesAndKilobytes) {
  struct Case {
    uint32_t bytes;
    const char* text;
  } cases[] = {{1024, "1,024bytes"}, {1536, "1KB"}, {1537, "2KB"}, {123456u * 1024u, "123,456KB"}, {0, "0bytes"}};
  for (const Case& c : cases) EXPECT_EQ(order::sizeText(c.bytes, "bytes", "KB"), c.text) << c.bytes;
}

class DocumentProperties : public DustTest {
 protected:
  void SetUp() override {
    DustTest::SetUp();
    // open() calls through the static hook this sets, so it must run before any test body.
    InstallDocumentPropertyDialog();
  }
  void TearDown() override {
    // The hook is static and outlives the fixture, so it is cleared before the base tears down
    // what the dialog works on.
    CFdrDocCtrl::documentPropertyDialog = nullptr;
    DustTest::TearDown();
  }
  CDocPropertyDlg* open(DocumentNo d) {
    // The cast is unchecked: it relies on the installed hook creating a CDocPropertyDlg. A null
    // result is passed on for the caller to assert.
    auto* dlg = static_cast<CDocPropertyDlg*>(CFdrDocCtrl::documentPropertyDialog(&frame(), 1, d));
    if (dlg) {
      dlg->show();
      QApplication::processEvents();
    }
    return dlg;
  }
  static void click(QWidget* w) {
    // The point is in the widget's own coordinates, and press and release share it so that they
    // make one click.
    const QPoint p = w->rect().center();
    plat::ui::script::PointerDriver().pointerPress(*w, p).pointerRelease(*w, p);
  }
};

TEST_F(DocumentProperties, ShowsThePageAndTheDocumentAndTurnsPages) {
  const DocumentNo d = makeDocument(1, "Three", 3);
  // QPointer becomes null when the dialog is deleted, which the last expectation of this test
  // relies on.
  QPointer<CDocPropertyDlg> dlg = open(d);
  ASSERT_TRUE(dlg);
  using D = CDocPropertyDlg;
  EXPECT_EQ(dlg->windowTitle().toStdString(), "Three Properties");
  EXPECT_EQ(dlg->GetDlgItemText(D::IdTitle), "Three");
  EXPECT_EQ(dlg->GetDlgItemText(D::IdPages), "3 page(s)");
  EXPECT_EQ(dlg->GetDlgItemText(D::IdType), "Monochrome");
  EXPECT_EQ(dlg->GetDlgItemText(D::IdPageType), "Monochrome");
  EXPECT_EQ(dlg->GetDlgItemText(D::IdPageSize), "64 x 40 pixel(s)");
  EXPECT_EQ(dlg->GetDlgItemText(D::IdPageResolution), "200 x 200 dpi");
  // One bit per pixel: 64 x 40 / 8 = 320.
  EXPECT_EQ(dlg->GetDlgItemText(D::IdPageDataSize), "320bytes");
  std::string letters;
  app().GetFolderName(1, &letters, 1);
  EXPECT_EQ(dlg->GetDlgItemText(D::IdLocation), letters);
  EXPECT_FALSE(dlg->GetDlgItemText(D::IdModified).empty());
  ASSERT_NE(dlg->thumbnail(), nullptr);
  const auto control = [&](const char* kind, int plus) {
    // Controls are found by object name, a kind and the document number plus an offset: for
    // document 1, "PaperdeskPageNo:80001". A missing one gives null, hence the assertion before
    // any click.
    return dlg->findChild<QWidget*>(QString::fromStdString(std::string(kind) + ":" + std::to_string(int(d) + plus)));
  };
  QWidget* number = control("PaperdeskPageNo", 80000);
  QWidget* down = control("PaperdeskPageDown", 90000);
  QWidget* up = control("PaperdeskPageUp", 100000);
  ASSERT_TRUE(number && down && up);
  EXPECT_TRUE(dlg->thumbnailFrame().contains(number->geometry()));
  // Holds the place of the page size field, compared again after the page turns.
  const QRect title = dlg->GetDlgItem(D::IdPageSize)->geometry();
  click(down);  // on page 1: nothing
  EXPECT_EQ(dlg->currentPage(), 1u);
  click(up);
  EXPECT_EQ(dlg->currentPage(), 2u);
  EXPECT_EQ(dlg->GetDlgItemText(D::IdPageSize), "64 x 48 pixel(s)");
  EXPECT_EQ(dlg->pageNumber().text(), "2/3");
  click(up);
  click(up);  // on the last page: nothing
  EXPECT_EQ(dlg->currentPage(), 3u);
  // 448 x 8 / 64 gives 56 rows, against 40 on page 1 and 48 on page 2.
  EXPECT_EQ(dlg->GetDlgItemText(D::IdPageDataSize), "448bytes");
  EXPECT_EQ(dlg->GetDlgItem(D::IdPageSize)->geometry(), title);  // nothing moves
  click(dlg->GetDlgItem(D::IdClose));
  EXPECT_FALSE(dlg->isVisible());
  // Closing drops the thumbnail but leaves the dialog object alive, so it can still be queried
  // here.
  EXPECT_EQ(dlg->thumbnail(), nullptr);
  dlg->DestroyWindow();
  // Deferred deletions wait for an event loop that the test doesn't run, so they are delivered by
  // hand.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(dlg);
}

TEST_F(DocumentProperties, OnePageAndAttachedFilesAlone) {
  const DocumentNo one = makeDocument(1, "One", 1);
  CDocPropertyDlg* dlg = open(one);
  ASSERT_NE(dlg, nullptr);
  // With one page the page number object still exists but has no window behind it.
  EXPECT_EQ(dlg->pageNumber().window(), nullptr);
  EXPECT_EQ(dlg->GetDlgItemText(CDocPropertyDlg::IdPages), "1 page(s)");
  delete dlg;

  const DocumentNo files = makeDocument(1, "Files", 0, {{0, "a.txt", "A"}, {0, "b.txt", "BB"}});
  dlg = open(files);
  ASSERT_NE(dlg, nullptr);
  using D = CDocPropertyDlg;
  // Pages count from 1, so 0 stands for no current page.
  EXPECT_EQ(dlg->currentPage(), 0u);
  EXPECT_EQ(dlg->GetDlgItemText(D::IdPages), "");
  // Checked first because two empty texts would also pass the comparison below.
  EXPECT_FALSE(dlg->GetDlgItemText(D::IdPageType).empty());
  EXPECT_EQ(dlg->GetDlgItemText(D::IdPageType), dlg->GetDlgItemText(D::IdType));
  EXPECT_EQ(dlg->GetDlgItemText(D::IdPageSize), "");
  EXPECT_EQ(dlg->GetDlgItemText(D::IdPageDataSize), dlg->GetDlgItemText(D::IdDataSize));
  delete dlg;
}

}  // namespace
}  // namespace pdtest
