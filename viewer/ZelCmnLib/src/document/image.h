#pragma once
// The image handle: a document's pages and trash box, its common
// annotation records, its bookmark tree and its temporary folder.
#include <zelcmn/document.h>

#include <cstdint>
#include <string>

#include "document/page_store.h"

struct ZelBkInfo;

// The identity of a document's file as the image last read or wrote it
// (`known` 0: none recorded).
struct ZelFileStamp {
  uint64_t device, inode, size;
  int64_t seconds, nanoseconds;
  uint32_t known;
};

struct ZelImgHandle {
  char title[ZEL_TEXT_SIZE];
  char path[ZEL_TEXT_SIZE];
  char tempFolder[ZEL_TEXT_SIZE];
  char keyword[ZEL_TEXT_SIZE];
  uint32_t savedPageCount;
  uint32_t formatType;  // the file library's format code, 100 for a .vpf document
  uint32_t compression;
  uint32_t quality;
  uint32_t bwDisplayDpi[2];
  uint32_t colourDisplayDpi[2];
  ZelPageList* pages;
  ZelPageList* trash;
  ZelAntInfo* header;
  ZelAntInfo* footer;
  ZelAntInfo* bookmarks;
  ZelBkInfo* bookmarkTree;
  uint32_t currentPage;
  uint32_t pageSerial;
  ZelFileStamp fileStamp;
  // When the image was last saved whole (an undo mark, zel::undo::mark),
  // and whether an undo since took it back past that save: it then differs
  // from its file whatever the flags it restored say.
  uint64_t savedAt;
  uint32_t undoneAcrossSave;
};

namespace zel::image {

inline constexpr uint32_t kVpfFormat = 100;
// The most pages a document may claim: counts from documents are checked
// before any page object is made.
inline constexpr uint32_t kMostPages = 100000;

void destroy(ZelImgHandle* image);
// Records the identity of the image's file as it is now; a .vpf document,
// whose pages come from files of their own, records none.
void stampFile(ZelImgHandle* image);
// False when the image's file is no longer the one recorded: changed,
// replaced or gone.  Pages not read yet cannot come from it any more.
bool fileAsStamped(const ZelImgHandle* image);
// 0, or ZEL_PAGE_FILE_OPEN when a page still to be read from the image's
// file cannot be, that file having changed: a save then begins nothing.
int32_t pagesReadable(ZelImgHandle* image);
// True when the image's file is there but is no longer the one recorded:
// another program changed or replaced it, and a save would lose that.
bool fileChangedElsewhere(const ZelImgHandle* image);
// The next page-file base name, "QM%05d".
std::string nextBaseName(ZelImgHandle* image);
int32_t page(ZelImgHandle* image, int32_t n, ZelPageImg** out);
int32_t trash(ZelImgHandle* image, ZelPageList** out);
int32_t insertPage(ZelImgHandle* image, int32_t n, ZelPageImg* page);
int32_t insertTrashPage(ZelImgHandle* image, int32_t n, ZelPageImg* page);
int32_t pagePosition(ZelImgHandle* image, const ZelPageImg* p, uint32_t& position);
int32_t removePage(ZelImgHandle* image, int32_t n, ZelPageImg** out);
int32_t removeTrashPage(ZelImgHandle* image, int32_t n, ZelPageImg** out);
void displayDpi(const ZelImgHandle* image, uint32_t imgType, uint32_t& x, uint32_t& y);
// The header (area 1) or footer (area 2) record slot.
ZelAntInfo** commonRecord(ZelImgHandle* image, uint32_t area);

}  // namespace zel::image
