#pragma once
// The journal window: a received journal as a ten-column list, printed
// through the list printing facility and exported as a CSV file.
#include <plat/ui/dialog.h>

#include <string>
#include <vector>

class CCJListCtrl;
class QMenuBar;

namespace gatedesk {

// Menu commands of the journal window.
inline constexpr int ID_JOURNAL_EXPORT = 32868;
inline constexpr int ID_JOURNAL_PRINT = 32869;
inline constexpr int ID_JOURNAL_CLOSE = 32874;
inline constexpr int ID_FILE_PRINT_KEY = 57607;
inline constexpr int IDC_JOURNAL_LIST = 1117;
inline constexpr int IDC_EXPORT_PATH = 1118;
inline constexpr int IDC_EXPORT_BROWSE = 1122;
inline constexpr int IDC_EXPORT_OK = 1123;

class CJournalDlg : public plat::ui::Dialog {
 public:
  CJournalDlg(std::string journalPath, std::vector<std::string> rows, QWidget* parent = nullptr);
  ~CJournalDlg() override;

  // Runs a menu command.
  using plat::ui::Dialog::OnCommand;
  void OnCommand(int id);
  CCJListCtrl* list() const { return list_; }
  // Where a print goes instead of the printer chosen (tests); "" the printer.
  std::string printOutputFile;

 protected:
  bool OnInitDialog() override;
  // A journal wider than a small screen is narrowed to it.
  void showEvent(QShowEvent* e) override;

 private:
  std::string path_;
  std::vector<std::string> rows_;
  CCJListCtrl* list_ = nullptr;
  QMenuBar* menu_ = nullptr;
};

class CJournalExportDlg : public plat::ui::Dialog {
 public:
  explicit CJournalExportDlg(std::vector<std::string> rows, QWidget* parent = nullptr);
  ~CJournalExportDlg() override;

 protected:
  void OnBrowse();
  void OnExport();

 private:
  std::vector<std::string> rows_;
};

}  // namespace gatedesk
