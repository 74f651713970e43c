#pragma once
// A document's page writes through the image file library, part of its
// tile (CFdrDocCtrl): pages appended, inserted, rewritten and deleted, and
// a new page order.  The record's figures follow every page; a write that
// fails part-way leaves the record agreeing with the image file.
#include <cstdint>
#include <memory>
#include <vector>

struct II_FILEINFO;
struct II_PGIMGINFO;
struct II_PGINFO;
struct II_TMBINFO;

namespace paperdesk {

class CFdrDocCtrl;
struct DocumentInformation;

class DocumentPageWrites {
 public:
  explicit DocumentPageWrites(CFdrDocCtrl& tile);
  ~DocumentPageWrites();
  DocumentPageWrites(const DocumentPageWrites&) = delete;
  DocumentPageWrites& operator=(const DocumentPageWrites&) = delete;

  // The page's number says where: above the pages it is appended (it must
  // be the next), at an existing page AddPage and UpdatePage rewrite it
  // and InsertPage moves it and the later pages back.  A failure leaves
  // the record agreeing with the image file.
  int AddPage(II_PGINFO* page, bool attachToFirstPage, bool write);
  int InsertPage(II_PGINFO* page, bool write);
  int UpdatePage(II_PGINFO* page, bool write);
  int DeletePage(uint32_t page, bool write);
  // Writes a new page order: `newNumbers[t - 1]` is the new number of page
  // t (a permutation of 1 to the page count; positions beyond the list
  // keep their numbers).  Only pages that move are read and rewritten;
  // attachments follow their pages.  A write that fails puts every page
  // already written back in its old place.
  int RearrangePages(const std::vector<uint32_t>& newNumbers);

  // The library's open of page n of `pages` for writing, with the page's
  // image and thumbnail heads (none: empty).
  int8_t openPageForWriting(uint32_t page, uint32_t pages, const II_PGIMGINFO* image, const II_TMBINFO* thumbnail);
  // Writes one page (a page reference or a page with pixels) as page
  // `number` of `pages`, counting its figures; `thumbW`/`thumbH` get its
  // thumbnail's size.  With `removeOnFailure` a page with pixels whose
  // write fails is deleted again.
  bool writePage(II_PGINFO& page, const II_FILEINFO& info, uint32_t number, uint32_t pages, bool current,
                 uint32_t& thumbW, uint32_t& thumbH, bool removeOnFailure);
  // Deletes page n of `pages` from the image file (0: the file itself).
  bool deleteImagePage(uint32_t page, uint32_t pages);

 private:
  // Scales page 0's annotations when page 1's resolution goes from
  // `before` to `after` (0: unknown); false when page 0 could not be
  // rewritten.
  bool followFirstPage(uint32_t before, uint32_t after);
  // The record's page figures taken again from the image file after a
  // write that failed part-way.
  void recountFigures(DocumentInformation& r);
  bool refreshTile(DocumentInformation& r);
  // The largest page thumbnail into the record and the tile's size from
  // it, reading pages from `from` on (then from page 1) until the largest
  // reaches the ceiling no page can pass; a document whose pages give none
  // is marked unusable.
  bool measureThumbnails(DocumentInformation& r, uint32_t ceilingW, uint32_t ceilingH, uint32_t from = 1);
  // The record for a page operation: none while the document is open
  // elsewhere, for a page that does not check, or a record of status 0.
  DocumentInformation* lockForPage(II_PGINFO* page, bool write);
  // Appends the page instead, ending the caller's record access.
  int appendInstead(II_PGINFO* page, bool write);

  CFdrDocCtrl& tile_;
  bool movingPages_ = false;                 // an insertion moves pages one place back
  std::unique_ptr<II_FILEINFO> movingInfo_;  // the file information they share
};

}  // namespace paperdesk
