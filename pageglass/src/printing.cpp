// PrintPages: the pages of the current document at their true size, each
// scaled by the codec library into 32-line bands for the printer, with a
// progress box whose Cancel ends the job.
#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <string>

#include <plat/ui/dialog.h>
#include <plat/ui/modal_run.h>
#include <plat/ui/screen.h>

#include "page_view.h"

namespace pageglass {

namespace {

// "PRINTDLGBOX": the modeless progress box; Cancel marks the job cancelled,
// enables the view again and closes the box.  It has no Close item.
const plat::ui::DialogTemplate& progressTemplate() {
  using namespace plat::ui;
  static const DialogTemplate t{{"", 120, 41},
                                {
                                    {Ctl::LText, IDC_STATIC, "Printing", {7, 7, 106, 8}},
                                    {Ctl::PushButton, IDCANCEL, "Cancel", {35, 20, 50, 14}},
                                }};
  return t;
}

class PrintProgressBox : public plat::ui::Dialog {
 public:
  PrintProgressBox(QWidget* view, bool& cancelled)
      : Dialog(progressTemplate(), view->window()), view_(view), cancelled_(cancelled) {
    setObjectName("PRINTDLGBOX");
    setWindowTitle(view->windowTitle());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  }
  void finish() {
    closing_ = true;
    close();
  }

 protected:
  void OnCancel() override {
    cancelled_ = true;
    view_->setEnabled(true);
    finish();
  }
  void closeEvent(QCloseEvent* e) override {
    if (closing_) {
      Dialog::closeEvent(e);
    } else {
      e->ignore();
    }
  }

 private:
  QWidget* view_;
  bool& cancelled_;
  bool closing_ = false;
};

bool showPrintDialog(QWidget* owner, QPrinter& printer) {
  QPrintDialog dialog(&printer, owner->window());
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
  return plat::ui::runModal(dialog) == QDialog::Accepted;
}

}  // namespace

void CPageView::PrintPageBands(QPainter& painter, const PageFacts& page, int width, int height, const bool& cancelled) {
  Boxes& boxes = viewer_.boxes();
  RawPageReader in(viewer_.temps().secondPage(), page.width);
  if (!in) {
    boxes.show("File Not Found !", "Print");
    return;
  }
  constexpr uint16_t kBand = 32;
  const size_t pitch = rawLineBytes(size_t(width));
  std::vector<uint8_t> band(kBand * pitch);
  int y = 0;
  uint32_t status = zoomPage(viewer_.codec(), in, page, width, height, band.data(), pitch, kBand, [&](int lines) {
    QImage image(band.data(), width, lines, qsizetype(pitch), QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    painter.drawImage(QPoint(0, y), image);
    y += lines;
    QApplication::processEvents();  // the progress box stays responsive between bands
    return uint32_t(cancelled ? CODEC_END : CODEC_DONE);
  });
  if (status != CODEC_DONE && status != CODEC_END) {
    boxes.show("Error Occured !", "DEBUG");
    boxes.formatted("DEBUG", "status=%04X", unsigned(status));
  }
}

bool CPageView::PrintPages() {
  ViewerState& s = viewer_.state();
  if (!viewer_.hasPage()) return false;
  QPrinter printer(QPrinter::HighResolution);
  printer.setFromTo(1, s.pageCount);
  printer.setDocName(windowTitle());
  const bool chosen = choosePrinter_ ? choosePrinter_(printer) : showPrintDialog(this, printer);
  if (!chosen) return false;
  const int dpi = printer.resolution();
  const QRect printable = printer.pageLayout().paintRectPixels(dpi);

  bool cancelled = false;
  PrintProgressBox box(this, cancelled);
  setEnabled(false);
  // The box is placed once, at the width its widest page title needs.
  box.setWindowTitle(
      QString("%1 - Print Information = %2 / %2").arg(QString::fromStdString(s.fileTitle)).arg(s.pageCount));
  plat::ui::keepTitleWhole(box);
  box.show();
  QPainter painter;
  if (!painter.begin(&printer)) {
    box.finish();
    setEnabled(true);
    // Nothing was printed: the user is told, not left waiting for pages;
    // a print to a file (whose folder may be missing) names the file.
    const std::string file = printer.outputFileName().toStdString();
    const std::string name = printer.printerName().toStdString();
    viewer_.boxes().show(!file.empty() ? "The pages cannot be printed: the file \"" + file + "\" could not be written."
                         : name.empty()
                             ? "The pages cannot be printed: no printer could be opened."
                             : "The pages cannot be printed: the printer \"" + name + "\" could not be opened.",
                         "Print");
    return false;
  }
  int from = 1, to = s.pageCount;
  if (printer.printRange() == QPrinter::PageRange) {
    from = std::max(printer.fromPage(), 1);
    to = std::min(printer.toPage(), s.pageCount);
  } else if (printer.printRange() == QPrinter::CurrentPage || printer.printRange() == QPrinter::Selection) {
    from = to = s.pageNumber;
  }
  bool first = true;
  for (int p = from; p <= to && !cancelled; ++p) {
    box.setWindowTitle(
        QString("%1 - Print Information = %2 / %3").arg(QString::fromStdString(s.fileTitle)).arg(p).arg(s.pageCount));
    plat::ui::keepTitleWhole(box);
    std::optional<PageFacts> page = viewer_.decodePageTo(p, viewer_.temps().secondPage());
    if (!first) printer.newPage();
    first = false;
    if (!page) continue;
    PrintedSize size = printedSize(dpi, printable.width(), printable.height(), *page);
    // The codec's scaling takes 16-bit sizes.
    while (size.width > int(kMaxPageSide) || size.height > 0xFFFF) size = {size.width / 2, size.height / 2};
    if (size.width > 0 && size.height > 0) PrintPageBands(painter, *page, size.width, size.height, cancelled);
  }
  painter.end();
  if (cancelled) {
    printer.abort();
  } else {
    setEnabled(true);
    box.finish();
  }
  std::remove(viewer_.temps().secondPage().c_str());
  return !cancelled;
}

}  // namespace pageglass
