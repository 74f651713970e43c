#pragma once
// The date text of a cover sheet's date frame, built from the frame's style
// number, its literal texts and its format texts.
#include <ctime>
#include <string>

namespace sheetkit {

struct DateStyle {
  int style = 0;           // 1 to 19: era year, parts joined with blanks; else three parts by their formats
  std::string texts[4];    // before the first part, between the parts, after the last
  std::string formats[3];  // "yyyy", "yy", "mm", "m", "dd", "d" ...
  std::string eraStart;    // the era's first year in its first four characters
};

// True for the styles that write the year of an era.
bool usesEra(int style);

std::string dateText(const DateStyle& style, const std::tm& date);

}  // namespace sheetkit
