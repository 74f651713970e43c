#include "panel_clicks.h"

#include <scanner/operface.h>

#include <plat/path.h>
#include <plat/ui/form_window.h>
#include <plat/ui/script.h>
#include <plat/ui/testing.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTest>

namespace operface::testing {

namespace {

constexpr int kImageType = 5632, kResolution = 5633, kScan = 20, kPreview = 21;

}  // namespace

plat::ui::FormWindow* ShownFront() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == "cSCNFront") return static_cast<plat::ui::FormWindow*>(w);
  return nullptr;
}

bool Shown(const char* objectName) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == objectName) return true;
  return false;
}

// The host's panel, loaded again by name: its exports read its state.
PanelClicks::PanelClicks(int typeEntry, int resolutionEntry, QString shotFolder, QPoint from, QPoint to)
    : typeEntry_(typeEntry),
      resolutionEntry_(resolutionEntry),
      shotFolder_(std::move(shotFolder)),
      from_(from),
      to_(to),
      panel_(plat::Library::load(plat::path::programFolder() + "/Operface.so")) {}

scanner::E_ManInfo PanelClicks::parameters() const {
  scanner::E_ManInfo m{};
  if (const auto get = reinterpret_cast<scanner::OperfaceGetParameterFn>(panel_.symbol("OperfaceGetParameter")))
    get(&m);
  return m;
}

void PanelClicks::step() {
  plat::ui::FormWindow* front = ShownFront();
  if (!front || Shown("cSCNexec") || done()) return;
  auto* para = front->findChild<plat::ui::FormWindow*>("cSCNpara");
  QWidget* view = front->findChild<QWidget*>("cSCNpimg");
  if (!para || !view) return;
  plat::ui::script::DialogDriver d(para);
  switch (step_) {
    case 0:
      d.choose(kImageType, typeEntry_);
      d.choose(kResolution, resolutionEntry_);
      d.click(kPreview);
      step_ = 1;
      break;
    case 1: {
      // The preview of the chosen type has come.
      const scanner::E_ManInfo now = parameters();
      if (now.Prescan.PreviewBits == 0 || now.Last.TypeIndex != typeEntry_) return;
      QTest::mousePress(view, Qt::LeftButton, {}, from_);
      for (const QPoint at : {from_ + QPoint(5, 5), to_}) {
        QMouseEvent e(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(view, &e);
      }
      QTest::mouseRelease(view, Qt::LeftButton, {}, to_);
      chosen_ = parameters();
      preview_ = plat::ui::renderWidget(*view);
      if (!shotFolder_.isEmpty()) {
        QDir().mkpath(shotFolder_);
        plat::ui::renderWidget(*front).save(shotFolder_ + "/operface_host_preview.png");
      }
      d.click(kScan);
      step_ = 2;
      break;
    }
    default: break;
  }
}

}  // namespace operface::testing
