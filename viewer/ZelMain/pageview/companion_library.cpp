/*
 * Keeps two process-wide tables of library functions, built from the library's exports on first
 * use and replaceable as a whole. Readers get a reference to the live table, so a reference taken
 * before an exchange shows the new entries afterwards. The exchange functions return the former
 * table by value, and the caller passes it back to restore it.
 */
#include "companion_library.h"

#include <zelcmn/page_correction.h>
#include <zelcmn/page_edit.h>

#include "viewer_api.h"

namespace zelmain {

namespace {

ThumbnailLibrary& thumbs() {
  static ThumbnailLibrary table = viewerThumbnails();
  return table;
}

BookmarkLibrary& bookmarks() {
  static BookmarkLibrary table = viewerBookmarks();
  return table;
}

}  // namespace

ThumbnailLibrary viewerThumbnails() {
  // The entries are matched to the struct's fields by position. Several neighbours share one
  // signature, such as isLoaded and isLoadedInTrash, so two swapped names would still compile.
  return ThumbnailLibrary{ZelILGetThumbBitmapInfoFromImg,
                          ZelILGetThumbBitmapInfoFromTrashBox,
                          ZelILIsPageImgLoaded,
                          ZelILIsPageImgLoadedInTrashBox,
                          ZelILUnmapPageImage,
                          ZelILUnmapPageImageInTrashBox,
                          ZelILGetDelPageCount,
                          ZelILGetAntInfo,
                          ZelILGetCmnAntInfo,
                          ZelILDrawAnnotation,
                          ZelILIsThumbImgLoaded};
}

BookmarkLibrary viewerBookmarks() {
  return BookmarkLibrary{ZelILGetBkInfo,       ZelILGetBkItemCount,  ZelILGetChildBkItem,  ZelILGetParentBkItem,
                         ZelILGetChildBkInfo,  ZelILGetParentBkInfo, ZelILGetBkItemTitle};
}

const ThumbnailLibrary& thumbnailLibrary() { return thumbs(); }

ThumbnailLibrary exchangeThumbnailLibrary(const ThumbnailLibrary& table) {
  ThumbnailLibrary old = thumbs();
  thumbs() = table;
  return old;
}

const BookmarkLibrary& bookmarkLibrary() { return bookmarks(); }

BookmarkLibrary exchangeBookmarkLibrary(const BookmarkLibrary& table) {
  BookmarkLibrary old = bookmarks();
  bookmarks() = table;
  return old;
}

}  // namespace zelmain
