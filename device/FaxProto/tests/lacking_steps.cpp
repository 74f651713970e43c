// A command-sequence library that lacks seqPortWrite: the fax protocol
// control must refuse to load beside it.
#include <faxsteps/faxsteps.h>

#include <plat/export.h>

#define NV_LACKING_STEP(name) \
  NV_ENTRY int32_t name(void*, mfp::MfpSystemTable*) { return -1; }
NV_LACKING_STEP(seqInit)
NV_LACKING_STEP(seqEnq)
NV_LACKING_STEP(seqExit)
NV_LACKING_STEP(seqSendProc)
NV_LACKING_STEP(seqRecvProc)
NV_LACKING_STEP(seqMprntProc)
NV_LACKING_STEP(seqDprntProc)
NV_ENTRY int32_t seqCancel(void*, mfp::MfpSystemTable*, uint32_t) { return -1; }
NV_ENTRY int32_t seqDCOpen(void*, mfp::MfpSystemTable*, uint32_t, uint32_t, uint16_t) { return -1; }
NV_ENTRY int32_t seqDCTransfer(void*, mfp::MfpSystemTable*, uint32_t) { return -1; }
NV_ENTRY int32_t seqDCClose(void*, mfp::MfpSystemTable*, uint32_t) { return -1; }
NV_ENTRY int32_t seqPortRead(void*, mfp::MfpSystemTable*, uint8_t*, uint32_t, uint32_t*) { return -1; }
