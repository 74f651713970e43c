#pragma once
// The three pages of the monitor's window: the status page steps through
// the status entries with their icons and the device picture, the config
// page lists the configuration lines in a flat tree, the tray page shows
// the trays five rows at a time with the paper type the user may type.
// Each keeps what it shows and redraws only what changed, so that the
// user's place (entry, scroll position, typing) survives unchanged data.
// Every device and CFG text goes into its control as plain text.
#include <sentinel/page_data.h>

#include <plat/ui/dialog.h>

#include <toollib/pictures.h>

#include <QIcon>

#include <functional>
#include <string>
#include <vector>

class QScrollBar;

namespace sentinel {

// An icon file's image of size x size pixels and 4 bits per pixel, else its
// first image; null when it has none.
QImage IconFileImage(toollib::CIcon& reader, const std::string& path, int size);
// Shows a multi-line edit's text with its vertical scroll bar only when it
// holds more than `lines` lines.
void ShowEditText(plat::ui::DialogForm& form, int id, const std::string& text, int lines);

// Keys the pages hand to the main window (F5, and Esc on two of them).
using PageKeyHandler = std::function<void(int virtualKey)>;

class CTabPage : public plat::ui::ChildDialog {
 public:
  using ChildDialog::ChildDialog;
  void SetKeyHandler(PageKeyHandler handler) { keys_ = std::move(handler); }

 protected:
  // Sets a title when it is not empty and not the one set last.
  void SetTitle(int id, const std::string& text, std::string& last);
  // The model icon: a new path reads its 32 x 32 4-bit image (else the
  // first); a new name is shown.
  void ShowHeader(const PageHeader& header, int iconId, int nameId);
  void ShowEditText(int id, const std::string& text, int lines) { sentinel::ShowEditText(*this, id, text, lines); }
  void keyPressEvent(QKeyEvent* e) override;
  bool passEscape_ = false;

 private:
  PageKeyHandler keys_;
  PageHeader shown_;
  toollib::CIcon modelIcon_;
};

class CStatusTabPage : public CTabPage {
 public:
  static constexpr int kTemplate = 103;
  static constexpr int kStatusIcon = 1006, kModelGroup = 1058, kModelIcon = 1059, kModelName = 1060,
                       kStatusGroup = 1010, kPicture = 1011, kStatusLabel = 1061, kStatusEdit = 1001,
                       kPanelLabel = 1062, kPanelEdit = 1004, kMessageLabel = 1063, kMessageEdit = 1005,
                       kLeft = 1002, kRight = 1003;
  // The arrow icons of the two buttons (resources 130 and 131).
  CStatusTabPage(QWidget* parent, const QIcon& left, const QIcon& right);

  void SetTitles(const std::string& modelGroup, const std::string& statusGroup, const std::string& statusLabel,
                 const std::string& panelLabel, const std::string& messageLabel);
  void SetContents(const PageHeader& header, const std::vector<StatusEntry>& entries);
  int Index() const { return index_; }
  toollib::CStaticBitmap* Picture() const { return picture_; }

 private:
  void ShowEntry();
  std::string titles_[5];
  std::vector<StatusEntry> entries_;
  int index_ = 0;
  toollib::CStaticBitmap* picture_ = nullptr;
  toollib::CIcon statusIcon_;
};

class CConfigTabPage : public CTabPage {
 public:
  static constexpr int kTemplate = 104;
  static constexpr int kModelGroup = 1007, kModelIcon = 1008, kModelName = 1009, kConfigGroup = 1006,
                       kLines = 1033;
  explicit CConfigTabPage(QWidget* parent);

  void SetTitles(const std::string& modelGroup, const std::string& configGroup);
  void SetContents(const PageHeader& header, const std::vector<std::string>& lines);
  // How often the tree was filled anew.
  int Rebuilds() const { return rebuilds_; }

 private:
  std::string titles_[2];
  std::vector<std::string> lines_;
  int rebuilds_ = 0;
};

class CTrayTabPage : public CTabPage {
 public:
  static constexpr int kTemplate = 106;
  static constexpr int kRows = 5;
  static constexpr int kGroup = 1012, kNameLabel = 1016, kTypeLabel = 1013, kSizeLabel = 1014, kRemainLabel = 1015,
                       kName0 = 1036, kType0 = 1041, kSize0 = 1046, kRemain0 = 1051, kScroll = 1056;
  static constexpr int kPaperTypeChars = 30;
  explicit CTrayTabPage(QWidget* parent);

  void SetTitles(const std::string& group, const std::string& name, const std::string& type,
                 const std::string& size, const std::string& remain);
  void SetTrays(const std::vector<TrayRecord>& trays);
  // The records with the typing of the visible rows taken in.
  std::vector<TrayRecord> GetTrays();
  QScrollBar* ScrollBar() const { return scroll_; }

 private:
  void TakeEdits();
  void DrawRow(int row);
  void DrawRows();
  void Scrolled(int action);
  std::string titles_[5];
  std::vector<TrayRecord> trays_;
  QScrollBar* scroll_ = nullptr;
  int position_ = 0;
};

}  // namespace sentinel
