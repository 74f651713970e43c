#pragma once
// The frame's status: the three status panes, the descriptions of menu
// items and toolbar buttons in pane 0, the progress bar over pane 0, the
// window title and the trash box's state every command ends with.
#include <cstdint>
#include <string>

namespace zelmain {

class CMainFrame;
class CZelProgressPane;

class FrameStatus {
 public:
  explicit FrameStatus(CMainFrame& frame) : frame_(frame) {}

  // The panes' update handlers, the menu-select notice and the tips' watcher.
  void Register();
  // The texts of the three status panes as they stand now.
  std::string Pane0Text() const;
  std::string Pane1Text();
  std::string Pane2Text();
  void RefreshStatus();
  void UpdateTitle();
  void UpdateTrashBoxState();
  void ShowProgress(uint32_t done, uint32_t total);
  CZelProgressPane* ProgressPane() const { return progress_; }
  // Each pane a third of the window.
  void SetPaneWidths();
  void ShowDescription(int id);
  // Pane 2's extras the environment dialog sets: the paper's name, the file size.
  int ShowPaper() const { return m_bShowPaper; }
  int ShowFileSize() const { return m_bShowFileSize; }
  void SetPaneExtras(int paper, int fileSize) { m_bShowPaper = paper, m_bShowFileSize = fileSize; }

 private:
  CMainFrame& frame_;
  int m_bTipText = 0;
  bool describing_ = false;  // pane 0 shows a menu item's description
  int m_bShowPaper = 0, m_bShowFileSize = 0;
  CZelProgressPane* progress_ = nullptr;
};

}  // namespace zelmain
