// DS_Entry: the origin check, the dispatch of every triplet by its state,
// and the control triplets that need nothing from ScanHost.
#include "capability.h"
#include "config.h"
#include "link.h"
#include "log.h"
#include "session.h"
#include "transfers.h"

#include <plat/export.h>
#include <plat/library.h>

#include <cstring>

namespace scansource {

namespace {

// The one session of the library: DS_Entry, the load sequence and callers of Session() all work on
// this object, and its destructor detaches the link.
TwnIfSession session;

using Handler = void (*)(TwnIfSession& s, const TW_IDENTITY& origin, void* data);

// One accepted triplet with its handler. Unless needsData is false, null data is refused before
// the handler runs, so handlers cast and use the pointer without testing it.
struct Triplet {
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
  uint8_t lowest, highest;  // the states it is taken in
  Handler handler;
  bool needsData = true;
};

// Taken from state 3 on, so the identity can be read before the source is opened.
void identityGet(TwnIfSession& s, const TW_IDENTITY&, void* data) {
  *static_cast<TW_IDENTITY*>(data) = s.DsIdentity;
  s.Succeed();
}

void openDs(TwnIfSession&, const TW_IDENTITY& origin, void* data) { OpenDs(origin, *static_cast<TW_IDENTITY*>(data)); }

// A close is accepted from any open state; from state 5 upward the session is first brought back
// to state 4, so CloseDs does not start from an enabled source.
void closeDs(TwnIfSession& s, const TW_IDENTITY&, void*) {
  if (s.State >= 5) BackToState4();
  CloseDs();
}

void enableDs(TwnIfSession&, const TW_IDENTITY&, void* data) { EnableDs(*static_cast<TW_USERINTERFACE*>(data)); }

// As with closing, transfers are wound back first: from states 6 and 7 BackToState5 runs before
// DisableDs, while state 5 goes straight to it.
void disableDs(TwnIfSession& s, const TW_IDENTITY&, void*) {
  if (s.State >= 6) BackToState5();
  DisableDs();
}

// A count of -1 means that more images may follow, their number unknown. The cast turns it into
// 65535, the value by which TWAIN says the same.
void reportPending(TwnIfSession& s, void* data) {
  static_cast<TW_PENDINGXFERS*>(data)->Count = static_cast<TW_UINT16>(s.PendingXfers);
  s.Succeed();
}

void pendingGet(TwnIfSession& s, const TW_IDENTITY&, void* data) { reportPending(s, data); }

// Ends the current image and moves the state by what is still pending. In state 5 nothing is left
// to end, so only the count is reported.
void endXfer(TwnIfSession& s, const TW_IDENTITY&, void* data) {
  if (s.State == 6) {
    // In state 6 an image is offered but not begun. With -1 pending the scan is cancelled and the
    // interface restarted through posted messages, the count drops to 0, and the reply says 0 in
    // state 5.
    if (s.PendingXfers == -1) {
      s.PendingXfers = 0;
      PostToHost(scanner::DIF_SCANCANCEL);
      PostToHost(scanner::DIF_UIRESTART);
    }
    s.State = 5;
  } else if (s.State == 7) {
    if (s.MemLinesDone != 0) {  // a memory transfer stopped in mid-image
      PostToHost(scanner::DIF_UICANCEL);
      PostToHost(scanner::DIF_SCANCANCEL);
      // Clearing the count before the state is chosen makes a broken-off image end in state 5 even
      // when more pages were expected.
      s.PendingXfers = 0;
    }
    // After a complete image, -1 leads to state 6, where the next image is offered; any other
    // count ends the series in state 5.
    s.State = s.PendingXfers == -1 ? 6 : 5;
  }
  reportPending(s, data);
}

// Drops everything pending and returns to state 5. The scan is cancelled only when more pages were
// expected; in state 5 the call just reports the count.
void resetXfers(TwnIfSession& s, const TW_IDENTITY&, void* data) {
  if (s.State >= 6) {
    if (s.PendingXfers == -1) {
      PostToHost(scanner::DIF_SCANCANCEL);
      PostToHost(scanner::DIF_UIRESTART);
    }
    s.PendingXfers = 0;
    s.State = 5;
  }
  reportPending(s, data);
}

void fileSetup(TW_SETUPFILEXFER& out, const std::string& name, TW_UINT16 format) {
  std::memset(out.FileName, 0, sizeof out.FileName);
  // At most one byte less than the field is copied, so a long name is cut and the zero fill above
  // still terminates it.
  std::memcpy(out.FileName, name.data(), std::min(name.size(), sizeof out.FileName - 1));
  out.Format = format;
  out.VRefNum = -1;
}

// The current value of ICAP_IMAGEFILEFORMAT.
TW_UINT16 currentFormat(const TwnIfSession& s) {
  const CapEnum& formats = s.CapValues.ImageFileFormatList;
  // An empty list has no current item to read, so the format last set for file transfer stands in.
  return formats.NumItems ? formats.current() : s.XferFileFormat;
}

void fileGet(TwnIfSession& s, const TW_IDENTITY&, void* data) {
  fileSetup(*static_cast<TW_SETUPFILEXFER*>(data), s.XferFileName, s.XferFileFormat);
  s.Succeed();
}

// Reports the defaults without storing them; fileReset stores the same two values in the session
// and then answers with them.
void fileGetDefault(TwnIfSession& s, const TW_IDENTITY&, void* data) {
  fileSetup(*static_cast<TW_SETUPFILEXFER*>(data), DefaultTransferFile(), currentFormat(s));
  s.Succeed();
}

void fileReset(TwnIfSession& s, const TW_IDENTITY&, void* data) {
  s.XferFileName = DefaultTransferFile();
  s.XferFileFormat = currentFormat(s);
  fileGet(s, {}, data);
}

void fileSet(TwnIfSession& s, const TW_IDENTITY&, void* data) {
  const auto& in = *static_cast<const TW_SETUPFILEXFER*>(data);
  bool listed = false;
  const CapEnum& formats = s.CapValues.ImageFileFormatList;
  // An empty format list leaves listed false, so every format is refused. The check comes before
  // both assignments, and a refused call therefore changes neither name nor format.
  for (TW_UINT32 i = 0; i < formats.NumItems; ++i) listed = listed || formats.ItemList[i] == in.Format;
  if (!listed) return s.Fail(TWCC_BADVALUE);
  // The length is bounded by the field, so a name that fills it without a terminator is not read
  // past its end.
  s.XferFileName.assign(in.FileName, strnlen(in.FileName, sizeof in.FileName));
  s.XferFileFormat = in.Format;
  s.Succeed();
}

void status(TwnIfSession& s, const TW_IDENTITY&, void* data) {
  static_cast<TW_STATUS*>(data)->ConditionCode = s.ConditionCode;
  s.Succeed();
}

void xferGroup(TwnIfSession& s, const TW_IDENTITY&, void* data) {
  *static_cast<TW_UINT32*>(data) = DG_CONTROL | DG_IMAGE;
  s.Succeed();
}

void setupMem(TwnIfSession& s, const TW_IDENTITY&, void* data) {
  SetupMemXfer(s, *static_cast<TW_SETUPMEMXFER*>(data));
}
void memXfer(TwnIfSession& s, const TW_IDENTITY&, void* data) { ImageMemXfer(s, *static_cast<TW_IMAGEMEMXFER*>(data)); }
void nativeXfer(TwnIfSession& s, const TW_IDENTITY&, void* data) {
  ImageNativeXfer(s, *static_cast<TW_HANDLE*>(data));
}
void fileXfer(TwnIfSession& s, const TW_IDENTITY&, void*) { ImageFileXfer(s); }
void imageInfo(TwnIfSession& s, const TW_IDENTITY&, void* data) { ImageInfo(s, *static_cast<TW_IMAGEINFO*>(data)); }
// A handler is not told which message it was called for, so the message is fixed as a template
// argument and each table row gets a function of its own.
template <TW_UINT16 Msg>
void imageLayout(TwnIfSession& s, const TW_IDENTITY&, void* data) {
  ImageLayout(s, Msg, *static_cast<TW_IMAGELAYOUT*>(data));
}
template <TW_UINT16 Msg>
void palette8(TwnIfSession& s, const TW_IDENTITY&, void* data) {
  Palette8(s, Msg, *static_cast<TW_PALETTE8*>(data));
}

// DAT_STATUS is taken in state 3 as well: the source manager asks it there
// for the reason of a refused MSG_OPENDS.
constexpr Triplet kTriplets[] = {
    {DG_CONTROL, DAT_IDENTITY, MSG_GET, 3, 7, identityGet},
    {DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, 3, 3, openDs},
    {DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, 4, 7, closeDs},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, 4, 7, pendingGet},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, 5, 7, endXfer},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, 5, 7, resetXfers},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, 4, 6, fileGet},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, 4, 6, fileGetDefault},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, 4, 6, fileSet},
    {DG_CONTROL, DAT_SETUPFILEXFER, MSG_RESET, 4, 4, fileReset},
    {DG_CONTROL, DAT_STATUS, MSG_GET, 3, 7, status},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, 4, 4, enableDs},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, 5, 7, disableDs},
    {DG_CONTROL, DAT_XFERGROUP, MSG_GET, 4, 6, xferGroup},
    {DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, 4, 6, setupMem},
    {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, 6, 6, imageInfo},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, 4, 6, imageLayout<MSG_GET>},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETDEFAULT, 4, 6, imageLayout<MSG_GETDEFAULT>},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, 4, 4, imageLayout<MSG_SET>},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, 4, 4, imageLayout<MSG_RESET>},
    {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, 6, 7, memXfer},
    {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, 6, 6, nativeXfer},
    {DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, 6, 6, fileXfer, false},
    {DG_IMAGE, DAT_PALETTE8, MSG_GET, 4, 6, palette8<MSG_GET>},
    {DG_IMAGE, DAT_PALETTE8, MSG_GETDEFAULT, 4, 6, palette8<MSG_GETDEFAULT>},
};

// The application's call is in progress while the handler runs.
struct InCall {
  // The flag is cleared by the destructor, so it also drops when a handler returns early or
  // throws.
  explicit InCall(TwnIfSession& s) : flag(s.InCall) { flag = true; }
  ~InCall() { flag = false; }
  bool& flag;
};

void dispatch(TwnIfSession& s, const TW_IDENTITY& origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
  if (dg == DG_CONTROL && dat == DAT_CAPABILITY) {
    // The capabilities have state rules of their own.
    if (!data) return s.Fail(TWCC_BADVALUE);
    const InCall call(s);
    return TwnIfCapability(s, msg, *static_cast<TW_CAPABILITY*>(data));
  }
  for (const Triplet& t : kTriplets) {
    if (t.dg != dg || t.dat != dat || t.msg != msg) continue;
    // The state is tested before the data: MSG_OPENDS in state 4 matches its row, falls outside 3
    // to 3 and gives TWCC_SEQERROR even when the data is null.
    if (s.State < t.lowest || s.State > t.highest) return s.Fail(TWCC_SEQERROR);
    if (!data && t.needsData) return s.Fail(TWCC_BADVALUE);
    const InCall call(s);
    return t.handler(s, origin, data);
  }
  // Reached only when no row has this triplet; a known triplet in a wrong state has already been
  // answered above.
  s.Fail(TWCC_BADPROTOCOL);
}

// DAT_EVENT: a message of the event window is the source's own; it is
// handled here, as a dialog takes its messages.
void event(TwnIfSession& s, void* data) {
  auto* ev = static_cast<TW_EVENT*>(data);
  const auto* m = ev ? static_cast<const plat::message::Msg*>(ev->pEvent) : nullptr;
  // Without an event window, or for a message to some other window, the application is told to
  // handle the message itself.
  if (!s.hTwnIF() || !m || m->hwnd != s.hTwnIF()) {
    s.ReturnCode = TWRC_NOTDSEVENT;
    return;
  }
  // Copied, and the answer filled in, before dispatching, so the window's handling works on a
  // message independent of the application's structure.
  const plat::message::Msg copy = *m;
  ev->TWMessage = MSG_NULL;
  s.ReturnCode = TWRC_DSEVENT;
  plat::message::dispatchMessage(copy);
}

TW_UINT16 entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
  TwnIfSession& s = session;
  if (!s.Loaded) return TWRC_FAILURE;
  // Limited to state 3, so an open request that arrives while the source is already open does not
  // rotate the log. It precedes the trace, which puts the record of the opening after the
  // rotation.
  if (dg == DG_CONTROL && dat == DAT_IDENTITY && msg == MSG_OPENDS && s.State == 3) RotateLog();
  // The call is traced twice; -1 for both codes marks the record written before there is a result.
  TwnIfTrace(origin, dg, dat, msg, data, -1, -1);
  // Only the return code is reset. ConditionCode keeps what the previous call left, which is what
  // DAT_STATUS has to report.
  s.ReturnCode = TWRC_SUCCESS;
  // While AppIdentity.Id is 0 any non-null origin is accepted; after that only the application
  // with the same Id is, for events and status too.
  if (!origin || (s.AppIdentity.Id != 0 && origin->Id != s.AppIdentity.Id)) {
    s.Fail(TWCC_BADPROTOCOL);
  } else if (dg == DG_CONTROL && dat == DAT_EVENT) {
    event(s, data);
  } else {
    dispatch(s, *origin, dg, dat, msg, data);
  }
  TwnIfTrace(origin, dg, dat, msg, data, s.ReturnCode, s.ConditionCode);
  return s.ReturnCode;
}

}  // namespace

TwnIfSession& Session() { return session; }

TwnIfSession::~TwnIfSession() {
  // A refused load leaves Loaded false, and then there is no link to detach.
  if (Loaded) DetachLink();
}

}  // namespace scansource

NV_ENTRY TW_UINT16 DS_Entry(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData) {
  return plat::guardedEntry(TWRC_FAILURE, [&] { return scansource::entry(pOrigin, DG, DAT, MSG, pData); });
}

NV_ENTRY int64_t TwnIfEventProc(uint32_t hwnd, uint32_t message, uint64_t wParam, int64_t lParam) {
  return plat::guardedEntry(int64_t{0}, [&] { return scansource::EventProc(hwnd, message, wParam, lParam); });
}

// The load sequence; a configuration that is not complete refuses the load.
NV_ENTRY int NvLibraryAttach() {
  scansource::TwnIfSession& s = scansource::Session();
  // Kept in the session because entry() answers TWRC_FAILURE to every call while it is false.
  s.Loaded = scansource::LoadConfiguration(s);
  return s.Loaded ? 1 : 0;
}
