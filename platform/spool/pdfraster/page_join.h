#pragma once
// The raster streams of several rasterisers joined into one in page order:
// rasteriser i of n made the document's pages i+1, i+1+n, i+1+2n, ...,
// so page p of the job is the next page of stream p % n.  The pages go
// through unchanged (header and pixels); the joined stream is what one
// rasteriser over the whole document writes.
#include <plat/spool_block_input.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "raster_calls.h"

namespace nvpdfraster {

struct JoinOutcome {
  int pages = 0;    // pages written
  std::string why;  // empty when every stream held exactly its pages
};

// Reads `pages` pages from the streams `inputs` (file descriptors) and
// writes them to `out`.  A stream that ends early, holds a page too many or
// is no raster, and an output that takes no more, end the join with `why`.
inline JoinOutcome joinRasterPages(const std::vector<int>& inputs, int pages, int out) {
  JoinOutcome outcome;
  const RasterCalls& cups = rasterCalls();
  std::vector<cups_raster_t*> streams;
  std::vector<std::unique_ptr<plat::spool::BlockInput>> readers;
  for (int fd : inputs) {
    readers.push_back(std::make_unique<plat::spool::BlockInput>());
    readers.back()->fd = fd;
    streams.push_back(cups.cupsRasterOpenIO(&plat::spool::BlockInput::read, readers.back().get(), CUPS_RASTER_READ));
  }
  cups_raster_t* sink = cups.cupsRasterOpen(out, CUPS_RASTER_WRITE);
  std::vector<unsigned char> chunk;
  const size_t n = streams.size();
  for (int p = 0; p < pages && outcome.why.empty() && n; ++p) {
    cups_raster_t* in = streams[size_t(p) % n];
    cups_page_header2_t header;
    if (!in || !cups.cupsRasterReadHeader2(in, &header)) {
      outcome.why = "the raster of page " + std::to_string(p + 1) + " is missing";
      break;
    }
    if (!sink || !cups.cupsRasterWriteHeader2(sink, &header)) {
      outcome.why = "the raster of page " + std::to_string(p + 1) + " could not be passed on";
      break;
    }
    // Whole lines at a time, about a megabyte, however large the page.
    const uint64_t line = header.cupsBytesPerLine;
    const uint64_t linesPerChunk = line ? std::max<uint64_t>(1, (uint64_t(1) << 20) / line) : 1;
    for (uint64_t y = 0; y < header.cupsHeight && line; y += linesPerChunk) {
      const auto bytes = unsigned(std::min<uint64_t>(linesPerChunk, header.cupsHeight - y) * line);
      chunk.resize(bytes);
      if (cups.cupsRasterReadPixels(in, chunk.data(), bytes) != bytes) {
        outcome.why = "the raster of page " + std::to_string(p + 1) + " is cut short";
        break;
      }
      if (cups.cupsRasterWritePixels(sink, chunk.data(), bytes) != bytes) {
        outcome.why = "the raster of page " + std::to_string(p + 1) + " could not be passed on";
        break;
      }
    }
    if (outcome.why.empty()) ++outcome.pages;
  }
  // Each stream ends with its last page.
  for (size_t i = 0; i < n && outcome.why.empty(); ++i) {
    cups_page_header2_t extra;
    if (streams[i] && cups.cupsRasterReadHeader2(streams[i], &extra))
      outcome.why = "a rasteriser made more pages than the document has";
  }
  for (cups_raster_t* s : streams)
    if (s) cups.cupsRasterClose(s);
  if (sink) cups.cupsRasterClose(sink);
  return outcome;
}

}  // namespace nvpdfraster
