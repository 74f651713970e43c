#pragma once
// The main frame's TWAIN acquisition: the application record, warning
// texts and scan settings bound to the TWAIN library, the start of a scan
// and the source choice, the eleven notices (each image handed to the
// document area, the documents of one scan grouped at its end).
#include <adjunct/twap.h>
#include <paperdesk/panes.h>
#include <plat/message.h>

#include <cstdint>

namespace paperdesk {

class CMainFrame;

class FrameTwain {
 public:
  // The records filled from the settings.
  explicit FrameTwain(CMainFrame& frame);

  // The records handed to the TWAIN library once it is bound.
  void BindLibrary();
  int StartTwainAcquire(bool showUi);
  void SelectTwainSource();
  // Closes whatever source and source manager are open.
  void EndTwain();
  // True when the message was an event of the open source.
  bool OfferMessageToTwain(const plat::message::Msg& m);
  int64_t OnTwainNotice(uint32_t message, uint64_t wParam, int64_t lParam);

  const TWAP_APPINFO& appInfo() const { return twainApp_; }
  const TwapWarningTexts& warnings() const { return twainWarnings_; }
  const TWAP_SCANPARAM& scanParam() const { return twainScan_; }
  TwainAcquisition& acquisition() { return twainAcquisition_; }
  int requests() const { return twainRequests_; }

 private:
  void twainWarning();
  bool groupScan();

  CMainFrame& frame_;
  TWAP_APPINFO twainApp_{};
  TwapWarningTexts twainWarnings_{};
  TWAP_SCANPARAM twainScan_{};
  TwainAcquisition twainAcquisition_;
  int twainRequests_ = 0;
};

}  // namespace paperdesk
