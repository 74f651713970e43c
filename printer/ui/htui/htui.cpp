// Stand-in halftone dialogs: spin boxes for the values a monochrome device
// uses (contrast, brightness, reference black and white; the device's
// pattern size and dots per inch), OK and Cancel.
#include "htui.h"

#include <plat/ui/modal_run.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

namespace {

QString htuiTitle(const char16_t* t) {
  QString s;
  if (t)
    while (*t) s += QChar(*t++);
  return s;
}

QSpinBox* htuiSpin(QDialog* d, QFormLayout* f, const char* name, int lo, int hi, int value) {
  auto* s = new QSpinBox(d);
  s->setObjectName(name);
  s->setRange(lo, hi);
  s->setValue(value);
  f->addRow(name, s);
  return s;
}

bool htuiRun(QDialog& d, QFormLayout* f, bool editable) {
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
  box->button(QDialogButtonBox::Ok)->setEnabled(editable);
  f->addRow(box);
  QObject::connect(box, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  // Wide enough for its title beside the frame's icon and buttons.
  d.setMinimumWidth(d.fontMetrics().horizontalAdvance(d.windowTitle()) + 8 * d.fontMetrics().averageCharWidth() + 96);
  return plat::ui::runModal(d) == QDialog::Accepted;
}

}  // namespace

NV_ENTRY int32_t HTUI_ColorAdjustmentW(const char16_t* callerTitle, void*, const char16_t*,
                                       rqtn::ColorAdjustment* adjustment, uint32_t, uint32_t updatePermitted) {
  return plat::guardedEntry<int32_t>(-1, [&]() -> int32_t {
    if (adjustment == nullptr) return -1;
    QDialog d;
    d.setObjectName("HTUIColorAdjustment");
    d.setWindowTitle(htuiTitle(callerTitle));
    auto* f = new QFormLayout(&d);
    auto* contrast = htuiSpin(&d, f, "Contrast", -100, 100, adjustment->caContrast);
    auto* bright = htuiSpin(&d, f, "Brightness", -100, 100, adjustment->caBrightness);
    auto* black = htuiSpin(&d, f, "ReferenceBlack", 0, 4000, adjustment->caReferenceBlack);
    auto* white = htuiSpin(&d, f, "ReferenceWhite", 6000, 10000, adjustment->caReferenceWhite);
    if (!htuiRun(d, f, updatePermitted != 0)) return 0;
    adjustment->caContrast = int16_t(contrast->value());
    adjustment->caBrightness = int16_t(bright->value());
    adjustment->caReferenceBlack = uint16_t(black->value());
    adjustment->caReferenceWhite = uint16_t(white->value());
    return 1;
  });
}

NV_ENTRY int32_t HTUI_DeviceColorAdjustmentW(const char16_t* deviceName, DEVHTADJDATA* data) {
  return plat::guardedEntry<int32_t>(-1, [&]() -> int32_t {
    if (data == nullptr || data->pAdjHTInfo == nullptr) return -1;
    QDialog d;
    d.setObjectName("HTUIDeviceColorAdjustment");
    d.setWindowTitle(htuiTitle(deviceName));
    auto* f = new QFormLayout(&d);
    rqtn::DevHtInfo& info = *data->pAdjHTInfo;
    auto* pattern = htuiSpin(&d, f, "PatternSize", 0, 64, int(info.htPatternSize));
    auto* dpi = htuiSpin(&d, f, "DevicePelsDpi", 0, 2400, int(info.devPelsDpi));
    if (!htuiRun(d, f, true)) return 0;
    info.htPatternSize = uint32_t(pattern->value());
    info.devPelsDpi = uint32_t(dpi->value());
    return 1;
  });
}
