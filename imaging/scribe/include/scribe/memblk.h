#pragma once
// The operations on memory blocks and annotation trees.  One source, built
// into every library that owns such blocks (Scribe5, Adjunct), and not
// exported: each library calls its own copy under its own names.
//
// A block of kind 1 is set up with its path in szPath and null handles; its
// file comes into being at the first allocation and is deleted at the free.
// A block of kind 3 is set up with null handles.  Operations on a block of
// any other kind fail without touching it (see FioKindRule for the one
// exception).
#include <scribe/records.h>

#include <cstdint>

struct IC_MEMINFO;

// How the pointer and allocation operations treat a block whose kind is
// neither 1 nor 3: Strict answers null; StoredPointer answers the block's
// lpData as it stands (the common sub-routine library's rule).
enum class FioKindRule { Strict, StoredPointer };

// The two image kernels that the scale operation needs to resample a stamp,
// bound by the calling library from the image correction library.  Either
// may be null: stamps then keep their pixels and only move.
struct FioImageKernels {
  uint32_t (*bytesOf1Line)(uint32_t imgType, uint32_t width);
  uint8_t (*resolutionConvert)(int32_t mode, const IC_MEMINFO* src, const IC_MEMINFO* dst,
                               void (*progress)(int32_t, int32_t));
};

// Pointer to the block's data (mapping a kind-1 file when first touched),
// null when it has none.
void* fioGetMemBlkData(II_MEMBLK* block, FioKindRule rule = FioKindRule::Strict);

// Gives the block `size` bytes of data: kind 3 fresh zeroed memory, kind 1
// its file resized (keeping its first bytes).  Null on failure.
void* fioAllocMemBlk(II_MEMBLK* block, uint32_t size, FioKindRule rule = FioKindRule::Strict);

// Releases the block's data (and deletes a kind-1 file).  1 for kinds 0, 1
// and 3; 0 for any other kind, nothing done.
uint32_t fioFreeMemBlk(II_MEMBLK* block);

// Bytes that the block's data holds once touched: the size of its global
// memory or of its mapped file; 0 when it has none.  Records read from a
// block are checked against it.
uint64_t fioMemBlkCapacity(const II_MEMBLK* block);

// The annotation a block holds, when the block is large enough for the
// record's own size; null otherwise.
II_ANNOINFO* fioAnnoOfBlock(II_MEMBLK* block);

// Deep copy of an annotation into `destination` (kind 3, null handles);
// every block made takes the destination's kind.  The source's own dwSize
// is trusted (take it from a block with fioAnnoOfBlock); every record
// below it is checked against its block.  The copy is packed:
// absent slots and slots whose allocation failed leave no trace.
// 0 when the source is null or the destination cannot be allocated.
uint32_t fioCopyAnnoInfo(II_MEMBLK* destination, const II_ANNOINFO* source, FioKindRule rule = FioKindRule::Strict);

// Frees the annotation held by `block`.  With keepTags set, Tag items
// survive in their areas and every list is packed; otherwise the whole tree
// and the block itself are freed.
void fioFreeAnnoInfo(II_MEMBLK* block, int keepTags);

// Deep copy scaled by `factor`: positions, sizes, font sizes, line widths,
// arrow heads, stamp images (resampled through `kernels`).  With a page
// number other than 0 the text parts of PageNo items show that number.
// 0 when the copy fails.
uint32_t fioScaleAnnoInfo(II_MEMBLK* destination, const II_ANNOINFO* source, float factor, uint32_t pageNo,
                          const FioImageKernels* kernels);

// Scales one coordinate: v * factor rounded, halves up (floor of
// v * factor + 0.5), held in the 32-bit range.
int32_t fioScaleValue(int64_t v, float factor);
