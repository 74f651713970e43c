// List printing through the print dialog onto a file printer, read back
// from the PDF through poppler.
#include <gtest/gtest.h>
#include <plat/gfx.h>
#include <plat/spool_dc.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/list_print.h>
#include <plat/ui/dialog.h>
#include <plat/ui/print_dialog.h>
#include <plat/ui/script.h>
#include <testkit/fixture.h>
#include <testkit/printed.h>
#include <testkit/qt_app.h>
#include <vornmfcx/CJListCtrl.h>
#include <vornmfcx/ListCtrlPrint.h>


#include <filesystem>

namespace {

using ListPrint = testkit::SuiteRootTest;

constexpr int kDpi = 100;

// The print dialog's answer: the printer with its current settings.
plat::ui::PrintChoice printerChoice(const std::string& printer) {
  plat::ui::PrintChoice c;
  c.printer = printer;
  EXPECT_EQ(plat::spool::documentProperties(printer, c.settings), 0u);
  return c;
}

// Dark pixels of one picture with no dark pixel of the other within one
// pixel of them (poppler softens and may shift an edge by a pixel).
int unmatched(const testkit::PrintedPage& printed, const plat::gfx::Surface& drawn, bool ofPrinted) {
  auto drawnDark = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < drawn.width() && y < drawn.height() && drawn.pixel(x, y).luma() < 128;
  };
  int n = 0;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      if (!(ofPrinted ? printed.at(x, y) < 128 : drawnDark(x, y))) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy) {
        for (int dx = -1; dx <= 1 && !near; ++dx) near = ofPrinted ? drawnDark(x + dx, y + dy) : printed.dark(x + dx, y + dy);
      }
      n += !near;
    }
  }
  return n;
}

int darkPixels(const plat::gfx::Surface& s) {
  int n = 0;
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) n += s.pixel(x, y).luma() < 128;
  }
  return n;
}

TEST_F(ListPrint, EveryRowTheHeadingAndTheFootersReachThePrinter) {
  testkit::qtApp();
  plat::spool::FilePrinter fp;
  fp.name = "List Printer";
  fp.output = rootPath("list.pdf");
  fp.xDpi = fp.yDpi = kDpi;
  fp.colour = false;
  fp.papers = {plat::spool::kPaperA4};
  ASSERT_EQ(plat::spool::addFilePrinter(fp), 0u);

  CCJListCtrl list;
  list.ModifyStyle(0, LVS_SORTASCENDING);
  list.AddColumn("Name", 200);
  list.AddColumn("Email Address/Phone #", 200);
  for (int i = 0; i < 70; ++i) {
    const int n = (i * 37) % 70;  // out of order
    const int row = list.InsertItem(0, "Gateway " + std::to_string(1000 + n));
    list.SetItemText(row, 1, "81 3 " + std::to_string(5550000 + n));
  }
  CListCtrlPrint job;
  job.pList = &list;
  job.csPageHead = "Telvora gateways\tTokyo\nAll entries";
  job.m_strTitle = "Gateways";

  plat::ui::script::Script script;
  script.print(std::nullopt).print(printerChoice("List Printer"));
  EXPECT_FALSE(job.OnFilePrint()) << "cancelled";
  EXPECT_FALSE(std::filesystem::exists(fp.output));
  ASSERT_TRUE(job.OnFilePrint()) << job.GetLastError();
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_EQ(script.asked().at(0).caption, "Print");
  ASSERT_EQ(testkit::pdfPageCount(fp.output), 2);
  std::vector<testkit::PrintedPage> pages = testkit::renderPdf(fp.output, kDpi);
  ASSERT_EQ(pages.size(), 2u);

  // The same pages drawn here: the printed ones match them, and they hold
  // every row, the heading and the footers.
  plat::ui::ListPageSetup setup{pages[0].width, pages[0].height, kDpi, job.csPageHead, "Page %d of %d"};
  plat::ui::ListPrinter reference(plat::ui::printedListOf(list), setup);
  plat::gfx::Surface page = plat::gfx::Surface::create(pages[0].width, pages[0].height, plat::gfx::PixelFormat::Grey8);
  plat::gfx::DeviceContext dc(page);
  reference.paginate(dc);
  ASSERT_EQ(reference.pageCount(), 2);
  EXPECT_EQ(reference.footerOf(1), "Page 1 of 2");
  EXPECT_EQ(reference.rowsOn(1) + reference.rowsOn(2), 70);
  for (int p = 1; p <= 2; ++p) {
    page.fill(plat::gfx::kWhite);
    reference.drawPage(dc, p);
    const int ink = darkPixels(page);
    EXPECT_GT(ink, 2000);
    EXPECT_LT(unmatched(pages[size_t(p - 1)], page, false), ink / 100) << "drawn but not printed, page " << p;
    EXPECT_LT(unmatched(pages[size_t(p - 1)], page, true), ink / 100) << "printed but not drawn, page " << p;
  }
}

}  // namespace
