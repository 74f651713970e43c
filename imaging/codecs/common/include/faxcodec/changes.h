#pragma once
// Changing-element lists: one bilevel line as the positions where its colour
// changes.  Positions count from 1 at the left.  Entry 0 is 1 (the line
// start); then come the positions of the changes, the first of them being
// the first black pixel (a line that begins black has 1 there, so its first
// white run has length 0); then four closing entries W + 1, W + 1, W + 2,
// W + 2.  Run k (white first) has the length entry[k + 1] - entry[k].  A list
// holds at most W + 5 entries; W is at most kMaxListWidth.
//
// Bitmap lines have one bit per pixel, the leftmost pixel in the most
// significant bit, 1 black; a line of W pixels is (W + 7) / 8 bytes.
#include <cstddef>
#include <cstdint>

namespace faxcodec {

inline constexpr uint32_t kMaxListWidth = 65533;  // W + 2 must fit 16 bits

inline constexpr size_t listEntries(uint32_t width) { return width + 5u; }

// Builds the list of a bitmap line, ignoring the bits beyond `width`.
// Returns the number of entries written.
size_t lineToChanges(const uint8_t* line, uint16_t* list, uint32_t width);

// The list of an all-white line: 1, W + 1, W + 1, W + 2, W + 2.
void whiteChanges(uint16_t* list, uint32_t width);

// Clears the (W + 7) / 8 bytes of the line and draws every black run of the
// list.  Fails when a black run ends beyond W (or runs backwards); the runs
// before it are drawn and the rest of the line is white.
bool changesToLine(uint8_t* line, const uint16_t* list, uint32_t width);

// changesToLine for a list as the line decoders make it: strictly
// increasing changes below W + 1, then the closing entries.  It takes no
// branch on checks; any other list may draw wrong pixels (within the line).
void decodedChangesToLine(uint8_t* line, const uint16_t* list, uint32_t width);

}  // namespace faxcodec
