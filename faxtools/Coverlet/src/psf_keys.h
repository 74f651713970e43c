#pragma once
// The labelled names of the cover-sheet file as the writer and the reader
// use them, taken from the one table of psfName.
#include <coverlet/cover_sheet.h>

namespace coverlet::keys {

inline const std::string_view kSender = psfName(401);
inline const std::string_view kRecipient = psfName(402);
inline const std::string_view kDates = psfName(403);
inline const std::string_view kFreeTexts = psfName(404);
inline const std::string_view kLines = psfName(405);
inline const std::string_view kImages = psfName(406);
inline const std::string_view kComment = psfName(426);
inline const std::string_view kSubject = psfName(428);

inline const std::string_view kTop = psfName(407);
inline const std::string_view kLeft = psfName(408);
inline const std::string_view kWidth = psfName(409);
inline const std::string_view kHeight = psfName(410);
inline const std::string_view kStyle = psfName(411);
inline const std::string_view kFontName = psfName(412);
inline const std::string_view kFontSize = psfName(413);
inline const std::string_view kFontItalic = psfName(414);
inline const std::string_view kFontBold = psfName(415);
inline const std::string_view kFontUnder = psfName(416);
inline const std::string_view kFontStrike = psfName(417);
inline const std::string_view kDateStyle = psfName(418);
inline const std::string_view kText = psfName(419);
inline const std::string_view kBitmap = psfName(420);
inline const std::string_view kSx = psfName(421);
inline const std::string_view kEx = psfName(422);
inline const std::string_view kSy = psfName(423);
inline const std::string_view kEy = psfName(424);
inline const std::string_view kTextCount = psfName(425);
// DATESTYLE1ST .. 4ST, 1FMT .. 3FMT, START: labels 601 to 608.
inline std::string_view datePart(int i) { return psfName(601 + i); }

// The rectangle keys are written as these literals.
inline constexpr std::string_view kShapeTop = "Top";
inline constexpr std::string_view kShapeLeft = "Left";
inline constexpr std::string_view kShapeHeight = "Height";
inline constexpr std::string_view kShapeWidth = "Width";
inline constexpr std::string_view kShapeStyle = "Style";
inline constexpr std::string_view kShapeLineWidth = "Lwidth";
inline constexpr std::string_view kShapeLineStyle = "Lstyle";
inline constexpr std::string_view kShapeFill = "Fstyle";

// A key word with its index behind it.
inline std::string indexed(std::string_view word, size_t index) {
  return std::string(word) + std::to_string(index);
}

}  // namespace coverlet::keys
