#pragma once
// The page number of a page object, which the page store gives: it sets
// its reading here when it starts.  Until then, and for a null page, the
// answer is 1002 with number 0.
#include <cstdint>

struct ZelPageImg;

namespace zel::bk {

using PageNumberOf = int32_t (*)(ZelPageImg* page, int32_t* pageNo);
// Returns the reading it replaces.
PageNumberOf setPageNumberSource(PageNumberOf source);
int32_t pageNumberOf(ZelPageImg* page, int32_t* pageNo);

}  // namespace zel::bk
