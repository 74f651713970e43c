#pragma once
// CAttachFileDlg (template 179): every attached file of one document, with
// Open (a working copy shown by the desktop's program for its type; a copy
// the program changed becomes a new document), Save (a copy elsewhere),
// Detach (the file into a document of its own) and Delete.  In read-only
// mode nothing is changed: Detach and Delete are disabled, the copies are
// read-only and a changed copy is never taken in.  The dialog reaches the
// document only through the application's operations on documents of any
// folder.
#include <paperdesk/types.h>
#include <plat/ui/dialog.h>

#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace paperdesk {

// One listed file; all four 0 for a removed entry.
struct AttachFileItem {
  FolderNo folder = 0;
  DocumentNo document = 0;
  uint32_t page = 0;   // 0: attached to the document itself
  uint32_t index = 0;  // among the files of the same attach page, from 0
};
static_assert(sizeof(AttachFileItem) == 16);

// A file name's stem and extension (with its "."): split at the last ".",
// a name without one has none; the rule of GetUniqueFileName.
std::pair<std::string, std::string> splitFileName(const std::string& name);

// Copies `from` to `to` (replacing it) as a plain file that nobody may run:
// the copy has read and write permissions only.  With `times`, the copy
// gets `from`'s last-write and last-access times; with `readOnly` it is
// made read-only.  false when the copy failed: no part of it is left and
// `to` is as it was.
bool copyAttachedFile(const std::string& from, const std::string& to, bool times, bool readOnly);

class CAttachFileDlg : public plat::ui::Dialog {
 public:
  static constexpr int kTemplateId = 179;
  enum { IdList = 1100, IdOpen = 1101, IdSave = 1102, IdDetach = 1103, IdDelete = 1083, IdExit = 1105 };
  enum Column { NameColumn = 0, PageColumn = 1, TypeColumn = 2 };

  explicit CAttachFileDlg(QWidget* parent = nullptr);
  ~CAttachFileDlg() override;

  // Collects the entries, runs the dialog and frees them; -1 in every case.
  // Nothing is shown for a document without attached files.
  int OpenDialog(FolderNo folder, DocumentNo document, bool readOnly);

  // The commands, on the selected row.
  void OnOpen();
  void OnSave();
  void OnDetach();
  void OnDelete();
  // A click on a column title: the same column flips the direction.
  void SortBy(int column);

  QTreeWidget* list() const { return list_; }
  uint32_t remaining() const { return remaining_; }
  // The entry of a row (list order).
  const AttachFileItem* entryOfRow(int row) const;

 protected:
  bool OnInitDialog() override;
  void closeEvent(QCloseEvent* e) override;

 private:
  struct Row {
    std::string name, type;
  };
  const AttachFileItem* selected() const;
  Row rowOf(const AttachFileItem& e) const;
  void addRow(AttachFileItem& e);
  void updateButtons();
  void removeEntry(const AttachFileItem* e);
  std::string workingCopy(const std::string& displayName, bool* numbered) const;
  // Names the new document after the attachment and gives its file the
  // attachment's display name.
  void nameNewDocument(DocumentNo made, const std::string& displayName, bool rename);

  FolderNo folder_ = 0;
  DocumentNo document_ = 0;
  bool readOnly_ = false;
  uint32_t total_ = 0, remaining_ = 0;
  std::vector<AttachFileItem> entries_;
  std::string texts_[10];
  int sortColumn_ = NameColumn;
  bool ascending_ = true;
  QTreeWidget* list_ = nullptr;
  // Open waits for the program it started; a close asked for meanwhile.
  bool waiting_ = false, closeAsked_ = false;
};

// Hands the document tiles this dialog for their Attach File command.
void InstallAttachFileDialog();

}  // namespace paperdesk
