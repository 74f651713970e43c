#pragma once
// The bookmarks of an image in their two forms: the stored record (an
// annotation-info record of bookmark labels in tree pre-order, each
// label's text its location text) and the working tree of bookmark items,
// built from the record on first use and stored back before a save.  Items
// are found, taken out and put back by their location texts, which the
// undo records keep.
#include <cstdint>
#include <string>
#include <vector>

struct ZelBkInfo;
struct ZelBkItem;
struct ZelImgHandle;
struct ZelPageBkInfo;

namespace zel::bktree {

// A location text: "%03ld" sibling positions from the root joined by '-',
// character 22, the page number "%04ld", character 22, the title, and an
// optional fourth number field.
struct Location {
  std::vector<int32_t> steps;  // the depth is their count
  int32_t pageNo = 0;
  std::string title;
};
// 1203, 1204 or 1205 for a missing path, page-number or title field.
int32_t parse(const char* text, Location& out);

// The page bookmark information of page `pageNo` of the image.
int32_t pageBkInfo(ZelImgHandle* image, int32_t pageNo, ZelPageBkInfo** out);

int32_t get(ZelImgHandle* image, ZelBkInfo** root);
// Installs a root; the old one is handed back through `old`, else freed.
int32_t set(ZelImgHandle* image, ZelBkInfo* root, ZelBkInfo** old);
// Frees a whole tree: every level below the root, and each item after it
// has left its page's bookmark information.
void destroy(ZelBkInfo* root);
int32_t store(ZelImgHandle* image);
int32_t isChanged(ZelImgHandle* image, int32_t* changed);
int32_t find(ZelImgHandle* image, const char* location, ZelBkItem** out);
int32_t insert(ZelImgHandle* image, const char* location, ZelBkItem* item);
int32_t unlink(ZelImgHandle* image, ZelBkItem* item);
int32_t take(ZelImgHandle* image, const char* location, ZelBkItem** out);
// Unlinks and frees the item with its label and what is left below it.
int32_t remove(ZelImgHandle* image, ZelBkItem* item);
// The last item of the first run, in tree order, of bookmarks pointing to
// the nearest page at or before `pageNo` that has any; null for none.
int32_t findOfPageBefore(ZelImgHandle* image, int32_t pageNo, ZelBkItem** out);

}  // namespace zel::bktree
