#pragma once
// The job-control entries as functions on the protocol state.
#include "proto.h"

#include <ledger/ledger.h>
#include <plat/message.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace faxproto {

// The port controller's command for a received job (lParam: its kind).
inline constexpr uint32_t kReceivedCommand = 1286;

int32_t InitProcCtrl(Proto& p, plat::message::HWND window, mfp::MfpSystemTable& t);
// A receive whose journal row cannot be made because the receive journal is
// full returns 1000 (ledger::kTableFull); the fax stays in the device.
int32_t FaxRecvProcCtrl(Proto& p, plat::message::HWND window, mfp::MfpSystemTable& t);
int32_t ScnRecvProcCtrl(Proto& p, plat::message::HWND window, mfp::MfpSystemTable& t);
int32_t DispatcherProcCtrl(Proto& p, plat::message::HWND window, mfp::MfpSystemTable& t);
// A send job that a crash left in flight (noted on disk): the device's
// enquiry tells what became of it.  Its row is then ended with that outcome,
// or left to be queued again when the device sent nothing of it (1); the job
// is watched on when the device still sends it (2), which its job list
// tells from a job whose upload the crash cut off (cancelled and queued
// again); 0 when nothing was in flight, -1 when the device cannot be asked
// (asked again later).
inline constexpr int32_t kResumeNothing = 0, kResumeEnded = 1, kResumeRunning = 2;
int32_t ResumeProcCtrl(Proto& p, plat::message::HWND window, mfp::MfpSystemTable& t);
int32_t EndWaitProcCtrl(Proto& p, plat::message::HWND window, mfp::MfpSystemTable& t);
int32_t ExitProcCtrl(Proto& p, plat::message::HWND window, mfp::MfpSystemTable& t);
int32_t CancelProcCtrl(Proto& p, plat::message::HWND window, mfp::MfpSystemTable& t);

// The folder of "SOFTWARE NAME": up to and including its last separator.
std::string JournalFolder(std::string_view softwareName);
// The kind of the received-job notice: 1 for a fax; for a scan by the
// extension of the received file (bmp 10, jpg 12, other 11; 0 without one).
int32_t ReceiveNoticeKind(int16_t inJobKind, const uint8_t* inRow);
// Whether "DataBase Reg" enters a reception of that kind in the journal.
bool JournalEntryWanted(int16_t dataBaseReg, bool scan);
// The host's retries of send jobs: "Send Tries" (tries in all; 0, the
// built-in value, leaves retries to the device's codes but for the bound on
// tries that send no page more) and "Send Retry
// Interval" (seconds between tries) of the mfp key.
ledger::SendRetryRule SendRetryRuleOf(const mfp::MfpSystemTable& t);
// How long enquiries of a send job may fail before the job ends.
std::chrono::milliseconds EnquiryLostLimit(const mfp::MfpPortBlock& port);

}  // namespace faxproto
