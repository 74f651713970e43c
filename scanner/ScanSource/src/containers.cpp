/*
 * Takes numbers out of the containers an application passes in and builds the containers sent back
 * to it. CheckContainer has to run first: it fills a Container, and the code that reads through
 * one relies on its size check without repeating it. The typed readers share one path, from the
 * position of the meant item, through a 64-bit whole number, to a range check against the target
 * type. Replies are allocated, locked, filled and unlocked, and the handle stays in the capability
 * for its receiver.
 */
#include "containers.h"

#include <plat/bytes.h>

#include <cstring>
#include <limits>

namespace scansource {

namespace {

using plat::bytes::le16;
using plat::bytes::le32;

constexpr size_t kRangeCurrent = offsetof(TW_RANGE, CurrentValue);
constexpr size_t kOneValueItem = offsetof(TW_ONEVALUE, Item);

// The value an application means: the item's position, or null when the
// container has none (a type the readers do not take, an index outside the
// list).
const uint8_t* meantItem(const Container& c) {
  // Types from TWTY_FRAME upward, such as frames and strings, are no single number, so they are
  // refused before any position is worked out.
  if (c.itemType() >= TWTY_FRAME) return nullptr;
  switch (c.conType) {
    case TWON_ONEVALUE: return c.data + kOneValueItem;
    case TWON_RANGE: return c.data + kRangeCurrent;
    case TWON_ENUMERATION: {
      const TW_UINT32 index = le32(c.data + offsetof(TW_ENUMERATION, CurrentIndex));
      // The index is unsigned, so this one comparison also refuses an empty list and an index of
      // all one bits.
      return index < c.numItems() ? c.item(index) : nullptr;
    }
    default: return nullptr;
  }
}

// The item widened to 64 bits with its sign; FIX32 gives its whole part and
// only when it has no fraction.
bool wholeValue(const Container& c, int64_t& value) {
  const uint8_t* at = meantItem(c);
  if (!at) return false;
  switch (c.itemType()) {
    case TWTY_INT8: value = static_cast<int8_t>(at[0]); return true;
    case TWTY_UINT8: value = at[0]; return true;
    case TWTY_INT16: value = static_cast<int16_t>(le16(at)); return true;
    case TWTY_UINT16:
    case TWTY_BOOL: value = le16(at); return true;
    case TWTY_INT32: value = static_cast<int32_t>(le32(at)); return true;
    case TWTY_UINT32: value = le32(at); return true;
    case TWTY_FIX32:
      // The fraction sits in the upper two bytes: 300.5 carries 32768 there and is refused, while
      // 300.0 gives 300.
      if (le16(at + 2) != 0) return false;
      value = static_cast<int16_t>(le16(at));
      return true;
    default: return false;
  }
}

template <class T>
int readInto(T& out, const Container& c, int64_t lowest, int64_t highest) {
  int64_t v = 0;
  // The range is checked on the 64-bit value before the cast, so 256 for a one-byte target is
  // refused instead of wrapping to 0.
  if (!wholeValue(c, v) || v < lowest || v > highest) return 0;
  out = static_cast<T>(v);
  return 1;
}

template <class T>
int readInto(T& out, const Container& c) {
  return readInto(out, c, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
}

void putItem(uint8_t* at, size_t size, TW_UINT32 v) {
  if (size == 1) at[0] = static_cast<uint8_t>(v);
  else if (size == 2) plat::bytes::putLe16(at, static_cast<uint16_t>(v));
  else plat::bytes::putLe32(at, v);
}

// A zero-filled block of `size` for the reply, given to the capability.
uint8_t* replyBlock(TW_CAPABILITY& cap, TW_UINT16 conType, size_t size) {
  // Cleared first, so that a failed allocation does not leave the capability with the handle it
  // came in with.
  cap.hContainer = nullptr;
  TW_HANDLE h = twGlobalAlloc(size);
  if (!h) return nullptr;
  cap.hContainer = h;
  cap.ConType = conType;
  return static_cast<uint8_t*>(twGlobalLock(h));
}

bool listReply(TW_CAPABILITY& cap, TW_UINT16 conType, size_t header, TW_UINT16 itemType,
               std::span<const TW_UINT32> items) {
  const size_t item = twItemSize(itemType);
  // Items are packed in their own size: three TWTY_UINT16 items take the header plus 6 bytes.
  uint8_t* b = replyBlock(cap, conType, header + items.size() * item);
  if (!b) return false;
  plat::bytes::putLe16(b, itemType);
  plat::bytes::putLe32(b + 2, static_cast<TW_UINT32>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) putItem(b + header + i * item, item, items[i]);
  twGlobalUnlock(cap.hContainer);
  return true;
}

}  // namespace

TW_UINT32 Container::numItems() const { return le32(data + 2); }

// The index is not checked here; callers compare it with numItems() first, as meantItem does.
const uint8_t* Container::item(TW_UINT32 index) const {
  const size_t header = conType == TWON_ENUMERATION ? kTwEnumerationHeader : kTwArrayHeader;
  return data + header + size_t{index} * twItemSize(itemType());
}

bool CheckContainer(const void* block, size_t size, TW_UINT16 conType, Container& out) {
  const auto* data = static_cast<const uint8_t*>(block);
  // The item type takes the first two bytes, and the count of a list is read only once the array
  // header is known to fit.
  if (!data || size < 2) return false;
  const TW_UINT16 itemType = plat::bytes::le16(data);
  uint64_t items = 1;
  if (conType == TWON_ENUMERATION || conType == TWON_ARRAY) {
    if (size < kTwArrayHeader) return false;
    items = le32(data + 2);
  }
  const uint64_t need = twContainerSize(conType, itemType, items);
  // A block larger than needed is accepted; only one too small for its claimed items, or a size of
  // 0 for an unknown type, is refused.
  if (need == 0 || need > size) return false;
  // The container only points into the block, which must stay in place and locked for as long as
  // the container is used.
  out = {data, size, conType};
  return true;
}

int TwnIfContainerToUInt8(uint8_t& out, const Container& c) { return readInto(out, c); }
int TwnIfContainerToInt8(int8_t& out, const Container& c) { return readInto(out, c); }
int TwnIfContainerToUInt16(TW_UINT16& out, const Container& c) { return readInto(out, c); }
int TwnIfContainerToUInt32(TW_UINT32& out, const Container& c) { return readInto(out, c); }
int TwnIfContainerToInt32(TW_INT32& out, const Container& c) { return readInto(out, c); }

// A TW_BOOL is taken whatever its value; its low 16 bits become the number.
int TwnIfContainerToInt16(TW_INT16& out, const Container& c) {
  // The wider range lets the cast keep the bit pattern: 0xFFFF becomes -1, where the plain reader
  // would refuse 65535.
  if (meantItem(c) && c.itemType() == TWTY_BOOL) return readInto(out, c, 0, 0xffff);
  return readInto(out, c);
}

// Goes through a 32-bit integer, so a TW_FIX32 with a fraction is refused here as well, although a
// float could hold it.
int TwnIfContainerToFloat(float& out, const Container& c) {
  TW_INT32 v = 0;
  if (!readInto(v, c)) return 0;
  out = static_cast<float>(v);
  return 1;
}

TW_FIX32 MakeFix32(double v) {
  const double scaled = v * 65536.0 + 0.5;
  // Values beyond 32 bits are held at the limits, since casting them would be undefined. For 1.5
  // the sum is 98304.5, which truncates to 0x18000: whole part 1, fraction 0x8000.
  const auto n = scaled >= 2147483647.0    ? std::numeric_limits<int32_t>::max()
                 : scaled <= -2147483648.0 ? std::numeric_limits<int32_t>::min()
                                           : static_cast<int32_t>(scaled);
  TW_FIX32 f;
  f.Whole = static_cast<TW_INT16>(n >> 16);
  f.Frac = static_cast<TW_UINT16>(n & 0xffff);
  return f;
}

TW_UINT32 Fix32Item(double v) { return twFix32Bits(MakeFix32(v)); }

bool ReplyOneValue(TW_CAPABILITY& cap, TW_UINT16 itemType, TW_UINT32 item) {
  uint8_t* b = replyBlock(cap, TWON_ONEVALUE, sizeof(TW_ONEVALUE));
  if (!b) return false;
  plat::bytes::putLe16(b, itemType);
  putItem(b + kOneValueItem, twItemSize(itemType), item);
  twGlobalUnlock(cap.hContainer);
  return true;
}

// Both current and byDefault are positions in the list, not item values. listReply has already
// unlocked the block, so it is locked again to fill in the two indexes.
bool ReplyEnumeration(TW_CAPABILITY& cap, TW_UINT16 itemType, std::span<const TW_UINT32> items, TW_UINT32 current,
                      TW_UINT32 byDefault) {
  if (!listReply(cap, TWON_ENUMERATION, kTwEnumerationHeader, itemType, items)) return false;
  auto* b = static_cast<uint8_t*>(twGlobalLock(cap.hContainer));
  plat::bytes::putLe32(b + offsetof(TW_ENUMERATION, CurrentIndex), current);
  plat::bytes::putLe32(b + offsetof(TW_ENUMERATION, DefaultIndex), byDefault);
  twGlobalUnlock(cap.hContainer);
  return true;
}

bool ReplyArray(TW_CAPABILITY& cap, TW_UINT16 itemType, std::span<const TW_UINT32> items) {
  return listReply(cap, TWON_ARRAY, kTwArrayHeader, itemType, items);
}

bool ReplyRange(TW_CAPABILITY& cap, TW_UINT16 itemType, TW_UINT32 min, TW_UINT32 max, TW_UINT32 step,
                TW_UINT32 byDefault, TW_UINT32 current) {
  uint8_t* b = replyBlock(cap, TWON_RANGE, sizeof(TW_RANGE));
  if (!b) return false;
  plat::bytes::putLe16(b, itemType);
  const TW_UINT32 values[] = {min, max, step, byDefault, current};
  // The five values of a range take 32 bits each whatever the item type, so putItem is not used
  // here.
  for (size_t i = 0; i < 5; ++i) plat::bytes::putLe32(b + 2 + 4 * i, values[i]);
  twGlobalUnlock(cap.hContainer);
  return true;
}

}  // namespace scansource
