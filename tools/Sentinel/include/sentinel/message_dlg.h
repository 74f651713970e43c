#pragma once
// CMonitorMessageDlg: the monitor's own message dialog for texts from its
// CFG file.  It sizes itself to its lines, stays on top, and runs modally
// (the close button ends it) or as a modeless pop-up that the close button
// only hides and the next update shows again, centred anew.  Lines are
// plain text.
#include <plat/ui/dialog.h>

#include <QIcon>

#include <string>
#include <vector>

namespace sentinel {

class CMonitorMessageDlg : public plat::ui::Dialog {
 public:
  static constexpr int kTemplate = 107;
  static constexpr int kText = 1001, kIcon = 1035, kClose = 1034;

  explicit CMonitorMessageDlg(QWidget* parent = nullptr);

  void SetTitle(const std::string& title);
  // One line per text; a null text gives none.
  void SetMessage(const char* text);
  void SetLines(const std::vector<std::string>& lines);
  void SetButtonText(const std::string& text);
  void SetIcon(const QIcon& icon);
  int DoModal();
  void ShowModeless();
  void HideModeless();
  const std::vector<std::string>& Lines() const { return lines_; }
  bool IsModal() const { return modal_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override { Close(); }
  void OnCancel() override { Close(); }

 private:
  void Close();
  void Resize();

  bool modal_ = false;
  std::string title_, buttonText_;
  std::vector<std::string> lines_;
  QIcon icon_;
  QSize minText_, margins_;
  int buttonGap_ = 0;
};

}  // namespace sentinel
