#pragma once
// The image handle: a document's pages and trash box, its common
// annotation records, its bookmark tree and its temporary folder.
#include <zelcmn/document.h>

#include <cstdint>
#include <string>

#include "document/page_store.h"

struct ZelBkInfo;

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
};

namespace zel::image {

inline constexpr uint32_t kVpfFormat = 100;
// The most pages a document may claim: counts from documents are checked
// before any page object is made.
inline constexpr uint32_t kMostPages = 100000;

void destroy(ZelImgHandle* image);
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
