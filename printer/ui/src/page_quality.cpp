// The Quality page: resolution and the halftone colour adjustment.
#include <plat/library.h>
#include <plat/ui/message_box.h>

#include <QLabel>

#include <cerrno>
#include <cstdio>
#include <string>

#include "../htui/htui.h"
#include "qtxrzmui_internal.h"

namespace qtxui {

namespace {

// The page's controls that are never shown, hidden and disabled from the start.
constexpr uint32_t kNeverShown = ws::Hidden | ws::Disabled;

// The page in dialog units: the resolution group with its picture, the
// colour adjustment button and the memory card note below it.
const plat::ui::DialogTemplate& qualityTemplate() {
  // The template is built once, on the first call, and the same object is handed out afterwards.
  static const plat::ui::DialogTemplate t = [] {
    plat::ui::DialogTemplate page{{"Quality", 264, 234}, {}};
    addChoiceGroup(page.items, {1228, "Resolution", 7, 7, 1229, {{1230, "600dpi(&6)"}, {1231, "300dpi(&3)"}}});
    page.items.insert(page.items.end(), {
                                            {Ctl::Picture, 1435, "", {135, 7, 122, 52}},
                                            {Ctl::PushButton, 1245, "&Halftone Color Adjustment...", {7, 68, 130, 14},
                                             ws::Group | ws::TabStop},
                                            {Ctl::LText, 1501, "", {7, 92, 250, 24}},
                                            {Ctl::PushButton, 1140, "Restore &Default", {187, 213, 70, 14}, ws::TabStop},
                                        });
    // Ids 1224 to 1227 and 1232 to 1244 become 17 blank labels on the same rectangle; 1228 to 1231
    // are skipped because the resolution group above already uses them.
    for (int id = 1224; id <= 1244; ++id)
      if (id < 1228 || id > 1231) page.items.push_back({Ctl::LText, id, "", {7, 120, 10, 8}, kNeverShown});
    return page;
  }();
  return t;
}

// resolution_ holds the choice as an index, 0 for 600 dpi and 1 for 300 dpi. Clicks change the
// index and the display, and the devmode gets the value in onApply.
class CQuality : public QtxPage {
 public:
  CQuality(PropPageContext* ctx, int resourceId) : QtxPage(ctx, resourceId, qualityTemplate()) {
    setIcon(1229, 1055);
    setIcon(1435, 1036);
    onClick(1230, [this] { setResolution(0); });
    onClick(1231, [this] { setResolution(1); });
    onClick(1245, [this] { colourAdjustment(); });
    onClick(1140, [this] { restoreDefault(); });
  }

 protected:
  void onInitDialog() override {
    PropPageContext& c = *ctx_;
    QTX_LOG_UIDATA("OnInitDialog処理開始時のUIDATA", c.uiData);
    relabel({1228, 1230, 1231, 1245, 1140});
    const BPDIMAGE* bpd = c.uiData->bpd;
    // The layout stores the INI name as an offset, negative when there is none, so the sign is
    // tested before the cast to unsigned.
    const char* uiIni = bpd && bpd->layout().uiIniFile >= 0 ? bpd->string(uint32_t(bpd->layout().uiIniFile)) : nullptr;
    if (uiIni && *uiIni) {
      // GetUiString takes the INI name in the buffer it also answers in and clears 80 bytes of it,
      // so the buffer must not be smaller. It strips the leading backslash again.
      char buf[80] = "\\";
      CopyString(buf + 1, uiIni, sizeof buf - 1);
      GetUiString(1501, buf, reinterpret_cast<const NvUiDataHead*>(c.uiData));
      setText(1501, QString::fromUtf8(buf));
    } else {
      ShowDlgItem(1501, false);
    }
    // Only exactly 300 selects the second button; another value, say 1200, shows as 600 dpi.
    resolution_ = c.work.priv.resolution == 300 ? 1 : 0;
    c.qualityInitDone = true;
    showValues();
    // Disabling comes last, so a user without update permission still sees the current values.
    if (c.uiData->updatePermission == 0) disableAll();
  }

  bool onApply() override {
    // The button is read here, not resolution_; showValues keeps the two in step.
    ctx_->uiData->devmode.priv.resolution = checked(1230) ? 600 : 300;
    commonOk(true, ctx_->firstPageHandle);
    QTX_LOG_UIDATA("OnOK処理ConvertDevmodeOut後のUIDATA", ctx_->uiData);
    return true;
  }

 private:
  void setResolution(int r) {
    resolution_ = r;
    showValues();
    setModified();
  }
  void showValues() {
    setChecked(1230, resolution_ == 0);
    setChecked(1231, resolution_ == 1);
    setIcon(1229, resolution_ == 1 ? 1056 : 1055);
  }

  void colourAdjustment() {
    if (!loadHalftone(htui_)) {
      QTX_LOG("Error Load Library OnButtonHalffull");
      return;
    }
    using Adjust = int32_t (*)(const char16_t*, void*, const char16_t*, rqtn::ColorAdjustment*, uint32_t, uint32_t);
    // The function is found by name at run time, so Adjust must be kept matching the library's
    // export by hand.
    auto f = htui_.function<Adjust>("HTUI_ColorAdjustmentW");
    if (f == nullptr) return;
    // The library gets the devmode's own structure, so what it writes there does not wait for
    // onApply.
    f(ctx_->printerNameW, nullptr, nullptr, &ctx_->uiData->devmode.priv.colorAdjustment, 1, 1);
    QTX_LOG("PASS ColorAdjustment Dialog");
  }

  void restoreDefault() {
    // The default resolution stays in resolution_ until onApply, while the colour values below go
    // into the devmode at once.
    resolution_ = printerDefault(*ctx_).priv.resolution == 300 ? 1 : 0;
    rqtn::ColorAdjustment& ca = ctx_->uiData->devmode.priv.colorAdjustment;
    ca = rqtn::ColorAdjustment{};
    // As in the Win32 COLORADJUSTMENT structure, caSize is the size in bytes and a gamma of 10000
    // means no correction.
    ca.caSize = 24;
    ca.caRedGamma = ca.caGreenGamma = ca.caBlueGamma = 10000;
    ca.caReferenceWhite = 10000;
    showValues();
    setModified();
  }

  int resolution_ = 0;
  plat::Library htui_;
};

}  // namespace

QtxPage* makeQualityPage(PropPageContext* ctx, int resourceId) { return new CQuality(ctx, resourceId); }

}  // namespace qtxui
