#pragma once
// Page-image objects and page lists.  A page keeps its full-resolution,
// display and thumbnail images in page files of its image's temporary
// folder (".prn", ".dsp", ".tmb" after its base name), built from the
// source document on first use and mapped only while used.
#include <scribe/records.h>
#include <zelcmn/document.h>

#include <cstdint>
#include <string>

struct ZelAntInfo;
struct ZelPageBkInfo;

inline constexpr size_t ZEL_TEXT_SIZE = 261;

struct ZelPageImg {
  ZelPageList* ownerList;
  uint32_t position;
  uint32_t sourcePageNo;
  char sourcePath[ZEL_TEXT_SIZE];
  char sourceReference[ZEL_TEXT_SIZE];  // a .vpf page's file-command text
  char baseName[ZEL_TEXT_SIZE];
  char title[ZEL_TEXT_SIZE];
  uint32_t flags;
  uint32_t mode;  // 1: the blocks own their files
  ZelAntInfo* antInfo;
  ZelPageBkInfo* bkInfo;
  II_MEMBLK full;
  II_MEMBLK display;
  II_MEMBLK thumb;
};

struct ZelPageNode {
  uint32_t position;
  ZelPageImg* page;
  ZelPageNode* previous;  // the first node's is itself
  ZelPageNode* next;      // the last node's is itself
};

struct ZelPageList {
  ZelImgHandle* owner;
  ZelPageNode* first;
  ZelPageNode* current;
  ZelPageNode* last;
};

namespace zel::page {

// Flags of a page.
inline constexpr uint32_t kFullLoaded = 0x01;
inline constexpr uint32_t kDisplayLoaded = 0x02;
inline constexpr uint32_t kThumbLoaded = 0x04;
inline constexpr uint32_t kLoadedOnce = 0x08;
inline constexpr uint32_t kChanged = 0x10;
inline constexpr uint32_t kHighRes = 0x20;
inline constexpr uint32_t kOrgFull = 0x40;
inline constexpr uint32_t kOrgDisplay = 0x80;
// Masks of file names: ".prn", ".dsp", ".tmb", "Org.prn", "Org.dsp"; 0x10 puts "~" first.
inline constexpr uint32_t kTilde = 0x10;

int32_t create(ZelPageImg** out);
void destroy(ZelPageImg* page);
int32_t make(ZelPageList* list, ZelPageImg** out, uint32_t position, const std::string& sourcePath,
             const std::string& baseName, const std::string& reference);
ZelImgHandle* imageOf(const ZelPageImg* page);
std::string fileName(const ZelPageImg* page, uint32_t mask);
std::string text(const char (&field)[ZEL_TEXT_SIZE]);
void setText(char (&field)[ZEL_TEXT_SIZE], const std::string& value);

bool isHighRes(const ZelPageImg* page);
void setChanged(ZelPageImg* page, bool on);
// Loads the page's image (which: 1 full, 2 display) with its thumbnail;
// without `withThumb` the thumbnail is left for loadThumb to make.
int32_t load(ZelPageImg* page, int32_t which, ZelProgressProc progress, bool withThumb = true);
// The thumbnail: kept, read from the source alone, or loaded with the page.
int32_t loadThumb(ZelPageImg* page, ZelProgressProc progress);
int32_t pageInfo(ZelPageImg* page, int32_t which, II_PGIMGINFO& out, ZelProgressProc progress, bool withThumb = true);
void unmap(ZelPageImg* page, bool close);
int32_t clearTempFiles(ZelPageImg* page);
int32_t fetchOrgFiles(ZelPageImg* page);
bool isUpdated(ZelPageImg* page);
int32_t loadAntInfo(ZelPageImg* page, ZelAntInfo** out);
int32_t setAntInfo(ZelPageImg* page, ZelAntInfo* info);
int32_t bkInfo(ZelPageImg* page, ZelPageBkInfo** out);

// An independent copy of a loaded page for `target` (null: no image): its
// page files copied under the image's next base name, its annotation and
// bookmark information copied too; the copy is in no list yet.
int32_t duplicate(ZelPageImg* page, ZelImgHandle* target, ZelPageImg** out);

// A length of `v` pixels at resolution R in pixels of the display
// resolution D: (v x ((D x 10000) / R) + 5000) / 10000, at least 1.
uint32_t atDisplay(uint32_t v, uint32_t d, uint32_t r);

// Installs a new full-resolution block (null: rebuilds from the page's
// own), with the display image of a high-resolution page and the
// thumbnail, in the page's files; the page is changed.  The new block is
// the page's on success and deleted on failure (1006 when a file cannot be
// put in place).
int32_t replaceImage(ZelPageImg* page, II_MEMBLK* image, ZelProgressProc progress);

// Undo snapshots: copies of the page's files under a unique base name,
// sharing the page's annotation and bookmark information.
int32_t snapshot(ZelPageImg* page, ZelPageImg** out);
int32_t restoreSnapshot(ZelPageImg* page, ZelPageImg* snapshot);
void deleteSnapshot(ZelPageImg* snapshot);

}  // namespace zel::page

namespace zel::pagelist {

int32_t create(ZelPageList** out, ZelImgHandle* owner);
void destroy(ZelPageList* list);
int32_t seek(ZelPageList* list, int32_t position, ZelPageNode*& node);
int32_t get(ZelPageList* list, int32_t position, ZelPageImg** page);
// The place of a page in the list, found by identity: a page an undo
// record keeps may have left the document since.
int32_t positionOf(ZelPageList* list, const ZelPageImg* page, uint32_t& position);
int32_t count(ZelPageList* list, uint32_t& out);
int32_t append(ZelPageList* list, ZelPageImg* page);
int32_t insert(ZelPageList* list, int32_t position, ZelPageImg* page);
int32_t remove(ZelPageList* list, int32_t position, ZelPageImg** page);
int32_t move(ZelPageList* list, int32_t from, int32_t to);
int32_t build(ZelImgHandle* image, ZelPageList** out, uint32_t count, const std::string& sourcePath);
int32_t buildFromVpf(ZelImgHandle* image, void* document, ZelPageList** out, uint32_t count,
                     const std::string& folder);

}  // namespace zel::pagelist
