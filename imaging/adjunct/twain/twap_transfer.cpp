// Native transfer of every pending image, each handed to the application's
// window as a packed DIB.
#include <cstring>

#include "twap_state.h"

namespace adjunct::twap {

namespace {

// DIB resolution from dots per inch: dpi / 25.4 * 1000, truncated.
TW_INT32 pelsPerMeter(TW_FIX32 dpi) { return static_cast<TW_INT32>(double(twFix32ToFloat(dpi)) / 25.4 * 1000.0); }

void transferError(HWND owner, uint64_t failed) {
  TwapState& s = twapState();
  if (s.callerEx) twapNotify(owner, s.callerEx->uMsgTransferError, failed, 0);
}

// MSG_RESET drops the pending images; false when it failed (warned and closed).
bool resetPending(HWND owner) {
  twapTrace("\t\tTwain interface : TWAPTransferImage() [DG_CONTROL/DAT_PENDINGXFERS/MSG_RESET]");
  TW_PENDINGXFERS pending{};
  if (twapToSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending) == TWRC_SUCCESS) return true;
  twapShowWarning(owner, 2);
  twapCloseAll(owner);
  return false;
}

// Fills resolution fields of 0 from the image information; false when the
// block cannot hold a DIB head.
bool completeDib(TW_HANDLE dib, const TW_IMAGEINFO& info) {
  if (twGlobalSize(dib) < sizeof(TW_DIBHEADER)) return false;
  auto* bytes = static_cast<uint8_t*>(twGlobalLock(dib));
  TW_DIBHEADER head;
  std::memcpy(&head, bytes, sizeof head);
  if (head.biXPelsPerMeter == 0) head.biXPelsPerMeter = pelsPerMeter(info.XResolution);
  if (head.biYPelsPerMeter == 0) head.biYPelsPerMeter = pelsPerMeter(info.YResolution);
  std::memcpy(bytes, &head, sizeof head);
  twGlobalUnlock(dib);
  return true;
}

}  // namespace

void twapTransferImage(HWND owner) {
  TwapState& s = twapState();
  const TWAP_SCANPARAM& p = *s.scanParam;
  twapTrace("\t\tTwain interface : TWAPTransferImage() [DG_IMAGE/DAT_IMAGEINFO/MSG_GET]");
  TW_IMAGEINFO info{};
  if (twapToSource(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) {
    twapShowWarning(owner, 2);
    resetPending(owner);
    twapCloseAll(owner);
    return;
  }
  bool depthWrong =
      p.wPixelTypeNego == 1 && p.wPixelTypeCheckAction == 3 && p.wPixelType == TWPT_BW && info.BitsPerPixel != 1;
  bool resolutionWrong =
      p.wResolutionNego == 1 && p.wResolutionCheckAction == 3 &&
      (twFix32ToFloat(info.XResolution) != p.fXResolution || twFix32ToFloat(info.YResolution) != p.fYResolution);
  if (depthWrong) twapShowWarning(owner, 3);
  if (resolutionWrong) twapShowWarning(owner, 4);
  if (depthWrong || resolutionWrong) {
    resetPending(owner);
    return;
  }

  uint32_t taken = 0;
  TW_UINT16 pending = 1;
  while (pending != 0) {
    if (p.wPageCountNego == 1 && p.nPageCount <= int32_t(taken)) {
      resetPending(owner);
      return;
    }
    twapTrace("\t\tTwain interface : TWAPTransferImage() [DG_IMAGE/DAT_IMAGENATIVEXFER/MSG_GET]");
    TW_HANDLE dib = nullptr;
    TW_UINT16 rc = twapToSource(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
    twapTrace("\t\tTwain interface : TWAPTransferImage() [DG_CONTROL/DAT_PENDINGXFERS/MSG_ENDXFER]");
    TW_PENDINGXFERS ended{};
    bool endOk = twapToSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &ended) == TWRC_SUCCESS;
    pending = endOk ? ended.Count : 0;
    if (rc == TWRC_XFERDONE) {
      twapTrace("\t\tTwain interface : TWAPTransferImage() [DG_CONTROL/DAT_PENDINGXFERS/MSG_ENDXFER -TWRC_XFERDONE-]");
      if (!dib || !completeDib(dib, info)) {
        // No image to hand over: a block too small for a DIB is no image either.
        if (dib) twGlobalFree(dib);
        twapShowWarning(owner, 2);
        twapCloseAll(owner);
        transferError(owner, 1);
        return;
      }
      // From here the DIB belongs to the application.
      twapNotify(owner, s.identity->uMsgImageTransfer, reinterpret_cast<uint64_t>(dib), int64_t(pending));
      if (!endOk) {
        twapShowWarning(owner, 2);
        twapCloseAll(owner);
        return;
      }
      ++taken;
    } else if (rc == TWRC_CANCEL) {
      twapTrace("\t\tTwain interface : TWAPTransferImage() [DG_CONTROL/DAT_PENDINGXFERS/MSG_ENDXFER -TWRC_CANCEL-]");
      transferError(owner, 0);
      if (!endOk) {
        twapShowWarning(owner, 2);
        twapCloseAll(owner);
      }
      return;
    } else if (rc == TWRC_FAILURE) {
      twapTrace("\t\tTwain interface : TWAPTransferImage() [DG_CONTROL/DAT_PENDINGXFERS/MSG_ENDXFER -TWRC_FAILURE-]");
      transferError(owner, 1);
      twapShowWarning(owner, 2);
      ++taken;
    } else {
      transferError(owner, 1);
      twapShowWarning(owner, 2);
      return;
    }
  }
}

}  // namespace adjunct::twap
