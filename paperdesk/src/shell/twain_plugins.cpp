// The main frame's TWAIN acquisition and the plug-in bar's callbacks: the
// records bound to the TWAIN library, the start of a scan, the eleven
// notices (each image handed to the document area, the documents of one
// scan grouped at its end), the bar's dust-box, print and application
// buttons, and the owner-drawn plug-in items of the Send menus.
#include <paperdesk/app.h>
#include <plat/twain.h>
#include <plat/ui/message_box.h>
#include <plat/ui/metrics.h>

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstring>

#include "main_frame.h"

namespace paperdesk {

namespace {

namespace mb = plat::ui::mb;

// The notices in the order of the record's message fields, with their log lines.
constexpr const char* kTwainNoticeNames[] = {
    "CMainFrame::OnTwainOpenDS()",    "CMainFrame::OnTwainOpenedDS()",   "CMainFrame::OnTwainCloseDS()",
    "CMainFrame::OnTwainClosedDS()",  "CMainFrame::OnTwainEnableDS()",   "CMainFrame::OnTwainEnabledDS()",
    "CMainFrame::OnTwainDisalbeDS()", "CMainFrame::OnTwainDisalbedDS()", nullptr,
    "CMainFrame::OnTwainAcquireEnd()", "CMainFrame::OnTwainAcquireEnd()",
};
// These are offsets from `kTwainBase`, numbered like the rows of `kTwainNoticeNames` and the
// message fields filled in `initTwain`, so the three must change together. Notices without a name
// here still reach `OnTwainNotice`, which at most logs them.
enum TwainNotice : uint32_t { EnabledDS = 5, DisabledDS = 7, ImageTransfer = 8, ScanEnd = 9, TransferError = 10 };

// Cuts the value at 33 bytes, so that the zeroing leaves a 0 at the end of the 34-byte field: a
// 40-byte name keeps its first 33 bytes.
void copyField(char (&field)[34], const std::string& value) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, value.data(), std::min(value.size(), sizeof field - 1));
}

}  // namespace

// The application record, the warning texts and the scan settings, as the
// constructor fills them.
void CMainFrame::initTwain() {
  const CPaperdeskApp& app = CPaperdeskApp::current();
  const DocumentManagerSettings& s = app.settings();
  std::memset(&twainApp_, 0, sizeof twainApp_);
  copyField(twainApp_.szManufacturer, s.manufacturer);
  copyField(twainApp_.szProductFamily, s.group);
  copyField(twainApp_.szProductName, s.caption);
  twainApp_.wMajorNum = uint16_t(s.majorVer);
  twainApp_.wMinorNum = uint16_t(s.minorVer);
  twainApp_.wLanguage = 2;
  twainApp_.wCountry = 81;
  // A minor number below ten gets a leading zero: major 3 and minor 5 give "v3.05".
  copyField(twainApp_.szInfo,
            "v" + std::to_string(s.majorVer) + "." + (s.minorVer < 10 ? "0" : "") + std::to_string(s.minorVer));
  // The eleven message fields are written as one array from `uMsgOpenDSStart` on, which needs them
  // side by side in the record. Field i gets `kTwainBase` + i, and `OnTwainNotice` turns that back
  // into i.
  uint32_t* messages = &twainApp_.uMsgOpenDSStart;
  for (uint32_t i = 0; i < 11; ++i) messages[i] = kTwainBase + i;
  std::memset(&twainWarnings_, 0, sizeof twainWarnings_);
  const auto put = [this](int index, const std::string& t) {
    // No end mark is written after the at most 255 bytes; the zeroing above supplies it.
    std::memcpy(twainWarnings_.szText[index], t.data(), std::min<size_t>(t.size(), 255));
  };
  put(0, text("Twain Interface Information/DeviceBusyMessage"));
  for (int i = 1; i <= 6; ++i) put(i, text("Twain Interface Information/SetupErrorMessage"));
  put(7, text("Twain Interface Information/AcquireErrorMessage"));
  twainAcquisition_ = {};
}

// Returns 0 without a window handle and 1 otherwise, even when no adjunct module is loaded and so
// no scan is asked for. Images arrive through `OnTwainNotice`, not through this result.
int CMainFrame::StartTwainAcquire(bool showUi) {
  CPaperdeskApp& app = CPaperdeskApp::current();
  app.WriteLog("CMainFrame::StartTwainAcquire()", "");
  if (!handle_) return 0;
  ++twainRequests_;
  twainScan_.wPixelTypeNego = twainScan_.wPageCountNego = twainScan_.wResolutionNego = 0;
  twainScan_.wPixelFlavorNego = twainScan_.wThresholdNego = twainScan_.wFeederNego = 0;
  // A count left from an earlier scan would make `OnTwainNotice` group documents for a scan that
  // has delivered no image.
  twainAcquisition_ = {};
  if (app.adjunct.module)
    app.adjunct.entry<decltype(&TWAPScanImage)>(AdjunctEntry::TWAPScanImage)(handle_, showUi ? 1 : 0, &twainScan_);
  return 1;
}

void CMainFrame::SelectTwainSource() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  if (handle_ && app.adjunct.module) app.adjunct.entry<decltype(&TWAPProcSelectDS)>(AdjunctEntry::TWAPProcSelectDS)(handle_);
}

void CMainFrame::EndTwain() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  if (handle_ && app.adjunct.module) app.adjunct.entry<decltype(&TWAPProcEnd)>(AdjunctEntry::TWAPProcEnd)(handle_);
}

bool CMainFrame::OfferMessageToTwain(const plat::message::Msg& m) {
  CPaperdeskApp& app = CPaperdeskApp::current();
  if (!handle_ || !app.adjunct.module) return false;
  return app.adjunct.entry<decltype(&TWAPProcMessage)>(AdjunctEntry::TWAPProcMessage)(&m, handle_) != 0;
}

// The title comes from the record filled by `initTwain`, which therefore has to run first.
void CMainFrame::twainWarning() {
  plat::ui::messageBox(this, text("Twain Interface Information/AcquireErrorMessage"), twainApp_.szProductName,
                       mb::Ok | mb::SetForeground | mb::IconWarning);
}

// Groups the documents made so far (the document area's call with no image).
bool CMainFrame::groupScan() {
  twainAcquisition_.image = nullptr;
  twainAcquisition_.more = 0;
  return ImportDocumentFromTwain(&twainAcquisition_) != 0;
}

int64_t CMainFrame::OnTwainNotice(uint32_t message, uint64_t wParam, int64_t lParam) {
  CPaperdeskApp& app = CPaperdeskApp::current();
  // The subtraction is unsigned: a message below `kTwainBase` wraps to a huge number, so one
  // comparison turns away messages on both sides of the range 0 to 10.
  const uint32_t n = message - kTwainBase;
  if (n > TransferError) return 0;
  if (kTwainNoticeNames[n] && app.settings().debugMode == 2) app.WriteLog(kTwainNoticeNames[n], "");
  TwainAcquisition& scan = twainAcquisition_;
  switch (n) {
    case EnabledDS: scan.enabled = 1; break;
    case DisabledDS: scan.enabled = 0; break;
    case ImageTransfer:
      // A nonzero `wParam` is the handle of the image's memory; zero means that the transfer gave
      // no image.
      if (wParam) {
        scan.image = reinterpret_cast<void*>(uintptr_t(wParam));
        scan.more = lParam != 0 ? 0xFF : 0;
        // Without a split or an area the image is dropped with no warning, but still freed below.
        if (mainSplit_ && area_ && !area_->ImportDocumentFromTwain(&scan)) {
          EndTwain();
          twainWarning();
        }
        // The import gets the record by address, so `image` is tested again: what is still there
        // is freed here, and a cleared pointer means nothing is left to free. Resetting it keeps
        // later notices from meeting freed memory.
        if (scan.image) {
          twGlobalFree(scan.image);
          scan.image = nullptr;
        }
      } else {
        // Documents made before the failure are still grouped, ahead of the end of the session.
        // The result is not needed, as the warning follows either way.
        if (scan.count > 0) groupScan();
        EndTwain();
        twainWarning();
      }
      break;
    case ScanEnd:
      if (scan.count > 0 && !groupScan()) twainWarning();
      break;
    case TransferError:
      // As at the scan's end, but a grouping that fails also ends the session before the warning.
      if (scan.count > 0 && !groupScan()) {
        EndTwain();
        twainWarning();
      }
      break;
    default: break;
  }
  return 0;
}

uint32_t CMainFrame::NumberOfPluginApplications() {
  auto& adjunct = CPaperdeskApp::current().adjunct;
  if (!adjunct.module) return 0;
  return adjunct.entry<uint32_t (*)()>(AdjunctEntry::PluginWndGetNumberOfPluginApplication)();
}

void CMainFrame::OnPluginDustBox() {
  if (!commandsRefused()) OpenDustBox();
}

void CMainFrame::OnPluginPrint() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  if (commandsRefused()) return;
  // A false answer ends the command before the selection is looked at.
  if (!AbortPrintJobAfterAsking("Document Information/PrintCancelMessage")) return;
  // One attach-only document is enough to keep the whole selection from printing.
  if (app.GetNumberOfSelectedDocuments() > 0 && app.GetNumberOfSelectedAttachOnlyDocuments() == 0)
    PrintSelectedDocuments();
}

// Selected documents go to the application through the area, unless one of them is attach-only,
// when nothing is started. With nothing selected, or without an area, the application is started
// with no document passed.
void CMainFrame::OnPluginApplication(uint32_t index) {
  CPaperdeskApp& app = CPaperdeskApp::current();
  if (commandsRefused()) return;
  if (app.GetNumberOfSelectedDocuments() > 0) {
    if (app.GetNumberOfSelectedAttachOnlyDocuments() > 0) return;
    if (mainSplit_ && area_) {
      area_->SendingToPluginApplicationSelectedFolderDocument(index);
      return;
    }
  }
  if (app.adjunct.module)
    app.adjunct.entry<uint8_t (*)(uint32_t, uint32_t, void*)>(AdjunctEntry::PlugInWndExecutePluginApplicatoin)(
        index, 0, nullptr);
}

namespace {

// The name and 16-pixel icon of plug-in application `index`.
bool pluginNameAndIcon(uint32_t index, std::string* name, uintptr_t* icon) {
  auto& adjunct = CPaperdeskApp::current().adjunct;
  if (!adjunct.module) return false;
  char buffer[300] = {};
  adjunct.entry<int32_t (*)(uint32_t, char*, uint32_t)>(AdjunctEntry::PluginWndGetPluginApplicatoinName)(
      index, buffer, sizeof buffer);
  *name = buffer;
  *icon = adjunct.entry<uintptr_t (*)(uint32_t)>(AdjunctEntry::PluginWndGetPluginApplicationIcon16)(index);
  // True means that the module was asked, not that it answered: the name can be empty and the icon
  // 0, so callers test both where it matters.
  return true;
}

}  // namespace

std::vector<plat::ui::MenuItem> CMainFrame::PluginMenuItems() {
  std::vector<plat::ui::MenuItem> items;
  // Both ends of the command range count, hence the + 1; applications beyond it get no menu item.
  const uint32_t n = std::min<uint32_t>(NumberOfPluginApplications(), cmd::LastPlugin - cmd::FirstPlugin + 1);
  for (uint32_t i = 0; i < n; ++i) {
    std::string name;
    uintptr_t icon = 0;
    // A skipped application still uses up its number, so that the id minus `FirstPlugin` stays the
    // module's index: when index 1 has no icon, the items are `FirstPlugin` and `FirstPlugin` + 2.
    if (!pluginNameAndIcon(i, &name, &icon) || name.empty() || !icon) continue;
    plat::ui::MenuItem it{int(cmd::FirstPlugin + i), name};
    // The measure and draw handlers get this value back and find the application's index from it.
    it.data = cmd::FirstPlugin + i;
    it.icon = plat::ui::icons::HICON(icon);
    it.ownerDraw = true;
    items.push_back(std::move(it));
  }
  return items;
}

bool CMainFrame::OnMeasureItem(int64_t data, QSize* size) {
  if (data < cmd::FirstPlugin || data > cmd::LastPlugin) return false;
  const uint32_t index = uint32_t(data - cmd::FirstPlugin);
  std::string name;
  uintptr_t icon = 0;
  if (index >= NumberOfPluginApplications() || !pluginNameAndIcon(index, &name, &icon)) return false;
  // The width is an estimate of half the menu height for each byte of the name, up to 15 bytes;
  // the height leaves room for the 16-pixel icon. With a menu height of 20, an 8-byte name gives
  // 80 by 20.
  const int h = plat::ui::metrics::systemMetric(plat::ui::metrics::SM_CYMENU);
  *size = QSize(h / 2 * int(std::min<size_t>(name.size(), 15)), std::max(h, 18));
  return true;
}

bool CMainFrame::OnDrawItem(QPainter& p, const QRect& rect, int64_t data, bool selected) {
  if (data < cmd::FirstPlugin || data > cmd::LastPlugin) return false;
  const uint32_t index = uint32_t(data - cmd::FirstPlugin);
  std::string name;
  uintptr_t icon = 0;
  if (index >= NumberOfPluginApplications() || !pluginNameAndIcon(index, &name, &icon)) return false;
  namespace m = plat::ui::metrics;
  // The system colour holds red in its low byte, then green, then blue: 0xFF8040 becomes red 64,
  // green 128, blue 255.
  const auto colour = [](int index) {
    const unsigned c = m::systemColour(index);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
  };
  const QColor fore = colour(selected ? m::COLOR_HIGHLIGHTTEXT : m::COLOR_MENUTEXT);
  const QColor back = colour(selected ? m::COLOR_HIGHLIGHT : m::COLOR_MENU);
  p.fillRect(rect, back);
  if (icon) {
    const QImage picture = plat::ui::icons::image(plat::ui::icons::HICON(icon));
    p.drawImage(QRect(2, rect.top() + (rect.height() - 16) / 2, 16, 16), picture);
  }
  // `QRect::right()` is the last column inside, so + 1 gives the true edge. A row from 0 with a
  // width of 120 leaves the text 98 pixels from column 22, clear of the icon.
  const QRect textRect(rect.left() + 22, rect.top() + 1, rect.right() + 1 - (rect.left() + 22), rect.height() - 2);
  p.setPen(fore);
  const QString full = QString::fromStdString(name);
  const QString shown = p.fontMetrics().elidedText(full, Qt::ElideRight, textRect.width());
  p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs, shown);
  return true;
}

}  // namespace paperdesk
