#pragma once
// What the thumbnail control, the bookmark tree, the pan window and the
// page list window take of the viewer library beyond the page view's own
// table (page_library.h): thumbnails of pages and trash-box pages, their
// page files, annotations for drawing, and the bookmark records.  Tests
// put tables of their own in place of the library's exports.  An entry of
// the annotation or bookmark API may be null (viewer_api.h).
#include <zelcmn/document.h>
#include <zelcmn/win32.h>

#include <cstdint>

namespace plat::gfx {
class DeviceContext;
}
struct ZelBkInfo;
struct ZelBkItem;

namespace zelmain {

struct ThumbnailLibrary {
  // A new BITMAPINFO the caller frees; the bits lie in the page's file.
  int32_t (*thumb)(ZelImgHandle*, int32_t page, BITMAPINFOHEADER** info, void** bits, ZelProgressProc);
  int32_t (*trashThumb)(ZelImgHandle*, int32_t page, BITMAPINFOHEADER** info, void** bits);
  int32_t (*isLoaded)(ZelImgHandle*, int32_t page);
  int32_t (*isLoadedInTrash)(ZelImgHandle*, int32_t page);
  int32_t (*unmap)(ZelImgHandle*, int32_t page);
  int32_t (*unmapInTrash)(ZelImgHandle*, int32_t page);
  int32_t (*trashCount)(ZelImgHandle*, uint32_t* count);
  int32_t (*antInfo)(ZelImgHandle*, int32_t page, ZelAntInfo** out);
  int32_t (*cmnAntInfo)(ZelImgHandle*, ZelAntInfo** header, ZelAntInfo** footer);
  int32_t (*drawAnnotation)(plat::gfx::DeviceContext*, ZelAntInfo*, const RECT* page, const RECT* surface, RECT* clip,
                            uint32_t xres, uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom,
                            int32_t areaClip);
  // Whether the page's thumbnail is made (null: whenever the page is loaded).
  int32_t (*isThumbLoaded)(ZelImgHandle*, int32_t page);
};

struct BookmarkLibrary {
  int32_t (*root)(ZelImgHandle*, ZelBkInfo** out);
  // A record of either kind: a bookmark-info record here.
  int32_t (*count)(void* record, int32_t* count);
  int32_t (*child)(void* record, int32_t position, ZelBkItem** out);
  int32_t (*parentItem)(ZelBkInfo*, ZelBkItem** out);
  int32_t (*childInfo)(ZelBkItem*, ZelBkInfo** out);
  int32_t (*parentInfo)(ZelBkItem*, ZelBkInfo** out);
  // Into a buffer of kTitleBuffer bytes.
  int32_t (*title)(ZelBkItem*, char* out);
};
inline constexpr size_t kTitleBuffer = 4096;

const ThumbnailLibrary& thumbnailLibrary();
ThumbnailLibrary exchangeThumbnailLibrary(const ThumbnailLibrary& table);
ThumbnailLibrary viewerThumbnails();

const BookmarkLibrary& bookmarkLibrary();
BookmarkLibrary exchangeBookmarkLibrary(const BookmarkLibrary& table);
BookmarkLibrary viewerBookmarks();

}  // namespace zelmain
