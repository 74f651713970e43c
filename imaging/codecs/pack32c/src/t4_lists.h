#pragma once
// The two changing-element lists of the MH, MR and MMR coders: line n
// (LineCount) has its list in lpWork2 when n is even and in lpWork1 when it
// is odd; the other buffer holds the list of the line above.
#include <faxcodec/changes.h>

#include <pack32c/record.h>

namespace pack32c {

inline uint16_t* listOfLine(const PACK32CSTR* rec, uint32_t n) {
  return reinterpret_cast<uint16_t*>((n & 1) ? rec->lpWork1 : rec->lpWork2);
}

// What every MH, MR and MMR coder needs of the record on every call.
inline bool usableT4(const PACK32CSTR* rec) {
  return rec->ImageWidth && rec->ImageWidth <= faxcodec::kMaxListWidth && rec->lpWork1 && rec->lpWork2 &&
         usableBlock(rec, rec->ImageWidth);
}

// Before the first line the line above is white.
inline void startLists(PACK32CSTR* rec) {
  faxcodec::whiteChanges(listOfLine(rec, 1), rec->ImageWidth);
  listOfLine(rec, 0)[0] = 1;
}

}  // namespace pack32c
