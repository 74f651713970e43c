#pragma once
// What the page operations of the document area share: the names and
// places of documents made of pages, the moves of a page's attachments
// and of a document's annotations (page 0), the merge of one document
// into another, and the tiles with their list rows that come and go.
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct II_PGINFO;

namespace paperdesk {

class CPaperdeskViewPane;
class DocumentJournal;
class PagesOutOf;

// The kind byte of the document undo steps.
inline constexpr uint8_t kDocumentUndo = 1;

// "Report-3": the document made of page 3 of Report.
std::string pageDocumentName(const std::string& name, uint32_t page);
// "Report 2-3": the document made of pages 2 to 3 of Report.
std::string rangeDocumentName(const std::string& name, uint32_t first, uint32_t last);
// The place of the `step`-th tile of a cascade from `source`: a quarter of
// its width and height further right and down per step.
TileRect cascadePlace(const TileRect& source, uint32_t step);

// The larger resolution of the document's page (0: unknown).
uint32_t pageResolution(CFdrDocCtrl& t, uint32_t page);
// The page's information (page 0: the document's annotations), read
// without document annotations; none when it cannot be read.
II_PGINFO* readPage(CFdrDocCtrl& t, uint32_t page, bool withImage = false);

// Copies every attachment of `fromPage` onto `toPage` of `to`; the number
// copied, or -1 when one failed (the copies made so far are taken away
// again when `undoOnFailure`).
int copyPageAttachments(CFdrDocCtrl& from, uint32_t fromPage, CFdrDocCtrl& to, uint32_t toPage,
                        bool undoOnFailure);

// The source's document-level annotations moved into the base's, scaled
// by base resolution / source resolution when both are known.  With
// `handOver`, a source list meets a base without one by becoming its list.
// False when the base's page 0 could not be written.
bool mergeDocumentAnnotations(CFdrDocCtrl& base, CFdrDocCtrl& source, bool handOver);

// Appends every page of `source` (with their attachments) to `base`, one
// page at a time; `perPage` runs after each.  A failure takes the pages
// already appended from this source away again: false, both as before.
bool appendPages(CFdrDocCtrl& base, CFdrDocCtrl& source, const std::function<void()>& perPage = {});

// `source` given to `base` by `give` (its pages or files appended) and
// then deleted, whole: `give` runs under the base's journal, which holds
// all of it or none, and a move (plat::DocumentMove) begun before that
// journal ends lasts until the source is gone, so that a crash between the
// two has the next open delete the source rather than leave its pages in
// both.  `given` runs once the base holds them, before the deletion.
// False when `give` failed (both as `give` left them) or the source could
// not be deleted.
bool giveAndDelete(CPaperdeskViewPane& area, CFdrDocCtrl& base, CFdrDocCtrl& source,
                   const std::function<bool()>& give, const std::function<void()>& given = {});

// An attachment-only source's files onto the base's page 1 (page 0 when
// the base has none).  `attached` gets their number and `before` the
// base's entries there before them; a failure removes what was added.
bool mergeAttachments(CFdrDocCtrl& base, CFdrDocCtrl& source, uint32_t& attached, uint32_t& before);

// --- tiles and rows of the open folder -----------------------------------------------
// The list rows drawn again (page counts, sizes and names that changed).
void refreshRows(CPaperdeskViewPane& area);
// Makes a document of the open folder from a one-page ImageInformation
// (page 0 the document's annotations, page 1 the page), of type 1 when
// `withAttachments`; the new tile in the next slot at `place`, its row
// appended, shown unless the area is in list form.  None on failure.
// The new document's journal is `journal` when given (the caller ends
// it), else it ends with the creation.
CFdrDocCtrl* newPageDocument(CPaperdeskViewPane& area, uint8_t* information, bool withAttachments,
                             int32_t left, int32_t top, std::optional<DocumentJournal>* journal = nullptr);
// A new document of `source`'s page `page` named after `wanted` (the
// folder's numbered variant of it; "Copy of" it with `copyWords`) at
// `place`; with `scale` the document's annotations follow the page's
// resolution.  Copies of the page's attachments that fail are passed
// over.  None on failure.  `journal` as for newPageDocument.
CFdrDocCtrl* documentOfPage(CPaperdeskViewPane& area, CFdrDocCtrl& source, uint32_t page, const std::string& wanted,
                            bool copyWords, bool scale, const TileRect& place, bool attachmentsFollow,
                            std::optional<DocumentJournal>* journal = nullptr);
// The document that pages `first` to `last` of `source` are taken out
// into, begun with page `first` (documentOfPage under `out`'s journal for
// it, named after `wanted`, its attachments following when those pages
// carry any); none when `out` could not begin or the document was not made.
CFdrDocCtrl* documentOutOf(CPaperdeskViewPane& area, PagesOutOf& out, CFdrDocCtrl& source, uint32_t first,
                           uint32_t last, const std::string& wanted, bool scale, const TileRect& place);
// A one-page ImageInformation after `source`'s head and texts, named
// `name` (at most 255 bytes), made now; it takes `page0` and `page1`
// (either may be none) on success.
uint8_t* onePageInformation(CFdrDocCtrl& source, const std::string& name, II_PGINFO*& page0, II_PGINFO*& page1);
// Whether any of pages `first` to `last` carries attachments.
bool pagesHaveAttachments(CFdrDocCtrl& t, uint32_t first, uint32_t last);

}  // namespace paperdesk
