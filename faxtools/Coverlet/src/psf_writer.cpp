// Writing a cover sheet: the whole file is formed in memory and replaces an
// old one in one step.

#include <charconv>
#include <coverlet/cover_sheet.h>
#include <plat/file.h>
#include <plat/profile.h>

#include "psf_keys.h"

namespace coverlet {

// Writes up to seven significant digits without trailing zeros: 2340 gives "2340" and 12.5 gives
// "12.5". The decimal sign is a point in any locale, as parseNumber expects.
std::string formatNumber(float value) {
  if (value == 0) return "0";  // also -0
  // Large enough for the plain form of any finite float: the largest has 39 digits, and the
  // smallest need about fifty characters.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 7);
  std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
  // The general form turns to an exponent from ten million upwards and below 0.0001. For example,
  // 12345678 first gives "1.234568e+07" and is then written again below as "12345678".
  if (text.find('e') == std::string_view::npos) return std::string(text);
  // Values far outside a page: plain digits, no exponent.
  r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

// Splits the text of an edit box into the lines that the file stores. An empty box has no lines,
// but a final line break leaves an empty last line: "a" followed by CR LF gives "a" and "".
std::vector<std::string> freeTextLines(std::string_view boxText) {
  std::vector<std::string> lines;
  if (boxText.empty()) return lines;
  size_t start = 0;
  for (;;) {
    size_t lf = boxText.find('\n', start);
    // Without a further line feed, npos serves as the length and takes the rest of the text.
    std::string_view piece = boxText.substr(start, lf == std::string_view::npos ? lf : lf - start);
    // CR LF ends a line; CR CR LF is where the box wrapped one.
    for (int i = 0; i < 2 && !piece.empty() && piece.back() == '\r'; ++i) piece.remove_suffix(1);
    std::string line(piece);
    // A lone CR inside a line would break the file's line form.
    for (char& c : line)
      if (c == '\r') c = ' ';
    lines.push_back(std::move(line));
    // The test stands after the push so that the piece behind the last line feed is kept as well.
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return lines;
}

namespace {

// Declared ahead because PsfText::put uses it before its definition.
bool needsQuotes(std::string_view v);

// Sections appear in the order of their first key, keys in writing order.
class PsfText {
 public:
  // A section header is written when the section differs from the one before. The keys of one
  // section must therefore be put in one run: coming back to it later would write a second header
  // of the same name, and PsfLookup ignores a repeated section.
  void put(std::string_view section, std::string_view key, std::string_view value) {
    if (section != current_) {
      text_ += '[';
      text_ += section;
      text_ += "]\r\n";
      current_ = std::string(section);
    }
    text_ += key;
    text_ += '=';
    // The profile readers trim blanks around a value and take one pair of
    // surrounding quotes off: a value that would lose either goes into one
    // more pair of quotes.
    const bool quoted = needsQuotes(value);
    if (quoted) text_ += '"';
    // A value is one line of the file: line breaks in it would start keys
    // or sections of their own.
    for (char c : value) text_ += (c == '\r' || c == '\n') ? ' ' : c;
    if (quoted) text_ += '"';
    text_ += "\r\n";
  }
  void putNumber(std::string_view section, std::string_view key, float v) { put(section, key, formatNumber(v)); }
  // Takes 64 bits so that the styles and the item counts both fit.
  void putInt(std::string_view section, std::string_view key, int64_t v) { put(section, key, std::to_string(v)); }
  // Moves the text out, so this is the last call on the object.
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
  std::string current_;
};

bool isValueBlank(char c) { return c == ' ' || c == '\t'; }

// A blank at either end or a matching pair of quotes around the value calls for more quotes. A
// single quote character does not, as it forms no pair, and an empty value reads back as empty
// without them.
bool needsQuotes(std::string_view v) {
  if (v.empty()) return false;
  if (isValueBlank(v.front()) || isValueBlank(v.back())) return true;
  return v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
}

// True is written as -1; the reader takes any number but zero as true.
std::string_view flagText(bool on) { return on ? "-1" : "0"; }

void putEdges(PsfText& out, std::string_view section, size_t i, float top, float left, float width, float height) {
  // The reader finds a field frame by this key alone, so a frame written without it would be lost
  // on reading.
  out.putNumber(section, keys::indexed(keys::kTop, i), top);
  out.putNumber(section, keys::indexed(keys::kLeft, i), left);
  out.putNumber(section, keys::indexed(keys::kWidth, i), width);
  out.putNumber(section, keys::indexed(keys::kHeight, i), height);
}

// Writes the keys that readStyleAndFont looks for; a key added to one of the two needs its
// counterpart in the other.
void putStyleAndFont(PsfText& out, std::string_view section, size_t i, const TextFrame& f) {
  out.putInt(section, keys::indexed(keys::kStyle, i), f.style);
  out.put(section, keys::indexed(keys::kFontName, i), f.font.name);
  out.putNumber(section, keys::indexed(keys::kFontSize, i), f.font.size);
  out.put(section, keys::indexed(keys::kFontItalic, i), flagText(f.font.italic));
  out.put(section, keys::indexed(keys::kFontBold, i), flagText(f.font.bold));
  out.put(section, keys::indexed(keys::kFontUnder, i), flagText(f.font.underline));
  out.put(section, keys::indexed(keys::kFontStrike, i), flagText(f.font.strikeout));
}

// Serves the frames that have no keys of their own. Dates and free texts call the two halves
// themselves and put their own keys in between.
void putTextFrame(PsfText& out, std::string_view section, size_t i, const TextFrame& f) {
  putEdges(out, section, i, f.top, f.left, f.width, f.height);
  putStyleAndFont(out, section, i, f);
}

// The index written is the place in the array, not a running number: with places 0 and 3 filled,
// the keys are TOP0 and TOP3, and the reader puts both back where they were.
template <size_t N>
void putFields(PsfText& out, std::string_view section, const std::array<std::optional<TextFrame>, N>& fields) {
  for (size_t i = 0; i < N; ++i)
    if (fields[i]) putTextFrame(out, section, i, *fields[i]);
}

}  // namespace

// The blocks below follow the sections, one after another, because PsfText needs the keys of a
// section together. The order of the blocks does not matter to the reader, which looks keys up by
// name.
std::string formatCoverSheet(const CoverSheet& sheet) {
  PsfText out;
  out.put(psf::kFileInfo, psf::kBackground, sheet.background);
  // The paper must be exactly one digit, since the reader splits the value after its first
  // character: paper 1 with height 2780 becomes "12780". The mask keeps it from 0 to 3.
  out.put(psf::kFileInfo, psf::kSize,
          std::to_string(static_cast<int>(sheet.paper) & 3) + formatNumber(sheet.pageHeight));

  putFields(out, keys::kSender, sheet.sender);
  putFields(out, keys::kRecipient, sheet.recipient);

  for (size_t i = 0; i < sheet.dates.size(); ++i) {
    const DateFrame& d = sheet.dates[i];
    const std::string_view s = keys::kDates;
    putEdges(out, s, i, d.frame.top, d.frame.left, d.frame.width, d.frame.height);
    out.putInt(s, keys::indexed(keys::kDateStyle, i), d.dateNo);
    // Empty separators are written too, so the key is there even when its value is not.
    for (int k = 0; k < 4; ++k) out.put(s, keys::indexed(keys::datePart(k), i), d.parts.separators[k]);
    for (int k = 0; k < 3; ++k) out.put(s, keys::indexed(keys::datePart(4 + k), i), d.parts.patterns[k]);
    out.put(s, keys::indexed(keys::datePart(7), i), d.parts.start);
    putStyleAndFont(out, s, i, d.frame);
  }

  for (size_t i = 0; i < sheet.freeTexts.size(); ++i) {
    const FreeTextFrame& f = sheet.freeTexts[i];
    const std::string_view s = keys::kFreeTexts;
    putEdges(out, s, i, f.frame.top, f.frame.left, f.frame.width, f.frame.height);
    const std::string lineWord = keys::indexed(keys::kText, i);
    // Two lines in frame 0 give TEXT00 and TEXT01, followed by TEXT_C0=2. The count is what tells
    // the reader how many lines to look up.
    for (size_t n = 0; n < f.lines.size(); ++n) out.put(s, keys::indexed(lineWord, n), f.lines[n]);
    out.putInt(s, keys::indexed(keys::kTextCount, i), static_cast<int64_t>(f.lines.size()));
    putStyleAndFont(out, s, i, f.frame);
  }

  // The comment and the subject have a section each and use index 0, where the reader probes for
  // them.
  if (sheet.comment) putTextFrame(out, keys::kComment, 0, *sheet.comment);
  if (sheet.subject) putTextFrame(out, keys::kSubject, 0, *sheet.subject);

  for (size_t i = 0; i < sheet.lines.size(); ++i) {
    const SheetLine& l = sheet.lines[i];
    const std::string_view s = keys::kLines;
    out.putNumber(s, keys::indexed(keys::kSx, i), l.sx);
    out.putNumber(s, keys::indexed(keys::kEx, i), l.ex);
    out.putNumber(s, keys::indexed(keys::kSy, i), l.sy);
    out.putNumber(s, keys::indexed(keys::kEy, i), l.ey);
    // A style that does not keep a width is stored with width 1, whatever the sheet holds; this is
    // also the reader's default.
    out.putNumber(s, keys::indexed(keys::kWidth, i), keepsWidth(l.style) ? l.width : 1.0f);
    out.putInt(s, keys::indexed(keys::kStyle, i), l.style);
  }

  for (size_t i = 0; i < sheet.images.size(); ++i) {
    const ImageFrame& m = sheet.images[i];
    putEdges(out, keys::kImages, i, m.top, m.left, m.width, m.height);
    out.put(keys::kImages, keys::indexed(keys::kBitmap, i), m.bitmap);
  }

  for (size_t i = 0; i < sheet.shapes.size(); ++i) {
    const SheetShape& r = sheet.shapes[i];
    const std::string_view s = psf::kShape;
    out.putNumber(s, keys::indexed(keys::kShapeTop, i), r.top);
    out.putNumber(s, keys::indexed(keys::kShapeLeft, i), r.left);
    out.putNumber(s, keys::indexed(keys::kShapeHeight, i), r.height);
    out.putNumber(s, keys::indexed(keys::kShapeWidth, i), r.width);
    out.putInt(s, keys::indexed(keys::kShapeStyle, i), r.style);
    out.putNumber(s, keys::indexed(keys::kShapeLineWidth, i), keepsWidth(r.borderStyle) ? r.borderWidth : 1.0f);
    out.putInt(s, keys::indexed(keys::kShapeLineStyle, i), r.borderStyle);
    out.putInt(s, keys::indexed(keys::kShapeFill, i), r.fill);
  }

  // The counts are written even when they are 0, because the reader reports an absent count as
  // missing.
  out.putInt(psf::kObjCount, psf::kDateCount, static_cast<int64_t>(sheet.dates.size()));
  out.putInt(psf::kObjCount, psf::kFreeCount, static_cast<int64_t>(sheet.freeTexts.size()));
  out.putInt(psf::kObjCount, psf::kImageCount, static_cast<int64_t>(sheet.images.size()));
  out.putInt(psf::kObjCount, psf::kLineCount, static_cast<int64_t>(sheet.lines.size()));
  out.putInt(psf::kObjCount, psf::kShapeCount, static_cast<int64_t>(sheet.shapes.size()));
  return out.take();
}

WriteStatus writeCoverSheet(const std::string& path, const CoverSheet& sheet) {
  // Checked before the disk is touched, so a sheet that is refused leaves the old file as it was.
  // These are the limits to which the reader cuts its counts: entries beyond them would be dropped
  // on reading.
  if (sheet.dates.size() > kMaxDateFrames || sheet.freeTexts.size() > kMaxFreeTextFrames ||
      sheet.lines.size() > kMaxFileItems || sheet.images.size() > kMaxFileItems || sheet.shapes.size() > kMaxFileItems)
    return WriteStatus::TooManyItems;
  const std::string file = plat::profile::resolveFile(path);
  // The old file goes only where it could be deleted: not read-only, not
  // open elsewhere, not a folder.
  {
    // The inner block ends the life of `old` before the content is replaced, so this unshared
    // handle does not stand in the way of the write.
    plat::file::File old;
    plat::file::Status st = old.open(file, plat::file::kWrite, plat::file::kShareNone, plat::file::Create::OpenExisting);
    // NotFound is no obstacle: the sheet is then written as a new file.
    if (st != plat::file::Status::Ok && st != plat::file::Status::NotFound) return WriteStatus::CannotReplace;
  }
  const std::string text = formatCoverSheet(sheet);
  // The span points into `text`, which must stay alive and unchanged until replaceContent returns.
  auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return plat::file::replaceContent(file, bytes) == plat::file::Status::Ok ? WriteStatus::Ok
                                                                           : WriteStatus::CannotWrite;
}

}  // namespace coverlet
