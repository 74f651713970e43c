#pragma once
// The figures one document's record keeps about it as a whole, part of its
// tile (CFdrDocCtrl): the image types with a page counter for each, the
// image data size, the update date and the thumbnail size.  Image types 0
// to 6 count; other values change nothing.
#include <paperdesk/document_records.h>

#include <cstdint>

struct II_PGIMGINFO;

namespace paperdesk {

class CFdrDocCtrl;

class DocumentFigures {
 public:
  explicit DocumentFigures(CFdrDocCtrl& tile) : tile_(tile) {}
  DocumentFigures(const DocumentFigures&) = delete;
  DocumentFigures& operator=(const DocumentFigures&) = delete;

  int AddPageImageType(uint32_t imgType, bool write);
  int DeletePageImageType(uint32_t imgType, bool write);
  int SetCurrentPageImageType(uint32_t imgType, bool write);
  uint32_t GetCurrentPageImageType();
  uint32_t GetDocumentImageTypes();
  int AddDocumentSize(uint32_t bytes, bool write);
  // Never below 0.
  int SubtractDocumentSize(uint32_t bytes, bool write);
  int UpdateDate(bool write);
  int GetDocumentUpdateDate(DocumentDate& out);
  int SetDocumentUpdateDate(const DocumentDate& date, bool write);
  int GetThumbnailSize(uint32_t& width, uint32_t& height);
  // The bytes of a page's image: bytes per line, rounded up to 4, times lines.
  static uint32_t pageDataSize(const II_PGIMGINFO& page);

 private:
  CFdrDocCtrl& tile_;
};

}  // namespace paperdesk
