// The fixed tables of the protocol control: device statuses, channel
// formats, and the two readers of device and file data it needs.
#include "proto.h"

#include <plat/tiff.h>
#include <plat/bytes.h>

#include <algorithm>
#include <cstring>

namespace faxproto {

int32_t DevStatusOf(uint16_t code) {
  switch (code) {
    case 0: return RMCDS_SUCCESS;
    case 16: case 129: case 139: return RMCDS_PRBUSY;
    case 19: case 134: case 135: case 136: return RMCDS_SCBUSY;
    case 17: case 18: case 133: case 138: return RMCDS_FXBUSY;
    case 10: case 20: case 128: case 137: case 140: case 141: case 1038: return RMCDS_BUSY;
    case 1034: return RMCDS_PRNOPAPER;
    case 1035: return RMCDS_PRNOTONER;
    case 1039: return RMCDS_PRJAM;
    case 1046: return RMCDS_PRNOCARTRIDGE;
    case 1047: return RMCDS_PRNOCASET;
    case 1041: return RMCDS_PRERROR;
    case 71: case 1032: return RMCDS_SCNOPAPER;
    case 1033: return RMCDS_SCJAM;
    case 1003: return RMCDS_FXLINEBUSY;
    case 32: case 43: case 44: case 45: case 1001: case 1002: return RMCDS_FXERROR;
    case 1040: return RMCDS_CANCEL;
    case 73: case 1050: return RMCDS_DOOROPEN;
    case 70: case 1037: return RMCDS_MEMORYFULL;
    // 0xFFFF: the port server did not reach the device (it is gone or silent).
    case 1022: case 0xFFFF: return RMCDS_CNCTERR;
    case 130: return RMCDS_STATUSBUSY;
    case 131: return RMCDS_SETUPINBUSY;
    case 132: return RMCDS_SETUPOUTBUSY;
    case 1: return RMCDS_NOTSUPPORT;
    default: break;
  }
  if (code >= 1004 && code <= 1014) return RMCDS_FXERROR;
  return RMCDS_ERROR;
}

ChannelFormat ChannelFormatOf(uint32_t type) {
  static constexpr uint32_t kCodes[] = {0x1,    0x2,    0x10,      0x20,      0x100,     0x200,
                                        0x400,  0x800,  0x1000,    0x2000,    0x4000,    0x1000000,
                                        0x2000000, 0x4000000};
  if (type < std::size(kCodes)) return {kCodes[type], 0};
  if (type >= 14 && type <= 16) return {0x80000000u, static_cast<uint16_t>(type - 13)};
  return {0, 0};
}

int32_t CountTiffPages(const std::vector<uint8_t>& f) {
  namespace tiff = plat::tiff;
  const auto head = tiff::parseHeader(f);
  if (!head) return -1;
  const tiff::MemorySource source(f);
  tiff::DirectoryWalk walk(source, head->order, head->firstDirectory);
  tiff::Directory d;
  int32_t count = 0;
  while (walk.next(d)) ++count;
  // A last directory that the file's end cuts off still counts, once its
  // entry count is there.
  if (walk.end() == tiff::DirectoryWalk::End::Outside && source.has(d.offset, 2)) ++count;
  return count;
}

// The sequences keep each capability answer from its command block's code
// word on: the parameter length at byte 6, the parameters from byte 8.
void DevCapTexts(const uint8_t* ext, const uint8_t* loc, size_t bufferSize, uint8_t (&out)[kDevCapSize]) {
  constexpr size_t kParams = 8;
  std::memset(out, 0, sizeof out);
  auto paramEnd = [&](const uint8_t* buf) {
    const size_t length = plat::bytes::le16(buf + 6);
    return std::min(bufferSize, kParams + length);
  };
  // An item of the extended capabilities: a length byte (identifier and
  // data), the identifier, the data.
  auto item = [&](uint8_t id, uint8_t* text) {
    if (ext == nullptr || bufferSize < kParams) return;
    const size_t end = paramEnd(ext);
    for (size_t at = kParams; at + 1 < end;) {
      const size_t l = ext[at];
      if (l == 0) break;
      if (ext[at + 1] == id) {
        const size_t n = std::min({l - 1, size_t(kDevCapTextSize), end - (at + 2)});
        std::memset(text, 0, kDevCapTextSize);
        std::memcpy(text, ext + at + 2, n);
        return;
      }
      at += l + 1;
    }
  };
  item(2, out);
  item(3, out + kDevCapTextSize);
  // The local capabilities: a count of 16-bit entries at parameter byte 40,
  // the entries, then a text behind its length byte.
  if (loc != nullptr && bufferSize > kParams + 42) {
    const size_t end = paramEnd(loc);
    const size_t at = kParams + 42 + 2 * size_t(loc[kParams + 40]);
    if (at < end) {
      const size_t n = std::min({size_t(loc[at]), size_t(kDevCapTextSize), end - (at + 1)});
      std::memcpy(out + 2 * kDevCapTextSize, loc + at + 1, n);
    }
  }
  item(7, out + 2 * kDevCapTextSize);
}

}  // namespace faxproto
