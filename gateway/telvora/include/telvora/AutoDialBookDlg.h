#pragma once
// The auto-dial address book dialog and the two read-only property dialogs.
#include <telvora/AutoDialBook.h>

#include <plat/ui/dialog.h>

#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QTreeWidget;

namespace telvora {

inline constexpr const char* kGroupNameLabel = "Group Name:";

// Properties of a book row (dialog 162) or of a chosen record (dialog 503,
// which adds the list name and the masked auto-dial address).
class CAutoDialPropertyDlg : public plat::ui::Dialog {
 public:
  CAutoDialPropertyDlg(const StationProperties& station, QWidget* parent = nullptr);
  CAutoDialPropertyDlg(const AutoDialProperties& record, QWidget* parent = nullptr);

 protected:
  bool OnInitDialog() override;

 private:
  void build(bool withAutoDial);
  std::string name_, address_, nameLabel_, addressLabel_, listName_, autoDial_;
  std::vector<std::string> members_;
  bool withAutoDial_ = false;
};

// Shows the properties of a chosen auto-dial record.
void ShowAutoDialProperties(const AutoDialRecipient& record);

class CAutoDialBookDlg : public plat::ui::Dialog {
 public:
  CAutoDialBookDlg(const AutoDialListIndex& index, QWidget* parent = nullptr);

  void OnListChosen(int item);
  void OnTypeAhead(const QString& text);
  void OnTo();
  void OnProperties();
  void OnDeleteChosen();
  QTreeWidget* Names() const { return names_; }
  QListWidget* Chosen() const { return chosen_; }
  const std::vector<BookRow>& Rows() const { return rows_; }

  // The records chosen, in the chosen list's order.
  std::vector<AutoDialRecipient> m_chosen;

 protected:
  bool OnInitDialog() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const AutoDialListIndex& index_;
  QComboBox* lists_ = nullptr;
  QLineEdit* typed_ = nullptr;
  QTreeWidget* names_ = nullptr;
  QListWidget* chosen_ = nullptr;
  std::unique_ptr<AutoDialList> loaded_;
  std::vector<BookRow> rows_;
};

}  // namespace telvora
