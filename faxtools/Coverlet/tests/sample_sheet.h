/*
 * Builds one fixed cover sheet out of text frames that share size, alignment and basic font style
 * and differ in position and face. Its numbers are repeated as literal key values in the writer's
 * tests, so a change to one must be made there too. sampleSheet returns a fresh sheet on each
 * call, which a test may alter freely.
 */
#pragma once
// A sheet with something of every kind, for the writer's and the reader's
// tests.
#include <coverlet/cover_sheet.h>

namespace coverlet::sample {

inline TextFrame frameAt(float top, float left, std::string font = "DejaVu Sans") {
  TextFrame f;
  f.top = top;
  f.left = left;
  f.width = 300;
  f.height = 40.5f;
  f.style = kAlignCentre;
  f.font.name = std::move(font);
  f.font.size = 10.5f;
  f.font.bold = true;
  return f;
}

inline CoverSheet sampleSheet() {
  CoverSheet s;
  s.background = "/opt/suite/common/logo.bmp";
  s.paper = Paper::B4;
  s.pageHeight = 2780;
  s.sender[0] = frameAt(100, 120);
  s.sender[10] = frameAt(140, 120);
  s.recipient[0] = frameAt(300, 120, "ＭＳ ゴシック");
  s.recipient[8] = frameAt(-3, -12.25f);
  s.recipient[11] = frameAt(340, 420);
  DateFrame d;
  d.frame = frameAt(60, 1200);
  d.dateNo = 5;
  d.parts.separators = {"", "年", "月", "日"};
  d.parts.patterns = {"yy", "m", "d"};
  d.parts.start = "1989/1/8";
  s.dates.push_back(d);
  d.dateNo = 21;
  // d is reused, and the push above stored a copy; without this reset the era start would carry
  // over, while DATESTYLESTART1 is expected empty.
  d.parts = {};
  d.parts.separators = {"", "/", "/", ""};
  d.parts.patterns = {"yyyy", "mm", "dd"};
  s.dates.push_back(d);
  for (int i = 0; i < 2; ++i) {
    FreeTextFrame f;
    f.frame = frameAt(800 + 100.0f * i, 100);
    f.frame.font.italic = true;
    // Thirteen lines reach index 12, so line keys with two-digit indexes are covered.
    for (int n = 0; n < 13; ++n) f.lines.push_back("line " + std::to_string(n));
    f.lines.push_back("");
    s.freeTexts.push_back(f);
  }
  s.comment = frameAt(1500, 100);
  s.subject = frameAt(1400, 100);
  s.subject->font.underline = s.subject->font.strikeout = true;
  s.lines.push_back({100, 1600, 200, 200, 3, kLineSolid});
  s.lines.push_back({100, 1600, 210, 210, 1, kLineDash});
  s.images.push_back({20, 30, 400, 120.5f, "/opt/suite/logo.bmp"});
  s.shapes.push_back({500, 80, 200, 1500, kShapeRounded, 2, kLineInsideSolid, kFillNone});
  s.shapes.push_back({720, 80, 10, 10, kShapeEllipse, 1, kLineDot, kFillSolid});
  return s;
}

}  // namespace coverlet::sample
