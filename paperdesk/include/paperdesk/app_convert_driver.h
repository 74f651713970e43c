#pragma once
// The capture printer as the application sees it: whether a conversion is
// running, the repair of the printer after a broken conversion, where the
// printer's INI and output are, the status file it leaves and the removal
// of its output once imported.
#include <cstdint>
#include <functional>
#include <string>

namespace paperdesk {

class CPaperdeskApp;

// What the capture printer's status file reports of a finished conversion.
struct ConvertStatus {
  std::string outputPath;
  uint32_t pageCount = 0;
  uint8_t imageFlag = 0;
  uint32_t format = 2, compression = 0;
  // [Status] "Error Status" of a job that did not finish without error
  // (0 when none is given).
  int32_t errorStatus = 0;
};

class AppConvertDriver {
 public:
  explicit AppConvertDriver(const CPaperdeskApp& app);

  // The capture-printer import prints an application file.
  bool running() const { return running_; }
  void setRunning(bool running) { running_ = running; }
  // Puts the capture printer back in order after a broken conversion (the
  // capture-printer import's own operation); none: nothing to repair.
  void setRecovery(std::function<int()> repair) { recovery_ = std::move(repair); }
  bool canRecover() const { return bool(recovery_); }
  // The repair's result; 0 without one.
  int RecoveryConvertDriver() const { return recovery_ ? recovery_() : 0; }

  // The capture printer's status file: 1 when it reports a finished
  // conversion without error with every output value.  The file is deleted
  // once read, whatever it said; `notAborted` (when given) is set for a job
  // that did not finish: 0 when it was aborted without an error (status 4
  // with Error Status 0: its user stopped it).  The capture printer also
  // ends with status 4 a job whose pages it could not write (a full disk):
  // that job failed, and its code is in `out.errorStatus`.  Only status files in the
  // capture output folder and outputs named there by a plain file name are
  // taken.
  int GetStatusOfConvertDriver(const std::string& statusFile, ConvertStatus& out, int* notAborted = nullptr) const;
  // The capture printer's INI: "ConvertionPrinterDriverIniFile" in the
  // program folder (taken as it is when absolute); "" when not configured.
  std::string IniPath() const;
  // The folder of the capture printer's output and status files: its INI's
  // [Store] "Output Dir", else the Convert Path.
  std::string OutputFolder() const;
  // Deletes the output's pages from the last one down.
  void deleteOutput(const ConvertStatus& st) const;

 private:
  const CPaperdeskApp& app_;
  bool running_ = false;
  std::function<int()> recovery_;
};

}  // namespace paperdesk
