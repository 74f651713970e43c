#pragma once
// The page directories of a received fax file: one block written as the
// page starts (its byte count and next link filled in when the page ends),
// 304 bytes for a fax-coded page and 322 for a bitmap or JPEG page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace faxsteps {

inline constexpr size_t kFaxDirectorySize = 304;
inline constexpr size_t kColourDirectorySize = 322;
// Where the byte count and the next link stand in each block.
inline constexpr size_t kFaxCountAt = 154, kFaxNextAt = 230;
inline constexpr size_t kColourCountAt = 226, kColourNextAt = 242;

// PageSetupRequest codings.
inline constexpr uint16_t kCodingMh = 1, kCodingMr = 2, kCodingMmr = 4, kCodingJpeg = 0x2000, kCodingRaw = 0x800;

enum class PageKind { Fax, Bitmap, Jpeg };
PageKind PageKindOf(uint16_t coding, uint16_t word10);

// Dots per inch of a received resolution code; false for a code outside
// the map.
bool ReceivedResolution(uint16_t code, uint32_t& x, uint32_t& y);
// The page width of a PageSetupRequest width word at horizontal resolution
// x; false when it is neither a paper code that fits x nor a dot count.
bool ReceivedWidth(uint16_t word, uint32_t x, uint32_t& width);

// What a directory block carries.
struct PageSetup {
  uint16_t resolution = 0;
  uint16_t length = 0;  // bit 15: a number of lines
  uint16_t width = 0;
  uint16_t coding = 0;
  uint16_t word10 = 0;
};

// Builds the block for a page starting at file offset `at`; false (and no
// block) when the resolution or width cannot be decoded.
bool BuildDirectory(const PageSetup& setup, uint32_t at, uint16_t pageNumber, uint16_t pageCount,
                    const std::string& stamp, std::vector<uint8_t>& block, std::string& error);

// "yyyy/mm/dd hh:mm:ss" of the local time now.
std::string DirectoryStamp();

}  // namespace faxsteps
