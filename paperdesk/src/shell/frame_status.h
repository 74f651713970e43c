#pragma once
// The main frame's status: the four panes in folder status, percent
// progress or a message, the progress window, and the hints of menu items
// and tool-bar buttons.
#include <cstdint>
#include <memory>
#include <string>

namespace paperdesk {

class CMainFrame;
class CProgressDlg;

class FrameStatus {
 public:
  explicit FrameStatus(CMainFrame& frame);
  ~FrameStatus();

  // The panes' update handlers.
  void Register();
  int SetProgressStatus(int mode, uint32_t percent, bool window = false, const std::string& caption = {},
                        const std::string& message = {}, const std::string& button = {});
  CProgressDlg* progressWindow() const { return progress_.get(); }
  int GetStatusMode() const { return statusMode_; }
  uint32_t progressPercent() const { return percent_; }
  int GetMenuHintText(int command, std::string* hint);
  std::string FolderStatusText();
  std::string DocumentStatusText(bool mixtureForNoType = false);
  std::string SizeStatusText();
  void OnMenuSelect(int command, bool opensSubMenu);
  void OnToolTipShow(int command);
  void OnToolTipPop();
  bool OnToolTipNeedText(int command, std::string* out, size_t room);
  // The panes' widths for the window's width.
  void layoutStatusPanes();

 private:
  void fillStatusPanes(bool mixtureForNoType);
  void showHint(const std::string& hint);

  CMainFrame& frame_;
  std::unique_ptr<CProgressDlg> progress_;
  int statusMode_ = 0;
  uint32_t percent_ = 0;
};

}  // namespace paperdesk
