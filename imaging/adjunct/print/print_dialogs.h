#pragma once
// The print setup dialog's preview pictures, drawn at run time by the
// sheet layout, and the dialog's current picture for tests.
#include <QImage>

#include <cstdint>
#include <string>

class QWidget;

namespace adjunct::print {

// "IDB_PRN" + pages a sheet + "UP" + "H"/"V" + "L"/"C"/"R" + "T"/"C"/"B" + "F"/"S".
std::string previewName(uint8_t nUp, bool landscape, uint8_t horizontal, uint8_t vertical, uint8_t size);
// The picture of a sheet (126 x 89 landscape, 89 x 126 portrait) with its
// pages placed.
QImage drawPreview(uint8_t nUp, bool landscape, uint8_t position, uint8_t size);
// The picture name an open setup dialog shows ("" for another widget).
std::string currentPreviewName(QWidget* dialog);

}  // namespace adjunct::print
