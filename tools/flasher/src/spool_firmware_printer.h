#pragma once
// The firmware transfer's printing calls on the platform spooler.
#include <flasher/firmware_stream.h>

#include <plat/spool.h>
#include <plat/spool_dc.h>

#include <functional>
#include <memory>

namespace flasher {

class SpoolFirmwarePrinter final : public FirmwarePrinter {
 public:
  // `box` shows the renaming's message boxes (standard error when empty).
  explicit SpoolFirmwarePrinter(std::function<void(const std::string&, const std::string&)> box = {});
  ~SpoolFirmwarePrinter() override;

  bool readPrinter(const std::string& printer, std::string& driver, std::string& port) override;
  bool createDC(const std::string& driver, const std::string& printer, const std::string& port) override;
  void deleteDC() override;
  int escape(int code, int count, const void* input, const char* docName) override;
  int setAbortProc() override;
  bool openPrinterForJobs(const std::string& printer) override;
  std::vector<Job> queuedJobs(int level, uint32_t count) override;
  uint32_t setJobDocument(int level, uint32_t jobId, const std::string& document) override;
  void closeJobsPrinter() override;
  bool ntFamily() const override { return true; }  // the platform answers as the NT family
  void messageBox(const std::string& text, const std::string& caption) override;

 private:
  std::unique_ptr<plat::spool::PrinterDC> dc_;
  plat::spool::Handle jobs_ = nullptr;
  std::function<void(const std::string&, const std::string&)> box_;
};

}  // namespace flasher
