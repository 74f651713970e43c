// A cover-sheet file from outside: read it, write what was read, and read
// that again, twice.  Every reading finds the same frames; from the second
// on, the texts stay the same too (the first writing turns line breaks
// inside values into blanks, and numbers may be rounded to the file's
// seven digits).
#include <coverlet/cover_sheet.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Sizes and positions are left out because numbers may be rounded on writing; what is compared
// here has to come back exactly.
bool sameTexts(const coverlet::TextFrame& a, const coverlet::TextFrame& b) {
  return a.font.name == b.font.name && a.style == b.style && a.font.bold == b.font.bold &&
         a.font.strikeout == b.font.strikeout;
}

// T is a row of slots that may be empty, such as the sender and recipient frames.
template <class T>
bool sameFrames(const T& a, const T& b) {
  // Equal sizes come first, since the loop indexes both rows by the size of a.
  if (a.size() != b.size()) return false;
  // A slot must be empty in both rows or filled in both. The test of a[i] guards both
  // dereferences: once the two bools agree, a filled a[i] means a filled b[i].
  for (size_t i = 0; i < a.size(); ++i)
    if (bool(a[i]) != bool(b[i]) || (a[i] && !sameTexts(*a[i], *b[i]))) return false;
  return true;
}

// The weaker comparison, for first against second reading: which frames exist and how many, but no
// text, because the first writing may alter texts. Only the paper is compared by value.
bool sameShape(const coverlet::CoverSheet& a, const coverlet::CoverSheet& b) {
  for (size_t i = 0; i < a.sender.size(); ++i)
    if (bool(a.sender[i]) != bool(b.sender[i])) return false;
  for (size_t i = 0; i < a.recipient.size(); ++i)
    if (bool(a.recipient[i]) != bool(b.recipient[i])) return false;
  // The counts of free texts are compared only further down, so this loop stops at the shorter
  // row. With 3 texts against 2 it looks at two pairs, and the return then gives false.
  for (size_t i = 0; i < a.freeTexts.size() && i < b.freeTexts.size(); ++i)
    if (a.freeTexts[i].lines.size() != b.freeTexts[i].lines.size()) return false;
  return a.paper == b.paper && bool(a.comment) == bool(b.comment) && bool(a.subject) == bool(b.subject) &&
         a.dates.size() == b.dates.size() && a.freeTexts.size() == b.freeTexts.size() &&
         a.lines.size() == b.lines.size() && a.images.size() == b.images.size() &&
         a.shapes.size() == b.shapes.size();
}

// The stricter comparison, for second against third reading, when line breaks and rounding have
// already settled. It adds fonts, date parts, line texts, bitmaps, line styles and the background
// to what sameShape checks.
bool sameSheet(const coverlet::CoverSheet& a, const coverlet::CoverSheet& b) {
  if (!sameShape(a, b) || a.background != b.background || !sameFrames(a.sender, b.sender) ||
      !sameFrames(a.recipient, b.recipient) || bool(a.comment) != bool(b.comment) ||
      bool(a.subject) != bool(b.subject) || a.dates.size() != b.dates.size() ||
      a.freeTexts.size() != b.freeTexts.size() || a.lines.size() != b.lines.size() ||
      a.images.size() != b.images.size() || a.shapes.size() != b.shapes.size())
    return false;
  // The counts are known to be equal from here on, so an index into a also fits b in this loop and
  // those below.
  for (size_t i = 0; i < a.dates.size(); ++i)
    if (a.dates[i].dateNo != b.dates[i].dateNo || a.dates[i].parts != b.dates[i].parts ||
        !sameTexts(a.dates[i].frame, b.dates[i].frame))
      return false;
  for (size_t i = 0; i < a.freeTexts.size(); ++i)
    if (a.freeTexts[i].lines != b.freeTexts[i].lines) return false;
  for (size_t i = 0; i < a.images.size(); ++i)
    if (a.images[i].bitmap != b.images[i].bitmap) return false;
  for (size_t i = 0; i < a.lines.size(); ++i)
    if (a.lines[i].style != b.lines[i].style) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  coverlet::ReadResult first = coverlet::parseCoverSheet(text);
  // A refused file is a normal end; only a file that was accepted once has to survive the round
  // trips.
  if (first.status != coverlet::ReadStatus::Ok) return 0;
  coverlet::ReadResult second = coverlet::parseCoverSheet(coverlet::formatCoverSheet(first.sheet));
  coverlet::ReadResult third = coverlet::parseCoverSheet(coverlet::formatCoverSheet(second.sheet));
  // The status is tested before the sheets, so a written sheet that cannot be read again aborts
  // whatever it holds.
  if (second.status != coverlet::ReadStatus::Ok || !sameShape(first.sheet, second.sheet) ||
      !sameSheet(second.sheet, third.sheet)) std::abort();
  return 0;
}
