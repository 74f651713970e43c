#pragma once
// What the suite's logs share; each log keeps its own file name, line
// format and switch, and builds its lines from these pieces:
//   - the moment of a line (local or UTC time with milliseconds) and a
//     tick count of milliseconds that wraps at 2^32, for elapsed times;
//   - where a log lies: beside a configuration file, or in the suite
//     root's log folder;
//   - how a line reaches the file: `appendLine` opens the file, appends the
//     text whole at its end in one write and closes it again, so that the
//     lines of several threads and processes never mix and each is in the
//     file when the call returns; a `LogFile` stays open between lines for
//     a log written often, its lines written one at a time;
//   - the wrap-around logs of fixed lines whose first line holds the offset
//     of the next one (`RingLog`), locked while a line is written.
#include <plat/export.h>

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace plat::log {

// A moment as a log line shows it.
struct Stamp {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

PLAT_EXPORT Stamp localNow();
PLAT_EXPORT Stamp utcNow();
// The local time of `when`.
PLAT_EXPORT Stamp localAt(std::time_t when, int millisecond = 0);

// Milliseconds since an arbitrary start, wrapping at 2^32 like a tick count.
PLAT_EXPORT uint32_t tickCount();

// "61.005sec": the milliseconds from start to end, modulo 2^32 (the count
// may wrap between them).
PLAT_EXPORT std::string elapsedText(uint32_t startTick, uint32_t endTick);

// The log `fileName` beside the configuration file `configPath` (a native
// or Windows path): in its folder, or in the current folder when the path
// names no folder or only the root.
PLAT_EXPORT std::string besideConfig(std::string_view configPath, std::string_view fileName);

// "<suite root>/logs", made when missing ("" when it cannot be made or there
// is no suite root: no log is written then).
PLAT_EXPORT std::string suiteLogFolder();

// Appends `text` (its line end included) to the file, made with `mode` when
// missing.  False when it cannot be opened or written.
PLAT_EXPORT bool appendLine(const std::string& path, std::string_view text, mode_t mode = 0644);

// The same for a log that others may read meanwhile but no other writer
// open: the share modes of the suite's files.
PLAT_EXPORT bool appendLineAlone(const std::string& path, std::string_view text);

// A log kept open between lines, one writer at a time.
class PLAT_EXPORT LogFile {
 public:
  enum class Start { Append, Empty };
  LogFile() = default;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Opens (and makes, with `mode`) the file; a link or anything but a
  // regular file is refused.  `Empty` empties a file that was there.
  bool open(const std::string& path, Start start, mode_t mode = 0644);
  bool isOpen() const;
  // Appends `text` whole; false when the log is closed or the write fails.
  bool write(std::string_view text);
  void close();
  // The descriptor, for a caller that hands the file on (-1 when closed);
  // the log no longer closes it.
  int release();

 private:
  mutable std::mutex mutex_;
  int fd_ = -1;
};

// A wrap-around log: lines of `lineBytes` bytes (CR LF included) from the
// second line on, the first line holding the offset of the next line to
// write; past `wrapOffset` the writing starts again at the second line.
struct RingLayout {
  uint32_t lineBytes = 0;
  uint64_t wrapOffset = 0;
};

// `text` padded with blanks to a line of the layout, CR LF at its end (a
// longer text is cut).
PLAT_EXPORT std::string ringLine(const RingLayout& layout, std::string_view text);

// The offset a first line names, 0 when it names none a line may start at
// (a damaged first line starts the lines again at the second).
PLAT_EXPORT uint64_t ringHeaderOffset(const RingLayout& layout, std::string_view firstLine);

// What became of the lines given to writeRing.
enum class RingResult {
  Written,
  OpenFailed,   // the file could not be opened (or stayed busy)
  ReadFailed,   // its first line could not be read
  WriteFailed,  // a line could not be written
};

// How often writeRing tries, 1 ms apart, to open a ring another writer holds.
inline constexpr int kRingOpenTries = 2000;

// Writes `lines` (each made by ringLine) at the offset the first line
// names, then the offset after them, keeping other writers out meanwhile so
// that writers of several processes never write over each other's lines.
// A new, empty file gets a first line of blanks before any other line.
// `shareRead`: others may read the file meanwhile but not open it to write
// (an open that meets another writer is tried again, up to `openTries`
// times in all); otherwise the file is opened shared by all and an advisory
// lock is held on it while the lines are written.
PLAT_EXPORT RingResult writeRing(const std::string& path, const RingLayout& layout,
                                 const std::vector<std::string>& lines, bool shareRead = false,
                                 int openTries = kRingOpenTries);

}  // namespace plat::log
