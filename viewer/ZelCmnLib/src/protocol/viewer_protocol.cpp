// The viewer command protocol's items, replies and packed bitmaps.
#include "protocol/viewer_protocol.h"

#include <plat/bytes.h>
#include <plat/cmdline.h>
#include <plat/message.h>
#include <scribe/records.h>
#include <zelcmn/page_bitmap.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace zel::protocol {

// A result of -1 can mean that the message was not delivered or that the receiver answered -1;
// callers cannot tell these apart.
int64_t relay(HWND to, uint32_t message, uint64_t wParam, int64_t lParam) {
  int64_t result = -1;
  if (plat::message::sendMessage(to, message, wParam, lParam, &result) != plat::message::Result::Ok) return -1;
  return result;
}

// The page is padded to at least four digits: page 7 of item "X" gives "X_0007", page 12345 gives
// "X_12345". pageOfItem() reads it back.
std::string pageItem(const char* item, long page) {
  char text[96];
  std::snprintf(text, sizeof text, "%s_%04ld", item, page);
  return text;
}

long pageOfItem(const std::string& text, const char* item) {
  const size_t n = std::strlen(item);
  // At least one character must follow the underscore. An item whose name merely begins with the
  // wanted one fails here or at the digit test.
  if (text.size() <= n + 1 || strncasecmp(text.c_str(), item, n) != 0 || text[n] != '_') return -1;
  const std::string digits = text.substr(n + 1);
  // Nine digits at most keep the number within 32 bits, so callers can narrow it without loss.
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::strtol(digits.c_str(), nullptr, 10);
}

std::vector<uint8_t> countReply(uint32_t value) {
  std::vector<uint8_t> out;
  plat::bytes::appendLe32(out, value);
  return out;
}

// A short reply leaves value as it was.
bool readCount(std::span<const uint8_t> bytes, uint32_t& value) {
  if (bytes.size() < 4) return false;
  value = plat::bytes::le32(bytes.data());
  return true;
}

// Below 16 bits a full colour table follows the header: 8 bits give 40 + 4 * 256 = 1064 bytes, 1
// bit gives 48. From 16 bits up a single four-byte entry is kept, giving 44. packDib() and
// checkedDibSize() must use the same offset.
size_t dibBitsOffset(const BITMAPINFOHEADER& h) {
  return sizeof(BITMAPINFOHEADER) + (h.biBitCount < 16 ? size_t(4) << h.biBitCount : 4);
}

size_t checkedDibSize(const void* block, size_t size) {
  if (!block || size < sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER h;
  // The header is copied out, so the block needs no particular alignment.
  std::memcpy(&h, block, sizeof h);
  constexpr int32_t kMaxSide = 1 << 16;
  // Widened before the sign changes, as the smallest 32-bit value has no positive counterpart. A
  // negative height marks rows stored from the top down.
  const int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
  const bool depth = h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8 || h.biBitCount == 24 ||
                     h.biBitCount == 16 || h.biBitCount == 32;
  if (h.biSize != sizeof h || h.biWidth <= 0 || h.biWidth > kMaxSide || height == 0 || height > kMaxSide ||
      h.biPlanes != 1 || !depth || h.biCompression != 0) {
    return 0;
  }
  // Rows are padded to four bytes: 10 pixels of 24 bits are 240 bits, which become 32 bytes. With
  // both sides limited to 65536 the product stays far below the 64-bit range.
  const uint64_t row = ((uint64_t(h.biWidth) * h.biBitCount + 31) / 32) * 4;
  const uint64_t total = dibBitsOffset(h) + row * uint64_t(height);
  return total <= size ? size_t(total) : 0;
}

std::vector<uint8_t> packDib(ZelBmpHandle* bitmap) {
  BITMAPINFOHEADER* info = nullptr;
  uint8_t* bits = nullptr;
  const bool mapped = ZelILGetIsBitmapMapped(bitmap) != 0;
  // The view is mapped only if it was not mapped already, and released at the end under the same
  // condition, so the caller finds the bitmap as it was.
  if (!mapped && ZelILBitmapMapView(bitmap) != 0) return {};
  std::vector<uint8_t> out;
  if (ZelILGetBitmapInfo(bitmap, &info, &bits) == 0 && info && bits && info->biWidth > 0) {
    BITMAPINFOHEADER h = *info;
    h.biSize = sizeof h;
    const int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
    const uint64_t row = ((uint64_t(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    h.biSizeImage = uint32_t(row * uint64_t(height));
    const size_t offset = dibBitsOffset(h);
    out.assign(offset + h.biSizeImage, 0);
    std::memcpy(out.data(), &h, sizeof h);
    if (h.biBitCount < 16) {
      uint32_t count = 0;
      std::vector<RGBQUAD> table(size_t(1) << h.biBitCount);
      if (ZelILGetBitmapColorInfo(bitmap, &count, table.data()) == 0) {
        // The smaller of the two counts is copied; entries beyond it stay zero.
        std::memcpy(out.data() + sizeof h, table.data(), std::min<size_t>(count, table.size()) * sizeof(RGBQUAD));
      }
    }
    // The pixels must be copied while the view is still mapped.
    std::memcpy(out.data() + offset, bits, h.biSizeImage);
  }
  if (!mapped) ZelILBitmapUnMapView(bitmap);
  return out;
}

// The extra bytes behind the data are allocated but not written here. The caller owns the block
// and gets null when the allocation fails.
void* globalCopy(std::span<const uint8_t> bytes, size_t extra) {
  void* block = iiGlobalAlloc(uint64_t(bytes.size()) + extra);
  if (block && !bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
  return block;
}

std::string documentPath(const std::string& text) {
  // A command text starts with /I" or /T" or a quoted path; anything else
  // (a path of this system starts with a slash) is the path itself.
  const auto isPart = [](std::string_view t) {
    return t.size() > 2 && t[0] == '/' && (t[1] == 'I' || t[1] == 'T') && t[2] == '"';
  };
  if (!isPart(text) && (text.empty() || text.front() != '"')) return text;
  // Its arguments as written, split where a blank stands outside quotes (a
  // quote after an odd run of backslashes is a character of the value).
  std::string path;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    const size_t start = at;
    bool quoted = false;
    size_t slashes = 0;
    for (; at < text.size() && (quoted || (text[at] != ' ' && text[at] != '\t')); ++at) {
      if (text[at] == '"' && slashes % 2 == 0) quoted = !quoted;
      slashes = text[at] == '\\' ? slashes + 1 : 0;
    }
    const std::string_view raw(text.data() + start, at - start);
    if (raw.empty() || isPart(raw)) continue;
    const std::vector<std::string> args = plat::cmdline::split(raw);
    // A later argument replaces an earlier one, so the last that is no /I or /T part wins: /I"a b"
    // "/d/x.tif" gives /d/x.tif. With such parts alone the path stays empty, and load() reports
    // the document as not opened.
    if (!args.empty()) path = args.front();
  }
  return path;
}

}  // namespace zel::protocol
