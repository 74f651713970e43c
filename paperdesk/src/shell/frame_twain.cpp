// The main frame's TWAIN acquisition: the records bound to the TWAIN
// library, the start of a scan, the eleven notices (each image handed to
// the document area, the documents of one scan grouped at its end).
#include <paperdesk/app.h>
#include <plat/twain.h>
#include <plat/ui/message_box.h>
#include <plat/ui/metrics.h>

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstring>

#include "frame_twain.h"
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
// Values are offsets from kTwainBase and also index kTwainNoticeNames, so the two must stay in
// step. Entry 8 there is null, which keeps image transfers out of the log.
enum TwainNotice : uint32_t { EnabledDS = 5, DisabledDS = 7, ImageTransfer = 8, ScanEnd = 9, TransferError = 10 };

// Copies at most 33 bytes into the 34-byte field; the zero fill supplies the terminator, and
// longer values are cut.
void copyField(char (&field)[34], const std::string& value) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, value.data(), std::min(value.size(), sizeof field - 1));
}

}  // namespace

// The application record, the warning texts and the scan settings from
// the settings and the texts.
FrameTwain::FrameTwain(CMainFrame& frame) : frame_(frame) {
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
  // The minor number is padded to two digits: 3 and 5 give "v3.05", 3 and 12 give "v3.12".
  copyField(twainApp_.szInfo,
            "v" + std::to_string(s.majorVer) + "." + (s.minorVer < 10 ? "0" : "") + std::to_string(s.minorVer));
  // Fills eleven message fields through one pointer, which relies on the record keeping them
  // adjacent and in notice order. Field 8 receives kTwainBase + 8, the image transfer.
  uint32_t* messages = &twainApp_.uMsgOpenDSStart;
  for (uint32_t i = 0; i < 11; ++i) messages[i] = kTwainBase + i;
  std::memset(&twainWarnings_, 0, sizeof twainWarnings_);
  const auto put = [this](int index, const std::string& t) {
    std::memcpy(twainWarnings_.szText[index], t.data(), std::min<size_t>(t.size(), 255));
  };
  put(0, frame_.text("Twain Interface Information/DeviceBusyMessage"));
  for (int i = 1; i <= 6; ++i) put(i, frame_.text("Twain Interface Information/SetupErrorMessage"));
  put(7, frame_.text("Twain Interface Information/AcquireErrorMessage"));
  twainAcquisition_ = {};
}

// Only a missing window handle gives 0; 1 does not mean that a scan began, since the library may
// be absent. Images and the end of the scan arrive later through OnTwainNotice.
int FrameTwain::StartTwainAcquire(bool showUi) {
  CPaperdeskApp& app = CPaperdeskApp::current();
  app.WriteLog("CMainFrame::StartTwainAcquire()", "");
  if (!frame_.handle()) return 0;
  ++twainRequests_;
  twainScan_.wPixelTypeNego = twainScan_.wPageCountNego = twainScan_.wResolutionNego = 0;
  twainScan_.wPixelFlavorNego = twainScan_.wThresholdNego = twainScan_.wFeederNego = 0;
  // Clears the previous scan's count, so the grouping at the end concerns this scan's documents
  // only.
  twainAcquisition_ = {};
  if (app.adjunct.module)
    app.adjunct.entry<decltype(&TWAPScanImage)>(AdjunctEntry::TWAPScanImage)(frame_.handle(), showUi ? 1 : 0, &twainScan_);
  return 1;
}

void FrameTwain::SelectTwainSource() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  if (frame_.handle() && app.adjunct.module) app.adjunct.entry<decltype(&TWAPProcSelectDS)>(AdjunctEntry::TWAPProcSelectDS)(frame_.handle());
}

void FrameTwain::EndTwain() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  if (frame_.handle() && app.adjunct.module) app.adjunct.entry<decltype(&TWAPProcEnd)>(AdjunctEntry::TWAPProcEnd)(frame_.handle());
}

// False also covers the case where no library is loaded, so the caller goes on to handle the
// message itself.
bool FrameTwain::OfferMessageToTwain(const plat::message::Msg& m) {
  CPaperdeskApp& app = CPaperdeskApp::current();
  if (!frame_.handle() || !app.adjunct.module) return false;
  return app.adjunct.entry<decltype(&TWAPProcMessage)>(AdjunctEntry::TWAPProcMessage)(&m, frame_.handle()) != 0;
}

void FrameTwain::twainWarning() {
  plat::ui::messageBox(&frame_, frame_.text("Twain Interface Information/AcquireErrorMessage"), twainApp_.szProductName,
                       mb::Ok | mb::SetForeground | mb::IconWarning);
}

// Groups the documents made so far (the document area's call with no image).
bool FrameTwain::groupScan() {
  twainAcquisition_.image = nullptr;
  twainAcquisition_.more = 0;
  return frame_.ImportDocumentFromTwain(&twainAcquisition_) != 0;
}

int64_t FrameTwain::OnTwainNotice(uint32_t message, uint64_t wParam, int64_t lParam) {
  CPaperdeskApp& app = CPaperdeskApp::current();
  // Unsigned subtraction: a message below kTwainBase wraps to a huge number, so the single test
  // that follows rejects both sides of the range.
  const uint32_t n = message - kTwainBase;
  if (n > TransferError) return 0;
  if (kTwainNoticeNames[n] && app.settings().debugMode == 2) app.WriteLog(kTwainNoticeNames[n], "");
  TwainAcquisition& scan = twainAcquisition_;
  switch (n) {
    case EnabledDS: scan.enabled = 1; break;
    case DisabledDS: scan.enabled = 0; break;
    case ImageTransfer:
      if (wParam) {
        scan.image = reinterpret_cast<void*>(uintptr_t(wParam));
        scan.more = lParam != 0 ? 0xFF : 0;
        // With no document area the import is skipped without a warning, and the image is still
        // released below. On failure the source is closed before the message box opens.
        if (frame_.mainSplitter() && frame_.area() && !frame_.area()->ImportDocumentFromTwain(&scan)) {
          EndTwain();
          twainWarning();
        }
        // The image is freed here unless the import has set scan.image to null, which is how the
        // area can keep it.
        if (scan.image) {
          twGlobalFree(scan.image);
          scan.image = nullptr;
        }
      } else {
        // A zero handle means no image came. Documents already made are still grouped before the
        // source is closed and the user warned.
        if (scan.count > 0) groupScan();
        EndTwain();
        twainWarning();
      }
      break;
    case ScanEnd:
      // An empty scan ends silently; a warning appears only if there were documents and grouping
      // them failed.
      if (scan.count > 0 && !groupScan()) twainWarning();
      break;
    case TransferError:
      if (scan.count > 0 && !groupScan()) {
        EndTwain();
        twainWarning();
      }
      break;
    default: break;
  }
  return 0;
}

// Hands over the addresses of this object's own records, which the constructor has already filled.
// Without the library it does nothing.
void FrameTwain::BindLibrary() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  if (app.adjunct.module)
    app.adjunct.entry<decltype(&TWAPProcInitEx)>(AdjunctEntry::TWAPProcInitEx)(&twainScan_, &twainApp_, &twainWarnings_);
}

}  // namespace paperdesk
