/*
 * Builds and edits a page's directory in memory, ready to be written at a given file offset. The
 * buffer called head leaves out the 2-byte entry count that precedes it in the file, so a position
 * in head lies at ifd + 2 + position. Behind the entries come the next-directory field, two
 * resolutions and, for kinds 2 and 3, four text fields. initTemplate fills in the defaults,
 * applyField changes single tags by the rules of the kind, and moveHead adjusts the stored offsets
 * when the directory gets another position.
 */
#include "write_template.h"

#include <cstring>
#include <iterator>

namespace fxpages {
namespace {

// Entry count and full size for kinds 1 to 3: the 2-byte count, 12 bytes per entry, the 4-byte
// next-directory field, 16 bytes for two rationals and 128 for four texts. Kind 1 has no texts: 2
// + 192 + 4 + 16 = 214. The entry counts must match what initTemplate writes from the tables
// below.
constexpr KindLayout kLayouts[3] = {
    {16, 2 + 16 * 12 + 4 + 16},
    {20, 2 + 20 * 12 + 4 + 16 + 128},
    {19, 2 + 19 * 12 + 4 + 16 + 128},
};

// Bytes reserved per text, terminating zero included.
constexpr uint32_t kTextField = 32;
constexpr char kSoftwareDefault[] = "RQTN Inc. TIFF-FX Library";

struct EntrySpec {
  uint16_t tag;
  uint16_t type;
  uint32_t value;  // SHORT and LONG defaults; offsets are filled in by moveHead
};

// Listed in ascending tag order, which TIFF requires of a directory; initTemplate writes them as
// they stand.
constexpr EntrySpec kFaxEntries[] = {
    {kNewSubfileType, kLong, 2},  {kImageWidth, kLong, 0},      {kImageLength, kLong, 0},
    {kBitsPerSample, kShort, 1},  {kCompression, kShort, 3},    {kPhotometric, kShort, 0},
    {kFillOrder, kShort, 2},      {kStripOffsets, kLong, 0},    {kSamplesPerPixel, kShort, 1},
    {kRowsPerStrip, kLong, 0},    {kStripByteCounts, kLong, 0}, {kXResolution, kRational, 0},
    {kYResolution, kRational, 0}, {kT4Options, kLong, 0},       {kResolutionUnit, kShort, 2},
    {kPageNumber, kShort, 0},
};

// Serves kinds 2 and 3; kind 3 leaves out T4Options, which makes 19 entries of these 20.
constexpr EntrySpec kFxEntries[] = {
    {kNewSubfileType, kLong, 2},  {kImageWidth, kLong, 0},       {kImageLength, kLong, 0},
    {kBitsPerSample, kShort, 1},  {kCompression, kShort, 3},     {kPhotometric, kShort, 0},
    {kFillOrder, kShort, 1},      {kDocumentName, kAscii, 0},    {kImageDescription, kAscii, 0},
    {kStripOffsets, kLong, 0},    {kSamplesPerPixel, kShort, 1}, {kRowsPerStrip, kLong, 0},
    {kStripByteCounts, kLong, 0}, {kXResolution, kRational, 0},  {kYResolution, kRational, 0},
    {kT4Options, kLong, 0},       {kResolutionUnit, kShort, 2},  {kPageNumber, kShort, 0},
    {kSoftware, kAscii, 0},       {kDateTime, kAscii, 0},
};

uint32_t valueArea(const KindLayout& k) { return nextFieldOf(k) + 4; }  // inside the head

// Where a text's 32-byte field lies inside the head, or -1.
int textFieldOf(uint16_t tag, const KindLayout& k) {
  // The slots follow the two rationals: kSoftware has slot 2, so its field starts 16 + 64 = 80
  // bytes into the value area.
  int slot = tag == kDocumentName ? 0 : tag == kImageDescription ? 1 : tag == kSoftware ? 2 : tag == kDateTime ? 3 : -1;
  return slot < 0 ? -1 : int(valueArea(k) + 16 + uint32_t(slot) * kTextField);
}

// Null when the kind has no such entry. The cast only restores the write access that the caller's
// head already has.
uint8_t* entryOf(const TIFHANDLE& h, uint8_t* head, uint16_t tag) {
  return const_cast<uint8_t*>(findEntry(h, head, layoutOf(h.writeKind)->entries, tag));
}

// The T4Options or T6Options entry, whichever the head holds.
uint8_t* optionsEntry(const TIFHANDLE& h, uint8_t* head) {
  // The page has one options entry whose tag changes with the compression, so both names must be
  // tried.
  uint8_t* e = entryOf(h, head, kT4Options);
  return e ? e : entryOf(h, head, kT6Options);
}

// A SHORT fills the first two bytes of the 4-byte value field in either byte order; the other two
// are cleared.
void putShort(const TIFHANDLE& h, uint8_t* entry, uint16_t value) {
  h.order().put16(entry + 8, value);
  h.order().put16(entry + 10, 0);
}

// Stores a text in its field and its entry: the count covers the text and its
// terminating zero, and a text of up to 4 bytes lives in the entry itself.
void putText(const TIFHANDLE& h, uint8_t* head, uint32_t ifd, uint16_t tag, const char* text, size_t length) {
  // The kind must have text fields and the length must be at most 31, so that one of the zeros set
  // here remains as the terminator.
  const KindLayout& k = *layoutOf(h.writeKind);
  uint8_t* entry = entryOf(h, head, tag);
  uint8_t* field = head + textFieldOf(tag, k);
  std::memset(field, 0, kTextField);
  std::memcpy(field, text, length);
  auto count = static_cast<uint32_t>(length + 1);
  h.order().put32(entry + 4, count);
  // "abc" counts 4 and sits in the entry; "abcd" counts 5, so the entry gets the file offset of
  // the field instead.
  if (count <= 4) {
    std::memcpy(entry + 8, field, 4);
  } else {
    h.order().put32(entry + 8, ifd + 2 + uint32_t(textFieldOf(tag, k)));
  }
}

// One bit per kind: kind n has bit n - 1.
enum : uint8_t { K1 = 1, K2 = 2, K3 = 4, KAll = K1 | K2 | K3, KFx = K2 | K3 };

// Which kinds may have the tag set, and which may have it changed when applyField is called with
// reset.
struct TagRule {
  uint16_t tag;
  uint8_t setKinds;
  uint8_t resetKinds;
};

// A tag without a row is refused for every kind.
constexpr TagRule kRules[] = {
    {kNewSubfileType, KFx, KFx},
    {kImageWidth, KAll, KAll},
    {kImageLength, KAll, KAll},
    {kBitsPerSample, KFx, KFx},
    {kCompression, K1 | K2, K1 | K2},
    {kPhotometric, KAll, KAll},
    {kFillOrder, KAll, KAll},
    {kDocumentName, KFx, KFx},
    {kImageDescription, KFx, KFx},
    {kStripOffsets, KAll, KFx},
    {kSamplesPerPixel, KFx, KFx},
    {kRowsPerStrip, KFx, KFx},
    {kStripByteCounts, KAll, KAll},
    {kXResolution, KAll, KAll},
    {kYResolution, KAll, KAll},
    {kT4Options, K1 | K2, K1 | K2},
    {kT6Options, K1 | K2, K1 | K2},
    {kResolutionUnit, KFx, KAll},
    {kPageNumber, KAll, KAll},
    {kSoftware, KFx, KFx},
    {kDateTime, KFx, KFx},
};

bool accepted(uint32_t tag, uint16_t kind, bool reset) {
  for (const TagRule& r : kRules) {
    // The compression mask is 3: shifted by 0 or 1 it leaves the low bit set for kinds 1 and 2,
    // shifted by 2 it gives 0 for kind 3. The tag is compared at its full 32 bits, so applyField
    // can narrow it afterwards without mistaking one tag for another.
    if (r.tag == tag) return ((reset ? r.resetKinds : r.setKinds) >> (kind - 1)) & 1;
  }
  return false;
}

}  // namespace

// Null for an unknown kind. The other functions here use the result unchecked, so writeKind must
// have passed this test first, as it does in createForWriting and applyField.
const KindLayout* layoutOf(uint16_t kind) { return kind >= 1 && kind <= 3 ? &kLayouts[kind - 1] : nullptr; }

// Does nothing when the head lacks the tag. Only the value is written; the entry's type and count
// stay as they were.
void putLong(const TIFHANDLE& h, uint8_t* head, uint16_t tag, uint32_t value) {
  if (uint8_t* e = entryOf(h, head, tag)) h.order().put32(e + 8, value);
}

void putShortPair(const TIFHANDLE& h, uint8_t* head, uint16_t tag, uint16_t first, uint16_t second) {
  if (uint8_t* e = entryOf(h, head, tag)) {
    h.order().put16(e + 8, first);
    h.order().put16(e + 10, second);
  }
}

// Needs writeKind and byteOrderMark set. The ifd is the file offset where the directory is
// expected to go.
void initTemplate(TIFHANDLE& h, uint32_t ifd) {
  const KindLayout& k = *layoutOf(h.writeKind);
  ByteOrder o = h.order();
  // The zero fill also leaves the next-directory field at 0, which ends the chain, and the text
  // fields empty.
  h.tags.assign(k.headSize - 2, 0);
  h.entryCount = k.entries;
  uint8_t* head = h.tags.data();
  bool fax = h.writeKind == TIF_KIND_FAX;
  const EntrySpec* specs = fax ? kFaxEntries : kFxEntries;
  size_t count = fax ? std::size(kFaxEntries) : std::size(kFxEntries);
  uint8_t* e = head;
  for (size_t i = 0; i < count; ++i) {
    const EntrySpec& s = specs[i];
    // Skipping the entry without advancing e keeps the directory free of gaps.
    if (h.writeKind == TIF_KIND_FX_JBIG && s.tag == kT4Options) continue;
    // PageNumber holds two values; an empty text is its terminating zero.
    putEntry(o, e, s.tag, s.type, s.tag == kPageNumber ? 2 : 1, s.value);
    e += kEntryBytes;
  }
  if (h.writeKind == TIF_KIND_FX_JBIG) putShort(h, entryOf(h, head, kCompression), 9);
  // Each resolution is a numerator over 1, X before Y, in dots per inch under the default
  // ResolutionUnit of 2.
  uint32_t dpi[2] = {fax ? 204u : 400u, fax ? 198u : 400u};
  for (int i = 0; i < 2; ++i) {
    o.put32(head + valueArea(k) + 8 * i, dpi[i]);
    o.put32(head + valueArea(k) + 8 * i + 4, 1);
  }
  if (!fax) {
    putText(h, head, ifd, kSoftware, kSoftwareDefault, sizeof kSoftwareDefault - 1);
  }
  // Comes last, since it fills in the strip and resolution offsets that the tables leave at 0.
  moveHead(h, head, ifd);
}

// Must run whenever the directory's position changes. Strip data is taken to follow the head
// directly: for kind 1 at offset 8, StripOffsets becomes 8 + 214 = 222.
void moveHead(const TIFHANDLE& h, uint8_t* head, uint32_t ifd) {
  const KindLayout& k = *layoutOf(h.writeKind);
  ByteOrder o = h.order();
  putLong(h, head, kStripOffsets, ifd + k.headSize);
  putLong(h, head, kXResolution, ifd + 2 + valueArea(k));
  putLong(h, head, kYResolution, ifd + 2 + valueArea(k) + 8);
  for (uint16_t tag : {kDocumentName, kImageDescription, kSoftware, kDateTime}) {
    uint8_t* e = entryOf(h, head, tag);
    // A text of up to 4 bytes lies in the entry itself, where an offset would overwrite it. Kinds
    // without texts have no such entries.
    if (e && entryAt(o, e).count > 4) o.put32(e + 8, ifd + 2 + uint32_t(textFieldOf(tag, k)));
  }
}

// Changes one tag in head from the caller's value, whose form depends on the tag. A refusal gives
// TIF_ERR_TAG and leaves head as it was. The ifd is needed for texts, whose entries hold file
// offsets.
uint16_t applyField(const TIFHANDLE& h, uint8_t* head, uint32_t ifd, uint32_t tag, const void* value, bool reset) {
  if (!layoutOf(h.writeKind) || !value || !accepted(tag, h.writeKind, reset)) return TIF_ERR_TAG;
  const KindLayout& k = *layoutOf(h.writeKind);
  ByteOrder o = h.order();
  auto t = static_cast<uint16_t>(tag);
  switch (formOf(tag)) {
    case Form::Short: {
      uint16_t v;
      // Copied bytewise, because the caller's pointer need not be aligned.
      std::memcpy(&v, value, sizeof v);
      uint8_t* e = entryOf(h, head, t);
      if (!e) return TIF_ERR_TAG;
      putShort(h, e, v);
      // The options entry follows the compression: T6Options for T.6, else T4Options.
      if (t == kCompression) {
        // Only the tag is rewritten and the value stays. The two option tags are neighbouring
        // numbers, so the entries remain in ascending order.
        if (uint8_t* opt = optionsEntry(h, head)) o.put16(opt, v == kT6 ? kT6Options : kT4Options);
      }
      return TIF_OK;
    }
    case Form::Long: {
      uint32_t v;
      std::memcpy(&v, value, sizeof v);
      uint8_t* e = (t == kT4Options || t == kT6Options) ? optionsEntry(h, head) : entryOf(h, head, t);
      if (!e) return TIF_ERR_TAG;
      // Matters for the options entry, which may still bear the other of the two tags; for other
      // entries it writes the tag already there.
      o.put16(e, t);
      o.put32(e + 8, v);
      if (t == kImageLength) putLong(h, head, kRowsPerStrip, v);  // one strip per page
      return TIF_OK;
    }
    case Form::ShortPair: {
      uint16_t pair[2];
      std::memcpy(pair, value, sizeof pair);
      putShortPair(h, head, t, pair[0], pair[1]);
      return TIF_OK;
    }
    case Form::Rational: {
      uint32_t rational[2];
      std::memcpy(rational, value, sizeof rational);
      // The entries already point at these 8-byte slots, so only the numbers change.
      uint8_t* at = head + valueArea(k) + (t == kYResolution ? 8 : 0);
      o.put32(at, rational[0]);
      o.put32(at + 4, rational[1]);
      return TIF_OK;
    }
    case Form::Text: {
      auto text = static_cast<const char*>(value);
      // Looks at no more than TIF_TEXT_MAX + 1 bytes, enough to tell that a text is too long
      // without running on to find its end.
      size_t length = strnlen(text, TIF_TEXT_MAX + 1);
      if (length > TIF_TEXT_MAX) return TIF_ERR_TAG;
      putText(h, head, ifd, t, text, length);
      return TIF_OK;
    }
  }
  return TIF_ERR_TAG;
}

}  // namespace fxpages
