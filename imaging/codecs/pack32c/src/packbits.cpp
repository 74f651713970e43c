// PackBits (TIFF compression 32773) of bilevel lines: each line's
// (ImageWidth + 7) / 8 bytes coded on its own, runs and literals never
// crossing a line end, no end marker.
#include "byte_io.h"
#include <pack32c/coders.h>

namespace pack32c {
namespace {

// Carried from one call to the next through saveState and loadState; a resumed call is refused
// unless tag matches the one openTag gives.
struct PackBitsState {
  uint8_t tag;
  uint8_t endOfData;  // a call-back refused
  uint16_t unused;
  uint32_t pos;
};

// The command check both directions share; false when the call returns
// `result` at once.
bool startPackBits(PACK32CSTR* rec, bool decoding, PackBitsState& st, uint32_t& result) {
  const uint8_t tag = openTag(rec, decoding);
  // The decoder pauses on a full block and the encoder when it wants more lines, so each direction
  // resumes on its own command only.
  const uint8_t resume = decoding ? CODEC_OUTPUT_FULL : CODEC_MORE_INPUT;
  const bool usable = rec->ImageWidth && usableBlock(rec, rec->ImageWidth);
  if (decoding) rec->LineIBuff = 0;
  if (rec->Command == CODEC_START && usable) {
    st = {tag, 0, 0, 0};
    rec->LineCount = 0;
    return true;
  }
  // Ending a decode needs no saved state, so it succeeds whatever the tag; an encoder's CODEC_END
  // goes on to the tag check below.
  if (rec->Command == CODEC_END && decoding) {
    closeImage(rec);
    result = status(rec, CODEC_DONE);
    return false;
  }
  if (rec->Command == resume || (rec->Command == CODEC_END && !decoding)) {
    st = loadState<PackBitsState>(rec);
    // At CODEC_END the encoder reads no lines, so the block need not be usable then.
    if (st.tag == tag && (usable || rec->Command == CODEC_END)) return true;
  }
  result = status(rec, CODEC_BAD_COMMAND);
  return false;
}

void packLine(ByteWriter& out, const uint8_t* line, uint32_t length) {
  uint32_t s = 0;
  while (s < length) {
    uint32_t r = 1;
    while (s + r < length && line[s + r] == line[s]) ++r;
    if (r >= 2) {
      // A run of 300 gives two packets of 128 (header 0x81, as 257 - 129 = 128) and leaves 44.
      for (; r >= 128; r -= 128, s += 128) {
        out.put(0x81);
        out.put(line[s]);
      }
      if (r) {
        // The header wraps to 257 - r: 44 gives 213. A remainder of 1 gives 0, which is a valid
        // one-byte literal.
        out.put(static_cast<uint8_t>(1 - r));
        out.put(line[s]);
        s += r;
      }
      continue;
    }
    // A literal runs up to the first byte that equals the one before it;
    // that one still belongs to the literal, the run starts after it.
    uint32_t j = s + 1;
    while (j < length && line[j] != line[j - 1]) ++j;
    // A packet holds at most 128 bytes, so a literal of 300 is split into 128, 128 and 44, with
    // headers 127, 127 and 43.
    for (uint32_t from = s; from < j; from += 128) {
      const uint32_t n = j - from < 128 ? j - from : 128;
      out.put(static_cast<uint8_t>(n - 1));
      for (uint32_t k = 0; k < n; ++k) out.put(line[from + k]);
    }
    s = j;
  }
}

enum class Unpacked { kLine, kEnded, kBad };

Unpacked unpackLine(ByteReader& in, uint8_t* line, uint32_t length) {
  uint32_t w = 0;
  uint8_t h, b;
  while (w < length) {
    if (!in.get(h)) return Unpacked::kEnded;
    // 128 is a no-operation header with no data byte; packLine never writes it.
    if (h == 128) continue;
    const uint32_t n = h < 128 ? h + 1u : 257u - h;
    // Tested before anything is stored, so a packet cannot write past the line: with 8 of 10 bytes
    // filled, a packet of 3 is bad.
    if (w + n > length) return Unpacked::kBad;
    if (h < 128) {
      for (uint32_t k = 0; k < n; ++k) {
        if (!in.get(b)) return Unpacked::kEnded;
        line[w++] = b;
      }
    } else {
      if (!in.get(b)) return Unpacked::kEnded;
      for (uint32_t k = 0; k < n; ++k) line[w++] = b;
    }
  }
  return Unpacked::kLine;
}

}  // namespace

uint32_t encodePackBits(PACK32CSTR* rec) {
  PackBitsState st;
  uint32_t result;
  if (!startPackBits(rec, false, st, result)) return result;
  ByteWriter out(rec, st.pos, st.endOfData, false);
  bool last = false;
  if (rec->Command != CODEC_END) {
    const uint32_t length = lineBytes(rec->ImageWidth);
    for (uint32_t i = 0; i < rec->HeightIBuff && !last; ++i) {
      packLine(out, blockLine(rec, i), length);
      ++rec->LineCount;
      last = rec->LineCount >= rec->ImageHeight;
    }
  }
  rec->lenCBuff = out.used();
  if (!last && rec->Command != CODEC_END) {
    st.pos = out.position();
    st.endOfData = out.refused();
    saveState(rec, st);
    return status(rec, CODEC_MORE_INPUT);
  }
  closeImage(rec);
  return status(rec, CODEC_DONE);
}

uint32_t decodePackBits(PACK32CSTR* rec) {
  PackBitsState st;
  uint32_t result;
  if (!startPackBits(rec, true, st, result)) return result;
  ByteReader in(rec, st.pos, st.endOfData, false);
  const uint32_t length = lineBytes(rec->ImageWidth);
  for (;;) {
    switch (unpackLine(in, blockLine(rec, rec->LineIBuff), length)) {
      // A line cut short is not counted, though the bytes already unpacked stay in the block.
      case Unpacked::kEnded: closeImage(rec); return status(rec, CODEC_DONE);
      case Unpacked::kBad: closeImage(rec); return status(rec, CODEC_BAD_DATA);
      case Unpacked::kLine: break;
    }
    ++rec->LineIBuff;
    // Tested before the full block, so an image whose last line also fills the block ends with
    // CODEC_DONE.
    if (++rec->LineCount == rec->ImageHeight) {
      closeImage(rec);
      return status(rec, CODEC_DONE);
    }
    if (rec->LineIBuff == rec->HeightIBuff) {
      // Calls pause only between lines, where no packet is half used, so no packet remainder needs
      // saving.
      st.pos = in.position();
      saveState(rec, st);
      return status(rec, CODEC_OUTPUT_FULL);
    }
  }
}

}  // namespace pack32c
