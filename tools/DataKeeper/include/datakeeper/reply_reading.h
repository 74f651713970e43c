#pragma once
// How the request executor reads the device's replies to "@MFP" commands:
// a binary reply announces its length in a "DATALEN=n" line of its first
// chunk, a text reply ends with a form feed; a status reply is words of
// "KEY=VALUE" lines after the "@MFP INFO STATUS" echo; and the local status
// answer stands in for the device's when the channel cannot be opened.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace datakeeper {

// The states of a reply being read.
enum ReplyState : int { kReplyMore = 1, kReplyComplete = 2, kReplyBroken = 3 };

// Looks in `count` bytes (the first chunk) for "DATALEN" (any case), spaces,
// "=", spaces, one to nine digits, spaces, CR LF.  True with the length and
// the header length (the bytes up to and including that LF); false when the
// first such keyword is not followed by that form: the reply is text.
bool GetDataLen(const uint8_t* bytes, size_t count, uint32_t* dataLen, uint32_t* headerLen);

// A binary reply after `total` bytes: broken before its header is whole or
// past its length, complete at it.
int CheckBinaryEnd(uint32_t dataLen, uint32_t headerLen, size_t total);
// A text reply by its newest chunk: broken when it holds fewer than two
// bytes, complete when it ends with a form feed.
int CheckTextEnd(const uint8_t* chunk, size_t count);

// The code values of a status reply: words are runs of characters other
// than tab, CR, LF, space and "=" (a lone "=" is a word), each taken only
// when something follows it, and a word longer than 100 characters ends the
// scan.  The first three words must begin with "@MFP", "INFO" and "STATUS"
// (any case), else the result is 2 (DIC_ERR_STATUS_UNPARSED); the rest of
// that line is skipped; then every "CODE..." key followed by "=" gives the
// next word as a code value, and a "DISPLAY..." key skips its line.  -1 for
// a reply read.
uint32_t ScanStatusReply(std::string_view reply, std::vector<std::string_view>& codes);
// Whether a code value begins with a key (any case); an empty key never
// matches.
bool CodeMatchesKey(std::string_view code, std::string_view key);

// The 36-byte status query: UEL, "@MFP INFO STATUS", CR LF, UEL.
std::string_view StatusQuery();
// The 56-byte local answer to the status query for a failed channel open,
// "" for a result that has none.
std::string LocalStatusAnswer(uint32_t result);

// The name of a device status ("RMCDS_PRBUSY"), "" for an unknown one.
const char* DevStatusName(int32_t status);

}  // namespace datakeeper
