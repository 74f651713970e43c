#pragma once
// The viewer command protocol: its window messages, DDE items and replies,
// and the packed device-independent bitmaps it carries (header, colour
// table or four bytes of padding, pixels), which come from another process
// and are checked before use.
#include <zelcmn/bitmap.h>
#include <zelcmn/win32.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zel::protocol {

// Window messages, sent in the viewer's process (result 0 is success).
inline constexpr uint32_t kOpenImage = 12024;       // wParam text, lParam u32* count
inline constexpr uint32_t kOpenTmpImage = 12025;    // wParam text, lParam u32* count
inline constexpr uint32_t kGetPageCount = 12026;    // lParam u32* count
inline constexpr uint32_t kSetCurrentPage = 12027;  // lParam page
inline constexpr uint32_t kGetThumb = 12028;        // wParam page, lParam void** block
inline constexpr uint32_t kGetThumbTmp = 12029;     // wParam page, lParam void** block
inline constexpr uint32_t kGetImagePath = 12030;    // lParam char[kPathReply]
inline constexpr size_t kPathReply = 264;
// The largest thumbnail of the temporary document.
inline constexpr int32_t kTmpThumbSide = 120;

// DDE: the topic and the items.
inline constexpr const char* kTopic = "System";
inline constexpr const char* kItemOpenImage = "OpenImage";
inline constexpr const char* kItemOpenTmpImage = "OpenTmpImage";
inline constexpr const char* kItemPageCount = "GetTotalPageCount";
inline constexpr const char* kItemPageCountTmp = "GetTotalPageCountTmp";
inline constexpr const char* kItemSetCurrentPage = "SetCurrentPageNo";
inline constexpr const char* kItemCurrentPage = "GetCurrentPageNo";
inline constexpr const char* kItemImagePath = "GetImagePath";
inline constexpr const char* kItemPageDib = "GetPageDib";
inline constexpr const char* kItemThumb = "GetThumbDib";
inline constexpr const char* kItemThumbTmp = "GetThumbDibTmp";
inline constexpr const char* kItemClose = "CloseImage";

// Whether a message is one of the protocol's (12024 to 12030).
inline bool isProtocolMessage(uint32_t message) { return message >= kOpenImage && message <= kGetImagePath; }
// Passes a protocol message on to `to` unchanged: its result, -1 when it
// cannot be sent.
int64_t relay(HWND to, uint32_t message, uint64_t wParam, int64_t lParam);

// The item of one page: "%s_%04ld".
std::string pageItem(const char* item, long page);
// The page of such an item; -1 when the text is not of that form.
long pageOfItem(const std::string& text, const char* item);

// A 32-bit little-endian count or page number, and back (the first four
// bytes; false when there are fewer).
std::vector<uint8_t> countReply(uint32_t value);
bool readCount(std::span<const uint8_t> bytes, uint32_t& value);

// The offset of the pixels in a packed DIB with this header.
size_t dibBitsOffset(const BITMAPINFOHEADER& h);
// The size a packed DIB's header claims, when the header is sound and the
// colour table and the pixels lie inside `size` bytes; 0 otherwise.
size_t checkedDibSize(const void* block, size_t size);
// The packed DIB of a bitmap handle, biSizeImage set; empty on failure.
std::vector<uint8_t> packDib(ZelBmpHandle* bitmap);
// A new zeroed global block holding the bytes and `extra` zero bytes after
// them (null when memory runs out); the receiver frees it.
void* globalCopy(std::span<const uint8_t> bytes, size_t extra = 0);

// The document path of a document text: a plain path, or the quoted path
// of a command text with /I and /T parts.
std::string documentPath(const std::string& text);

}  // namespace zel::protocol
