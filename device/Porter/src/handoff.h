#pragma once
// Received files passed on: the fax notice, the scan notice and its answer,
// the hand-off of a scan to the document manager, the scanner application or
// the desktop's file manager, and the list of network scans that wait for
// the user's answer.  The list is shared with the network receiver's thread
// under one mutex.
#include <mfp/system_table.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace porter {

// What keeps a receive folder from taking a received document.
enum class FolderFault { None, Missing, ReadOnly, Full };

// The fault of `folder` after a receive into it ended with `result`: only a
// file that could not be made or written (-61, -64) or a journal row that
// could not be made (-1, which a session that did not start gives too) is
// looked into.  A folder that is not there (or is no folder) is Missing, one
// this process may not write is ReadOnly; an existing, writable folder is
// Full after a failed file, and after a failed row when less than 1 MiB is
// free.
FolderFault ReceiveFolderFault(const std::string& folder, int32_t result);
// The word the notice program takes for the fault.
const char* FolderFaultWord(FolderFault fault);

class Handoff {
 public:
  Handoff(mfp::MfpSystemTable& table, uint32_t window);
  ~Handoff();
  Handoff(const Handoff&) = delete;
  Handoff& operator=(const Handoff&) = delete;

  std::function<void(int32_t code, std::string_view text)> log;
  // Shows the tray icon for waiting scans (true) or the normal one.
  std::function<void(bool waiting)> showWaiting;

  // Hands a received file on by "Scanner Application Mode"; always 0.
  int32_t viewer(const std::string& file);
  // WM_COMMAND 1286: a receive ended; kind 1 a fax, 10 and more a scan.
  // `jobFile` is the name the reception wrote (the job block's row).
  void receiveDone(int64_t kind, const std::string& jobFile);
  // WM_COMMAND 1285.
  void noticeCommand(int64_t answer);
  // A send job ended with `errCode`: while "Receive Notice" is on, a fax
  // that did not go (not sent, not cancelled, not queued again) is told by
  // the notice program, whose OK opens the journal.  The notice names the
  // recipient and document of `row` (an out-job row).
  void sendEnded(int32_t errCode, const uint8_t* row);
  // A receive poll ended with `result`: a full receive journal, and a
  // receive folder that cannot take what the device holds, are each told
  // once (the notice program, whatever "Receive Notice" says) until a
  // receive goes in, nothing waits, or the folder's reason changes; the
  // document stays in the device meanwhile.  `tookUp` says the poll set up
  // a job for a document the device held: a -1 is the folder's only then,
  // and only when the job's journal row names no file (it was not made).
  void receiveEnded(int32_t result, bool scan, bool tookUp);
  // WM_COMMAND 1282: the scan destination without a file.
  void startScanner() { viewer(std::string()); }

  // The list of waiting scans: made with `slots` empty slots, freed.
  bool makeList(int32_t slots);
  void freeList();
  // A network scan arrived (on the receiver's thread): queued for the
  // notice while "Receive Notice" is on and a slot is free, else handed off
  // at once.
  int32_t scanArrived(const std::string& file);
  std::vector<std::string> waiting() const;

  // Starts a program from its arguments, waits until it is idle and logs;
  // false when it did not start.
  bool startProgram(const std::vector<std::string>& args, std::string_view what);

 private:
  void note(int32_t code, std::string_view text) const;

  mfp::MfpSystemTable& t_;
  uint32_t window_;
  mutable std::mutex listLock_;
  // The full receive journal was told with a fax waiting, with a scan
  // waiting: each has a notice of its own.
  bool fullTold_[2] = {false, false};
  FolderFault folderTold_ = FolderFault::None;  // the receive folder's fault that was told
  std::string folderToldOf_;                    // and its folder
};

// The file a scan reception wrote: the scan folder and the job file name
// of the job block's receive row (blank-trimmed).
std::string ReceivedScanPath(const mfp::MfpSystemTable& table);

}  // namespace porter
