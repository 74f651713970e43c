// The raster streams of a fax printer job: CUPS sends a job of several
// documents down the backend's one pipe, each its own raster stream.
#pragma once

#include <cups/raster.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The job's data as the raster reader takes it.  CUPS sends a job of
// several documents down the one pipe, each its own raster stream; the
// reader reads ahead, so the bytes it last took are kept, for the next
// stream to be found in them and read again from its start.  `ended` once
// the data has ended, which tells a real end of the pages from a header
// that cannot be read while more data comes.
struct JobInput {
  int fd = 0;
  bool ended = false;
  std::vector<unsigned char> recent;  // the last bytes handed to the reader
  std::vector<unsigned char> replay;  // bytes to hand out again before the file's next
  size_t replayAt = 0;
  // The file's bytes read while a next stream is tried, for the search to
  // go on in them; nothing is kept while a stream is read.
  bool recording = false;
  std::vector<unsigned char> readNow;
  bool recentFromStreamStart = true;  // `recent` begins with the sync word of the stream being read
  bool compressed = false;            // the stream being read codes its pixels (version 2)
};

// Whether a stream with the sync word at `p` codes its pixels.
bool compressedAt(const std::vector<unsigned char>& data, size_t p);

// The raster reader's read function over a `JobInput`.
ssize_t readJobInput(void* context, unsigned char* buffer, size_t bytes);

// After a header that could not be read while data still came: the raster
// stream that follows the last one, opened on `raster` with its first
// page's header read; false when none is found in what was read.
bool openNextStream(JobInput& input, uint32_t lineBytes, cups_raster_t*& raster, cups_page_header2_t& header);
