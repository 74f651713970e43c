// The CUPS filter of suite queues: CUPS raster in (the file argument or
// standard input), the printer's device job stream out on standard output,
// made by the queue's graphics driver.  CUPS runs it as
//   NvRasterFilter job user title copies options [file]
// with PRINTER naming the queue and DEVICE_URI (else NORVALENT_ROOT) the
// suite root.  A job the suite made itself carries its DEVMODE whole in the
// option "norvalent-devmode" (hexadecimal); other programs' jobs get theirs
// from their CUPS options over the printer's defaults, mapped through the
// printer's PPD; what cannot be mapped is said in WARNING lines.
#include <fcntl.h>
#include <plat/program_options.h>
#include <plat/spool_block_input.h>
#include <plat/spool.h>
#include <plat/spool_backend.h>
#include <plat/spool_dc.h>
#include <plat/spool_drivers.h>
#include <plat/spool_raster.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool writeAll(const uint8_t* data, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::write(1, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// The driver hands the job over in pieces of a couple of kilobytes (its
// coder's buffer).  Written as they came, each one woke the backend (which
// keeps the job until its end) and cost both processes a switch; they go
// out here a pipe's worth at a time, and the rest when the job ends.
class JobOutput {
 public:
  static constexpr size_t kChunk = 64 * 1024;

  uint32_t take(std::span<const uint8_t> bytes) {
    if (failed_) return 0;
    if (held_.size() + bytes.size() > kChunk && !flush()) return 0;
    if (bytes.size() >= kChunk) return writeAll(bytes.data(), bytes.size()) ? uint32_t(bytes.size()) : fail();
    held_.insert(held_.end(), bytes.begin(), bytes.end());
    return uint32_t(bytes.size());
  }
  int error() const { return error_; }
  // False when a write failed, now or before.
  bool flush() {
    if (!failed_ && !held_.empty() && !writeAll(held_.data(), held_.size())) fail();
    held_.clear();
    return !failed_;
  }

 private:
  uint32_t fail() {
    failed_ = true;
    error_ = errno;
    return 0;
  }
  std::vector<uint8_t> held_;
  bool failed_ = false;
  int error_ = 0;
};

JobOutput gOutput;

uint32_t filterWrite(std::span<const uint8_t> bytes) { return gOutput.take(bytes); }

std::string filterReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "NvRasterFilter",
                         .arguments = "job user title copies options [file]",
                         .about = "The CUPS filter of the suite's queues: raster in, the device's job stream out.",
                         .firstOnly = true});
  // Its last words reach the server before its end does.
  plat::spool::backend::awaitStatusReadAtExit();
  namespace spool = plat::spool;
  if (argc < 6 || argc > 7) {
    std::fprintf(stderr, "ERROR: usage: %s job user title copies options [file]\n", argv[0]);
    return 1;
  }
  int fd = 0;
  if (argc == 7 && (fd = ::open(argv[6], O_RDONLY | O_CLOEXEC)) < 0) {
    std::fprintf(stderr, "ERROR: cannot open %s: %s\n", argv[6], std::strerror(errno));
    return 1;
  }
  // A page of one-bit raster is about a megabyte: a pipe that holds one
  // lets the rasteriser run on while the driver codes the page before, and
  // wakes this filter once a page instead of every 64 KB (each wake-up a
  // wait for a processor on a busy machine).  Not a pipe, or a smaller
  // limit: the pipe stays as it is.
  ::fcntl(fd, F_SETPIPE_SZ, 1 << 20);
  // A system-wide server names the suite root only in the device URI.
  if (const std::string why = spool::backend::adoptQueueRoot(); !why.empty()) {
    std::fprintf(stderr, "ERROR: %s.\n", why.c_str());
    return 1;
  }
  const char* queue = std::getenv("PRINTER");
  spool::RasterJob job;
  // The suite printer whose queue this is.
  job.printer = spool::backend::printerOfQueue(queue ? queue : "");
  if (job.printer.empty()) {
    std::fprintf(stderr, "ERROR: queue %s is no suite printer\n", queue ? queue : "(none)");
    return 1;
  }
  job.title = argv[3];
  spool::CupsOptions options = spool::parseCupsOptions(argv[5]);
  for (const auto& [name, value] : options)
    if (name == spool::kDevmodeOption) job.devmode = spool::devmodeFromOptionText(value);
  spool::DevSettings base;
  spool::documentProperties(job.printer, base);
  // The job's copies, which the driver makes.  CUPS gives a job that asks
  // for none its queue's copies, which the property sheet keeps as the
  // printer's stored ones (setQueueCopies).  On a queue of one copy, 1 may
  // be a job that asks for none: the printer's stored copies stand then
  // (a queue the sheet did not set, a server that refused its copies).
  if (std::strcmp(argv[4], "1") != 0 || spool::queueCopies(queue ? queue : "").value_or(1) > 1)
    options.emplace_back("copies", argv[4]);
  // The options are mapped through the printer's own PPD (its driver's
  // data file) and its forms.  A job that did not arrive as raster was
  // imposed (number-up, orientation) by pdftopdf already.
  spool::RasterPrinter printer;
  const char* type = std::getenv("CONTENT_TYPE");
  printer.imposed = type && *type && std::strcmp(type, "application/vnd.cups-raster") != 0;
  spool::Handle handle = nullptr;
  if (spool::openPrinter(job.printer, handle) == 0) {
    spool::DriverInfo driver;
    if (spool::getPrinterDriver(handle, 2, driver) == 0 && !driver.dataFile.empty())
      printer.ppd = spool::readPpdChoices(filterReadFile(driver.dataFile));
    spool::enumForms(handle, printer.forms);
    spool::closePrinter(handle);
  }
  job.settings = spool::rasterSettingsFromOptions(options, base, printer);
  for (const auto& warning : job.settings.warnings) std::fprintf(stderr, "WARNING: %s\n", warning.c_str());
  const spool::RasterSettings& s = job.settings;
  std::fprintf(stderr,
               "DEBUG: paper %u form \"%s\", source %d, resolution %dx%d, %d pages per sheet, %d copies, "
               "orientation %d, duplex %d%s\n",
               unsigned(s.settings.paperId), s.formName.c_str(), s.defaultSource, s.printQuality, s.yResolution, s.nup,
               s.settings.copies, s.settings.orientation, s.duplex, printer.imposed ? ", pages imposed before" : "");
  job.sink = &filterWrite;
  plat::spool::BlockInput input;
  input.fd = fd;
  const spool::RasterOutcome outcome = spool::printRaster(job, &plat::spool::BlockInput::read, &input);
  const bool sent = gOutput.flush();
  // What the driver could not carry out, in one line: CUPS keeps a job's
  // first message of a level as its state.
  std::string notes;
  for (const std::string& note : outcome.notes) notes += (notes.empty() ? "" : " ") + note;
  if (!notes.empty()) std::fprintf(stderr, "WARNING: %s\n", notes.c_str());
  if (outcome.error) {
    std::fprintf(stderr, "ERROR: %s\n", outcome.message.c_str());
    return outcome.noRaster ? spool::kRasterFilterExitNoRaster : 1;
  }
  if (!sent) {
    std::fprintf(stderr, "ERROR: the job could not be passed on: %s\n", std::strerror(gOutput.error()));
    return 1;
  }
  if (!outcome.message.empty()) std::fprintf(stderr, "WARNING: %s\n", outcome.message.c_str());
  std::fprintf(stderr, "INFO: %d pages sent\n", outcome.pages);
  return 0;
}
