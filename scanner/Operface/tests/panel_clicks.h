#pragma once
// The clicks of a scan on the real panel in the host's process, one step
// at each call from a timer of the event loop: an image type and a
// resolution chosen from their lists, Preview, a drag across the preview
// once its image has come, then Scan.
#include <scanner/records.h>

#include <plat/library.h>

#include <QImage>
#include <QPoint>
#include <QString>

namespace plat::ui {
class FormWindow;
}

namespace operface::testing {

class PanelClicks {
 public:
  // The list entries to choose; a screenshot of the panel with its
  // preview goes into `shotFolder` when it is not empty.  The area is
  // dragged from `from` to `to` (the preview window's coordinates).
  PanelClicks(int typeEntry, int resolutionEntry, QString shotFolder = {}, QPoint from = {40, 50},
              QPoint to = {120, 150});

  // The next click, when the panel is ready for it.
  void step();
  // Scan has been clicked.
  bool done() const { return step_ == 2; }
  // The panel's settings when Scan was clicked.
  const scanner::E_ManInfo& chosen() const { return chosen_; }
  // The preview window as it was drawn when Scan was clicked.
  const QImage& preview() const { return preview_; }

 private:
  scanner::E_ManInfo parameters() const;

  int typeEntry_, resolutionEntry_;
  QString shotFolder_;
  QPoint from_, to_;
  QImage preview_;
  plat::Library panel_;
  int step_ = 0;
  scanner::E_ManInfo chosen_{};
};

// The panel's front window while it is shown, else null.
plat::ui::FormWindow* ShownFront();
// A top-level window of that object name is shown.
bool Shown(const char* objectName);

}  // namespace operface::testing
