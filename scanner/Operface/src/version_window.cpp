// The version window "cSCNinfo": the panel caption, the driver's version,
// the copyright and the connected device, with the icon and a ridge line.
#include "front.h"
#include "icon.h"
#include "texts.h"

#include <plat/gfx/dc.h>
#include <plat/gfx/surface.h>
#include <plat/ui/beep.h>
#include <plat/ui/form_window.h>

#include <QIcon>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace operface {

namespace {

struct VersionTexts {
  std::string caption, version, information, copyright, device;
  int L = 0;
};

VersionTexts texts() {
  const Panel& p = panel();
  const PanelConfig& c = p.config;
  VersionTexts t;
  t.caption = p.captionText();
  char number[32];
  std::snprintf(number, sizeof number, "%d.%02d", p.setup.MajorVersion, p.setup.MinorVersion);
  t.version = c.Version + " " + number;
  t.information = c.Information;
  t.copyright = c.Copyright;
  t.device = c.ConnectedDevice + " : " + field(p.table.DeviceText2, sizeof p.table.DeviceText2) + " (Ver " +
             field(p.table.DeviceText3, sizeof p.table.DeviceText3) + ")";
  t.L = std::max({std::max(64, chars(t.caption)), chars(t.version) + chars(t.information) + 2, chars(t.copyright),
                  chars(t.device)}) +
        4;
  return t;
}

void describe(Front& f, const VersionTexts& t) {
  PanelWindowRecord* r = f.records.find(kVersionId);
  if (!r) return;
  const Units u = f.units;
  const PanelConfig& c = panel().config;
  r->style = style::Popup | style::Caption | style::SysMenu;
  r->className = "cSCNinfo";
  r->caption = c.VersionCaption1.empty() ? t.caption + " " + c.VersionCaption2 : c.VersionCaption1 + " " + t.caption;
  r->x = static_cast<int16_t>(20 * u.cw);
  r->y = static_cast<int16_t>(5 * u.ch);
  r->width = static_cast<int16_t>((t.L + 14) * u.cw);
  r->height = static_cast<int16_t>(9.5 * u.ch);
  const auto i16 = [](int v) { return static_cast<int16_t>(v); };
  const auto line = [&](uint16_t id, const std::string& text, int x, int y, int width = 0) {
    return PanelControlRecord{id,
                              cls::Static,
                              style::SS_LEFTNOWORDWRAP | style::SS_CENTERIMAGE,
                              text,
                              i16(x),
                              i16(y),
                              i16(width ? width : (chars(text) + 8) * u.cw),
                              i16(u.ch)};
  };
  const int okChars = chars(c.OKButton);
  const int b = okChars + 2 > 10 ? (okChars + 4) * u.cw : 10 * u.cw;
  r->controls = {
      line(kLineId, t.caption, 10 * u.cw, u.ch),
      // The version ends where the information beside it begins.
      line(5121, t.version, 10 * u.cw, u.rh + u.ch, (chars(t.version) + 2) * u.cw),
      line(5122, t.information, (chars(t.version) + 12) * u.cw, u.rh + u.ch),
      line(5123, t.copyright, 10 * u.cw, 2 * u.rh + u.ch),
      line(5124, t.device, 10 * u.cw, 3 * u.rh + u.ch),
      {kOkId, cls::Button, style::TabStop | style::BS_DEFPUSHBUTTON, c.OKButton, i16((t.L + 10) * u.cw - b),
       i16(5 * u.rh + u.ch), i16(b), i16(u.ch + u.ch / 4)},
  };
}

void paintVersion(const Units& u, int L, plat::gfx::DeviceContext& dc) {
  const QImage icon = PanelIconImage();
  for (int y = 0; y < icon.height(); ++y)
    for (int x = 0; x < icon.width(); ++x) {
      const QRgb px = icon.pixel(x, y);
      if (qAlpha(px) > 127)
        dc.surface().setPixel(2 * u.cw + x, u.ch + y, {uint8_t(qRed(px)), uint8_t(qGreen(px)), uint8_t(qBlue(px))});
    }
  const int y = u.ch + u.ch / 2 + 4 * u.rh;
  LineFrame(dc, 3 * u.cw, y, (L + 12) * u.cw, y, 2);
}

}  // namespace

void OpenVersion(Front& f) {
  if (f.records.window(kVersionId)) {
    plat::ui::messageBeep();
    return;
  }
  const VersionTexts t = texts();
  describe(f, t);
  plat::ui::FormWindow* w = f.records.create(kVersionId, f.window);
  if (!w) return;
  w->setWindowIcon(QIcon(QPixmap::fromImage(PanelIconImage())));
  f.records.createControls(kVersionId);
  const Units u = f.units;
  const int L = t.L;
  w->onPaint([u, L](plat::gfx::DeviceContext& dc) { paintVersion(u, L, dc); });
  Front* owner = &f;
  const auto close = [owner] { owner->records.destroy(kVersionId); };
  w->onClose(close);
  w->onClicked(kOkId, close);
  w->onClicked(plat::ui::IDCANCEL, close);
  w->onClicked(plat::ui::IDOK, [w, close] {
    if (w->focusWidget() == w->GetDlgItem(kOkId)) close();
  });
  w->show();
  w->activateWindow();
  if (QWidget* ok = w->GetDlgItem(kOkId)) ok->setFocus(Qt::OtherFocusReason);
}

}  // namespace operface
