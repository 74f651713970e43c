#pragma once
// The cover-sheet file (".psf"): an INI text that stores one cover-sheet
// layout.  The designer writes it, the designer, the preview and the fax
// sender's cover-page renderer read it.  Every position and size is in sheet
// units: one canvas pixel of the designer at display factor 1, one dot of the
// 200-dpi cover page; the origin is the page's top left corner.
//
// Names are looked up without regard to case by every reader.  Keys of item
// i carry i in decimal right behind the key word ("TOP0", "TOP11"); a line of
// a free-text frame carries the frame's index and then the line's
// ("TEXT112": line 12 of frame 1), so free-text frames are limited to ten.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace coverlet {

// ---- Names -----------------------------------------------------------------

// The section and key names under their label numbers (the designer's label
// file and the string library both serve them as 300 + n): 401 to 428 and
// 601 to 608.  Empty for any other number.
std::string_view psfName(int label);

// The names as the code uses them.
namespace psf {
inline constexpr std::string_view kFileInfo = "FILEINFO";
inline constexpr std::string_view kBackground = "tifffile";
inline constexpr std::string_view kSize = "Size";
inline constexpr std::string_view kObjCount = "OBJCOUNT";
inline constexpr std::string_view kDateCount = "Dateselct";
inline constexpr std::string_view kFreeCount = "Freeselct";
inline constexpr std::string_view kImageCount = "Imagect";
inline constexpr std::string_view kLineCount = "Linect";
inline constexpr std::string_view kShapeCount = "Shapect";
inline constexpr std::string_view kShape = "SHAPE";
}  // namespace psf

// ---- The layout ------------------------------------------------------------

enum class Paper : uint8_t { A4 = 0, B4 = 1, Letter = 2, Legal = 3 };

struct PageSize {
  int32_t width;
  int32_t height;
};
// The page the designer shows for a paper, and where it puts its page-end
// marker when the paper is chosen.
PageSize designerPage(Paper paper);

struct FrameFont {
  std::string name;
  float size = 10;  // points at display factor 1
  bool italic = false;
  bool bold = false;
  bool underline = false;
  bool strikeout = false;
  bool operator==(const FrameFont&) const = default;
};

// Alignment codes of a text frame.
inline constexpr int32_t kAlignLeft = 0;
inline constexpr int32_t kAlignCentre = 1;
inline constexpr int32_t kAlignRight = 2;

struct TextFrame {
  float top = 0;
  float left = 0;
  float width = 0;
  float height = 0;
  int32_t style = kAlignLeft;
  FrameFont font;
  bool operator==(const TextFrame&) const = default;
};

// The fixed texts and parts of a date format, as the database row gives
// them; all empty when the format number has no row.
struct DateParts {
  std::array<std::string, 4> separators;  // st1 .. st4
  std::array<std::string, 3> patterns;    // fmt1 .. fmt3
  std::string start;                      // era start "year/month/day", no padding
  bool operator==(const DateParts&) const = default;
};

struct DateFrame {
  TextFrame frame;
  int32_t dateNo = 0;
  DateParts parts;
  bool operator==(const DateFrame&) const = default;
};

struct FreeTextFrame {
  TextFrame frame;
  std::vector<std::string> lines;
  bool operator==(const FreeTextFrame&) const = default;
};

// Line and border styles.
enum LineStyle : int32_t {
  kLineNone = 0,
  kLineSolid = 1,
  kLineDash = 2,
  kLineDot = 3,
  kLineDashDot = 4,
  kLineDashDotDot = 5,
  kLineInsideSolid = 6,
};
// Only solid styles keep their width in the file; every other style is
// stored with width 1.
inline bool keepsWidth(int32_t style) { return style == kLineSolid || style == kLineInsideSolid; }

struct SheetLine {
  float sx = 0, ex = 0, sy = 0, ey = 0;
  float width = 1;
  int32_t style = kLineSolid;
  bool operator==(const SheetLine&) const = default;
};

struct ImageFrame {
  float top = 0, left = 0, width = 0, height = 0;
  std::string bitmap;  // path of the bitmap file, stretched to the frame
  bool operator==(const ImageFrame&) const = default;
};

// Outline codes of a rectangle and its fill.
inline constexpr int32_t kShapeRectangle = 0;
inline constexpr int32_t kShapeEllipse = 2;
inline constexpr int32_t kShapeRounded = 4;
inline constexpr int32_t kFillSolid = 0;
inline constexpr int32_t kFillNone = 1;

struct SheetShape {
  float top = 0, left = 0, height = 0, width = 0;
  int32_t style = kShapeRectangle;
  float borderWidth = 1;
  int32_t borderStyle = kLineSolid;
  int32_t fill = kFillNone;
  bool operator==(const SheetShape&) const = default;
};

inline constexpr int kSenderFields = 11;     // 0 name .. 10 country number
inline constexpr int kRecipientFields = 12;  // and 11 honorific
inline constexpr size_t kMaxDateFrames = 10;
inline constexpr size_t kMaxFreeTextFrames = 10;
inline constexpr size_t kMaxItems = 100;  // lines, image frames, rectangles added by hand
// The lines, image frames or rectangles of one kind that a file may carry:
// a sheet made elsewhere may hold more than the designer lets the user add,
// and it is loaded and written back whole, up to the designer's last element
// number (32767, the first being 100).
inline constexpr size_t kMaxFileItems = 32767 - 100 + 1;

struct CoverSheet {
  std::string background;  // full path of the background bitmap, or empty
  Paper paper = Paper::A4;
  float pageHeight = 2340;  // where the page ends, sheet units
  // Field frames by field number; a field is on the sheet at most once.
  std::array<std::optional<TextFrame>, kSenderFields> sender;
  std::array<std::optional<TextFrame>, kRecipientFields> recipient;
  std::vector<DateFrame> dates;
  std::vector<FreeTextFrame> freeTexts;
  std::optional<TextFrame> comment;  // the frames hold no text: the sender
  std::optional<TextFrame> subject;  // supplies it for each send
  std::vector<SheetLine> lines;
  std::vector<ImageFrame> images;
  std::vector<SheetShape> shapes;
  bool operator==(const CoverSheet&) const = default;
};

// ---- Values ----------------------------------------------------------------

// A canvas value in sheet units: (value + scroll) / zoom, in single
// precision as the designer computes it.  Sizes pass a scroll of 0.
inline float sheetUnits(float canvas, float scroll, float zoom) { return (canvas + scroll) / zoom; }

// The number text of the file: whole values without a point ("412", "-3"),
// others with at most 7 significant digits ("206.5"); never an exponent.
std::string formatNumber(float value);

// The lines of a free-text frame from its box's text: broken at every line
// break (CR LF, LF, or CR CR LF where the box wraps a line); an empty text
// has no lines, a text ending in a break has a last, empty line.
std::vector<std::string> freeTextLines(std::string_view boxText);

// ---- Writing ---------------------------------------------------------------

enum class WriteStatus {
  Ok,
  TooManyItems,   // more frames of a kind than the file form holds; nothing written
  CannotReplace,  // the old file is read-only, open elsewhere or not a file; it stays as it was
  CannotWrite,    // the new file could not be written; an old one stays as it was
};
const char* describe(WriteStatus status);

// The whole text of the file, sections and keys in writing order, CR LF line
// ends.  Each key is written once.
std::string formatCoverSheet(const CoverSheet& sheet);

// Writes the sheet to `path` (a native or a Windows path) as a whole: an old
// file is replaced in one step, so no key of it survives and a failed write
// leaves it untouched.
WriteStatus writeCoverSheet(const std::string& path, const CoverSheet& sheet);

// ---- Reading ---------------------------------------------------------------

enum class ReadStatus {
  Ok,
  NotFound,  // the file cannot be read
  NoSize,    // "Size" of "FILEINFO" is missing: the file is no cover sheet
};
const char* describe(ReadStatus status);

struct ReadResult {
  ReadStatus status = ReadStatus::NotFound;
  CoverSheet sheet;  // missing keys read as the defaults of the layout types
  // "SECTION KEY" of every key that a counted entry lacks, or holds empty
  // where a value is needed, or holds a malformed number; the cover-page
  // renderer makes no page from such a file.
  std::vector<std::string> missing;
  bool renderable() const { return status == ReadStatus::Ok && missing.empty(); }
};

// Reads a sheet.  Field frames, the comment and the subject are found by
// their "TOP" key; counted entries by the counts of "OBJCOUNT" (capped at
// the limits above).
ReadResult parseCoverSheet(std::string_view text);
ReadResult readCoverSheet(const std::string& path);

}  // namespace coverlet
