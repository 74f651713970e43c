/*
 * Keeps one program-wide table of function pointers through which the page display reaches the
 * viewer library. It starts as the library's own exports, and an exchange redirects later calls
 * made through pageLibrary().
 */
#include "page_library.h"

#include <zelcmn/page_edit.h>
#include <zelcmn/resolution.h>

namespace zelmain {

namespace {

PageLibrary& current() {
  static PageLibrary table = viewerLibrary();
  return table;
}

}  // namespace

PageLibrary viewerLibrary() {
  // Entries are matched to the struct by position. Some neighbours, such as the page count and
  // current page calls, share a signature, so swapping them would still compile.
  return PageLibrary{ZelILGetPageImageInfoFromImg,
                     ZelILGetPageImg,
                     ZelILIsHighResMode,
                     ZelILGetPageCount,
                     ZelILGetCurrentPageNo,
                     ZelILSetCurrentPageNo,
                     ZelILGetBitmapInfoFromImg,
                     ZelILGetDirectBitmapInfoFromImg,
                     ZelILResolutionConvertGrayFromBw,
                     ZelILResolutionConvertBw,
                     ZelTnLibLoaded,
                     ZelILGammaCorrectionForPreview,
                     ZelILColorCorrectionForPreview,
                     ZelILMTFCorrectionForPreview,
                     ZelILMedianFilteringForPreview,
                     ZelILConvertToBWForPreview,
                     ZelILRotationByAngleForPreview,
                     ZelCmmLibColorTransfer};
}

const PageLibrary& pageLibrary() { return current(); }

// The table is overwritten in place, so references already obtained see the new entries; passing
// the returned copy back restores the old ones.
PageLibrary exchangePageLibrary(const PageLibrary& table) {
  PageLibrary old = current();
  current() = table;
  return old;
}

}  // namespace zelmain
