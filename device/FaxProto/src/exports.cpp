// The exported entries.  Each writes its start and end lines to the
// protocol log where it talks to the device, and no exception leaves one.
#include "job_control.h"
#include "proto.h"

#include <plat/export.h>

#include <cstdio>
#include <string>

namespace {

using faxproto::Proto;
using faxproto::TheProto;

// Frees FaxSteps and the table when the library is unloaded.
struct ProtoAttachment {
  ~ProtoAttachment() { faxproto::DetachProto(TheProto()); }
};

template <class Body>
int32_t entry(const char* name, Body&& body) {
  return plat::guardedEntry(int32_t{-1}, [&]() -> int32_t {
    Proto& p = TheProto();
    if (p.seq.init == nullptr) return -1;
    p.log(0, std::string(name) + " Start");
    const int32_t r = body(p);
    p.log(r, std::string(name) + " End");
    return r;
  });
}

// Entries that only read the table or notify.
template <class Body>
int32_t quiet(Body&& body) {
  return plat::guardedEntry(int32_t{-1}, [&]() -> int32_t {
    Proto& p = TheProto();
    if (p.seq.init == nullptr) return -1;
    return body(p);
  });
}

}  // namespace

NV_ENTRY int NvLibraryAttach() {
  return plat::guardedEntry(0, [] {
    std::string why;
    if (!faxproto::AttachProto(TheProto(), why)) {
      std::fprintf(stderr, "FaxProto: %s\n", why.c_str());
      return 0;
    }
    static ProtoAttachment attachment;
    return 1;
  });
}

NV_ENTRY int32_t MfpCtlStart() {
  // The start writes its own lines: the log is configured by its settings.
  return quiet([](Proto& p) { return faxproto::CtlStart(p); });
}
NV_ENTRY int32_t MfpCtlEnd() {
  return quiet([](Proto& p) { return faxproto::CtlEnd(p); });
}
NV_ENTRY int32_t MfpCtlGetDevCap(uint8_t* buffer) {
  return entry("MfpCtlGetDevCap", [&](Proto& p) { return faxproto::CtlGetDevCap(p, buffer); });
}
NV_ENTRY int32_t MfpCtlDCOpen(uint16_t* job, uint32_t type, uint32_t* blockSize) {
  return entry("MfpCtlDCOpen", [&](Proto& p) { return faxproto::CtlDCOpen(p, job, type, blockSize); });
}
NV_ENTRY int32_t MfpCtlDCTransfer(uint32_t job, faxproto::MfpDcTransfer* record) {
  return entry("MfpCtlDCTransfer", [&](Proto& p) { return faxproto::CtlDCTransfer(p, job, record); });
}
NV_ENTRY int32_t MfpCtlDCClose(uint32_t job) {
  return entry("MfpCtlDCClose", [&](Proto& p) { return faxproto::CtlDCClose(p, job); });
}
NV_ENTRY int32_t MfpCtlReqCancelJob(uint32_t job) {
  return entry("MfpCtlReqCancelJob", [&](Proto& p) { return faxproto::CtlReqCancelJob(p, job); });
}
NV_ENTRY int32_t MfpCtlGetDevStatus() {
  return quiet([](Proto& p) { return faxproto::CtlGetDevStatus(p); });
}
NV_ENTRY int32_t MfpCtlGetStartFailure() {
  return quiet([](Proto& p) { return faxproto::CtlGetStartFailure(p); });
}
NV_ENTRY int32_t MfpCtlFaxRcvReq() {
  return entry("MfpCtlFaxRcvReq", [](Proto& p) { return faxproto::CtlFaxRcvReq(p); });
}
NV_ENTRY int32_t MfpCtlPowerSave(uint32_t on) {
  return entry("MfpCtlPowerSave", [&](Proto& p) { return faxproto::CtlPowerSave(p, on); });
}
NV_ENTRY int32_t MfpCtlGetPowerSave() {
  return entry("MfpCtlGetPowerSave", [](Proto& p) { return faxproto::CtlGetPowerSave(p); });
}
NV_ENTRY int32_t MfpCtlReadPortData(uint8_t* buffer, uint32_t length, uint32_t* count) {
  return entry("MfpCtlReadPortData", [&](Proto& p) { return faxproto::CtlReadPortData(p, buffer, length, count); });
}
NV_ENTRY int32_t MfpCtlWritePortData(const uint8_t* data, uint32_t length, uint32_t* written) {
  return entry("MfpCtlWritePortData", [&](Proto& p) { return faxproto::CtlWritePortData(p, data, length, written); });
}
NV_ENTRY int32_t MfpCtlStartScannerReq() {
  return entry("MfpCtlStartScannerReq", [](Proto& p) { return faxproto::CtlStartScannerReq(p); });
}
NV_ENTRY int32_t MfpCtlRecvData(uint16_t* job, uint32_t* blockSize, uint32_t capacity, uint32_t* length,
                                uint8_t* buffer) {
  return quiet([&](Proto& p) { return faxproto::CtlRecvData(p, job, blockSize, capacity, length, buffer); });
}
NV_ENTRY int32_t MfpCtlLog(int32_t code, const void* data, int32_t length) {
  return quiet([&](Proto& p) { return faxproto::CtlLog(p, code, data, length); });
}
NV_ENTRY int32_t MfpCtlRecvProc(uint32_t job, const char* folder, char* buffer, int32_t value, int32_t* out) {
  return entry("MfpCtlRecvProc", [&](Proto& p) { return faxproto::CtlRecvProc(p, job, folder, buffer, value, out); });
}
NV_ENTRY int32_t MfpCtlSendProc(uint32_t job, const char* tiffPath, const char* faxNumber, const char* subAddress,
                                const char* password) {
  return entry("MfpCtlSendProc", [&](Proto& p) {
    return faxproto::CtlSendProc(p, job, tiffPath, faxNumber, subAddress, password);
  });
}
NV_ENTRY int32_t MfpCtlEndWaitProc(uint32_t, int32_t* pages) {
  return entry("MfpCtlEndWaitProc", [&](Proto& p) { return faxproto::CtlEndWaitProc(p, pages); });
}
NV_ENTRY int32_t MfpCtlCancelProc(uint32_t job) {
  return entry("MfpCtlCancelProc", [&](Proto& p) { return faxproto::CtlCancelProc(p, job); });
}
NV_ENTRY void* MfpCtlGetAddress(const char* name, uint32_t* out) {
  return plat::guardedEntry(static_cast<void*>(nullptr),
                            [&]() -> void* { return faxproto::CtlGetAddress(TheProto(), name, out); });
}

// The table module's entries.
NV_ENTRY mfp::MfpSystemTable* MfpGetTableAddress() { return &TheProto().table; }
NV_ENTRY int32_t MfpGetSystemValue(mfp::MfpSystemTable* table, uint32_t mode) {
  return plat::guardedEntry(int32_t{-200}, [&]() -> int32_t {
    return table == nullptr ? -1 : mfp::GetSystemValue(*table, static_cast<int>(mode & 0xFFFF));
  });
}
NV_ENTRY int32_t MfpReleaseSystem(mfp::MfpSystemTable* table) {
  return plat::guardedEntry(int32_t{-1}, [&]() -> int32_t { return table == nullptr ? -1 : mfp::ReleaseSystem(*table); });
}

// The job control of the port controller.
namespace {

template <class Body>
int32_t jobEntry(const char* name, mfp::MfpSystemTable* table, Body&& body) {
  return plat::guardedEntry(int32_t{-1}, [&]() -> int32_t {
    Proto& p = TheProto();
    if (p.seq.init == nullptr || table == nullptr || table->lpJobBlock == nullptr) return -1;
    p.log(0, std::string(name) + " Start");
    const int32_t r = body(p, *table);
    p.log(r, std::string(name) + " End");
    return r;
  });
}

}  // namespace

NV_ENTRY int32_t Init_ProcCtrl(plat::message::HWND window, mfp::MfpSystemTable* table) {
  return jobEntry("Init_ProcCtrl", table,
                  [&](Proto& p, mfp::MfpSystemTable& t) { return faxproto::InitProcCtrl(p, window, t); });
}
NV_ENTRY int32_t FaxRecv_ProcCtrl(plat::message::HWND window, mfp::MfpSystemTable* table) {
  return jobEntry("FaxRecv_ProcCtrl", table,
                  [&](Proto& p, mfp::MfpSystemTable& t) { return faxproto::FaxRecvProcCtrl(p, window, t); });
}
NV_ENTRY int32_t ScnRecv_ProcCtrl(plat::message::HWND window, mfp::MfpSystemTable* table) {
  return jobEntry("ScnRecv_ProcCtrl", table,
                  [&](Proto& p, mfp::MfpSystemTable& t) { return faxproto::ScnRecvProcCtrl(p, window, t); });
}
NV_ENTRY int32_t Dispatcher_ProcCtrl(plat::message::HWND window, mfp::MfpSystemTable* table) {
  return jobEntry("Dispatcher_ProcCtrl", table,
                  [&](Proto& p, mfp::MfpSystemTable& t) { return faxproto::DispatcherProcCtrl(p, window, t); });
}
NV_ENTRY int32_t Resume_ProcCtrl(plat::message::HWND window, mfp::MfpSystemTable* table) {
  return jobEntry("Resume_ProcCtrl", table,
                  [&](Proto& p, mfp::MfpSystemTable& t) { return faxproto::ResumeProcCtrl(p, window, t); });
}
NV_ENTRY int32_t EndWait_ProcCtrl(plat::message::HWND window, mfp::MfpSystemTable* table) {
  return jobEntry("EndWait_ProcCtrl", table,
                  [&](Proto& p, mfp::MfpSystemTable& t) { return faxproto::EndWaitProcCtrl(p, window, t); });
}
NV_ENTRY int32_t Exit_ProcCtrl(plat::message::HWND window, mfp::MfpSystemTable* table) {
  return jobEntry("Exit_ProcCtrl", table,
                  [&](Proto& p, mfp::MfpSystemTable& t) { return faxproto::ExitProcCtrl(p, window, t); });
}
NV_ENTRY int32_t Cancel_ProcCtrl(plat::message::HWND window, mfp::MfpSystemTable* table) {
  return jobEntry("Cancel_ProcCtrl", table,
                  [&](Proto& p, mfp::MfpSystemTable& t) { return faxproto::CancelProcCtrl(p, window, t); });
}
