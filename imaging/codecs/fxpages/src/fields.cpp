// TIFGetField: a tag of the current page, in the form its tag fixes.  The
// stored type and count are checked against that form, so a file can never
// make more bytes land at the caller's pointer than the tag allows.
#include <cstring>
#include <vector>

#include "handle.h"

namespace fxpages {

// The form fixes how many bytes getField stores, so moving a tag to another form changes the room
// its callers must provide. Unlisted tags are read as one 32-bit number.
Form formOf(uint32_t tag) {
  switch (tag) {
    case 255:
    case 258:
    case 259:
    case 262:
    case 263:
    case 264:
    case 265:
    case 266:
    case 274:
    case 277:
    case 280:
    case 281:
    case 284:
    case 290:
    case 296:
    case 317:
    case 327:
    case 332:
    case 334:
    case 339: return Form::Short;
    case 297:
    case 321:
    case 530: return Form::ShortPair;
    case 282:
    case 283:
    case 286:
    case 287: return Form::Rational;
    case 269:
    case 270:
    case 271:
    case 272:
    case 285:
    case 305:
    case 306:
    case 315:
    case 316: return Form::Text;
    default: return Form::Long;
  }
}

// Returns a pointer into the caller's entries, valid only as long as that table. The first match
// wins if a tag is repeated. A negative tag cast to uint32_t lies above 0xFFFF and is refused
// before its low 16 bits could match.
const uint8_t* findEntry(const TIFHANDLE& h, const uint8_t* entries, uint16_t count, uint32_t tag) {
  if (tag > 0xFFFF) return nullptr;
  ByteOrder o = h.order();
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* e = entries + i * kEntryBytes;
    if (entryAt(o, e).tag == tag) return e;
  }
  return nullptr;
}

namespace {

uint16_t getText(const TIFHANDLE& h, const Entry& e, void* out) {
  if (e.count == 0) return TIF_ERR_READ;
  std::vector<uint8_t> text;
  switch (readValueBytes(plat::tiff::FileSource(h.file), e, text, TIF_TEXT_ROOM)) {
    case ValueRead::TooMany: return TIF_ERR_TAG;
    case ValueRead::Ok: break;
    default: return TIF_ERR_READ;
  }
  // The count was checked above, so back() has a byte to look at. A text of 255 bytes without a
  // final zero gets one and fills the room of 256; with 256 such bytes there is no place left for
  // it.
  if (text.back() != 0) {
    if (text.size() == TIF_TEXT_ROOM) return TIF_ERR_TAG;
    text.push_back(0);
  }
  std::memcpy(out, text.data(), text.size());
  return TIF_OK;
}

}  // namespace

// Writes to out only on success, through memcpy, so the pointer needs no particular alignment.
uint16_t getField(const TIFHANDLE& h, const uint8_t* entries, uint16_t count, uint32_t tag, void* out) {
  const uint8_t* stored = findEntry(h, entries, count, tag);
  if (!stored) return TIF_ERR_NO_TAG;
  const ByteOrder o = h.order();
  const Entry e = entryAt(o, stored);
  const uint32_t first = fieldValue(o, e);
  switch (formOf(tag)) {
    case Form::Short: {
      // A LONG of 65535 still fits, while 65536 is refused rather than cut to 0.
      if (e.count != 1 || (e.type != kShort && !(e.type == kLong && first <= 0xFFFF))) return TIF_ERR_TAG;
      auto s = static_cast<uint16_t>(first);
      std::memcpy(out, &s, sizeof s);
      return TIF_OK;
    }
    case Form::Long: {
      // A strip array gives the offset of its values.
      const bool one = e.count == 1 && (e.type == kShort || e.type == kLong);
      // Only the two strip tags may have several values, and then only as LONG; the caller gets
      // their file offset and reads them itself. Several SHORT values are refused, as the result
      // could not tell the caller their width.
      const bool array = e.type == kLong && (tag == kStripOffsets || tag == kStripByteCounts);
      if (!one && !array) return TIF_ERR_TAG;
      std::memcpy(out, &first, sizeof first);
      return TIF_OK;
    }
    case Form::ShortPair: {
      std::vector<uint32_t> values;
      // This check must come before the read: it is what makes values[0] and values[1] exist.
      if (e.count != 2 || e.type != kShort) return TIF_ERR_TAG;
      readNumbers(plat::tiff::FileSource(h.file), o, e, values);  // both lie in the field
      uint16_t pair[2] = {static_cast<uint16_t>(values[0]), static_cast<uint16_t>(values[1])};
      std::memcpy(out, pair, sizeof pair);
      return TIF_OK;
    }
    case Form::Rational: {
      std::vector<Rational> values;
      if (e.count != 1 || e.type != kRational) return TIF_ERR_TAG;
      // A rational takes 8 bytes and cannot lie in the 4-byte value field, so this read goes to
      // the file and can fail.
      if (readRationals(plat::tiff::FileSource(h.file), o, e, values) != ValueRead::Ok) return TIF_ERR_READ;
      uint32_t rational[2] = {values[0].numerator, values[0].denominator};
      std::memcpy(out, rational, sizeof rational);
      return TIF_OK;
    }
    case Form::Text:
      if (e.type != kAscii) return TIF_ERR_TAG;
      return getText(h, e, out);
  }
  return TIF_ERR_TAG;
}

// For tags of the Short or Long form only, since a pair of rationals or a text would overrun out.
// The Short form stores two bytes, so it goes through a local and is widened. On failure a Short
// tag leaves 0 in out, a Long tag leaves it untouched.
uint16_t getNumber(const TIFHANDLE& h, const uint8_t* entries, uint16_t count, uint32_t tag, uint32_t& out) {
  if (formOf(tag) == Form::Short) {
    uint16_t v = 0;
    uint16_t rc = getField(h, entries, count, tag, &v);
    out = v;
    return rc;
  }
  return getField(h, entries, count, tag, &out);
}

// Takes the count from the entry alone, without checking the type or reading the values.
uint16_t getValueCount(const TIFHANDLE& h, const uint8_t* entries, uint16_t count, uint32_t tag, uint32_t& out) {
  const uint8_t* e = findEntry(h, entries, count, tag);
  if (!e) return TIF_ERR_NO_TAG;
  out = entryAt(h.order(), e).count;
  return TIF_OK;
}

}  // namespace fxpages

NV_ENTRY uint16_t TIFGetField(TIFHANDLE* h, int32_t tag, void* value) {
  using namespace fxpages;
  if (!h || h->state != kReading || !value) return TIF_ERR_STATE;
  return guarded([&] { return currentField(*h, static_cast<uint32_t>(tag), value); });
}
