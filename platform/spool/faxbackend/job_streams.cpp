#include "job_streams.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

bool compressedAt(const std::vector<unsigned char>& data, size_t p) { return data[p] == '2' || data[p + 3] == '2'; }

namespace {

constexpr size_t kKeptInput = size_t{1} << 20;

}  // namespace

ssize_t readJobInput(void* context, unsigned char* buffer, size_t bytes) {
  auto& input = *static_cast<JobInput*>(context);
  ssize_t n;
  if (input.replayAt < input.replay.size()) {
    n = static_cast<ssize_t>(std::min(bytes, input.replay.size() - input.replayAt));
    std::copy_n(input.replay.begin() + static_cast<std::ptrdiff_t>(input.replayAt), n, buffer);
    input.replayAt += static_cast<size_t>(n);
  } else {
    do n = ::read(input.fd, buffer, bytes);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
      input.ended = true;
      return n;
    }
    if (input.recording) input.readNow.insert(input.readNow.end(), buffer, buffer + n);
  }
  input.recent.insert(input.recent.end(), buffer, buffer + n);
  if (input.recent.size() > 2 * kKeptInput) {
    input.recent.erase(input.recent.begin(), input.recent.end() - static_cast<std::ptrdiff_t>(kKeptInput));
    input.recentFromStreamStart = false;
  }
  return n;
}

namespace {

// Whether a raster stream's sync word (of any version, either byte order)
// starts at `p`.
bool syncAt(const std::vector<unsigned char>& data, size_t p) {
  if (p + 4 > data.size()) return false;
  const auto version = [](unsigned char c) { return c == 't' || c == '1' || c == '2' || c == '3'; };
  return (data[p] == 'R' && data[p + 1] == 'a' && data[p + 2] == 'S' && version(data[p + 3])) ||
         (version(data[p]) && data[p + 1] == 'S' && data[p + 2] == 'a' && data[p + 3] == 'R');
}

}  // namespace

// After a header that could not be read while data still came: the raster
// stream that follows the last one, opened on `raster` with its first
// page's header read; false when none is found in what was read.  A stream
// that codes its pixels is read ahead by at most a few of the reader's
// buffers (64 KB, or two lines of `lineBytes`), so the next stream begins
// within that much of the end of what it took, and never at the start of
// the stream it read.  One that does not is read exactly as it is asked
// for, so the next stream begins where the header that could not be read
// began: anything else there is the page's own pixels.
bool openNextStream(JobInput& input, uint32_t lineBytes, cups_raster_t*& raster, cups_page_header2_t& header) {
  cupsRasterClose(raster);
  raster = nullptr;
  const size_t readAhead = 4 * std::max<size_t>(65536, 2 * size_t{lineBytes}) + 4 * sizeof(cups_page_header2_t);
  const size_t back = input.compressed ? readAhead : sizeof(cups_page_header2_t);
  size_t from = input.recent.size() > back ? input.recent.size() - back : 0;
  if (input.recentFromStreamStart) from = std::max<size_t>(from, 1);
  const size_t last = input.compressed ? SIZE_MAX : from;
  std::vector<unsigned char> data = std::move(input.recent);
  data.insert(data.end(), input.replay.begin() + static_cast<std::ptrdiff_t>(input.replayAt), input.replay.end());
  for (size_t p = from; p <= last && p + 4 <= data.size(); ++p) {
    if (!syncAt(data, p)) continue;
    input.replay.assign(data.begin() + static_cast<std::ptrdiff_t>(p), data.end());
    input.replayAt = 0;
    input.recent.clear();
    input.recentFromStreamStart = true;
    input.compressed = compressedAt(data, p);
    input.readNow.clear();
    input.ended = false;
    input.recording = true;
    raster = cupsRasterOpenIO(readJobInput, &input, CUPS_RASTER_READ);
    const bool opened = raster && cupsRasterReadHeader2(raster, &header);
    input.recording = false;
    if (opened) {
      input.readNow = {};
      return true;
    }
    if (raster) cupsRasterClose(raster);
    raster = nullptr;
    // What this try took from the file is looked through too.
    data.insert(data.end(), input.readNow.begin(), input.readNow.end());
  }
  return false;
}
