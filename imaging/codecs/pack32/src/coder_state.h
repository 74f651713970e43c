#pragma once
// The state a coder keeps in the record's WorkArea between calls.  Every
// entry loads it at the start of a call and stores it before returning, so
// that a call may stop at any buffer exhaustion and the next call resumes at
// the same point.
#include <pack32/pack32.h>

#include <cstdint>
#include <cstring>

namespace pack32 {

struct CoderState {
  uint64_t bits;                                 // encoder: bits waiting to be stored; decoder: bits read ahead
  uint32_t offset;                               // position in the current lpCBuff
  uint32_t replayed;                             // encoder: codes already put in the current step
  uint16_t lineInBlock;                          // current line of the image block
  uint16_t linesDone;                            // encoder: lines of the page coded so far
  uint16_t column;                               // decoder: where the next run or code starts (a0)
  uint16_t run;                                  // decoder: run length collected so far
  uint16_t listIndex;                            // decoder: next entry of the line's changing-element list
  uint16_t refIndex;                             // decoder: b1's entry in the reference list
  uint16_t value;                                // two-line decoder: the run value being read
  uint8_t fill;                                  // valid bits in `bits`
  uint8_t phase;                                 // where the coder resumes (each coder's own numbering)
  uint8_t step;                                  // where inside the current code word it resumes
  uint8_t awaiting;                              // the status of the last return: the continue code expected
  uint8_t bitPhase;                              // position of the stream modulo 32 bits (encoders)
  uint8_t ones;                                  // consecutive 1 bits of a bit-stuffed code
  uint8_t colour;                                // decoder: colour (or two-line state) of the current run
  uint8_t count;                                 // EOLs or flags in a row; two-line: bit position in the value
  uint8_t kCounter;                              // MR encoder: lines until the next one-dimensional line
  uint8_t flags;                                 // kReferenceValid, kListOdd
  static constexpr uint8_t kReferenceValid = 1;  // MR decoder: a one-dimensional line since the last bad one
  static constexpr uint8_t kListOdd = 2;         // the current line's list is lpWork1

  bool has(uint8_t f) const { return (flags & f) != 0; }
  void set(uint8_t f, bool on) { flags = on ? (flags | f) : (flags & ~f); }
};
static_assert(sizeof(CoderState) <= sizeof(PACK32STR::WorkArea));

inline CoderState loadState(const PACK32STR& rec) {
  CoderState s;
  std::memcpy(&s, rec.WorkArea, sizeof s);
  return s;
}

inline void storeState(PACK32STR& rec, const CoderState& s) { std::memcpy(rec.WorkArea, &s, sizeof s); }

// Bytes from one image line to the next.
inline size_t lineBytes(const PACK32STR& rec) { return rec.PitchIBuff / 8u; }

// Bytes that hold the pixels of a line, in whole 16-bit words.
inline size_t wordBytes(uint16_t width) { return (width + 15u) / 16u * 2u; }

}  // namespace pack32
