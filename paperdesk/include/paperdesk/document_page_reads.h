#pragma once
// A document's page reads through the image file library, part of its
// tile (CFdrDocCtrl), whose methods of the same names forward here: page
// heads, images in bands of 200 lines, annotations (the document's scaled
// to the page's resolution), thumbnails, whole documents into
// ImageInformation buffers, and the version-up that stores thumbnails with
// their annotations drawn in.  The image file is always named with its path
// and the current naming and opened as an Original document.
#include <cstdint>
#include <string>

struct II_ANNOINFO;
struct II_FILEINFO;
struct II_PGIMGINFO;
struct II_PGINFO;
struct II_TMBINFO;
struct ScribeInfoRequest;
struct ScribeOpenParam;

namespace paperdesk {

class CFdrDocCtrl;

class DocumentPageReads {
 public:
  explicit DocumentPageReads(CFdrDocCtrl& tile) : tile_(tile) {}
  DocumentPageReads(const DocumentPageReads&) = delete;
  DocumentPageReads& operator=(const DocumentPageReads&) = delete;

  int GetThumbnailInformationOfSpecificationPage(uint32_t page, II_TMBINFO** out);
  int GetDocumentInformation(uint8_t* info, uint32_t page, II_PGIMGINFO* head);
  int GetPageImage(II_PGIMGINFO** out, uint32_t page);
  int GetPageAnnotation(II_ANNOINFO** out, uint32_t page, bool merge);
  int GetPageFileName(std::string& out, uint32_t page);
  int GetImageInformation(uint8_t** out, bool allPages, bool informationOnly, bool withAttachments);
  int GetPageInformation(II_PGINFO** out, uint32_t page, bool withDocumentAnnotations, bool readImage);
  int GetPageThumbnail(II_TMBINFO** out, uint32_t page, bool draw);
  int VersionUpDocument();

 private:
  // The library's open of page n for reading (-1 on failure).
  int8_t openPageForReading(uint32_t page, uint32_t pages, ScribeOpenParam& p);
  bool readInfo(ScribeInfoRequest& request);
  // Page n's thumbnail and, when `annotations` is given, the page's own
  // annotations in the same request (freeAnnotation; none on failure).
  int readThumbnail(uint32_t page, II_TMBINFO** out, II_ANNOINFO** annotations);
  // The document's annotations (page 0) scaled to page n's resolution;
  // false when they cannot be read.
  bool documentAnnotationsOfPage(uint32_t page, uint32_t pages, II_ANNOINFO*& out);
  // The page count, when the record can be had and the document is not
  // open elsewhere.
  bool readablePages(uint32_t& pages);
  // Writes page n's annotations and thumbnail (either may be none) back.
  void writeAnnotationsAndThumbnail(uint32_t page, uint32_t pages, const II_FILEINFO& info, II_ANNOINFO* list,
                                    II_TMBINFO* thumbnail);

  CFdrDocCtrl& tile_;
};

}  // namespace paperdesk
