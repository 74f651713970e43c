#pragma once
// The notice box frmHerald: a message and two buttons.  In scan mode both
// buttons answer the port controller; in receive mode OK starts the
// program the configuration names.  Either button, and the close box,
// end the box.
#include <herald/notice.h>

#include <plat/ui/dialog.h>

namespace herald {

inline constexpr int IDC_MESSAGE = 1000;  // Label_Message
inline constexpr int IDC_OK = 1001;       // Command_Ok
inline constexpr int IDC_CLOSE = 1002;    // Command_Close

class NoticeBox : public plat::ui::Dialog {
 public:
  NoticeBox(const Start& start, const std::string& cfgPath);

  const Start& start() const { return start_; }
  // A later fax that did not go, handed over by its own notice's start:
  // the message names its reason in place of the earlier one.
  void showReason(const std::string& code);
  // A later notice of the same mode (the caller makes sure of it) in place
  // of the earlier: a fax that did not go gives its reason, recipient and
  // document, a folder notice its reason and folder.
  void showLater(const Start& later) {
    start_ = later;
    showReason(later.reason);
  }

 protected:
  bool OnInitDialog() override;
  void showEvent(QShowEvent* e) override;
  // Enter with no button focused does nothing: neither button is the default.
  void OnOK() override {}

 private:
  void okClicked();
  void closeClicked();

  Start start_;
  std::string cfgPath_;
};

}  // namespace herald
