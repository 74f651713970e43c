#pragma once
// Starts the library linked into a benchmark or fuzz program: writes an
// Adjunct.cfg into `folder` (inside the suite root in use), points the
// registry at the stand-in image file library, and starts.
#include <string>

namespace adjtest {

// The [Plug-in window] lists without which the library does not start: two
// image types, one halftone, two resolutions.
inline constexpr const char* kTransferListsText =
    "[Plug-in window]\r\nImgTypeListNum=2\r\n"
    "ImgTypeListName0=Black and White\r\nImgTypeListType0=0\r\n"
    "ImgTypeListName1=Full Color\r\nImgTypeListType1=6\r\n"
    "HalfToneListNum=1\r\nHalfToneListName0=Non-Halftone\r\nHalfToneListType0=0\r\n"
    "ResolutionListNum=2\r\nResListName0=No-Convert\r\nResListHRes0=0\r\nResListVRes0=0\r\n"
    "ResListName1=200 x 200 dpi\r\nResListHRes1=200\r\nResListVRes1=200\r\n";

bool startLinkedLibrary(const std::string& folder);

}  // namespace adjtest
