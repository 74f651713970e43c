#pragma once
// What every coder of the library does with its record: the status it
// returns, the registers it keeps in WorkArea between calls, the buffer
// exchange through the caller's call-back and the checks of a block.
#include <pack32c/pack32c.h>

#include <cstring>
#include <type_traits>

namespace pack32c {

inline uint32_t status(PACK32CSTR* rec, uint8_t code) {
  rec->Command = code;
  return code;
}

inline uint8_t codecMode(const PACK32CSTR* rec) { return rec->CodingMethod & 0x7F; }
// Even modes store every coded byte bit-reversed.
inline bool lsbFirst(const PACK32CSTR* rec) { return (codecMode(rec) & 1) == 0; }

// The first byte of every coder's saved registers says which coder left an
// image open in the record (0: none), so that a continue command on a record
// that no coder of this mode started is refused instead of trusted.
inline uint8_t openTag(const PACK32CSTR* rec, bool decoding) {
  return static_cast<uint8_t>((codecMode(rec) + 1) | (decoding ? 0x40 : 0));
}

template <class State>
State loadState(const PACK32CSTR* rec) {
  static_assert(std::is_trivially_copyable_v<State> && sizeof(State) <= sizeof(rec->WorkArea));
  State s;
  std::memcpy(&s, rec->WorkArea, sizeof s);
  return s;
}

template <class State>
void saveState(PACK32CSTR* rec, const State& s) {
  static_assert(std::is_trivially_copyable_v<State> && sizeof(State) <= sizeof(rec->WorkArea));
  std::memcpy(rec->WorkArea, &s, sizeof s);
}

// Marks the record as out of an image.
inline void closeImage(PACK32CSTR* rec) { rec->WorkArea[0] = 0; }

// Runs the call-back for `reason`; true when it gave a buffer to go on
// with.  A missing call-back, CODEC_END, or no room or bytes is a refusal.
inline bool exchangeBuffer(PACK32CSTR* rec, uint8_t reason) {
  rec->Command = reason;
  if (!rec->CallBack) return false;
  rec->CallBack(rec);
  return rec->Command != CODEC_END && rec->lpCBuff && rec->szCBuff;
}

// The caller's output buffer as a writer fills it.  When it is used up the
// call-back gives fresh room; after a refusal everything further is dropped.
struct OutputRoom {
  uint8_t* buf;
  uint32_t size;
  uint32_t pos;
  bool refused;

  OutputRoom(const PACK32CSTR* rec, uint32_t savedPos, bool refusedBefore)
      : buf(refusedBefore ? nullptr : rec->lpCBuff),
        size(buf ? rec->szCBuff : 0),
        pos(savedPos < size ? savedPos : size),
        refused(refusedBefore) {}

  uint32_t left() const { return size - pos; }
  bool exchange(PACK32CSTR* rec) {
    if (refused) return false;
    rec->lenCBuff = size;
    if (!exchangeBuffer(rec, CODEC_OUTPUT_FULL)) {
      refused = true;
      buf = nullptr;
      size = pos = 0;
      return false;
    }
    buf = rec->lpCBuff;
    size = rec->szCBuff;
    pos = 0;
    return true;
  }
  // Bytes in the current buffer; after a refusal, the whole buffer offered.
  uint32_t used(const PACK32CSTR* rec) const { return refused ? rec->lenCBuff : pos; }
};

// The caller's coded bytes as a reader takes them.  When they are used up
// the call-back gives the next ones; after a refusal there are none.
struct InputBytes {
  const uint8_t* buf;
  uint32_t size;
  uint32_t pos;
  bool ended;

  InputBytes(const PACK32CSTR* rec, uint32_t savedPos, bool endedBefore)
      : buf(endedBefore ? nullptr : rec->lpCBuff),
        size(buf ? rec->szCBuff : 0),
        pos(savedPos < size ? savedPos : size),
        ended(endedBefore) {}

  uint32_t left() const { return size - pos; }
  bool exchange(PACK32CSTR* rec) {
    if (ended) return false;
    if (!exchangeBuffer(rec, CODEC_MORE_INPUT)) {
      ended = true;
      return false;
    }
    buf = rec->lpCBuff;
    size = rec->szCBuff;
    pos = 0;
    return true;
  }
};

inline size_t lineBytes(uint32_t width) { return (width + 7u) / 8u; }

// A block of lines the coder can address: room for its lines at the pitch.
inline bool usableBlock(const PACK32CSTR* rec, uint32_t width) {
  return rec->lpIBuff && rec->HeightIBuff && rec->PitchIBuff / 8u >= lineBytes(width);
}

inline uint8_t* blockLine(const PACK32CSTR* rec, uint32_t i) {
  return rec->lpIBuff + static_cast<size_t>(i) * (rec->PitchIBuff / 8u);
}

}  // namespace pack32c
