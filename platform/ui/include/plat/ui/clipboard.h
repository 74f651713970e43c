#pragma once
// The clipboard with Win32's formats: a packed DIB (CF_DIB), file lists
// (CF_HDROP) and the program's own formats by name
// (RegisterClipboardFormat), put together in one go as OpenClipboard,
// EmptyClipboard, SetClipboardData and CloseClipboard do.  Other programs
// of the desktop see an image as image/png and image/bmp and files as
// text/uri-list; images and local files they offer are taken the same way.
// Calls on the Qt application's thread.
#include <plat/export.h>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;

namespace plat::ui::clipboard {

struct Content {
  std::vector<uint8_t> dib = {};              // a packed DIB; empty for none
  std::vector<std::string> files = {};        // local paths
  std::string text = {};                      // UTF-8 text; empty for none
  std::map<std::string, std::vector<uint8_t>> own = {};  // the program's formats by name
};

// Replaces what the clipboard holds; false, changing nothing, for a DIB
// that is none or a process without a clipboard.
PLAT_EXPORT bool set(const Content& content);
PLAT_EXPORT bool setDib(std::span<const uint8_t> dib);
PLAT_EXPORT void clear();
// Puts data of the caller's own making (delayed rendering, say) on the
// clipboard, which owns it from then on; false without a clipboard.
PLAT_EXPORT bool setData(QMimeData* data);
// Whether the clipboard still holds `data`, put there by this process:
// false once another program (or another call here) replaced it.
PLAT_EXPORT bool holds(const QMimeData* data);

// The clipboard's image as a packed DIB: the DIB a suite program put, else
// an image another program offers; nothing without one.
PLAT_EXPORT std::optional<std::vector<uint8_t>> dib();
PLAT_EXPORT bool hasImage();
// The local files of the clipboard's file list (other URLs are left out).
PLAT_EXPORT std::vector<std::string> files();
PLAT_EXPORT std::string text();
// A format of the program's own; nothing when the clipboard lacks it.
PLAT_EXPORT std::optional<std::vector<uint8_t>> data(std::string_view format);
PLAT_EXPORT bool has(std::string_view format);

// The media type a format of the program's own is offered under.
PLAT_EXPORT std::string mimeTypeOf(std::string_view format);

}  // namespace plat::ui::clipboard
