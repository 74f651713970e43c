// Capability answers from outside through the capability walk and the scan
// job block.  Input: a byte that splits it, then the extended capability
// parameters and the local capability parameters.  Each answer is an
// allocation of its own, so that a read beyond one is caught.
#include "state.h"

#include <mfp/command_block.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> frameOf(const uint8_t* params, size_t size, uint16_t code) {
  size = std::min<size_t>(size, 0xFFFF);
  std::vector<uint8_t> f(12 + size);
  mfp::PutCommandBlock(f.data(), code, 0, 0, params, static_cast<uint16_t>(size));
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t split = std::min<size_t>(size - 1, size_t(data[0]) * 8);
  const std::vector<uint8_t> ext = frameOf(data + 1, size - 1 - split, mfp::ExtendedCapabilitiesRequest);
  const std::vector<uint8_t> loc = frameOf(data + 1 + (size - 1 - split), split, mfp::LocalCapabilitiesRequest);
  PtlDevCap cap;
  std::memset(&cap, 0xA5, sizeof cap);
  std::memset(&cap, 0, sizeof cap);
  uint16_t item81[2];
  scanproto::BuildDevCap(ext.data(), ext.size(), loc.data(), loc.size(), cap, item81);
  if (cap.TypeCnt > 15 || cap.PaperCnt > 64 || cap.ScanCmdCnt > 5) __builtin_trap();
  for (const char* text : {cap.DeviceText1, cap.DeviceText2, cap.DeviceText3})
    if (std::memchr(text, 0, 32) == nullptr) __builtin_trap();
  PtlScanPara para{};
  para.ImgType = data[0] % 23;
  para.PaperCode = data[0];
  mfp::ScanJobBlock job;
  scanproto::BuildScanJobBlock(para, ext.data(), ext.size(), job);
  return 0;
}
