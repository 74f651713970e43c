#pragma once
// The insides of the fax protocol control: the process's system table, the
// bound command sequences, the job flag, and the entries as functions on
// that state (the exported names wrap them).
#include <faxproto/faxproto.h>
#include <faxsteps/faxsteps.h>
#include <mfp/system_table.h>

#include <plat/library.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace faxproto {

// The sixteen sequences of FaxSteps, bound by name.
struct Sequences {
  faxsteps::SeqTableFn init = nullptr, enq = nullptr, exit = nullptr, recv = nullptr, eraseReceived = nullptr,
                       send = nullptr, mprint = nullptr, dprint = nullptr;
  faxsteps::SeqJobFn cancel = nullptr, listsJob = nullptr, dropJob = nullptr, dcTransfer = nullptr, dcClose = nullptr;
  faxsteps::SeqDCOpenFn dcOpen = nullptr;
  faxsteps::SeqPortReadFn portRead = nullptr;
  faxsteps::SeqPortWriteFn portWrite = nullptr;
};

// The received documents that are stored on the PC but still held by the
// device ("Erase File" 0, or an erase that did not happen): the device's
// file number with what its enquiry told of the document (remote id, pages,
// duration, speed).  A document the device announces again is not fetched
// again.  The newest 64 are kept.
class StoredReceptions {
 public:
  // The identity of the document the enquiry just announced.
  static std::string identityOf(const mfp::MfpJobBlock& jb);
  bool holds(const std::string& identity) const;
  void add(const std::string& identity);
  void forget(const std::string& identity);

 private:
  std::deque<std::string> kept_;
};

struct Proto {
  mfp::MfpSystemTable table{};
  Sequences seq;
  plat::Library steps;
  // Transfers on one table share its direct-channel fields: one at a time.
  std::mutex transferLock;
  // Since when the enquiries of the running send job have not reached the
  // device.
  std::optional<std::chrono::steady_clock::time_point> enquiryLostSince;
  StoredReceptions stored;
  // Why the last session start failed: the settings' or the session start's
  // result, or for an error answer the device's code.
  int32_t startFailure = 0;
  // The identity of the reception that runs.
  std::string receiving;
  // The parts that receptions cut off by a crash left have been removed.
  bool partsSwept = false;

  mfp::MfpPortBlock& port() { return table.port; }
  void log(int32_t code, const std::string& text);
  void dump(int32_t code, const void* data, size_t n);
};

// The process's one protocol state.
Proto& TheProto();

// Loading: allocate the table and bind FaxSteps from the program folder of
// PtlCtrl.cfg's subkey.  False (with `why`) refuses the load; what was
// allocated or loaded is freed again.  Unloading frees FaxSteps, then the
// table's buffers.
bool AttachProto(Proto& p, std::string& why);
void DetachProto(Proto& p);

// The job flag: its test and its setting are one atomic step.
bool TryTakeJobFlag(uint8_t& flag);
void SetJobFlag(uint8_t& flag, bool on);
// Waits in 50 ms steps until the flag is taken, at most `seconds`.
bool TakeJobFlagWithin(uint8_t& flag, uint32_t seconds);

// The device status of a device error code.
int32_t DevStatusOf(uint16_t errorCode);
// A direct channel's data format: the code and sub-code sent at its open.
struct ChannelFormat {
  uint32_t code;
  uint16_t subCode;
};
ChannelFormat ChannelFormatOf(uint32_t type);
// The image file directories of a TIFF, counted along their chain (a chain
// that loops or leaves the file ends there); -1 when it is no TIFF.
int32_t CountTiffPages(const std::vector<uint8_t>& file);
// The three capability texts from the cached capability answers, each read
// only inside its answer.
void DevCapTexts(const uint8_t* ext, const uint8_t* loc, size_t bufferSize, uint8_t (&out)[kDevCapSize]);

// The reception that the enquiry announced: false when it is stored already,
// in which case the device is asked again to erase it (when "Erase File"
// allows) and nothing is fetched.  Otherwise its identity is kept for
// ReceptionStored.
bool ReceptionIsNew(Proto& p);
// The reception's pages are stored (and its row written): the device may
// erase its document now; one it keeps is remembered as stored.  True when
// the device let go of it.
bool ReceptionStored(Proto& p);

// The entries.
// The next device job number after `last` (1 after 65535): taken from the
// word all clients of the port server share when the server runs, so that
// no two processes start jobs with the same number; from `last` alone
// without a server.
uint16_t NextJobNumber(uint16_t last);

int32_t CtlStart(Proto& p);
int32_t CtlEnd(Proto& p);
int32_t CtlGetDevCap(Proto& p, uint8_t* buffer);
int32_t CtlDCOpen(Proto& p, uint16_t* job, uint32_t type, uint32_t* blockSize);
int32_t CtlDCTransfer(Proto& p, uint32_t job, MfpDcTransfer* record);
int32_t CtlDCClose(Proto& p, uint32_t job);
int32_t CtlReqCancelJob(Proto& p, uint32_t job);
int32_t CtlGetDevStatus(Proto& p);
// Why the last MfpCtlStart failed (0 after one that did not): the
// settings' or the session start's result, or the device's code.
int32_t CtlGetStartFailure(Proto& p);
int32_t CtlFaxRcvReq(Proto& p);
int32_t CtlPowerSave(Proto& p, uint32_t on);
int32_t CtlGetPowerSave(Proto& p);
int32_t CtlReadPortData(Proto& p, uint8_t* buffer, uint32_t length, uint32_t* count);
int32_t CtlWritePortData(Proto& p, const uint8_t* data, uint32_t length, uint32_t* written);
int32_t CtlStartScannerReq(Proto& p);
int32_t CtlRecvData(Proto& p, uint16_t* job, uint32_t* blockSize, uint32_t capacity, uint32_t* length,
                    uint8_t* buffer);
int32_t CtlLog(Proto& p, int32_t code, const void* data, int32_t length);
int32_t CtlRecvProc(Proto& p, uint32_t job, const char* folder, char* buffer, int32_t value, int32_t* out);
int32_t CtlSendProc(Proto& p, uint32_t job, const char* tiffPath, const char* faxNumber, const char* subAddress,
                    const char* password);
int32_t CtlEndWaitProc(Proto& p, int32_t* pages);
int32_t CtlCancelProc(Proto& p, uint32_t job);
void* CtlGetAddress(Proto& p, const char* name, uint32_t* out);

// A notice to the port controller window: posted, or sent with a time-out
// when `sync`.  -1 when there is no such window.
int32_t NotifyPorter(Proto& p, uint32_t command, int64_t lParam, bool sync);

}  // namespace faxproto
