#pragma once
// The length pass: each fax page of a received file decoded with the codec
// library's DECOMPRESS to count its lines, and the count written into the
// page's ImageLength.
#include <pack32c/pack32c.h>

#include <cstdint>
#include <span>
#include <string>

namespace faxsteps {

using DecompressFn = uint32_t (*)(PACK32CSTR*);

inline constexpr uint32_t kMostLines = 5606;
// CountPageLines' status when its buffers cannot be had.
inline constexpr uint32_t kNoMemoryStatus = 0;

// CodecMode of a page's Compression, FillOrder and T4Options; 3 for a
// compression it does not know.
uint8_t PageCodecMode(uint32_t compression, uint32_t fillOrder, uint32_t t4Options);

// Decodes one page's data (from its strip to the end of the file): the
// status that ended the decoding (192 complete) and the lines decoded.
uint32_t CountPageLines(std::span<const uint8_t> data, uint32_t width, uint8_t mode, DecompressFn decompress,
                        uint32_t& lines);

// Every page in turn: 0 when the chain ends, or the first page's failure
// (-701 read, -702 write, -703 memory, -704 a page that does not decode to
// its end).  JPEG pages carry their length already and are passed over.
int SetImageLengths(const std::string& path, DecompressFn decompress);

}  // namespace faxsteps
