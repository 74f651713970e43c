#pragma once
// Drawing a cover-sheet template with the sender's and recipient's
// particulars, the date, the comment and the subject onto a 1-bit page.
#include <sheetkit/sheetkit.h>

#include <ctime>
#include <string>
#include <string_view>

#include <plat/gfx.h>

#include "psf_template.h"

namespace sheetkit {

struct CoverTexts {
  const CoverFieldRecord* recipient = nullptr;  // null: no recipient frames
  const CoverFieldRecord* sender = nullptr;
  const char* comment = nullptr;
  const char* subject = nullptr;
  bool fitCheck = false;  // refuse a comment that does not fit its frame
  std::tm today{};        // the date of the date frames
};

enum class RenderResult { Ok, CommentTooLong, MissingKey };

// Draws the sections in the order images, dates, free texts,
// comment, subject, recipient, sender, lines, shapes; the first that fails
// ends the drawing.
RenderResult renderCoverSheet(plat::gfx::Surface& page, const PsfTemplate& t, const CoverTexts& texts);

// True when the whole comment, broken at words in the comment frame's width,
// stays inside the frame.  `measured` gets the rectangle the text takes.
bool commentFits(plat::gfx::DeviceContext& dc, const PsfTemplate& t, std::string_view comment,
                 plat::gfx::Rect* measured = nullptr);

// Draws the text broken at words to the frame's width, clipped to
// it, aligned by the frame's style (0 left, 1 centred, 2 right; any other
// style draws nothing).
void drawFrameText(plat::gfx::DeviceContext& dc, std::string_view text, const plat::gfx::Rect& frame, int32_t style);

// Field i (0 to 11) of a particulars record: up to its first zero byte and
// its width, without trailing white space.
std::string coverField(const CoverFieldRecord& record, int field);

// A text without its trailing white space.
std::string_view trimTrailing(std::string_view s);

}  // namespace sheetkit
