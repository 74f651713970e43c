#pragma once
// A firmware job as the device takes it on its port: job start ESC ' 1,
// the "h" record (ESC, 16-bit length, 'h', kind 2, "@RQTN FILE NAME=" name
// 00, "@RQTN FILE SIZE=" 32-bit size, "@RQTN DESTINATION=" text 00, and a
// checksum that makes the bytes from the first text on add up to 0), the
// file's bytes, and job end ESC 00 00.
#include <cstddef>
#include <cstdint>
#include <string>

namespace devsim {

struct FirmwareJob {
  std::string fileName;
  uint32_t fileSize = 0;
  std::string destination;
  bool checksumOk = false;
  bool endOk = false;      // the job end follows the file's bytes
  uint8_t fileSum = 0;     // the 8-bit sum of the file's bytes
  std::string line() const;  // "name=... size=... destination=... checksum=ok end=ok sum=..."
};

enum class FirmwareRead {
  NotAJob,     // the bytes do not start a firmware job
  Incomplete,  // a job that has not all come in yet
  Complete,    // a whole job: `length` bytes, described by `job`
  Damaged,     // a job start whose record cannot be read: `length` bytes of it
};

FirmwareRead readFirmwareJob(const uint8_t* data, size_t size, FirmwareJob& job, size_t& length);

// A print job of the device job stream (its first record the job kind "c"),
// read from its start record by record (ESC, 16-bit length, the length's
// bytes; bytes between records that are no ESC skipped, and job-control text
// after ESC %-12345X or ESC [ K) to its job end: the
// pages (each "q"), and whether the document end "D" came before the job
// end.  A job without it was cut off and ended by its sender: the device
// drops it.
struct PrintJob {
  uint32_t pages = 0;
  bool documentEnd = false;
  std::string line() const;  // "pages=N document=whole|dropped"
};

// True when the bytes begin a print job (and not a firmware job).
bool startsPrintJob(const uint8_t* data, size_t size);
// Complete: `length` bytes make the whole job; Incomplete: more must come.
FirmwareRead readPrintJob(const uint8_t* data, size_t size, PrintJob& job, size_t& length);

}  // namespace devsim
