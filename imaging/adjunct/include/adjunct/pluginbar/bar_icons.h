#pragma once
// The library's own icons (the error, mail and printer icons of the
// sending places, the dust box, the print states and the scroll arrows) and
// the icons each sending place gets from its program.  Icons are handles of
// the UI layer's icon table; none is made in a program without a window
// system.
#include <plat/ui/icons.h>

#include <QImage>

#include <cstdint>
#include <string>

#include <adjunct/pluginbar/plugin_list.h>

namespace adjunct::pluginbar {

enum class LibraryIcon { PluginErr, Mapi, PrintedPrn, EmptyDust, FullDust, WaitPrn, StartPrn, PrintingPrn, LScroll, RScroll };

struct LibraryIcons {
  HICON pluginErr16 = 0, pluginErr32 = 0;
  HICON mapi16 = 0, mapi32 = 0;
  HICON printed16 = 0, printed32 = 0;
  HICON emptyDust = 0, fullDust = 0;
  HICON waitPrn = 0, startPrn = 0, printingPrn = 0;
  HICON leftScroll = 0, rightScroll = 0;
};

// The picture of one of the library's icons at a size, drawn in 16 colours.
QImage libraryIconImage(LibraryIcon icon, int size);
// What the library's start loads: the error, mail and printer icons.
void loadStartIcons(LibraryIcons& icons);
// What the bar loads at its creation, where still missing.
void loadBarIcons(LibraryIcons& icons);
void freeLibraryIcons(LibraryIcons& icons);
// The print-state icon: 0 waiting (and any value above 3), 1, 2, 3.
HICON printStatusIcon(const LibraryIcons& icons, uint8_t status);

// Gives a record its icons: kept while its program stays that of
// `previous` and it had its own; else the shared ones of its type or its
// program's, with the error icons (and no icons of its own) when either is
// missing.  Icons of `previous` that are not kept are freed.
void giveRecordIcons(PluginApplication& rec, const PluginApplication& previous, const LibraryIcons& icons,
                     bool mapiBound);
// Frees a record's own icons (never the shared ones) and forgets them.
void freeRecordIcons(PluginApplication& rec);

}  // namespace adjunct::pluginbar
