// TIFGetField: a tag of the current page, in the form its tag fixes.  The
// stored type and count are checked against that form, so a file can never
// make more bytes land at the caller's pointer than the tag allows.
#include <cstring>

#include "handle.h"

namespace fxpages {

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

const uint8_t* findEntry(const TIFHANDLE& h, const uint8_t* entries, uint16_t count, uint32_t tag) {
  if (tag > 0xFFFF) return nullptr;
  ByteOrder o = h.order();
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* e = entries + i * kEntryBytes;
    if (o.get16(e) == tag) return e;
  }
  return nullptr;
}

namespace {

uint16_t getText(const TIFHANDLE& h, uint32_t count, const uint8_t* field, void* out) {
  if (count == 0) return TIF_ERR_READ;
  if (count > TIF_TEXT_ROOM) return TIF_ERR_TAG;
  char text[TIF_TEXT_ROOM + 1];
  if (count <= 4) {
    std::memcpy(text, field, count);
  } else if (h.file.readAt(h.order().get32(field), text, count) != kFileOk) {
    return TIF_ERR_READ;
  }
  size_t size = count;
  if (text[count - 1] != 0) {
    if (count == TIF_TEXT_ROOM) return TIF_ERR_TAG;
    text[size++] = 0;
  }
  std::memcpy(out, text, size);
  return TIF_OK;
}

}  // namespace

uint16_t getField(const TIFHANDLE& h, const uint8_t* entries, uint16_t count, uint32_t tag, void* out) {
  const uint8_t* e = findEntry(h, entries, count, tag);
  if (!e) return TIF_ERR_NO_TAG;
  ByteOrder o = h.order();
  uint16_t type = o.get16(e + 2);
  uint32_t n = o.get32(e + 4);
  const uint8_t* field = e + 8;
  switch (formOf(tag)) {
    case Form::Short: {
      uint32_t v;
      if (n == 1 && type == kShort) {
        v = o.get16(field);
      } else if (n == 1 && type == kLong && o.get32(field) <= 0xFFFF) {
        v = o.get32(field);
      } else {
        return TIF_ERR_TAG;
      }
      auto s = static_cast<uint16_t>(v);
      std::memcpy(out, &s, sizeof s);
      return TIF_OK;
    }
    case Form::Long: {
      uint32_t v;
      if (n == 1 && type == kShort) {
        v = o.get16(field);
      } else if (type == kLong && (n == 1 || tag == kStripOffsets || tag == kStripByteCounts)) {
        v = o.get32(field);  // the value, or the offset of the strip array
      } else {
        return TIF_ERR_TAG;
      }
      std::memcpy(out, &v, sizeof v);
      return TIF_OK;
    }
    case Form::ShortPair: {
      if (n != 2 || type != kShort) return TIF_ERR_TAG;
      uint16_t pair[2] = {o.get16(field), o.get16(field + 2)};
      std::memcpy(out, pair, sizeof pair);
      return TIF_OK;
    }
    case Form::Rational: {
      if (n != 1 || type != kRational) return TIF_ERR_TAG;
      uint8_t raw[8];
      if (h.file.readAt(o.get32(field), raw, sizeof raw) != kFileOk) return TIF_ERR_READ;
      uint32_t rational[2] = {o.get32(raw), o.get32(raw + 4)};
      std::memcpy(out, rational, sizeof rational);
      return TIF_OK;
    }
    case Form::Text:
      if (type != kAscii) return TIF_ERR_TAG;
      return getText(h, n, field, out);
  }
  return TIF_ERR_TAG;
}

uint16_t getNumber(const TIFHANDLE& h, const uint8_t* entries, uint16_t count, uint32_t tag, uint32_t& out) {
  if (formOf(tag) == Form::Short) {
    uint16_t v = 0;
    uint16_t rc = getField(h, entries, count, tag, &v);
    out = v;
    return rc;
  }
  return getField(h, entries, count, tag, &out);
}

uint16_t getValueCount(const TIFHANDLE& h, const uint8_t* entries, uint16_t count, uint32_t tag, uint32_t& out) {
  const uint8_t* e = findEntry(h, entries, count, tag);
  if (!e) return TIF_ERR_NO_TAG;
  out = h.order().get32(e + 4);
  return TIF_OK;
}

}  // namespace fxpages

NV_ENTRY uint16_t TIFGetField(TIFHANDLE* h, int32_t tag, void* value) {
  using namespace fxpages;
  if (!h || h->state != kReading || !value) return TIF_ERR_STATE;
  return guarded([&] { return currentField(*h, static_cast<uint32_t>(tag), value); });
}
