// The raster of rasterisers that each made every n-th page, joined in the
// document's order; streams that do not hold exactly their pages end the
// join with a reason; the block reader the raster filters share.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../pdfraster/page_join.h"

namespace {

// A one-bit page, `lines` high, every byte `fill`.
struct TestPage {
  unsigned lines;
  unsigned char fill;
};

cups_page_header2_t pageHeader(unsigned lines) {
  cups_page_header2_t h{};
  h.HWResolution[0] = h.HWResolution[1] = 300;
  h.cupsWidth = 64;
  h.cupsHeight = lines;
  h.cupsBitsPerColor = h.cupsBitsPerPixel = 1;
  h.cupsBytesPerLine = 8;
  h.cupsColorSpace = CUPS_CSPACE_K;
  return h;
}

// A file holding a raster stream of `pages`, opened for reading.
int rasterFile(const std::vector<TestPage>& pages) {
  FILE* f = std::tmpfile();
  const int fd = ::dup(fileno(f));
  std::fclose(f);
  cups_raster_t* r = cupsRasterOpen(fd, CUPS_RASTER_WRITE);
  for (const TestPage& p : pages) {
    cups_page_header2_t h = pageHeader(p.lines);
    cupsRasterWriteHeader2(r, &h);
    std::vector<unsigned char> bits(size_t(h.cupsBytesPerLine) * p.lines, p.fill);
    cupsRasterWritePixels(r, bits.data(), unsigned(bits.size()));
  }
  cupsRasterClose(r);
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

// The pages of the joined stream in `fd`, read back.
std::vector<TestPage> pagesOf(int fd) {
  ::lseek(fd, 0, SEEK_SET);
  std::vector<TestPage> pages;
  cups_raster_t* r = cupsRasterOpen(fd, CUPS_RASTER_READ);
  cups_page_header2_t h;
  while (r && cupsRasterReadHeader2(r, &h)) {
    std::vector<unsigned char> bits(size_t(h.cupsBytesPerLine) * h.cupsHeight);
    EXPECT_EQ(cupsRasterReadPixels(r, bits.data(), unsigned(bits.size())), bits.size());
    pages.push_back({h.cupsHeight, bits.empty() ? (unsigned char)0 : bits.front()});
  }
  if (r) cupsRasterClose(r);
  return pages;
}

TEST(PageJoin, PagesOfEachStreamInTurnInTheDocumentsOrder) {
  // Three rasterisers over seven pages: 1 4 7, 2 5, 3 6.
  const std::vector<int> streams{rasterFile({{10, 1}, {40, 4}, {70, 7}}), rasterFile({{20, 2}, {50, 5}}),
                                 rasterFile({{30, 3}, {60, 6}})};
  FILE* out = std::tmpfile();
  const auto joined = nvpdfraster::joinRasterPages(streams, 7, fileno(out));
  EXPECT_EQ(joined.why, "");
  EXPECT_EQ(joined.pages, 7);
  const auto pages = pagesOf(fileno(out));
  ASSERT_EQ(pages.size(), 7u);
  for (unsigned i = 0; i < 7; ++i) {
    EXPECT_EQ(pages[i].lines, (i + 1) * 10);
    EXPECT_EQ(pages[i].fill, i + 1);
  }
  std::fclose(out);
  for (int fd : streams) ::close(fd);
}

TEST(PageJoin, AStreamWithoutExactlyItsPagesEndsTheJoin) {
  struct Case {
    std::vector<std::vector<TestPage>> streams;
    int pages, written;
    const char* why;
  } cases[] = {
      // The second rasteriser stopped after its first page.
      {{{{5, 1}, {5, 3}}, {{5, 2}}}, 4, 3, "the raster of page 4 is missing"},
      // It wrote nothing at all.
      {{{{5, 1}}, {}}, 2, 1, "the raster of page 2 is missing"},
      // A page more than the document has.
      {{{{5, 1}, {5, 3}}, {{5, 2}}}, 2, 2, "a rasteriser made more pages than the document has"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<int> fds;
    for (const auto& s : c.streams) fds.push_back(rasterFile(s));
    FILE* out = std::tmpfile();
    const auto joined = nvpdfraster::joinRasterPages(fds, c.pages, fileno(out));
    EXPECT_EQ(joined.why, c.why);
    EXPECT_EQ(joined.pages, c.written);
    std::fclose(out);
    for (int fd : fds) ::close(fd);
  }
  // A page cut inside its lines.
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  cups_raster_t* w = cupsRasterOpen(pipeEnds[1], CUPS_RASTER_WRITE);
  cups_page_header2_t h = pageHeader(100);
  cupsRasterWriteHeader2(w, &h);
  std::vector<unsigned char> half(8 * 50, 0xFF);
  cupsRasterWritePixels(w, half.data(), unsigned(half.size()));
  cupsRasterClose(w);
  ::close(pipeEnds[1]);
  FILE* out = std::tmpfile();
  EXPECT_EQ(nvpdfraster::joinRasterPages({pipeEnds[0]}, 1, fileno(out)).why, "the raster of page 1 is cut short");
  std::fclose(out);
  ::close(pipeEnds[0]);
}

}  // namespace

namespace {

// Compressed streams of pages of varied lines, larger than the join's read
// block, come through byte for byte.
std::vector<unsigned char> variedPage(unsigned lines, unsigned bytesPerLine, unsigned seed) {
  std::vector<unsigned char> bits(size_t(lines) * bytesPerLine);
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < bits.size(); ++i) {
    // Runs of repeated bytes and noise, so that the coder's both forms occur.
    if (i % 97 == 0) x = x * 1664525u + 1013904223u;
    bits[i] = (i / 61) % 3 == 0 ? (unsigned char)(x >> 24) : (unsigned char)((x >> 8) + i);
  }
  return bits;
}

}  // namespace

TEST(PageJoin, LargeCompressedPagesComeThroughUnchanged) {
  constexpr unsigned kLines = 1500, kBytes = 600;  // about 900 KB a page
  std::vector<int> fds;
  for (unsigned s = 0; s < 2; ++s) {
    FILE* f = std::tmpfile();
    const int fd = ::dup(fileno(f));
    std::fclose(f);
    cups_raster_t* w = cupsRasterOpen(fd, CUPS_RASTER_WRITE_COMPRESSED);
    for (unsigned p = s; p < 4; p += 2) {
      cups_page_header2_t h = pageHeader(kLines);
      h.cupsBitsPerColor = 8;
      h.cupsBitsPerPixel = 8;
      h.cupsColorSpace = CUPS_CSPACE_K;
      h.cupsWidth = kBytes;
      h.cupsBytesPerLine = kBytes;
      cupsRasterWriteHeader2(w, &h);
      const auto bits = variedPage(kLines, kBytes, p);
      cupsRasterWritePixels(w, const_cast<unsigned char*>(bits.data()), unsigned(bits.size()));
    }
    cupsRasterClose(w);
    ::lseek(fd, 0, SEEK_SET);
    fds.push_back(fd);
  }
  FILE* out = std::tmpfile();
  const auto joined = nvpdfraster::joinRasterPages(fds, 4, fileno(out));
  EXPECT_EQ(joined.why, "");
  ASSERT_EQ(joined.pages, 4);
  ::lseek(fileno(out), 0, SEEK_SET);
  cups_raster_t* r = cupsRasterOpen(fileno(out), CUPS_RASTER_READ);
  cups_page_header2_t h;
  for (unsigned p = 0; p < 4; ++p) {
    ASSERT_TRUE(r && cupsRasterReadHeader2(r, &h)) << p;
    std::vector<unsigned char> bits(size_t(h.cupsBytesPerLine) * h.cupsHeight);
    ASSERT_EQ(cupsRasterReadPixels(r, bits.data(), unsigned(bits.size())), bits.size());
    EXPECT_TRUE(bits == variedPage(kLines, kBytes, p)) << p;
  }
  if (r) cupsRasterClose(r);
  std::fclose(out);
  for (int fd : fds) ::close(fd);
}

// A rasteriser writes a line per write(): the block reader over its pipe
// hands on every byte in order, whether the writer goes on, pauses with
// nothing more to write yet (the reader must not wait for a full block) or
// ends in the middle of a burst.
TEST(PageJoin, BlockReaderOverAPipeWrittenALineAtATime) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  ::fcntl(p[0], F_SETPIPE_SZ, 1 << 20);
  constexpr int kLine = 307;
  const auto lineOf = [](int n) { return std::vector<unsigned char>(kLine, (unsigned char)(n * 7 + 1)); };
  std::atomic<int> taken{0};
  // A burst of 2,000 lines (more than a quarter block), a pause until the
  // reader has taken them all, then 10 lines and the end.
  std::thread writer([&] {
    for (int n = 0; n < 2010; ++n) {
      if (n == 2000)
        while (taken.load() < 2000 * kLine) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const auto line = lineOf(n);
      ASSERT_EQ(::write(p[1], line.data(), line.size()), kLine);
    }
    ::close(p[1]);
  });
  plat::spool::BlockInput in;
  in.fd = p[0];
  std::vector<unsigned char> got(size_t(2010) * kLine), piece(1000);
  size_t at = 0;
  for (ssize_t n; (n = plat::spool::BlockInput::read(&in, piece.data(), piece.size())) > 0; at += size_t(n)) {
    ASSERT_LE(at + size_t(n), got.size());
    std::memcpy(got.data() + at, piece.data(), size_t(n));
    taken = int(at + size_t(n));
  }
  writer.join();
  ::close(p[0]);
  ASSERT_EQ(at, got.size());
  for (int n = 0; n < 2010; ++n)
    ASSERT_TRUE(std::equal(got.begin() + n * kLine, got.begin() + (n + 1) * kLine, lineOf(n).begin())) << n;
}
