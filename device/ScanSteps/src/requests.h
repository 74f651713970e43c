#pragma once
// One request of the scan sequences: a worker thread runs the command
// routine of its number while the calling thread waits for it, up to
// "Object Timeout".
#include <mfp/command_client.h>
#include <mfp/scan_table.h>

#include <plat/ipc.h>

#include <cstdint>
#include <string>

namespace scansteps {

enum RequestNumber : int32_t {
  kReqOpenLink = 1,
  kReqStartSession = 2,
  kReqEndSession = 3,
  kReqLocalCapabilities = 4,
  kReqMemoryUpload = 5,
  kReqMemoryScan = 6,
  kReqDirectScan = 7,
  kReqPageSetup = 8,
  kReqPageTransfer = 9,
  kReqJobStatus = 10,
  kReqEnquiryPolling = 11,
  kReqCancelJob = 12,
  kReqEraseFile = 13,
  kReqLocalCopy = 14,
  kReqExtendedCapabilities = 15,
  kReqListJobs = 16,
  kReqListFiles = 17,
};

// Thread statuses of a request.
inline constexpr int32_t kThreadNormal = 0;
inline constexpr int32_t kThreadNoTimer = 96;
inline constexpr int32_t kThreadException = 97;
inline constexpr int32_t kThreadUnknownRequest = 98;
// The error code of a request whose worker did not answer in time.
inline constexpr int32_t kRequestTimedOut = 99;

struct SeqRequest {
  int32_t number = 0;
  plat::ipc::Event event;
  uint32_t passThrough = 0;
  int32_t threadStatus = 0;
  int32_t errorCode = 0;
  int32_t commandResult = 0;
  mfp::ScanTable* table = nullptr;
};

// Runs request `number`; true when it did not fail, with the routine's
// return value in `commandResult`.
bool RunRequest(mfp::ScanTable& table, int32_t number, int32_t& commandResult);

// The routine of a request number, on the worker thread.
int32_t RunRoutine(mfp::ScanTable& table, SeqRequest& request);

// The table's LinkFailure for a command client call that ended with
// `clientResult`, `how` and `fault` as the client tells them.
int32_t LinkFailureOf(int clientResult, mfp::ClientOutcome how, mfp::PortFault fault);

// One line of the trace.
void Trace(mfp::ScanTable& table, const std::string& text);

// The command client's count of open ports (0 when there is no count).
int32_t OpenPortCount();

}  // namespace scansteps
