#pragma once
// CPageView: the page view of the viewer ("CandListWndClass"): it shows the
// picture of the current page with both scroll bars, scrolls by bars, keys
// and mouse drag, runs the view commands and prints.
#include <QAbstractScrollArea>

#include <functional>
#include <memory>

#include <plat/ui/timers.h>

#include "viewer.h"

class QPrinter;

namespace pageglass {

class CPageView : public QAbstractScrollArea {
 public:
  CPageView(const CodecEntries& codec, ToneFitFn toneFit, QWidget* parent = nullptr);
  ~CPageView() override;

  Viewer& viewer() { return viewer_; }
  const Viewer& viewer() const { return viewer_; }

  // Runs a view command under the wait cursor where it takes time.
  void command(int id);
  // Opens the file given by the frame (its path, and its kind where the
  // Open dialog chose it).
  void openFile(const std::string& path, FileKind kind);
  // Saves under `kind` (1 TIFF, 2 1-bit BMP, 3 test image, 4 grey BMP).
  void saveFile(int kind, const std::string& path);

  // PrintPages: true when pages were printed.
  bool PrintPages();
  // Sets up the printer in place of the system print dialog (for tests and
  // scripted runs); false cancels.
  void setPrinterChooser(std::function<bool(QPrinter&)> chooser) { choosePrinter_ = std::move(chooser); }

  // Where the page lies on screen (view coordinates), empty without a page.
  QRect pageRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void syncScrollBars();
  void scrollBy(int dx, int dy);
  void copyToClipboard();
  void PrintPageBands(class QPainter& painter, const PageFacts& page, int width, int height, const bool& cancelled);

  Viewer viewer_;
  plat::ui::Timers timers_;
  std::function<bool(QPrinter&)> choosePrinter_;
  bool syncing_ = false;
  bool dragging_ = false;
  QPoint dragFrom_;
};

}  // namespace pageglass
