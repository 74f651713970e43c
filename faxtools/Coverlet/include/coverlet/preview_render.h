#pragma once
// The designer's preview renderers: a stored cover sheet drawn with its
// fixed content and the sender's fields ("TEST4.BMP"), and one recipient's
// fields added to that picture ("TEST5.BMP"), as 1-bit bitmap files.  The
// drawing goes to any drawing context, so that a screen bitmap and a
// printed page come from the same calls.
#include <coverlet/psf_lookup.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <plat/gfx/dc.h>
#include <plat/gfx/surface.h>

namespace plat::db {
class Database;
}

namespace coverlet {

inline constexpr const char* kSheetBitmap = "TEST4.BMP";
inline constexpr const char* kFieldBitmap = "TEST5.BMP";
inline constexpr const char* kRenderFailed = "False";

struct PreviewSetting {
  std::string commonFolder;   // the sheets: a sheet is named by its plain file name
  std::string programFolder;  // cmtfile.txt, and pictures named without a folder
  std::string databasePath;   // the fax database
  std::string workFolder;     // where the two bitmap files are written
  std::chrono::year_month_day today{};
  double dpi = 96;  // the screen's: font points to pixels
};

// The page of a sheet: the paper code (the first character of [Fileinfo]
// "Size", 1 B4 2048 dots wide, 0, 2 and 3 1728) and the height after it,
// rounded half to even.  None for a missing or malformed value, a paper
// code outside 0 to 3 or a height outside 1 to 32767.
std::optional<plat::gfx::Size> sheetPageSize(const PsfLookup& sheet);

// What the sheet drawing takes from outside the sheet file.
struct SheetContent {
  std::array<std::string, 11> sender;  // the sender field texts
  std::function<std::string(int16_t dateNo)> dateText;  // a date frame's text
  std::string comment;
  std::string programFolder;  // relative picture names
  double dpi = 96;
};

// Draws the sheet's rectangles, background, sender, date, free-text and
// comment frames, pictures and lines on `page` (one unit one dot).  False
// on a fault: a number outside 16 bits, a picture that exists but cannot
// be loaded, a drawing that fails.
bool drawSheet(plat::gfx::DeviceContext& page, const PsfLookup& sheet, const SheetContent& content);

// Draws the twelve recipient field frames with these texts.
bool drawRecipientFields(plat::gfx::DeviceContext& page, const PsfLookup& sheet,
                         const std::array<std::string, 12>& texts, double dpi);

// Writes a 1-bit page as a bitmap file of the published layout: colour 0
// black, 1 white, rows bottom-up padded to 4 bytes, fetched ten at a time
// through one ten-row buffer.  False when the file cannot be written whole
// (none is left then).
bool writeMonoBitmap(const std::string& path, const plat::gfx::Surface& page);

// The renderers.  `psfname` is a plain sheet name of the common folder
// (anything else fails); the result is the whole path of the bitmap file
// written in the work folder, or "False" on any fault.
std::string renderSheetBitmap(const PreviewSetting& setting, const std::string& psfname);
std::string renderFieldBitmap(const PreviewSetting& setting, const std::string& psfname, int16_t tourokuid);

}  // namespace coverlet
