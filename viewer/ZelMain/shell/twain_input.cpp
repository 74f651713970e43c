// TWAIN input of the frame: the acquisition functions see every message
// the thread's pumps take before it is dispatched, four commands start an
// acquisition with the source's own settings while the frame is disabled,
// and each delivered image becomes a new document, an added, an inserted
// or a replacing page; the end of the acquisition enables the frame again.
#include <adjunct/twap.h>
#include <plat/message.h>
#include <plat/qt_message_pump.h>
#include <plat/twain.h>
#include <plat/ui/cursors.h>
#include <plat/ui/window_handle.h>
#include <zelcmn/cmnsub.h>

#include <unistd.h>

#include "acquired_dib.h"
#include "class_cursor.h"
#include "main_frame.h"
#include "page_commands.h"

namespace zelmain {

namespace {

namespace msg = plat::message;

constexpr uint32_t kOpenStart = 11062, kImage = 11070, kScanEnd = 11071;

}  // namespace

void CMainFrame::RegisterTwainInput() {
  const msg::HWND window = plat::ui::handleOf(this);
  // Every posted message passes the source first; what it takes goes no further.
  plat::qt::setThreadFilter(this, [window](const msg::Msg& m) { return ZelCmmLibTWAPProcMessage(&m, window) != 0; });
  onCommand(32947, [this] {
    StopAutoPaging();
    if (!AskToSave(true)) return;
    SwitchDocument(nullptr, 0);
    RefreshStatus();
    StartAcquisition(0);
  });
  onCommand(32935, [this] { StartAcquisition(0); });
  onCommand(32937, [this] { StartAcquisition(1); });
  onCommand(32938, [this] {
    m_nTwainDone = 0;
    const PageRange range = DeleteRange(SelectedPageNumbers(), m_nCurPage);
    m_hTwainPages.clear();
    for (uint32_t n = range.first; n >= 1 && n <= range.last; ++n) m_hTwainPages.push_back(n);
    StartAcquisition(2);
  });
  onCommand(32936, [this, window] { ZelCmmLibTWAPProcSelectDS(window); });
  onUpdate(32935, [this](plat::ui::CommandUi& ui) { SetCommandState(ui, DocumentOpen(), false, false); });
  for (const int id : {32937, 32938})
    onUpdate(id, [this](plat::ui::CommandUi& ui) { SetCommandState(ui, PageShown(), false, false); });
  // The notices around opening, enabling, disabling and closing the source.
  for (uint32_t m = kOpenStart; m < kImage; ++m) onMessage(m, [](uint64_t, int64_t) { return int64_t(0); });
  onMessage(kImage, [this](uint64_t w, int64_t l) {
    // The block is a pointer: only the acquisition functions of this
    // process hand one over.
    if (msg::messageSenderProcessId() != uint32_t(::getpid())) return int64_t(0);
    OnImageAcquired(w, l);
    return int64_t(0);
  });
  onMessage(kScanEnd, [this](uint64_t, int64_t) {
    if (msg::messageSenderProcessId() != uint32_t(::getpid())) return int64_t(0);
    // An acquisition cut short still keeps the pages it brought as one step.
    if (m_twainUndo) CloseAcquisition();
    ShowAcquiredNow();
    setEnabled(true);
    activateWindow();
    raise();
    m_nTwainPurpose = -1;
    return int64_t(0);
  });
}

void CMainFrame::StartAcquisition(int purpose) {
  if (!twain_ || !plat::ui::handleOf(this)) return;
  m_nTwainPurpose = purpose;
  m_bTwainFirst = 1;
  // The user works in the source's window until the acquisition ends.
  setEnabled(false);
  // Nothing negotiated: the source's own settings apply.
  auto* scan = reinterpret_cast<TWAP_SCANPARAM*>(twain_.get());
  scan->wPixelTypeNego = scan->wPageCountNego = scan->wResolutionNego = 0;
  scan->wPixelFlavorNego = scan->wThresholdNego = scan->wFeederNego = 0;
  ZelCmmLibTWAPScanImage(plat::ui::handleOf(this), 1, scan);
}

void CMainFrame::OnImageAcquired(uint64_t block, int64_t pending) {
  if (!block) {
    ErrorBox("TwainAcquireError");
    return;
  }
  const bool more = (pending & 0xFFFF) != 0;
  // The views show the acquisition once its last image is in (or the
  // source ends it early); until then they keep what they showed rather
  // than build a page about to be passed over.
  if (more && !m_bAcquisitionHeld) {
    m_bAcquisitionHeld = true;
    EnableViewDrawing(0);
  }
  void* dib = reinterpret_cast<void*>(uintptr_t(block));
  int used = 0;
  {
    CZelWaitCursor wait(this, plat::ui::systemCursor(plat::ui::idc::Wait));
    std::vector<uint8_t> repacked;
    const void* usable = UsableDib(twGlobalLock(dib), twGlobalSize(dib), repacked);
    if (usable) {
      const int first = m_bTwainFirst;
      switch (m_nTwainPurpose) {
        case 0: used = AddAcquiredPage(usable, first, more); break;
        case 1: used = InsertAcquiredPage(usable, first, more); break;
        case 2: used = ReplaceAcquiredPage(usable, first, more); break;
        default: used = more ? 1 : 0; break;
      }
    } else if (!more && m_twainUndo) {
      // The last image was unusable: the pages before it are one step.
      CloseAcquisition();
    }
    twGlobalUnlock(dib);
  }
  twGlobalFree(dib);
  if (!used) ErrorBox("TwainAcquireError");
}

}  // namespace zelmain
