// Reading a cover sheet into its layout, and telling which keys a counted
// entry lacks.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <coverlet/cover_sheet.h>
#include <coverlet/psf_lookup.h>
#include <map>
#include <plat/file.h>
#include <plat/profile.h>

#include "psf_keys.h"

namespace coverlet {

namespace {

// Reads a number at the start of the text and ignores what follows it, so "12.5mm" gives 12.5.
// Leading blanks, a plus sign, infinity, NaN and values beyond the float range give nothing. The
// decimal sign is a point in any locale.
std::optional<float> parseNumber(std::string_view text) {
  float v = 0;
  const char* end = text.data() + text.size();
  auto r = std::from_chars(text.data(), end, v);
  if (r.ec != std::errc() || r.ptr == text.data() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Reads one entry, noting what a strict reader would refuse.
class EntryReader {
 public:
  // The reader keeps a reference to the file and a view of the section name, so both must outlive
  // it. A null list means that gaps are filled with defaults but not reported.
  EntryReader(const PsfLookup& file, std::string_view section, size_t index, std::vector<std::string>* missing)
      : file_(file), section_(section), index_(index), missing_(missing) {}

  // The key is the word with the entry's index behind it: "TOP" in entry 3 is "TOP3". Null means
  // that the key is absent, which differs from a key with an empty value.
  const std::string* raw(std::string_view word) const { return file_.find(section_, keys::indexed(word, index_)); }

  // An absent key and an unreadable value are treated alike: the key is noted and the default
  // stands in, so one bad value does not stop the rest of the entry from being read.
  float number(std::string_view word, float def) {
    const std::string* v = raw(word);
    std::optional<float> n = v ? parseNumber(*v) : std::nullopt;
    if (!n) note(word);
    return n.value_or(def);
  }
  int32_t whole(std::string_view word, int32_t def) {
    const std::string* v = raw(word);
    std::optional<int32_t> n = v ? plat::profile::parseInt(*v) : std::nullopt;
    // The order of this test matters: without a key n is empty too, so v is not dereferenced when
    // it is null. An empty value counts as missing whatever parseInt makes of it.
    if (!n || v->empty()) {
      note(word);
      return def;
    }
    return *n;
  }
  // A value other than zero is true, which covers the "-1" of the writer. A missing flag is noted
  // and reads as false.
  bool flag(std::string_view word) { return whole(word, 0) != 0; }
  // A text; `needed` when an empty value is refused too.
  std::string text(std::string_view word, bool needed, bool optional = false) {
    // The two switches are separate: `optional` forgives an absent key, `needed` refuses a key
    // that is there with nothing behind it. An empty value is returned as it stands in either
    // case.
    const std::string* v = raw(word);
    if (!v) {
      if (!optional) note(word);
      return {};
    }
    if (needed && v->empty()) note(word);
    return *v;
  }

 private:
  // An entry of the list is the section, a blank and the indexed key, such as "DATESEL TOP0".
  void note(std::string_view word) {
    if (missing_) missing_->push_back(std::string(section_) + " " + keys::indexed(word, index_));
  }

  const PsfLookup& file_;
  std::string_view section_;
  size_t index_;
  std::vector<std::string>* missing_;
};

// The four results share one type, so swapped arguments would compile; callers must keep the order
// top, left, width, height.
void readEdges(EntryReader& r, float& top, float& left, float& width, float& height) {
  top = r.number(keys::kTop, 0);
  left = r.number(keys::kLeft, 0);
  width = r.number(keys::kWidth, 0);
  height = r.number(keys::kHeight, 0);
}

void readStyleAndFont(EntryReader& r, TextFrame& f, bool fontNeeded) {
  f.style = r.whole(keys::kStyle, kAlignLeft);
  f.font.name = r.text(keys::kFontName, fontNeeded);
  // The default is the size that the frame already holds, so a missing key leaves it unchanged.
  f.font.size = r.number(keys::kFontSize, f.font.size);
  f.font.italic = r.flag(keys::kFontItalic);
  f.font.bold = r.flag(keys::kFontBold);
  f.font.underline = r.flag(keys::kFontUnder);
  f.font.strikeout = r.flag(keys::kFontStrike);
}

// A frame found by its TOP key, whose other keys fall back to defaults.
std::optional<TextFrame> probeFrame(const PsfLookup& file, std::string_view section, size_t index) {
  // The list is null because an absent field frame is normal and its gaps are not reported.
  EntryReader r(file, section, index, nullptr);
  // The presence of the key alone decides: "TOP0=" with nothing behind it still makes a frame,
  // with its top at 0.
  if (!r.raw(keys::kTop)) return std::nullopt;
  TextFrame f;
  readEdges(r, f.top, f.left, f.width, f.height);
  readStyleAndFont(r, f, false);
  return f;
}

// An absent, empty or unreadable count is reported and read as 0. A negative count is also 0 but
// is not reported, and a count above the limit is cut to it.
size_t readCount(const PsfLookup& file, std::string_view key, size_t limit, std::vector<std::string>& missing) {
  const std::string* v = file.find(psf::kObjCount, key);
  std::optional<int32_t> n = v && !v->empty() ? plat::profile::parseInt(*v) : std::nullopt;
  if (!n) {
    missing.push_back(std::string(psf::kObjCount) + " " + std::string(key));
    return 0;
  }
  // The sign is tested before the cast, since -1 as size_t would become a huge number and end up
  // as the limit.
  return *n < 0 ? 0 : std::min(static_cast<size_t>(*n), limit);
}

}  // namespace

// The size key decides whether the text is a cover sheet at all. Past that point the status stays
// Ok: gaps in the entries are collected in `missing`, and it is for the caller to decide how
// strict to be.
ReadResult parseCoverSheet(std::string_view text) {
  ReadResult result;
  const PsfLookup file(text);
  const std::string* size = file.find(psf::kFileInfo, psf::kSize);
  if (!size) {
    result.status = ReadStatus::NoSize;
    return result;
  }
  result.status = ReadStatus::Ok;
  CoverSheet& sheet = result.sheet;
  std::vector<std::string>& missing = result.missing;

  if (const std::string* bg = file.find(psf::kFileInfo, psf::kBackground)) sheet.background = *bg;
  // One paper digit (any other character is A4), then the page height.
  std::string_view sizeText(*size);
  if (!sizeText.empty() && sizeText[0] >= '0' && sizeText[0] <= '3') sheet.paper = static_cast<Paper>(sizeText[0] - '0');
  // The empty case is tested first because substr(1) throws on an empty string. For example,
  // "12780" is paper 1 with height 2780, while "2" alone has no height and takes 2232 from the
  // designer's page. The paper must therefore be settled before the height.
  std::optional<float> height = sizeText.empty() ? std::nullopt : parseNumber(sizeText.substr(1));
  sheet.pageHeight = height.value_or(static_cast<float>(designerPage(sheet.paper).height));

  // The index is the place of the field in the array, so the file may have gaps: TOP0 and TOP3
  // fill places 0 and 3 and leave the others empty.
  for (size_t i = 0; i < sheet.sender.size(); ++i) sheet.sender[i] = probeFrame(file, keys::kSender, i);
  for (size_t i = 0; i < sheet.recipient.size(); ++i) sheet.recipient[i] = probeFrame(file, keys::kRecipient, i);
  sheet.comment = probeFrame(file, keys::kComment, 0);
  sheet.subject = probeFrame(file, keys::kSubject, 0);

  const size_t dates = readCount(file, psf::kDateCount, kMaxDateFrames, missing);
  const size_t frees = readCount(file, psf::kFreeCount, kMaxFreeTextFrames, missing);
  // Each entry holds at least one key of its section, so a count past the
  // section's keys reads only one entry more, whose gaps are then reported:
  // a few bytes claiming thousands of entries build no more than that.
  auto entries = [&](std::string_view key, std::string_view section) {
    // With 12 keys in the section, a count of 5000 gives at most 13 entries. A section without
    // keys gives at most one.
    return std::min(readCount(file, key, kMaxFileItems, missing), file.keyCount(section) + 1);
  };
  const size_t images = entries(psf::kImageCount, keys::kImages);
  const size_t lines = entries(psf::kLineCount, keys::kLines);
  const size_t shapes = entries(psf::kShapeCount, psf::kShape);

  for (size_t i = 0; i < dates; ++i) {
    EntryReader r(file, keys::kDates, i, &missing);
    // The entry is added before its keys are read and stays even if they are missing, so its
    // position in the vector equals its index in the file.
    DateFrame& d = sheet.dates.emplace_back();
    readEdges(r, d.frame.top, d.frame.left, d.frame.width, d.frame.height);
    d.dateNo = r.whole(keys::kDateStyle, 0);
    // The first and last separators may be missing; the start date too,
    // unless the format counts era years.
    const bool era = d.dateNo >= 1 && d.dateNo <= 19;
    for (int k = 0; k < 4; ++k) {
      // Separators 1 and 2 must be present and not empty; 0 and 3 may be absent or empty without a
      // note.
      const bool inner = k == 1 || k == 2;
      d.parts.separators[k] = r.text(keys::datePart(k), inner, !inner);
    }
    // Parts 4 to 6 are the three patterns, labels 605 to 607, and part 7 is the start date, label
    // 608.
    for (int k = 0; k < 3; ++k) d.parts.patterns[k] = r.text(keys::datePart(4 + k), true);
    d.parts.start = r.text(keys::datePart(7), era, !era);
    readStyleAndFont(r, d.frame, true);
  }

  for (size_t i = 0; i < frees; ++i) {
    EntryReader r(file, keys::kFreeTexts, i, &missing);
    FreeTextFrame& f = sheet.freeTexts.emplace_back();
    readEdges(r, f.frame.top, f.frame.left, f.frame.width, f.frame.height);
    // No more lines than the section has keys, whatever the count says.
    const int32_t count = r.whole(keys::kTextCount, 0);
    // A negative count becomes 0 before the cast. A count of 1000000 in a section of 20 keys looks
    // up 20 lines.
    const size_t n = std::min(static_cast<size_t>(std::max(count, 0)), file.keyCount(keys::kFreeTexts));
    const std::string lineWord = keys::indexed(keys::kText, i);
    for (size_t k = 0; k < n; ++k) {
      const std::string* line = file.find(keys::kFreeTexts, keys::indexed(lineWord, k));
      // An absent line becomes an empty one, so the lines after it keep their positions. It is not
      // reported.
      f.lines.push_back(line ? *line : std::string());
    }
    readStyleAndFont(r, f.frame, true);
  }

  for (size_t i = 0; i < lines; ++i) {
    EntryReader r(file, keys::kLines, i, &missing);
    SheetLine& l = sheet.lines.emplace_back();
    l.sx = r.number(keys::kSx, 0);
    l.ex = r.number(keys::kEx, 0);
    l.sy = r.number(keys::kSy, 0);
    l.ey = r.number(keys::kEy, 0);
    l.width = r.number(keys::kWidth, 1);
    l.style = r.whole(keys::kStyle, kLineSolid);
  }

  for (size_t i = 0; i < images; ++i) {
    EntryReader r(file, keys::kImages, i, &missing);
    ImageFrame& m = sheet.images.emplace_back();
    readEdges(r, m.top, m.left, m.width, m.height);
    m.bitmap = r.text(keys::kBitmap, true);
  }

  for (size_t i = 0; i < shapes; ++i) {
    EntryReader r(file, psf::kShape, i, &missing);
    SheetShape& s = sheet.shapes.emplace_back();
    // The lookup folds ASCII case, so these mixed-case keys are also found when a file spells them
    // in capitals.
    s.top = r.number(keys::kShapeTop, 0);
    s.left = r.number(keys::kShapeLeft, 0);
    s.height = r.number(keys::kShapeHeight, 0);
    s.width = r.number(keys::kShapeWidth, 0);
    s.style = r.whole(keys::kShapeStyle, kShapeRectangle);
    s.borderWidth = r.number(keys::kShapeLineWidth, 1);
    s.borderStyle = r.whole(keys::kShapeLineStyle, kLineSolid);
    s.fill = r.whole(keys::kShapeFill, kFillNone);
  }
  return result;
}

ReadResult readCoverSheet(const std::string& path) {
  std::vector<uint8_t> bytes;
  // A file that cannot be read gives a ReadResult as it is constructed, without parsing anything.
  if (plat::file::readWhole(plat::profile::resolveFile(path), bytes) != plat::file::Status::Ok) return {};
  // The view points into `bytes`, which lives until the parse has returned.
  return parseCoverSheet(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace coverlet
