#pragma once
// The bookmark tree: bookmark items in the child list of the info above
// them and, at the same time, in the list of the page they point into.
// Every record is zeroed global memory; pointers are native.
//
// Results are 0 or the codes 901 to 911 of zelcmn/errors.h (errors of the
// annotation items and of the page object pass through); out values are
// cleared first.  A list owns its nodes and, through them, its items, so
// an item leaving the tree for good leaves its page list too; an item
// owns its bookmark annotation item, never its child info.
#include <plat/export.h>
#include <zelcmn/annotation.h>

#include <cstddef>
#include <cstdint>

struct ZelBkInfo;
struct ZelPageBkInfo;
struct ZelBkNode;
struct ZelImgHandle;
struct ZelPageImg;

struct ZelBkItem {
  ZelBkInfo* parentInfo;  // the info whose list holds the item
  ZelBkInfo* childInfo;   // made on first use
  ZelPageBkInfo* pageInfo;
  ZelAntItem* antItem;  // owned; its bookmark link points back here
};

// Positions run 1 to n along the list; the ends link to themselves.
struct ZelBkNode {
  uint32_t position;
  ZelBkItem* item;
  ZelBkNode* previous;
  ZelBkNode* next;
};

inline constexpr int32_t ZEL_BK_TREE_LIST = 0;
inline constexpr int32_t ZEL_BK_PAGE_LIST = 1;

struct ZelBkList {
  ZelBkInfo* ownerInfo;          // a tree list
  ZelPageBkInfo* ownerPageInfo;  // a page list
  int32_t changed;
  int32_t kind;
  ZelBkNode* first;  // all three null in an empty list
  ZelBkNode* cursor;
  ZelBkNode* last;
};

// A level of the tree: the children of one item, or the top level (the
// root, which alone holds the owning image handle).
struct ZelBkInfo {
  ZelImgHandle* owner;
  ZelBkItem* parentItem;
  ZelBkList* list;  // made on first use
};

inline constexpr uint32_t ZEL_PAGE_BK_TAG = 0x5042;

// The bookmarks of one page, owned by its page object.
struct ZelPageBkInfo {
  uint32_t tag;  // ZEL_PAGE_BK_TAG
  ZelPageImg* page;
  ZelBkList* list;  // made on first use
};

static_assert(sizeof(ZelBkItem) == 32 && offsetof(ZelBkItem, antItem) == 24, "ZelBkItem layout");
static_assert(offsetof(ZelBkNode, item) == 8 && sizeof(ZelBkNode) == 32, "ZelBkNode layout");
static_assert(offsetof(ZelBkList, changed) == 16 && offsetof(ZelBkList, first) == 24 && sizeof(ZelBkList) == 48,
              "ZelBkList layout");
static_assert(sizeof(ZelBkInfo) == 24 && offsetof(ZelPageBkInfo, page) == 8 && sizeof(ZelPageBkInfo) == 24,
              "ZelBkInfo layout");

// The numbering key: a 1024-byte text.
inline constexpr size_t ZEL_BK_KEY_SIZE = 1024;

// Setters of links hand the former value back through `previous` (when
// given); only BkItemSetAntItem ever destroys it.

// --- Lists ----------------------------------------------------------------------

NV_ENTRY int32_t BkListCreate(void* owner, ZelBkList** out, int32_t kind);
NV_ENTRY void BkListDestroy(ZelBkList* list);
// -1 is the last node; 905 empty, 906 no such position (the cursor stays).
NV_ENTRY int32_t BkListSeek(ZelBkList* list, int32_t position);
NV_ENTRY int32_t BkListGetCount(ZelBkList* list, int32_t* count);  // 905 when empty
NV_ENTRY int32_t BkListGetItem(ZelBkList* list, int32_t position, ZelBkItem** item);
// Position 0 (and 0) when the item is not there.
NV_ENTRY int32_t BkListFindItem(ZelBkList* list, const ZelBkItem* item, int32_t* position);
NV_ENTRY int32_t BkListAppend(ZelBkList* list, ZelBkItem* item);
// Before the node at the position; an empty list or a position past the
// end appends.
NV_ENTRY int32_t BkListInsert(ZelBkList* list, int32_t position, ZelBkItem* item);
NV_ENTRY int32_t BkListDetach(ZelBkList* list, int32_t position, ZelBkNode** node);
NV_ENTRY int32_t BkListInsertNode(ZelBkList* list, int32_t position, ZelBkNode* node);
NV_ENTRY int32_t BkListRemove(ZelBkList* list, int32_t position, ZelBkItem** item);
NV_ENTRY int32_t BkListGetOwner(ZelBkList* list, ZelBkInfo** owner);
NV_ENTRY int32_t BkListSetOwner(ZelBkList* list, ZelBkInfo* owner, ZelBkInfo** previous);
NV_ENTRY int32_t BkListGetPageOwner(ZelBkList* list, ZelPageBkInfo** owner);
NV_ENTRY int32_t BkListSetPageOwner(ZelBkList* list, ZelPageBkInfo* owner, ZelPageBkInfo** previous);
NV_ENTRY int32_t BkListGetChanged(ZelBkList* list, int32_t* changed);
NV_ENTRY int32_t BkListSetChanged(ZelBkList* list, int32_t changed);
NV_ENTRY int32_t BkListSetKind(ZelBkList* list, int32_t kind);

// --- Bookmark infos ---------------------------------------------------------------

NV_ENTRY int32_t BkInfoCreate(ZelBkInfo** out, ZelImgHandle* owner, ZelBkItem* parentItem);
NV_ENTRY void BkInfoDestroy(ZelBkInfo* info);
// The root's owner, found by walking up.
NV_ENTRY int32_t BkInfoGetOwner(ZelBkInfo* info, ZelImgHandle** owner);
NV_ENTRY int32_t BkInfoSetOwner(ZelBkInfo* info, ZelImgHandle* owner, ZelImgHandle** previous);
NV_ENTRY int32_t BkInfoGetList(ZelBkInfo* info, ZelBkList** list);
NV_ENTRY int32_t BkInfoSetList(ZelBkInfo* info, ZelBkList* list, ZelBkList** previous);
NV_ENTRY int32_t BkInfoGetParentItem(ZelBkInfo* info, ZelBkItem** item);
NV_ENTRY int32_t BkInfoSetParentItem(ZelBkInfo* info, ZelBkItem* item, ZelBkItem** previous);
NV_ENTRY int32_t BkInfoGetUpper(ZelBkInfo* info, ZelBkInfo** upper);
NV_ENTRY int32_t BkInfoGetLevel(ZelBkInfo* info, int32_t* level);
NV_ENTRY int32_t BkInfoGetChanged(ZelBkInfo* info, int32_t* changed);
NV_ENTRY int32_t BkInfoSetChanged(ZelBkInfo* info, int32_t changed);
NV_ENTRY int32_t BkInfoAppend(ZelBkInfo* info, ZelBkItem* item);
NV_ENTRY int32_t BkInfoInsert(ZelBkInfo* info, int32_t position, ZelBkItem* item);
NV_ENTRY int32_t BkInfoGetCount(ZelBkInfo* info, int32_t* count);
NV_ENTRY int32_t BkInfoGetItem(ZelBkInfo* info, int32_t position, ZelBkItem** item);
NV_ENTRY int32_t BkInfoGetPos(ZelBkInfo* info, const ZelBkItem* item, int32_t* position);
// Takes the item out of the list; it is not destroyed.
NV_ENTRY int32_t BkInfoRemove(ZelBkInfo* info, ZelBkItem* item);

// --- Page bookmark infos ------------------------------------------------------------

NV_ENTRY int32_t PageBkInfoCreate(ZelPageBkInfo** out, ZelPageImg* page);
// 1 for a page bookmark info (its tag), 0 for anything else.
NV_ENTRY int32_t PageBkInfoIsValid(const void* record);
NV_ENTRY void PageBkInfoDestroy(ZelPageBkInfo* info);
NV_ENTRY int32_t PageBkInfoGetList(ZelPageBkInfo* info, ZelBkList** list);
NV_ENTRY int32_t PageBkInfoSetList(ZelPageBkInfo* info, ZelBkList* list, ZelBkList** previous);
NV_ENTRY int32_t PageBkInfoGetPage(ZelPageBkInfo* info, ZelPageImg** page);
NV_ENTRY int32_t PageBkInfoSetPage(ZelPageBkInfo* info, ZelPageImg* page, ZelPageImg** previous);
NV_ENTRY int32_t PageBkInfoGetChanged(ZelPageBkInfo* info, int32_t* changed);
NV_ENTRY int32_t PageBkInfoSetChanged(ZelPageBkInfo* info, int32_t changed);
NV_ENTRY int32_t PageBkInfoAppend(ZelPageBkInfo* info, ZelBkItem* item);
NV_ENTRY int32_t PageBkInfoGetCount(ZelPageBkInfo* info, int32_t* count);
NV_ENTRY int32_t PageBkInfoGetItem(ZelPageBkInfo* info, int32_t position, ZelBkItem** item);
NV_ENTRY int32_t PageBkInfoGetPos(ZelPageBkInfo* info, const ZelBkItem* item, int32_t* position);
NV_ENTRY int32_t PageBkInfoRemove(ZelPageBkInfo* info, ZelBkItem* item);

// --- Items ----------------------------------------------------------------------------

// A failure gives no item and its code (901, or the annotation item's).
NV_ENTRY int32_t BkItemCreate(ZelBkItem** out, ZelAntItem* antItem);
// Destroys the annotation item too.
NV_ENTRY void BkItemDestroy(ZelBkItem* item);
NV_ENTRY int32_t BkItemGetParentInfo(ZelBkItem* item, ZelBkInfo** info);
NV_ENTRY int32_t BkItemSetParentInfo(ZelBkItem* item, ZelBkInfo* info, ZelBkInfo** previous);
NV_ENTRY int32_t BkItemGetChildInfo(ZelBkItem* item, ZelBkInfo** info);
NV_ENTRY int32_t BkItemSetChildInfo(ZelBkItem* item, ZelBkInfo* info, ZelBkInfo** previous);
NV_ENTRY int32_t BkItemGetPageBkInfo(ZelBkItem* item, ZelPageBkInfo** info);
NV_ENTRY int32_t BkItemSetPageBkInfo(ZelBkItem* item, ZelPageBkInfo* info, ZelPageBkInfo** previous);
NV_ENTRY int32_t BkItemGetAntItem(ZelBkItem* item, ZelAntItem** antItem);
// Links the new annotation item; the old one is handed back through
// `previous`, or destroyed when `previous` is null.
NV_ENTRY int32_t BkItemSetAntItem(ZelBkItem* item, ZelAntItem* antItem, ZelAntItem** previous);
NV_ENTRY int32_t BkItemGetTreePos(ZelBkItem* item, int32_t* position);
NV_ENTRY int32_t BkItemGetPagePos(ZelBkItem* item, int32_t* position);
NV_ENTRY int32_t BkItemGetParentItem(ZelBkItem* item, ZelBkItem** parent);
NV_ENTRY int32_t BkItemGetLevel(ZelBkItem* item, int32_t* level);
// The title into a buffer of `size` bytes, cut at a character boundary.
NV_ENTRY int32_t BkItemGetTitle(ZelBkItem* item, char* out, int32_t size);
NV_ENTRY int32_t BkItemGetPageNo(ZelBkItem* item, int32_t* pageNo);
NV_ENTRY int32_t BkItemDuplicate(ZelBkItem* item, ZelBkItem** copy);
NV_ENTRY int32_t BkItemSnapshot(ZelBkItem* item, ZelBkItem** snapshot);
NV_ENTRY int32_t BkItemRestore(ZelBkItem* item, ZelBkItem* snapshot);
NV_ENTRY void BkItemFreeSnapshot(ZelBkItem* snapshot);

// --- Walks --------------------------------------------------------------------------------

// "002-001-003" 0x16 "0012" 0x16 title, at most 1023 bytes: a title that
// would pass that is cut at a character boundary.
NV_ENTRY int32_t BkItemGetNumberKey(ZelBkItem* item, char* out);
// 1 when a comes before b in tree order, 2 after, 0 equal over their
// common depth (or on any error).
NV_ENTRY int32_t BkItemCompare(ZelBkItem* a, ZelBkItem* b);
NV_ENTRY int32_t PageBkInfoSort(ZelPageBkInfo* info);
NV_ENTRY int32_t BkItemGetNext(ZelBkItem* item, ZelBkItem** next);
NV_ENTRY int32_t BkItemFindOnPage(ZelBkItem* item, int32_t pageNo, ZelBkItem** found);
NV_ENTRY int32_t BkInfoFindOnPage(ZelBkInfo* info, int32_t pageNo, ZelBkItem** found);
// 1 when b is a or lies below it.
NV_ENTRY int32_t BkItemIsInSubtree(ZelBkItem* a, ZelBkItem* b);
NV_ENTRY int32_t BkInfoIsTreeChanged(ZelBkInfo* info, int32_t* changed);
NV_ENTRY int32_t BkInfoClearTreeChanged(ZelBkInfo* info);
NV_ENTRY int32_t PageBkInfoCountHits(ZelPageBkInfo* info, int32_t x, int32_t y, int32_t width, int32_t height,
                                     uint32_t xres, uint32_t yres, int32_t pageWidth, int32_t pageHeight,
                                     uint32_t zoom);
NV_ENTRY int32_t PageBkInfoFindHit(ZelPageBkInfo* info, int32_t x, int32_t y, int32_t width, int32_t height, int32_t n,
                                   int32_t* position, uint32_t xres, uint32_t yres, int32_t pageWidth,
                                   int32_t pageHeight, uint32_t zoom);
NV_ENTRY int32_t PageBkInfoGetHitAntItem(ZelPageBkInfo* info, int32_t x, int32_t y, int32_t width, int32_t height,
                                         int32_t n, ZelAntItem** antItem, uint32_t xres, uint32_t yres,
                                         int32_t pageWidth, int32_t pageHeight, uint32_t zoom);
NV_ENTRY int32_t PageBkInfoGetAntItemAt(ZelPageBkInfo* info, int32_t x, int32_t y, ZelAntItem** antItem, uint32_t xres,
                                        uint32_t yres, int32_t pageWidth, int32_t pageHeight, uint32_t zoom);
NV_ENTRY int32_t PageBkInfoDuplicate(ZelPageBkInfo* info, ZelPageBkInfo** copy);
