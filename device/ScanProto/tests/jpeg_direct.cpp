#include "jpeg_direct.h"

#include <packjpg/packjpg.h>

#include <algorithm>
#include <cstring>

namespace scanproto::testing {

namespace {

struct DirectFeed {
  const devsim::PageData* page = nullptr;
  size_t at = 0;
};
DirectFeed g_directFeed;

uint32_t directRead(JpegDecodeContext* c, uint8_t* destination) {
  const std::vector<uint8_t>& d = g_directFeed.page->data;
  const size_t n = std::min<size_t>(c->InputBufferSize, d.size() - g_directFeed.at);
  std::memcpy(destination, d.data() + g_directFeed.at, n);
  g_directFeed.at += n;
  return static_cast<uint32_t>(n);
}

}  // namespace

std::vector<uint8_t> DecodeJpegDirect(const devsim::PageData& page, uint32_t byteOfLine, uint32_t& lineCount) {
  JpegDecodeContext c{};
  g_directFeed = {&page, 0};
  c.ReadCallback = directRead;
  c.InputBufferSize = 32768;
  c.TableLength = static_cast<uint32_t>(page.jpegTable.size());
  c.Table = page.jpegTable.data();
  JpegSetT42Defaults(c);
  std::vector<uint8_t> out;
  lineCount = 0;
  if (JpegDecodeOpen(&c) != 1) return out;
  out.resize(size_t(c.LineCount) * byteOfLine);
  lineCount = static_cast<uint32_t>(JpegDecodeLines(&c, out.data(), byteOfLine, c.LineCount));
  JpegDecodeClose(&c);
  return out;
}

}  // namespace scanproto::testing
