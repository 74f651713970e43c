#pragma once
// The hand-off of an attachment to the gateway printer: the section
// "Appinfo" of "Handoff.ini" tells the printer's backend which TIFF file to
// write; the client sets its keys for one print, under the mutex
// "TELVORAMUTEX", and puts them back afterwards.  Also the viewing of an
// attachment and the double-click rule of the send page's attachment list.
#include <plat/message.h>

#include <cstdint>
#include <functional>
#include <string>

namespace telvora {

inline constexpr const char* kHandoffFileName = "Handoff.ini";
// Beside it, the keys as they were before the hand-off that is running.
inline constexpr const char* kHandoffSavedFileName = "Handoff.sav";
inline constexpr const char* kHandoffSection = "Appinfo";
inline constexpr const char* kKeyTiffDir = "TIFF-DIR";
inline constexpr const char* kKeyTiffName = "TIFF-NAME";
inline constexpr const char* kKeySelectMenu = "SELECT-MENU";
inline constexpr const char* kKeyFileType = "FILE-TYPE";
inline constexpr const char* kKeyProgName = "PROG-NAME";
inline constexpr const char* kKeyTiffViewer = "TIFF-VIEWER";
inline constexpr const char* kCompanionProgram = "Vorndo.exe";
inline constexpr const char* kTempPrefix = "TLVX";
// The general failure code of a hand-off whose TIFF cannot be opened.
inline constexpr int32_t kRenderFailed = static_cast<int32_t>(0x80004005u);
inline constexpr const char* kCannotView = "Not able to view attachment: ";

// The hand-off file: the printer driver folder's version folder "2" for the
// hand-off itself and for the clean-up of rendered files, the driver folder
// itself for the TIFF viewer's setting.
std::string HandoffIniPath(bool versionFolder = true);

// At a session's start: puts back the keys (and removes the TIFF file) of a
// hand-off whose client was killed while the attachment printed, so that a
// job printed straight to the gateway printer does not write into that
// file; removes the rendered files of sends killed before their mail went.
// False, and nothing touched, while another session's hand-off runs.
bool PutBackInterruptedHandoff();

// A folder value of the file as a native path, one trailing separator cut.
std::string HandoffFolder(const std::string& value);

// Prints `document` so that its pages land as a TIFF at `tiffPath`.
using PrintFunction =
    std::function<void(plat::message::HWND owner, const std::string& document, const std::string& tiffPath)>;

// True for ".tif" and ".tiff" (from the last "."), in any case.
bool IsTiffName(const std::string& path);

// Turns an attachment into a TIFF: a TIFF passes through untouched;
// anything else is printed by `print` (the gateway printer when empty) to a
// new "TLVX....tif" file in TIFF-DIR while the keys name it.  0 when a
// usable TIFF stands at `tiffPath`, kRenderFailed otherwise.
int32_t ConvertAttachmentToTiff(plat::message::HWND owner, const std::string& attachment, std::string& tiffPath,
                                const PrintFunction& print = {});

// Opens an attachment: a TIFF with TIFF-VIEWER, anything else with the
// shell's "open" (`open` stands in for it in tests; empty: the platform's).
void ViewAttachment(plat::message::HWND owner, const std::string& path,
                    const std::function<bool(const std::string&)>& open = {});

// The attachment list's double click: two left presses less than 300 ms
// apart.  Times are milliseconds of any steady clock.
class AttachmentClickTimer {
 public:
  explicit AttachmentClickTimer(int64_t createdAt) : last_(createdAt) {}
  // Records a press; true when it completes a double click.
  bool Press(int64_t at) {
    const bool twice = at - last_ < 300;
    last_ = at;
    return twice;
  }

 private:
  int64_t last_;
};

}  // namespace telvora
