#include "cover_render.h"

#include <cstddef>
#include <cstring>

#include "cover_sections.h"

#include <plat/text.h>

namespace sheetkit {

namespace {

namespace text = plat::gfx::text;
using plat::gfx::DeviceContext;
using plat::gfx::Font;
using plat::gfx::Rect;
using plat::gfx::Surface;

struct FieldPlace {
  size_t offset;
  size_t width;  // in characters
};
constexpr FieldPlace kFields[12] = {
    {offsetof(CoverFieldRecord, name), 32},      {offsetof(CoverFieldRecord, companyname), 64},
    {offsetof(CoverFieldRecord, address), 64},   {offsetof(CoverFieldRecord, syozoku), 32},
    {offsetof(CoverFieldRecord, yakusyoku), 32}, {offsetof(CoverFieldRecord, naisentel), 64},
    {offsetof(CoverFieldRecord, gaisentel), 64}, {offsetof(CoverFieldRecord, naisenfax), 64},
    {offsetof(CoverFieldRecord, gaisenfax), 64}, {offsetof(CoverFieldRecord, mailaddress), 64},
    {offsetof(CoverFieldRecord, countryno), 4},  {offsetof(CoverFieldRecord, keisyou), 32},
};

uint32_t alignment(int32_t style) {
  switch (style) {
    case 0: return text::Left;
    case 1: return text::Center;
    case 2: return text::Right;
    default: return UINT32_MAX;
  }
}

// User texts are shown as typed: '&' is no mnemonic prefix.
constexpr uint32_t kFrameFormat = text::WordBreak | text::NoPrefix;

}  // namespace

std::string_view trimTrailing(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\r' || s[n - 1] == '\n' || s[n - 1] == '\v' ||
                   s[n - 1] == '\f'))
    --n;
  return s.substr(0, n);
}

std::string coverField(const CoverFieldRecord& record, int field) {
  const FieldPlace& f = kFields[field];
  std::string_view room(reinterpret_cast<const char*>(&record) + f.offset, f.width * kCoverFieldCharacterBytes);
  room = plat::text::cutToCharacters(room.substr(0, room.find('\0')), f.width);
  return std::string(trimTrailing(room));
}

void drawFrameText(DeviceContext& dc, std::string_view text, const Rect& frame, int32_t style) {
  uint32_t align = alignment(style);
  if (align == UINT32_MAX || text.empty()) return;
  Rect r = frame;
  dc.drawText(text, r, kFrameFormat | align);
}

bool commentFits(DeviceContext& dc, const PsfTemplate& t, std::string_view comment, Rect* measured) {
  TextFrame frame = commentFrame(t, "COMMENT");
  Font previous = dc.setFont(frame.font);
  Rect r{frame.rect.left, frame.rect.top, frame.rect.right, frame.rect.top};
  dc.drawText(comment, r, kFrameFormat | text::CalcRect);
  dc.setFont(previous);
  if (measured) *measured = r;
  return r.bottom <= frame.rect.bottom && r.right <= frame.rect.right;
}

RenderResult renderCoverSheet(Surface& page, const PsfTemplate& t, const CoverTexts& texts) {
  if (t.number("FILEINFO", "Size") == PsfTemplate::kMissing) return RenderResult::MissingKey;
  DeviceContext dc(page);
  CoverCanvas canvas{dc, t, texts, page.size()};
  using Section = RenderResult (*)(CoverCanvas&);
  for (Section section : {drawImages, drawDates, drawFreeTexts, drawComment, drawSubject, drawRecipient, drawSender,
                          drawLines, drawShapes}) {
    if (RenderResult r = section(canvas); r != RenderResult::Ok) return r;
  }
  return RenderResult::Ok;
}

}  // namespace sheetkit
