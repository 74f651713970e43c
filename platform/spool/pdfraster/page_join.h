#pragma once
// The raster streams of several rasterisers joined into one in page order:
// rasteriser i of n made the document's pages i+1, i+1+n, i+1+2n, ...,
// so page p of the job is the next page of stream p % n.  The pages go
// through unchanged (header and pixels); the joined stream is what one
// rasteriser over the whole document writes.
#include <cups/raster.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace nvpdfraster {

// A rasteriser's stream read in large blocks: the raster library asks for
// its input a few hundred bytes at a time, and a system call for each
// would cost more than the page's copy.
struct BlockReader {
  int fd = -1;
  std::vector<unsigned char> block = std::vector<unsigned char>(size_t(1) << 20);
  size_t at = 0, end = 0;

  static ssize_t readSome(int fd, unsigned char* buf, size_t n) {
    for (;;) {
      const ssize_t got = ::read(fd, buf, n);
      if (got >= 0 || errno != EINTR) return got;
    }
  }
  static ssize_t read(void* ctx, unsigned char* buf, size_t n) {
    auto& in = *static_cast<BlockReader*>(ctx);
    if (in.at == in.end) {
      // A request as large as the block goes straight to the caller's memory.
      if (n >= in.block.size()) return readSome(in.fd, buf, n);
      const ssize_t got = readSome(in.fd, in.block.data(), in.block.size());
      if (got <= 0) return got;
      in.at = 0;
      in.end = size_t(got);
    }
    const size_t give = std::min(n, in.end - in.at);
    std::memcpy(buf, in.block.data() + in.at, give);
    in.at += give;
    return ssize_t(give);
  }
};

struct JoinOutcome {
  int pages = 0;    // pages written
  std::string why;  // empty when every stream held exactly its pages
};

// Reads `pages` pages from the streams `inputs` (file descriptors) and
// writes them to `out`.  A stream that ends early, holds a page too many or
// is no raster, and an output that takes no more, end the join with `why`.
inline JoinOutcome joinRasterPages(const std::vector<int>& inputs, int pages, int out) {
  JoinOutcome outcome;
  std::vector<cups_raster_t*> streams;
  std::vector<std::unique_ptr<BlockReader>> readers;
  for (int fd : inputs) {
    readers.push_back(std::make_unique<BlockReader>());
    readers.back()->fd = fd;
    streams.push_back(cupsRasterOpenIO(&BlockReader::read, readers.back().get(), CUPS_RASTER_READ));
  }
  cups_raster_t* sink = cupsRasterOpen(out, CUPS_RASTER_WRITE);
  std::vector<unsigned char> chunk;
  const size_t n = streams.size();
  for (int p = 0; p < pages && outcome.why.empty() && n; ++p) {
    cups_raster_t* in = streams[size_t(p) % n];
    cups_page_header2_t header;
    if (!in || !cupsRasterReadHeader2(in, &header)) {
      outcome.why = "the raster of page " + std::to_string(p + 1) + " is missing";
      break;
    }
    if (!sink || !cupsRasterWriteHeader2(sink, &header)) {
      outcome.why = "the raster of page " + std::to_string(p + 1) + " could not be passed on";
      break;
    }
    // Whole lines at a time, about a megabyte, however large the page.
    const uint64_t line = header.cupsBytesPerLine;
    const uint64_t linesPerChunk = line ? std::max<uint64_t>(1, (uint64_t(1) << 20) / line) : 1;
    for (uint64_t y = 0; y < header.cupsHeight && line; y += linesPerChunk) {
      const auto bytes = unsigned(std::min<uint64_t>(linesPerChunk, header.cupsHeight - y) * line);
      chunk.resize(bytes);
      if (cupsRasterReadPixels(in, chunk.data(), bytes) != bytes) {
        outcome.why = "the raster of page " + std::to_string(p + 1) + " is cut short";
        break;
      }
      if (cupsRasterWritePixels(sink, chunk.data(), bytes) != bytes) {
        outcome.why = "the raster of page " + std::to_string(p + 1) + " could not be passed on";
        break;
      }
    }
    if (outcome.why.empty()) ++outcome.pages;
  }
  // Each stream ends with its last page.
  for (size_t i = 0; i < n && outcome.why.empty(); ++i) {
    cups_page_header2_t extra;
    if (streams[i] && cupsRasterReadHeader2(streams[i], &extra))
      outcome.why = "a rasteriser made more pages than the document has";
  }
  for (cups_raster_t* s : streams)
    if (s) cupsRasterClose(s);
  if (sink) cupsRasterClose(sink);
  return outcome;
}

}  // namespace nvpdfraster
