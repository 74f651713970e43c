#pragma once
// The port controller's poll: the decision of what the device does next,
// taken from the system table's stamps and flags, the window commands other
// programs send, and the event handlers that run the job control of the
// fax protocol library.
#include <mfp/system_table.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace porter {

enum SchedulerEvent : int32_t {
  kEventNone = 0,
  kEventReceive = 1,  // MFPrecieve_EVENT
  kEventSend = 2,     // MFPsend_EVENT
  kEventWait = 3,     // MFPwait_EVENT
  kEventExit = 4,     // MFPexit_EVENT
  kEventCancel = 5,   // MFPcancel_EVENT
  kEventScan = 6,     // a scan started at the device, handled as a receive
};

// The window commands (WM_COMMAND, low 16 bits of wParam).
namespace cmd {
inline constexpr uint32_t Close = 0x100;
inline constexpr uint32_t ShowMinimised = 0x200;
inline constexpr uint32_t Tick = 0x300;
inline constexpr uint32_t Cancel = 0x400;
inline constexpr uint32_t FaxWaiting = 0x500;
inline constexpr uint32_t PowerSave = 0x501;
inline constexpr uint32_t StartScanner = 0x502;
inline constexpr uint32_t UsbScanStarted = 0x503;
inline constexpr uint32_t UsbScanStopped = 0x504;
inline constexpr uint32_t ReceiveNotice = 0x505;
inline constexpr uint32_t ReceiveDone = 0x506;
inline constexpr uint32_t SessionStart = 0x507;
inline constexpr uint32_t PollingStop = 0x508;
inline constexpr uint32_t RegistrationEnd = 0x510;
inline constexpr uint32_t RegistrationReload = 0x511;
inline constexpr uint32_t SettingsReload = 0x512;
inline constexpr uint32_t MenuFirst = 0x600;
inline constexpr uint32_t MenuLast = 0x613;
}  // namespace cmd

// Messages of the window itself.
inline constexpr uint32_t kSchedulerInit = 0x400 + 300;
inline constexpr uint32_t kSchedulerTray = 0x400 + 304;

// The poll decision at `now` (seconds since 1970); a pending cancel also
// drops a pending receive request.  Every comparison is strict.
SchedulerEvent DecideEvent(mfp::MfpSystemTable& table, uint32_t now);

// A fax number as the device dials it: within the field, "," becomes "-"
// and "-" becomes a blank.
void DialForm(char* number, size_t width);

// The job control entries, each called with the window and the table.
using JobFn = int32_t (*)(uint32_t window, mfp::MfpSystemTable* table);
struct JobControl {
  JobFn init = nullptr, faxRecv = nullptr, scnRecv = nullptr, dispatcher = nullptr, endWait = nullptr,
        exit = nullptr, cancel = nullptr, resume = nullptr;
};

// The results of the send poll.
inline constexpr int32_t kPollTaken = 0;
inline constexpr int32_t kPollNoRow = -100;
inline constexpr int32_t kPollNoMemory = -200;
inline constexpr int32_t kPollNoJournal = -1;

// The event handlers over one table.  The clock and the log are given, so
// that the decisions run on a chosen time in tests.
class Scheduler {
 public:
  Scheduler(mfp::MfpSystemTable& table, JobControl jobs, uint32_t window);

  std::function<uint32_t()> clock;                                // seconds since 1970
  std::function<void(int32_t code, std::string_view text)> log;  // the protocol log
  // The folder of the journal library ("" when "SOFTWARE NAME" is not set).
  std::function<std::string()> journalFolder;
  // A send job ended and its row is written: its result code, and the row
  // as the journal holds it (the job block's row when it cannot be read).
  std::function<void(int32_t errCode, const uint8_t* row)> sendEnded;
  // A fax (scan false) or scan receive ended its poll with `result`;
  // `tookUp` when the poll set up a job for a document the device held.
  std::function<void(int32_t result, bool scan, bool tookUp)> receiveEnded;

  // One poll tick: decides, runs the handler and gives its result (4 ends
  // the program, a negative result ends it with the error box).
  int32_t tick();
  int32_t runEvent(SchedulerEvent event);
  // The send poll: the next row whose Status is one more than the wanted
  // one into the job block.
  int32_t sendPoll();

  // The start and stop of the polls.
  void startPolls();
  void stopPolls();
  void powerSave(bool on);
  // The session start with "CFP Start Flag" 2 or on the server's request.
  int32_t sessionStart();

  mfp::MfpSystemTable& table() { return t_; }

 private:
  int32_t receiveEvent();
  int32_t sendEvent();
  int32_t waitEvent();
  int32_t exitEvent();
  int32_t cancelEvent();
  // Hands the ended send job's result code and journal row to sendEnded.
  void sendEndedWith();
  uint32_t now() const;
  void note(int32_t code, std::string_view text) const;

  mfp::MfpSystemTable& t_;
  JobControl jobs_;
  uint32_t window_;
  // The rows left in work are put back into the queue once the job that a
  // crash left in flight has ended.
  bool reviveAfterWatch_ = false;
};

}  // namespace porter
