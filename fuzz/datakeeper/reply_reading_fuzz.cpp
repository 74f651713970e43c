// One input read as the device's reply to an "@MFP" command, as the request
// executor reads it: the binary length header of its first chunk, the end
// checks, and the status words with the code keys matched against them.
#include <datakeeper/reply_reading.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace datakeeper;
  // A copy of its own, the exact size of the input, so that a read past the
  // end is seen by the sanitizers.
  const std::vector<uint8_t> bytes(data, data + size);
  uint32_t dataLen = 0, headerLen = 0;
  if (GetDataLen(bytes.data(), bytes.size(), &dataLen, &headerLen)) {
    if (headerLen == 0 || headerLen > bytes.size()) std::abort();
    const int state = CheckBinaryEnd(dataLen, headerLen, bytes.size());
    if (state != kReplyMore && state != kReplyComplete && state != kReplyBroken) std::abort();
  }
  (void)CheckTextEnd(bytes.data(), bytes.size());
  const std::string_view reply(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::vector<std::string_view> codes;
  (void)ScanStatusReply(reply, codes);
  for (std::string_view code : codes) {
    // Every code value is a piece of the reply itself.
    if (code.data() < reply.data() || code.data() + code.size() > reply.data() + reply.size()) std::abort();
    (void)CodeMatchesKey(code, "PRBUSY");
    (void)CodeMatchesKey(code, "");
  }
  return 0;
}
