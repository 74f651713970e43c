#pragma once
// The pictures drawn at build time into "paperdesk_art" in the program
// folder.
#include <QIcon>
#include <QPixmap>

namespace paperdesk {

// Starts reading the start's pictures (the logo, the tool bar's strip) on a
// thread, so that the splash and the frame find them read; the next
// logoPicture and toolBarStrip take them, later ones read the files again.
void readStartPicturesAhead();

// "IDB_LOGO" (256 x 96) with its light grey (204, 204, 204) transparent;
// an empty picture of that size when the file is missing.
QPixmap logoPicture();
// Icon 128, the program icon.
QIcon programIcon();
// The tool bar's button images, 16 x 15 each, side by side.
QPixmap toolBarStrip();

}  // namespace paperdesk
