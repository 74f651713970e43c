// The sixteen entries.  Each runs its sequence on the caller's table; no
// exception leaves an entry.
#include "sequences.h"

#include <mfp/command_client.h>

#include <plat/export.h>

namespace {

// The library keeps the command client's count buffer open from its load to
// its unload.
struct ClientAttachment {
  ~ClientAttachment() { mfp::DetachCommandClient(); }
};

bool usable(const mfp::MfpSystemTable* table, bool needJob) {
  return table != nullptr && (!needJob || table->lpJobBlock != nullptr);
}

template <class Body>
int32_t runOn(void* caller, mfp::MfpSystemTable* table, bool needJob, Body&& body) {
  return plat::guardedEntry(faxsteps::kNotCarried, [&]() -> int32_t {
    if (!usable(table, needJob)) return faxsteps::kNotCarried;
    faxsteps::Steps s(caller, *table);
    return body(s);
  });
}

}  // namespace

NV_ENTRY int NvLibraryAttach() {
  static ClientAttachment attachment;
  return mfp::AttachCommandClient() ? 1 : 0;
}

NV_ENTRY int32_t seqInit(void* caller, mfp::MfpSystemTable* table) {
  return runOn(caller, table, false, [](faxsteps::Steps& s) { return faxsteps::SeqInit(s); });
}
NV_ENTRY int32_t seqEnq(void* caller, mfp::MfpSystemTable* table) {
  return runOn(caller, table, true, [](faxsteps::Steps& s) { return faxsteps::SeqEnq(s); });
}
NV_ENTRY int32_t seqCancel(void* caller, mfp::MfpSystemTable* table, uint32_t job) {
  return runOn(caller, table, true,
               [job](faxsteps::Steps& s) { return faxsteps::SeqCancel(s, static_cast<uint16_t>(job)); });
}
NV_ENTRY int32_t seqExit(void* caller, mfp::MfpSystemTable* table) {
  return runOn(caller, table, false, [](faxsteps::Steps& s) { return faxsteps::SeqExit(s); });
}
NV_ENTRY int32_t seqSendProc(void* caller, mfp::MfpSystemTable* table) {
  return runOn(caller, table, true, [](faxsteps::Steps& s) { return faxsteps::SeqSendProc(s); });
}
NV_ENTRY int32_t seqRecvProc(void* caller, mfp::MfpSystemTable* table) {
  return runOn(caller, table, true, [](faxsteps::Steps& s) { return faxsteps::SeqRecvProc(s); });
}
NV_ENTRY int32_t seqEraseReceived(void* caller, mfp::MfpSystemTable* table) {
  return runOn(caller, table, true, [](faxsteps::Steps& s) { return faxsteps::SeqEraseReceived(s); });
}
NV_ENTRY int32_t seqListsJob(void* caller, mfp::MfpSystemTable* table, uint32_t job) {
  return runOn(caller, table, false,
               [job](faxsteps::Steps& s) { return faxsteps::SeqListsJob(s, static_cast<uint16_t>(job)); });
}
NV_ENTRY int32_t seqDropJob(void* caller, mfp::MfpSystemTable* table, uint32_t job) {
  return runOn(caller, table, false,
               [job](faxsteps::Steps& s) { return faxsteps::SeqDropJob(s, static_cast<uint16_t>(job)); });
}
NV_ENTRY int32_t seqMprntProc(void* caller, mfp::MfpSystemTable* table) {
  return runOn(caller, table, true, [](faxsteps::Steps& s) { return faxsteps::SeqMprntProc(s); });
}
NV_ENTRY int32_t seqDprntProc(void* caller, mfp::MfpSystemTable* table) {
  return runOn(caller, table, true, [](faxsteps::Steps& s) { return faxsteps::SeqDprntProc(s); });
}
NV_ENTRY int32_t seqDCOpen(void* caller, mfp::MfpSystemTable* table, uint32_t job, uint32_t format,
                           uint16_t subCode) {
  return runOn(caller, table, false, [&](faxsteps::Steps& s) {
    return faxsteps::SeqDCOpen(s, static_cast<uint16_t>(job), format, subCode);
  });
}
NV_ENTRY int32_t seqDCTransfer(void* caller, mfp::MfpSystemTable* table, uint32_t job) {
  return runOn(caller, table, false,
               [job](faxsteps::Steps& s) { return faxsteps::SeqDCTransfer(s, static_cast<uint16_t>(job)); });
}
NV_ENTRY int32_t seqDCClose(void* caller, mfp::MfpSystemTable* table, uint32_t job) {
  return runOn(caller, table, false,
               [job](faxsteps::Steps& s) { return faxsteps::SeqDCClose(s, static_cast<uint16_t>(job)); });
}
NV_ENTRY int32_t seqPortRead(void* caller, mfp::MfpSystemTable* table, uint8_t* buffer, uint32_t length,
                             uint32_t* got) {
  return runOn(caller, table, false,
               [&](faxsteps::Steps& s) { return faxsteps::SeqPortRead(s, buffer, length, got); });
}
NV_ENTRY int32_t seqPortWrite(void* caller, mfp::MfpSystemTable* table, const uint8_t* data, uint32_t length,
                              uint32_t* written) {
  return runOn(caller, table, false,
               [&](faxsteps::Steps& s) { return faxsteps::SeqPortWrite(s, data, length, written); });
}
