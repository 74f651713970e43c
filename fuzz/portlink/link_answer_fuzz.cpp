// Bytes from the device: the answer assembler of a frame exchange takes them
// in pieces of any size into a buffer of its capacity, and whatever it
// finds complete is read as a command block, masked and logged.
//   byte 0: capacity selector; then pieces, each a length byte and its bytes.
#include <mfp/frame_assembler.h>
#include <mfp/protocol_log.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t capacity = 1 + (data[0] % 64) * 8;  // 1 .. 505 bytes
  auto buffer = std::make_unique<uint8_t[]>(capacity);
  mfp::FrameAssembler answer(buffer.get(), capacity);
  size_t at = 1;
  while (at < size) {
    const size_t want = data[at++];
    const size_t n = std::min({want, size - at, answer.room()});
    std::memcpy(answer.writePointer(), data + at, n);
    answer.appended(want);  // a driver that claims more than it brought
    at += n;
    using Verdict = mfp::FrameAssembler::Verdict;
    switch (answer.verdict()) {
      case Verdict::Complete: {
        mfp::CommandView block;
        if (mfp::ReadCommandBlock(answer.data(), answer.total(), block)) {
          bool errorBit = false;
          uint16_t code = 0;
          mfp::ResponseError(block, errorBit, code);
          for (size_t i = 0; i < block.paramLength; ++i) code = static_cast<uint16_t>(code + block.params[i]);
        }
        const auto masked = mfp::MaskFrameForLog(answer.data(), answer.total());
        std::string records;
        mfp::FormatLogEntry("26/01/01 00:00:00.000", static_cast<int32_t>(masked.size()), masked.data(),
                            static_cast<int32_t>(masked.size()), 256, records);
        answer.reset();
        break;
      }
      case Verdict::Ack:
      case Verdict::Nak:
      case Verdict::Cancel:
      case Verdict::BadFrame: answer.reset(); break;
      default:
        if (answer.room() == 0) answer.reset();
        break;
    }
  }
  // The same bytes as a text entry of the log.
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string records;
  mfp::FormatLogEntry("26/01/01 00:00:00.000", 0, text.c_str(), 0, 256, records);
  return 0;
}
