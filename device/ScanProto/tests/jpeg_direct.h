#pragma once
// A JPEG page of the simulated scanner decoded by PackJpg straight from its
// bytes, as the lines through ScanProto must come out.
#include <devsim/scanner.h>

#include <cstdint>
#include <vector>

namespace scanproto::testing {

std::vector<uint8_t> DecodeJpegDirect(const devsim::PageData& page, uint32_t byteOfLine, uint32_t& lineCount);

}  // namespace scanproto::testing
