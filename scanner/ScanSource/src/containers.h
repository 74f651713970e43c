#pragma once
// Capability containers: an application's container checked against its
// block before anything of it is read, the readers that take the value an
// application means out of it, and the reply containers the source builds
// in global memory that the application frees.
#include <plat/bytes.h>
#include <plat/twain.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace scansource {

// An application's container: its block and its type, checked to hold the
// header and every item it claims.
struct Container {
  const uint8_t* data = nullptr;
  size_t size = 0;
  TW_UINT16 conType = 0;

  TW_UINT16 itemType() const { return plat::bytes::le16(data); }
  // TW_ENUMERATION and TW_ARRAY: the count of items.
  TW_UINT32 numItems() const;
  const uint8_t* item(TW_UINT32 index) const;  // of an enumeration or array
};

// A container of a known container and item type that fits its block.
bool CheckContainer(const void* block, size_t size, TW_UINT16 conType, Container& out);

// The readers: the item of a one-value, the current item of an enumeration
// (refused when CurrentIndex is not below NumItems) or the current value of
// a range, converted to the target when it lies in the target's range and
// is a whole number; 1 when stored, 0 when refused (the output untouched).
int TwnIfContainerToUInt8(uint8_t& out, const Container& c);
int TwnIfContainerToInt8(int8_t& out, const Container& c);
int TwnIfContainerToUInt16(TW_UINT16& out, const Container& c);
int TwnIfContainerToInt16(TW_INT16& out, const Container& c);
int TwnIfContainerToUInt32(TW_UINT32& out, const Container& c);
int TwnIfContainerToInt32(TW_INT32& out, const Container& c);
int TwnIfContainerToFloat(float& out, const Container& c);

// The source's one rule for a TW_FIX32: v * 65536 + 0.5 truncated, the
// whole part in the high half.  As the 32 bits a container carries.
TW_FIX32 MakeFix32(double v);
TW_UINT32 Fix32Item(double v);

// Reply containers of exactly the standard's size, zero-filled; each sets
// hContainer and ConType, or leaves hContainer null and answers false when
// the block cannot be allocated.  Items are given as 32-bit values and
// written in the item type's size.
bool ReplyOneValue(TW_CAPABILITY& cap, TW_UINT16 itemType, TW_UINT32 item);
bool ReplyEnumeration(TW_CAPABILITY& cap, TW_UINT16 itemType, std::span<const TW_UINT32> items, TW_UINT32 current,
                      TW_UINT32 byDefault);
bool ReplyArray(TW_CAPABILITY& cap, TW_UINT16 itemType, std::span<const TW_UINT32> items);
bool ReplyRange(TW_CAPABILITY& cap, TW_UINT16 itemType, TW_UINT32 min, TW_UINT32 max, TW_UINT32 step,
                TW_UINT32 byDefault, TW_UINT32 current);

}  // namespace scansource
