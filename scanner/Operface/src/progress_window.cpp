// The progress window "cSCNexec": the message of the scan state, the bar of
// the percentage and the Cancel button, which only sets the cancel flag.
#include "front.h"
#include "icon.h"

#include <plat/gfx/dc.h>
#include <plat/ui/form_window.h>

#include <QIcon>
#include <QPushButton>

#include <cmath>

namespace operface {

namespace {

// Shows, updates and takes down the progress window, all through ProgressMessage. The first call
// with a zero wParam runs open, which fills the record, creates the window and disables the panel;
// later ones renew the message and repaint. A nonzero wParam enables the panel again and destroys
// the window. Progress, scan state and cancel flag are shared through panel(), and paintBar reads
// the percentage anew at each paint.
constexpr int kZeroLabelId = 5121, kHundredLabelId = 5122;

void describe(Front& f) {
  PanelWindowRecord* r = f.records.find(kProgressId);
  if (!r) return;
  const Units u = f.units;
  const PanelConfig& c = panel().config;
  r->style = style::Popup | style::Caption | style::SysMenu;
  r->className = "cSCNexec";
  r->caption = c.ScanCaption + " " + panel().captionText();
  r->x = static_cast<int16_t>(20 * u.cw);
  r->y = static_cast<int16_t>(10 * u.ch);
  r->width = static_cast<int16_t>(60 * u.cw);
  r->height = static_cast<int16_t>(8.5 * u.ch);
  // Ten characters at least: "Cancel" gives 6 + 4 = 10, so 80 px at a cw of 8, and the button
  // starts at (480 - 80) / 2 = 200.
  const int b = std::max<int>(10, int(c.CancelButton.size()) + 4) * u.cw;
  const auto i16 = [](double v) { return static_cast<int16_t>(v); };
  r->controls = {
      {kLineId, cls::Static, style::SS_CENTER | style::SS_CENTERIMAGE, "", i16(10 * u.cw), i16(u.ch), i16(40 * u.cw),
       i16(u.ch)},
      {kZeroLabelId, cls::Static, 0, "0%", i16(2 * u.cw), i16(u.rh + u.ch), i16(3 * u.cw), i16(u.ch)},
      {kHundredLabelId, cls::Static, 0, "100%", i16(52 * u.cw), i16(u.rh + u.ch), i16(5 * u.cw), i16(u.ch)},
      {kCancelId, cls::Button, style::TabStop, c.CancelButton, i16(std::lround((60.0 * u.cw - b) / 2)), i16(6 * u.ch),
       i16(b), i16(u.ch + u.ch / 4)},
  };
}

int halfCh(const Units& u) { return static_cast<int>(std::lround(u.ch / 2.0)); }

void paintBar(const Units& u, plat::gfx::DeviceContext& dc) {
  const int x = 2 * u.cw + 1;
  const int top = halfCh(u) + 3 * u.ch + 4, bottom = 2 * halfCh(u) + 4 * u.ch + 2;
  const int full = 55 * u.cw - 1;
  // Read once, so that both rectangles meet at the same x. With cw 8, full is 439 and 50 percent
  // gives 219; 100 gives exactly full.
  const int black = full * panel().progress.load() / 100;
  dc.fillRect({x, top, x + black, bottom + 1}, plat::gfx::Brush::solid({0, 0, 0}));
  dc.fillRect({x + black, top, x + full, bottom + 1}, plat::gfx::Brush::solid({255, 255, 255}));
  LineFrame(dc, 2 * u.cw, halfCh(u) + 3 * u.ch + 3, 57 * u.cw, 2 * halfCh(u) + 4 * u.ch + 3, 1);
}

void setCancel() { panel().cancel = 1; }

void open(Front& f) {
  describe(f);
  plat::ui::FormWindow* w = f.records.create(kProgressId, f.window);
  if (!w) return;
  w->setWindowIcon(QIcon(QPixmap::fromImage(PanelIconImage())));
  // Comes after the null check: a failed creation must not leave the panel disabled with no window
  // to end that state.
  EnablePanel(f, false);
  f.records.createControls(kProgressId);
  w->onPaint([&f](plat::gfx::DeviceContext& dc) { paintBar(f.units, dc); });
  w->onClose(setCancel);
  w->onClicked(kCancelId, setCancel);
  w->onClicked(plat::ui::IDCANCEL, setCancel);
  // Enter cancels just when the Cancel button has the focus, which open gives it at the end.
  w->onClicked(plat::ui::IDOK, [w] {
    if (w->focusWidget() == w->GetDlgItem(kCancelId)) setCancel();
  });
  w->show();
  w->activateWindow();
  if (QWidget* cancel = w->GetDlgItem(kCancelId)) cancel->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void ProgressMessage(Front& f, uint64_t wParam) {
  plat::ui::FormWindow* w = f.records.window(kProgressId);
  if (wParam != 0) {
    if (!w) return;
    EnablePanel(f, true);
    f.records.destroy(kProgressId);
    return;
  }
  if (!w) {
    open(f);
    // open returns nothing, so a second lookup tells whether the window was made.
    w = f.records.window(kProgressId);
    if (!w) return;
  }
  const PanelConfig& c = panel().config;
  const uint8_t state = panel().scanState;
  w->SetDlgItemText(kLineId, state == kScanning ? c.ScanMessage : state == kInterrupted ? c.StopMessage : "");
  // Painted at once: the host may hold this thread (the finished state
  // stays for a second) before the event loop runs again.
  w->repaint();
}

}  // namespace operface
