#pragma once
// The send page's attachment drop-down list, which opens an attachment on a
// double click, and the dialog that edits the list.
#include <telvora/Handoff.h>

#include <plat/ui/dialog.h>

#include <QComboBox>

#include <functional>
#include <string>

class QListWidget;

namespace telvora {

// The filter of the attachment choosers.
inline constexpr const char* kAttachmentFilter =
    "All Files (*.*)|*.*|Word Documents (*.doc)|*.doc|Text Files (*.txt)|*.txt|"
    "Microsoft Powerpoint Files (*.ppt; *.pps)|*.ppt; *.pps|"
    "Microsoft Excel Files (*.xl*; *.xls; *.xla)|*.xl*; *.xls; *.xla|Rich Text Format (*.rtf)|*.rtf|"
    "Acrobat Files (*.pdf)|*.pdf|Lotus Files (*.123; *.wk4; *.lwp)|*.123; *.wk4; *.lwp|"
    "HTML Files (*.htm; *.html)|*.htm; *.html|||";
inline constexpr const char* kNotAFileName =
    "Unable to open the file.\n\nIt does not appear to be a valid filename.";

// Opens an attachment (ViewAttachment unless a test puts its own).
using ViewFunction = std::function<void(const std::string& path)>;

class CAttachmentCombo : public QComboBox {
 public:
  explicit CAttachmentCombo(QWidget* parent = nullptr);
  // A left press at `at` milliseconds: the second of two presses less than
  // 300 ms apart views the selected item.
  void OnLeftPress(int64_t at);
  ViewFunction view;

 protected:
  void mousePressEvent(QMouseEvent* e) override;

 private:
  AttachmentClickTimer clicks_;
};

class CEditAttachmentListDlg : public plat::ui::Dialog {
 public:
  explicit CEditAttachmentListDlg(QComboBox& attachments, QWidget* parent = nullptr);
  void OnAdd();
  void OnDelete();
  void OnUp();
  void OnDown();
  void OnView();
  QListWidget* List() const { return list_; }
  ViewFunction view;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  QComboBox& attachments_;
  QListWidget* list_ = nullptr;
};

}  // namespace telvora
