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

  // Page n's thumbnail as the library stores it, its longer side the
  // document thumbnail size; the caller frees it with iiGlobalFree.
  int GetThumbnailInformationOfSpecificationPage(uint32_t page, II_TMBINFO** out);
  // The page-less image information (`info`, imageInformationBytes(0)
  // bytes, the caller's); for page >= 1 and a head, page n's image head.
  int GetDocumentInformation(uint8_t* info, uint32_t page, II_PGIMGINFO* head);
  // Page n's image with its pixels, read in bands of 200 lines; the
  // caller frees it with iiGlobalFree.
  int GetPageImage(II_PGIMGINFO** out, uint32_t page);
  // Page n's annotations (0: the document's); with `merge`, the document's
  // areas, scaled to the page's resolution, before the page's own.  None
  // when there are none; the caller frees the list with freeAnnotation.
  int GetPageAnnotation(II_ANNOINFO** out, uint32_t page, bool merge);
  // The path of the file the library keeps page n in ("" when none).
  int GetPageFileName(std::string& out, uint32_t page);
  // A new ImageInformation (the caller frees it with FreeOfImageInformation,
  // also after a failure): every page with pixels, annotations and
  // thumbnail, page 0 with the attached-file list when asked; or with
  // `informationOnly` the page heads alone.  With `allPages` a page that
  // cannot be read fails the whole.
  int GetImageInformation(uint8_t** out, bool allPages, bool informationOnly, bool withAttachments);
  // A new II_PGINFO of page n (FreeOfPageInformation): with `readImage` the
  // pixels and thumbnail, else a reference to the page's own page file;
  // with the document's annotations (scaled to the page) before its own.
  int GetPageInformation(II_PGINFO** out, uint32_t page, bool withDocumentAnnotations, bool readImage);
  // Page n's thumbnail; with `draw` its merged annotations drawn in.  1
  // only when drawn (or there are none to draw); a thumbnail read is
  // handed out whatever the result.
  int GetPageThumbnail(II_TMBINFO** out, uint32_t page, bool draw);
  // Rewrites the document's annotations and its pages' thumbnails with
  // their annotations drawn in (MajorVer 2 and above).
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
