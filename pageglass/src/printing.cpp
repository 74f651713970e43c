// PrintPages: the pages of the current document at their true size, each
// scaled by the codec library into 32-line bands for the printer, with a
// progress box whose Cancel ends the job.
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

#include "page_view.h"

namespace pageglass {

namespace {

// "PRINTDLGBOX": the modeless progress box; Cancel marks the job cancelled,
// enables the view again and closes the box.  It has no Close item.
class PrintProgressBox : public QDialog {
 public:
  PrintProgressBox(QWidget* view, bool& cancelled) : QDialog(view->window()), view_(view), cancelled_(cancelled) {
    setObjectName("PRINTDLGBOX");
    setWindowTitle(view->windowTitle());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Printing", this));
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cancel");
    layout->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, [this] {
      cancelled_ = true;
      view_->setEnabled(true);
      finish();
    });
  }
  void finish() {
    closing_ = true;
    close();
  }

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (closing_) {
      QDialog::closeEvent(e);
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
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace

void CPageView::PrintPageBands(QPrinter&, QPainter& painter, const PageFacts& page, int width, int height,
                               const bool& cancelled) {
  Boxes& boxes = viewer_.boxes();
  RawPageReader in(viewer_.temps().secondPage(), page.width);
  if (!in) {
    boxes.show("File Not Found !", "Print");
    return;
  }
  constexpr uint16_t kChunk = 32, kBand = 32;
  const size_t srcPitch = in.lineBytes();
  const size_t dstPitch = rawLineBytes(size_t(width));
  std::vector<uint8_t> source(kChunk * srcPitch), band(kBand * dstPitch);
  std::vector<uint16_t> odd(size_t(page.width) + 5), even(size_t(page.width) + 5);
  std::vector<uint8_t> lineCopy(dstPitch);
  RAW2ZOOMSTR z;
  std::memset(&z, 0, sizeof z);
  z.Command = CODEC_START;
  z.lpSrcBuff = source.data();
  z.PitchSrcBuff = uint16_t(srcPitch * 8);
  z.HeightSrcBuff = kChunk;
  z.SrcWidth = page.width;
  z.SrcHeight = page.height;
  z.lpDstBuff = band.data();
  z.PitchDstBuff = uint16_t(dstPitch * 8);
  z.HeightDstBuff = kBand;
  z.DstWidth = uint16_t(width);
  z.DstHeight = uint16_t(height);
  z.lpChangesOdd = odd.data();
  z.lpChangesEven = even.data();
  z.lpLineCopy = lineCopy.data();
  in.read(source.data(), kChunk);
  int y = 0;
  while (!cancelled) {
    uint32_t status = viewer_.codec().zoom(&z);
    if (status == CODEC_MORE_INPUT) {
      in.read(source.data(), kChunk);
      z.lpSrcBuff = source.data();
      z.HeightSrcBuff = kChunk;
      z.Command = CODEC_MORE_INPUT;
      continue;
    }
    if (status != CODEC_OUTPUT_FULL && status != CODEC_DONE) {
      boxes.show("Error Occured !", "DEBUG");
      boxes.formatted("DEBUG", "status=%04X", unsigned(status));
      return;
    }
    const int lines = std::min<int>(kBand, height - y);
    QImage image(band.data(), width, lines, qsizetype(dstPitch), QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    painter.drawImage(QPoint(0, y), image);
    y += lines;
    if (status == CODEC_DONE) return;
    std::fill(band.begin(), band.end(), uint8_t(0));
    z.lpDstBuff = band.data();
    z.HeightDstBuff = kBand;
    z.Command = CODEC_OUTPUT_FULL;
    QApplication::processEvents();  // the progress box stays responsive between bands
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
  box.show();
  QPainter painter;
  if (!painter.begin(&printer)) {
    box.finish();
    setEnabled(true);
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
    box.setWindowTitle(QString("%1 - Print Information = %2 / %3")
                           .arg(QString::fromStdString(s.fileTitle)).arg(p).arg(s.pageCount));
    std::optional<PageFacts> page = viewer_.decodePageTo(p, viewer_.temps().secondPage());
    if (!first) printer.newPage();
    first = false;
    if (!page) continue;
    PrintedSize size = printedSize(dpi, printable.width(), printable.height(), *page);
    // The codec's scaling takes 16-bit sizes.
    while (size.width > int(kMaxPageSide) || size.height > 0xFFFF) size = {size.width / 2, size.height / 2};
    if (size.width > 0 && size.height > 0) PrintPageBands(printer, painter, *page, size.width, size.height, cancelled);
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
