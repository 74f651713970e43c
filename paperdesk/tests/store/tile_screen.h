#pragma once
// A tile's window on screen in a bare parent, the stand-in of the document
// area, and the paints the window receives from then on (not painted).
#include <paperdesk/fdr_doc_ctrl.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace pdtest {

class TileOnScreen : public QObject {
 public:
  explicit TileOnScreen(paperdesk::CFdrDocCtrl& tile, int width = 600, int height = 400) {
    area.resize(width, height);
    area.show();
    // The window as an operation makes it on demand, then shown.
    tile.parentWindow = &area;
    created = tile.windowOnDemand() != nullptr;
    if (created) {
      // A record without a tile size yet still gets a window to paint.
      if (tile.window()->width() < 1 || tile.window()->height() < 1) tile.window()->resize(140, 160);
      tile.window()->show();
      tile.window()->installEventFilter(this);
    }
    QCoreApplication::processEvents();
    paints = 0;
  }
  // Declared after its tile, the area ends the tile's window with it.
  QWidget area;
  bool created = false;
  int paints = 0;

 protected:
  // Paints are counted and kept from the tile, whose painting would read
  // the record and the thumbnail and so change what a test looks at.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::Paint) return false;
    ++paints;
    return true;
  }
};

}  // namespace pdtest
