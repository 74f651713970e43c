/*
 * Forwards the printing steps of a transfer to the spooler and turns its error codes into the
 * answers the caller expects. Two resources live between calls: the device context that carries
 * the data, and a separate printer handle for listing and renaming jobs. createDC has to succeed
 * before escape or setAbortProc, and openPrinterForJobs before the job calls; otherwise these
 * answer with an error or an empty list.
 */
#include "spool_firmware_printer.h"

#include <plat/spool_raw.h>

#include <cstdio>

namespace flasher {

SpoolFirmwarePrinter::SpoolFirmwarePrinter(std::function<void(const std::string&, const std::string&)> box)
    : box_(std::move(box)) {}

SpoolFirmwarePrinter::~SpoolFirmwarePrinter() {
  closeJobsPrinter();
  deleteDC();
}

bool SpoolFirmwarePrinter::readPrinter(const std::string& printer, std::string& driver, std::string& port) {
  plat::spool::Handle h = nullptr;
  if (plat::spool::openPrinter(printer, h) != plat::spool::error::Ok) return false;
  plat::spool::PrinterInfo info;
  const bool ok = plat::spool::getPrinter(h, 2, info) == plat::spool::error::Ok;
  // Closed before the result is looked at, so a failed query does not leak the handle.
  plat::spool::closePrinter(h);
  if (!ok) return false;
  driver = info.driverName;
  port = info.portName;
  return true;
}

bool SpoolFirmwarePrinter::createDC(const std::string&, const std::string& printer, const std::string&) {
  // The spooler finds driver and port by the printer's name.
  return plat::spool::PrinterDC::create(printer, nullptr, dc_) == plat::spool::error::Ok && dc_;
}

void SpoolFirmwarePrinter::deleteDC() { dc_.reset(); }

int SpoolFirmwarePrinter::escape(int code, int count, const void* input, const char* docName) {
  if (!dc_) return plat::spool::kSpError;
  plat::spool::DocInfo doc;
  if (docName) doc.docName = docName;
  return plat::spool::escape(*dc_, code, count, input, docName ? &doc : nullptr);
}

int SpoolFirmwarePrinter::setAbortProc() {
  if (!dc_) return plat::spool::kSpError;
  // Answering true lets the job go on; false would cancel it.
  return plat::spool::setAbortProc(*dc_, [](plat::spool::PrinterDC&, int) { return true; });
}

bool SpoolFirmwarePrinter::openPrinterForJobs(const std::string& printer) {
  // A handle from an earlier call is released first, because jobs_ is about to be overwritten.
  closeJobsPrinter();
  return plat::spool::openPrinter(printer, jobs_) == plat::spool::error::Ok;
}

std::vector<FirmwarePrinter::Job> SpoolFirmwarePrinter::queuedJobs(int, uint32_t count) {
  std::vector<Job> out;
  std::vector<plat::spool::JobInfo> jobs;
  // The level is ignored, and a failed listing looks the same as an empty queue.
  if (!jobs_ || plat::spool::enumQueuedJobs(jobs_, 0, count, jobs) != plat::spool::error::Ok) return out;
  for (const auto& j : jobs) out.push_back({j.jobId, j.document});
  return out;
}

uint32_t SpoolFirmwarePrinter::setJobDocument(int, uint32_t jobId, const std::string& document) {
  if (!jobs_) return plat::spool::error::InvalidHandle;
  return plat::spool::setJobDocument(jobs_, jobId, document);
}

void SpoolFirmwarePrinter::closeJobsPrinter() {
  if (jobs_) plat::spool::closePrinter(jobs_);
  // Null makes a repeated close harmless; the destructor calls this too.
  jobs_ = nullptr;
}

void SpoolFirmwarePrinter::messageBox(const std::string& text, const std::string& caption) {
  if (box_) {
    box_(text, caption);
  } else {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  }
}

}  // namespace flasher
