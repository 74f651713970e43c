#pragma once
// The page-range texts of the conversions (the exports are zelcmn/convert.h).
#include <cstdint>
#include <vector>

namespace zel::convert {

// The pages a range text selects, in its order: items separated by ",",
// each a page or two numbers joined by "-" (swapped when the second is the
// smaller; a third after another "-" is the last); a "-" with no number
// before it is passed over, an item ending in "-" selects nothing.  Null or
// empty: 1 to `count`.
std::vector<int32_t> pageRange(const char* text, uint32_t count);

}  // namespace zel::convert
