// QTXLCUP: the printer's user-mode spooler module.  It keeps each job in a
// temporary file until the job end record, then prints it again through the
// rewriter.  Streams that are no renderer jobs (a firmware stream) go to the
// printer unchanged, and text after the job end follows the rewritten job.
#include "rewriter.h"

#include <jobstream/jobstream.h>
#include <plat/export.h>
#include <plat/file.h>
#include <plat/spool.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kStateStarted = 1, kStateEndDoc = 2, kStateAborted = 4;

struct SpoolJobRecord {
  char magic[4] = {'G', 'S', 'R', 'D'};
  plat::spool::Handle printer = nullptr;
  uint32_t jobId = 0;
  uint32_t state = 0;
  uint32_t writes = 0, startPages = 0, endPages = 0;
  plat::file::File file;
  uint32_t one = 1;
  std::string path;
  // How the job's bytes are handled.
  enum class Mode { Undecided, Rewrite, PassThrough, Done } mode = Mode::Undecided;
  jobstream::Reader tracker;
  uint64_t stored = 0;
};

bool validRecord(void* p) {
  auto* r = static_cast<SpoolJobRecord*>(p);
  return r && std::memcmp(r->magic, "GSRD", 4) == 0;
}

bool forward(SpoolJobRecord& r, const uint8_t* data, size_t size) {
  uint32_t written = 0;
  return size == 0 ||
         (plat::spool::writePrinter(r.printer, data, static_cast<uint32_t>(size), &written) == 0 && written == size);
}

bool appendToFile(SpoolJobRecord& r, const uint8_t* data, size_t size) {
  if (!r.file.isOpen() || r.file.writeAt(r.stored, data, size) != plat::file::Status::Ok) return false;
  r.stored += size;
  return true;
}

// Sends what the file holds to the printer unchanged and deletes the file.
bool flushFileUnchanged(SpoolJobRecord& r) {
  bool ok = r.file.isOpen();
  std::vector<uint8_t> buf(65536);
  for (uint64_t at = 0; ok && at < r.stored;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(buf.size(), r.stored - at));
    ok = r.file.readAt(at, buf.data(), n) == plat::file::Status::Ok && forward(r, buf.data(), n);
    at += n;
  }
  r.file.close();
  plat::file::remove(r.path);
  return ok;
}

// Closes the file and runs the rewriter on it.
bool rewrite(SpoolJobRecord& r) {
  if (r.file.close() != plat::file::Status::Ok) return false;
  int error = 0;
  const int deleteFile = 1;
  return KVS_DllCall(r.path.c_str(), &r.printer, &deleteFile, &error) == 1;
}

}  // namespace

NV_ENTRY void* DrvSplStartDoc(void* printer, uint32_t jobId) {
  auto* r = new (std::nothrow) SpoolJobRecord;
  if (!r) return nullptr;
  r->printer = static_cast<plat::spool::Handle>(printer);
  r->jobId = jobId;
  r->state = kStateStarted;
  const char* tmp = std::getenv("TMPDIR");
  if (plat::file::createTemp(tmp && *tmp ? tmp : "/tmp", "fax", r->path, r->file) != plat::file::Status::Ok) {
    // The job goes on without a file; its writes then fail.
    r->path.clear();
    plat::spool::spoolerMessageBox("Error Message", "Printer UMPD", 0);
  }
  return r;
}

NV_ENTRY int DrvSplStartPage(void* record) {
  if (!validRecord(record)) return 0;
  ++static_cast<SpoolJobRecord*>(record)->startPages;
  return 1;
}

NV_ENTRY int DrvSplEndPage(void* record) {
  if (!validRecord(record)) return 0;
  ++static_cast<SpoolJobRecord*>(record)->endPages;
  return 1;
}

// Takes one piece of the job: 1 when it was stored (and, when it completed
// the job, the job was printed), 0 on a failure.
NV_ENTRY int DrvSplWritePrinter(void* record, void* buffer, uint32_t size, uint32_t* written) {
  if (!validRecord(record)) return 0;
  auto& r = *static_cast<SpoolJobRecord*>(record);
  ++r.writes;
  if (written) *written = size;
  const auto* data = static_cast<const uint8_t*>(buffer);
  using Mode = SpoolJobRecord::Mode;
  if (r.mode == Mode::PassThrough || r.mode == Mode::Done) return forward(r, data, size) ? 1 : 0;
  if (!appendToFile(r, data, size)) return 0;

  if (r.mode == Mode::Undecided) {
    if (r.stored < 7) return 1;
    uint8_t head[7];
    if (r.file.readAt(0, head, sizeof(head)) != plat::file::Status::Ok) return 0;
    if (!rewriter::looksRendered(head, sizeof(head))) {
      r.mode = Mode::PassThrough;
      return flushFileUnchanged(r) ? 1 : 0;
    }
    r.mode = Mode::Rewrite;
    // The tracker starts with everything stored so far.
    std::vector<uint8_t> sofar(static_cast<size_t>(r.stored - size));
    if (!sofar.empty() && r.file.readAt(0, sofar.data(), sofar.size()) != plat::file::Status::Ok) return 0;
    r.tracker.feed(sofar);
  }
  // Follow the records to find the job end wherever it falls in a piece.
  r.tracker.feed(std::span<const uint8_t>(data, size));
  while (auto item = r.tracker.next()) {
    if (item->kind != jobstream::Item::Kind::JobEnd) continue;
    // What follows the job end in this piece (job-control end text) goes
    // after the rewritten job.
    const uint64_t endAt = item->offset + item->size;
    const uint64_t pieceStart = r.stored - size;
    const uint64_t keep = endAt - pieceStart;
    if (r.file.resize(endAt) != plat::file::Status::Ok) return 0;
    r.mode = Mode::Done;
    if (!rewrite(r)) return 0;
    return forward(r, data + keep, size - keep) ? 1 : 0;
  }
  return 1;
}

NV_ENTRY void DrvSplEndDoc(void* record) {
  if (!validRecord(record)) return;
  auto& r = *static_cast<SpoolJobRecord*>(record);
  r.state |= kStateEndDoc;
  // A job that never reached its job end is not lost: it goes out as it is.
  if (r.file.isOpen() && (r.mode == SpoolJobRecord::Mode::Rewrite || r.mode == SpoolJobRecord::Mode::Undecided)) {
    flushFileUnchanged(r);
    r.mode = SpoolJobRecord::Mode::Done;
  }
}

NV_ENTRY int DrvSplAbort(void* record) {
  if (!validRecord(record)) return 0;
  auto& r = *static_cast<SpoolJobRecord*>(record);
  int ok = 1;
  if (r.file.isOpen()) ok = r.file.close() == plat::file::Status::Ok ? 1 : 0;
  r.state |= kStateAborted;
  return ok;
}

NV_ENTRY void DrvSplClose(void* record) {
  if (!validRecord(record)) return;
  auto* r = static_cast<SpoolJobRecord*>(record);
  r->file.close();
  // The temporary file of an aborted job goes too.
  if (!r->path.empty()) plat::file::remove(r->path);
  std::memset(r->magic, 0, sizeof(r->magic));
  delete r;
}
