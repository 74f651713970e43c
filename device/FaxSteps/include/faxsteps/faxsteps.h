#pragma once
// FaxSteps: the device's command sequences for fax sending and receiving,
// printing, job enquiry and the direct channel.  The fax protocol library
// loads "FaxSteps.dll" by name and binds these sixteen entries; every entry
// works on the caller's system table and carries one command at a time
// through the command client.
//
// `caller` is an opaque word handed on unchanged to the command client.
#include <mfp/link_results.h>
#include <mfp/system_table.h>

#include <cstdint>

namespace faxsteps {

// Results shared by every entry.
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kNotCarried = -1;    // the command did not reach the device (ErrorCode 0xFFFF)
inline constexpr int32_t kDeviceError = -2;   // the device answered with an error (code in ErrorCode)
inline constexpr int32_t kDeviceFull = -101;  // the device's free memory is below one command buffer
inline constexpr uint16_t kMemoryFullCode = 70;  // the job's code then, and ErrorCode
inline constexpr int32_t kNoMemory = -200;
inline constexpr int32_t kLinkBroken = kLinkAborted;  // the device broke the link off
// Files.
inline constexpr int32_t kFileCreateFailed = -61;
inline constexpr int32_t kJobFileOpenFailed = -62;
inline constexpr int32_t kFileWriteFailed = -64;
inline constexpr int32_t kJobFileMalformed = 1;
inline constexpr int32_t kTiffReadFailed = -701;
inline constexpr int32_t kTiffWriteFailed = -702;
inline constexpr int32_t kTiffNoMemory = -703;
inline constexpr int32_t kTiffNotDecoded = -704;

// seqInit: the port server could not open the port because the user may
// not open it, or because another program holds it (the send journal's
// codes of the same meaning, which a send job's row then keeps).
inline constexpr int32_t kPortDenied = -406;
inline constexpr int32_t kPortHeldElsewhere = -407;

// seqEraseReceived: the received document stays in device memory ("Erase
// File" 0, or a job result other than 0).
inline constexpr int32_t kKeptInDevice = 1;

// seqListsJob: whether the device's ListJobs names the job.
inline constexpr int32_t kJobNotListed = 0;
inline constexpr int32_t kJobListed = 1;

// seqEnq's results besides 0, -1 and -2.
inline constexpr int32_t kEnqNothingToAsk = 1;
inline constexpr int32_t kEnqRunning = 2;
inline constexpr int32_t kEnqReceived = 3;

using SeqTableFn = int32_t (*)(void* caller, mfp::MfpSystemTable* table);
using SeqJobFn = int32_t (*)(void* caller, mfp::MfpSystemTable* table, uint32_t job);
using SeqDCOpenFn = int32_t (*)(void* caller, mfp::MfpSystemTable* table, uint32_t job, uint32_t format,
                                uint16_t subCode);
using SeqPortReadFn = int32_t (*)(void* caller, mfp::MfpSystemTable* table, uint8_t* buffer, uint32_t length,
                                  uint32_t* got);
using SeqPortWriteFn = int32_t (*)(void* caller, mfp::MfpSystemTable* table, const uint8_t* data, uint32_t length,
                                   uint32_t* written);

}  // namespace faxsteps

extern "C" {
int32_t seqInit(void* caller, mfp::MfpSystemTable* table);
int32_t seqEnq(void* caller, mfp::MfpSystemTable* table);
int32_t seqCancel(void* caller, mfp::MfpSystemTable* table, uint32_t job);
int32_t seqExit(void* caller, mfp::MfpSystemTable* table);
int32_t seqSendProc(void* caller, mfp::MfpSystemTable* table);
int32_t seqRecvProc(void* caller, mfp::MfpSystemTable* table);
// Erases the received document of the job block (InFrn) from device memory
// once its pages are stored: JobStatus of the reception, and EraseFile when
// its result is 0 and "Erase File" allows it.  0 erased; kKeptInDevice; or
// the failure of a command.
int32_t seqEraseReceived(void* caller, mfp::MfpSystemTable* table);
// Asks the device for its job list (ListJobs): kJobListed when it names
// `job`, kJobNotListed when not, or the failure of the command.
int32_t seqListsJob(void* caller, mfp::MfpSystemTable* table, uint32_t job);
// Ends a job the device holds without sending it (its upload was cut off):
// JobStatus of `job` names its document (the answer's seventh word),
// CancelJob ends the job and EraseFile, as "Erase File" allows, frees the
// document.  0, or the failure of CancelJob.
int32_t seqDropJob(void* caller, mfp::MfpSystemTable* table, uint32_t job);
int32_t seqMprntProc(void* caller, mfp::MfpSystemTable* table);
int32_t seqDprntProc(void* caller, mfp::MfpSystemTable* table);
int32_t seqDCOpen(void* caller, mfp::MfpSystemTable* table, uint32_t job, uint32_t format, uint16_t subCode);
int32_t seqDCTransfer(void* caller, mfp::MfpSystemTable* table, uint32_t job);
int32_t seqDCClose(void* caller, mfp::MfpSystemTable* table, uint32_t job);
int32_t seqPortRead(void* caller, mfp::MfpSystemTable* table, uint8_t* buffer, uint32_t length, uint32_t* got);
int32_t seqPortWrite(void* caller, mfp::MfpSystemTable* table, const uint8_t* data, uint32_t length,
                     uint32_t* written);
}
