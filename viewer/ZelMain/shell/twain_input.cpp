// TWAIN input of the frame: the acquisition functions see every message
// the thread's pumps take before it is dispatched, four commands start an
// acquisition with the source's own settings while the frame is disabled,
// and each delivered image becomes a new document, an added, an inserted
// or a replacing page; the end of the acquisition enables the frame again.
#include <adjunct/twap.h>
#include <plat/message.h>
#include <plat/qt_message_pump.h>
#include <plat/text.h>
#include <plat/twain.h>
#include <plat/ui/cursors.h>
#include <plat/ui/window_handle.h>
#include <zelcmn/cmnsub.h>
#include <zelcmn/settings.h>

#include <unistd.h>

#include <cstring>

#include "acquired_dib.h"
#include "cfg_texts.h"
#include "class_cursor.h"
#include "main_frame.h"
#include "page_commands.h"
#include "page_input.h"

namespace zelmain {

namespace {

namespace msg = plat::message;

constexpr uint32_t kOpenStart = 11062, kImage = 11070, kScanEnd = 11071;

}  // namespace

PageInput::~PageInput() {
  plat::qt::setThreadFilter(&frame_, nullptr);
  if (undo_) ZelILCancelUndoList(undo_);
}

void PageInput::SetUpTwain() {
  // The scan settings, the identity with its ten messages and the warning
  // texts, kept for the life of the frame.
  // Each record starts at its own alignment (the scan settings are 46 bytes).
  const auto aligned = [](size_t at, size_t alignment) { return (at + alignment - 1) / alignment * alignment; };
  const size_t appAt = aligned(sizeof(TWAP_SCANPARAM), alignof(TWAP_APPINFO));
  const size_t textsAt = aligned(appAt + sizeof(TWAP_APPINFO), alignof(TwapWarningTexts));
  const size_t size = textsAt + sizeof(TwapWarningTexts);
  twain_ = std::make_unique<uint8_t[]>(size);
  std::memset(twain_.get(), 0, size);
  auto* scan = reinterpret_cast<TWAP_SCANPARAM*>(twain_.get());
  auto* app = reinterpret_cast<TWAP_APPINFO*>(twain_.get() + appAt);
  auto* texts = reinterpret_cast<TwapWarningTexts*>(twain_.get() + textsAt);
  const ZelRegistrySec& names = frame_.Settings().Cfg.Registry;
  plat::text::copyToBuffer(app->szManufacturer, sizeof app->szManufacturer, names.Manufacturer);
  plat::text::copyToBuffer(app->szProductFamily, sizeof app->szProductFamily, names.Group);
  plat::text::copyToBuffer(app->szProductName, sizeof app->szProductName, names.Name);
  app->wLanguage = 2;
  app->wCountry = 81;
  plat::text::copyToBuffer(app->szInfo, sizeof app->szInfo, "0.0");
  // The record is packed: its message fields are set one by one, never
  // through pointers to them.
  app->uMsgOpenDSStart = 11062;
  app->uMsgOpenDSEnd = 11063;
  app->uMsgCloseDSStart = 11064;
  app->uMsgCloseDSEnd = 11065;
  app->uMsgEnableDSStart = 11066;
  app->uMsgEnableDSEnd = 11067;
  app->uMsgDisableDSStart = 11068;
  app->uMsgDisableDSEnd = 11069;
  app->uMsgImageTransfer = 11070;
  app->uMsgScanEnd = 11071;
  std::string t;
  auto put = [&](int n, const char* key) {
    frame_.Texts().GetErrorText(key, &t);
    plat::text::copyToBuffer(texts->szText[n], sizeof texts->szText[n], t);
  };
  put(0, "TwainDeviceBusy");
  for (int n = 2; n <= 6; ++n) put(n, "TwainSetupError");
  put(7, "TwainAcquireError");
  ZelCmmLibTWAPProcInit(scan, app, texts);
}

void PageInput::RegisterTwain() {
  const msg::HWND window = plat::ui::handleOf(&frame_);
  // Every posted message passes the source first; what it takes goes no further.
  plat::qt::setThreadFilter(&frame_, [window](const msg::Msg& m) { return ZelCmmLibTWAPProcMessage(&m, window) != 0; });
  frame_.onCommand(32947, [this] {
    frame_.StopAutoPaging();
    if (!frame_.AskToSave(true)) return;
    frame_.SwitchDocument(nullptr, 0);
    frame_.RefreshStatus();
    StartAcquisition(0);
  });
  frame_.onCommand(32935, [this] { StartAcquisition(0); });
  frame_.onCommand(32937, [this] { StartAcquisition(1); });
  frame_.onCommand(32938, [this] {
    replacedDone_ = 0;
    const PageRange range = DeleteRange(frame_.SelectedPageNumbers(), frame_.CurrentPage());
    replaced_.clear();
    for (uint32_t n = range.first; n >= 1 && n <= range.last; ++n) replaced_.push_back(n);
    StartAcquisition(2);
  });
  frame_.onCommand(32936, [window] { ZelCmmLibTWAPProcSelectDS(window); });
  frame_.onUpdate(32935,
                  [this](plat::ui::CommandUi& ui) { frame_.SetCommandState(ui, frame_.DocumentOpen(), false, false); });
  for (const int id : {32937, 32938})
    frame_.onUpdate(id,
                    [this](plat::ui::CommandUi& ui) { frame_.SetCommandState(ui, frame_.PageShown(), false, false); });
  // The notices around opening, enabling, disabling and closing the source.
  for (uint32_t m = kOpenStart; m < kImage; ++m) frame_.onMessage(m, [](uint64_t, int64_t) { return int64_t(0); });
  frame_.onMessage(kImage, [this](uint64_t w, int64_t l) {
    // The block is a pointer: only the acquisition functions of this
    // process hand one over.
    if (msg::messageSenderProcessId() != uint32_t(::getpid())) return int64_t(0);
    OnImageAcquired(w, l);
    return int64_t(0);
  });
  frame_.onMessage(kScanEnd, [this](uint64_t, int64_t) {
    if (msg::messageSenderProcessId() != uint32_t(::getpid())) return int64_t(0);
    // An acquisition cut short still keeps the pages it brought as one step.
    if (undo_) CloseAcquisition();
    ShowAcquiredNow();
    frame_.setEnabled(true);
    frame_.activateWindow();
    frame_.raise();
    purpose_ = -1;
    return int64_t(0);
  });
}

void PageInput::StartAcquisition(int purpose) {
  if (!twain_ || !plat::ui::handleOf(&frame_)) return;
  purpose_ = purpose;
  first_ = 1;
  // The user works in the source's window until the acquisition ends.
  frame_.setEnabled(false);
  // Nothing negotiated: the source's own settings apply.
  auto* scan = reinterpret_cast<TWAP_SCANPARAM*>(twain_.get());
  scan->wPixelTypeNego = scan->wPageCountNego = scan->wResolutionNego = 0;
  scan->wPixelFlavorNego = scan->wThresholdNego = scan->wFeederNego = 0;
  ZelCmmLibTWAPScanImage(plat::ui::handleOf(&frame_), 1, scan);
}

void PageInput::OnImageAcquired(uint64_t block, int64_t pending) {
  if (!block) {
    frame_.ErrorBox("TwainAcquireError");
    return;
  }
  const bool more = (pending & 0xFFFF) != 0;
  // The views show the acquisition once its last image is in (or the
  // source ends it early); until then they keep what they showed rather
  // than build a page about to be passed over.
  if (more && !held_) {
    held_ = true;
    frame_.EnableViewDrawing(0);
  }
  void* dib = reinterpret_cast<void*>(uintptr_t(block));
  int used = 0;
  {
    CZelWaitCursor wait(&frame_, plat::ui::systemCursor(plat::ui::idc::Wait));
    std::vector<uint8_t> repacked;
    const void* usable = UsableDib(twGlobalLock(dib), twGlobalSize(dib), repacked);
    if (usable) {
      const int first = first_;
      switch (purpose_) {
        case 0: used = AddAcquiredPage(usable, first, more); break;
        case 1: used = InsertAcquiredPage(usable, first, more); break;
        case 2: used = ReplaceAcquiredPage(usable, first, more); break;
        default: used = more ? 1 : 0; break;
      }
    } else if (!more && undo_) {
      // The last image was unusable: the pages before it are one step.
      CloseAcquisition();
    }
    twGlobalUnlock(dib);
  }
  twGlobalFree(dib);
  if (!used) frame_.ErrorBox("TwainAcquireError");
}

}  // namespace zelmain
