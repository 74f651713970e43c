#pragma once
// The library's open and save dialogs and the write option step, as Qt
// widgets on the platform ui module.  Every text comes from Scribe.cfg.
#include <scribe/frame.h>

#include <scribe/records.h>

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace scribe {

// One entry of a dialog's format list: code, name, extension and, for the
// open dialog, the sub-extension that also matches.
struct DialogFormat {
  uint8_t code = 0;
  std::string name;
  std::string extension;
  std::string subExtension;
};

// The open dialog's list (the all-formats entry first when offered).
std::vector<DialogFormat> openFormatList(const ScribeConfig& c);
// The save dialog's list for the pages to save.
std::vector<DialogFormat> saveFormatList(const ScribeConfig& c, const ScribeOpenParam* pages, uint32_t count);
// "name|patterns|...|" with the closing bar; `allByExtensions` lists the
// formats' extensions in the all-formats entry in place of "*.*".
std::string filterText(const std::vector<DialogFormat>& list, bool withSubExtensions, bool allByExtensions);

// The window that owns the library's dialogs: the widget behind `hwnd`
// when it names a window of this process, else the one given to
// ScribeInit; null for none.
QWidget* dialogOwner(const Frame& f, uint32_t hwnd);
// True when a Qt application runs in the process, so dialogs can be shown.
bool dialogsAvailable();

int8_t selectOpenName(Frame& f, ScribeOpenDlgParam& request, ScribeOpenParam* files);
int8_t selectSaveName(Frame& f, ScribeSaveDlgParam& request, ScribeOpenParam* pages);

// The results of the option step.
inline constexpr int kOptionOk = 1;
inline constexpr int kOptionCancel = 2;

// The write settings of a save in `format`: shows an option dialog where
// the user has a choice.  1 OK, 2 Cancel, -1 for a format outside 1-9.
int fioSelectWriteOption(Frame& f, uint32_t count, const ScribeOpenParam* pages, uint8_t format, uint8_t& compression,
                         uint8_t& quality, uint8_t& annoMode, uint8_t& pageFileMode);

// The option dialogs, given the current setting, quality and allowed
// mask; on OK they leave the user's choice in `setting` and `quality`.
// The result is 1 (OK) or 2 (Cancel).
int runBitmapOptions(Frame& f, uint8_t& setting);
int runTiffOptions(Frame& f, uint8_t& setting, uint8_t& quality, uint32_t allowed);
int runTiffFxOptions(Frame& f, uint8_t& setting);
int runJpegOptions(Frame& f, uint8_t& quality);
int runPdfOptions(Frame& f, uint8_t& setting, uint8_t& quality);

}  // namespace scribe
