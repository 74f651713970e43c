#pragma once
// frmEnvironmentPanel: four pages of settings (outside-line prefixes, the
// sender's own data, the connection mode and data folders, the PIN) over a
// tab strip, with OK, Cancel and Apply, and a File, Edit and Help menu.
// The boxes follow the keyboard rules of <habitat/edit_rules.h>; the Edit
// menu offers one-step undo.
#include <habitat/edit_rules.h>
#include <habitat/labels.h>
#include <habitat/stores.h>

#include <plat/ui/form_window.h>
#include <plat/ui/twips.h>

#include <map>
#include <vector>

class QLineEdit;

namespace habitat {

struct BoxRule;

// Control numbers: TextN is 100 + N, LabelN 200 + N, CommandN 400 + N.
namespace ctl {
inline constexpr int text(int n) { return 100 + n; }
inline constexpr int label(int n) { return 200 + n; }
inline constexpr int command(int n) { return 400 + n; }
inline constexpr int Combo6 = 306;
inline constexpr int option(int i) { return 310 + i; }  // Option1(i)
inline constexpr int TabStrip1 = 500;
inline constexpr int frame(int i) { return 510 + i; }  // Frame1(i)
// Menu commands: menu11(i), menu22(i), menu44.
inline constexpr int fileMenu(int i) { return 1100 + i; }
inline constexpr int editMenu(int i) { return 1200 + i; }
inline constexpr int HelpTopics = 1400;
}  // namespace ctl

class EnvironmentPanel : public plat::ui::FormWindow {
 public:
  EnvironmentPanel(Program program, Labels labels);

  // Form Load; the panel shows page 1 afterwards.
  void load();

  const Program& program() const { return program_; }
  const UndoRecord& undoRecord() const { return undo_; }
  int currentPage() const { return currentPage_; }
  QLineEdit* box(int n) const;

  // The Edit menu's items as its opening sets them (Undo, Cut, Copy, Paste).
  void updateEditMenu();
  // menu22 Click.
  void editCommand(int index);

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void build();
  plat::ui::FontTwips formTwips() const;
  void buildMenus();
  void setTexts();
  void loadOwnData();
  void loadDialSettings();
  void showPage(int index);
  void enablePage(int page, bool enable);
  void applyConnectionLock();
  void pinOptionClicked();
  bool save();
  void enableApply();

  bool keyPressed(const BoxRule& b, QKeyEvent* e);
  void changed(const BoxRule& b);
  void undoHook();
  void gotFocus(const BoxRule& b);
  void browse(int boxNumber, int mode);
  void undoLastEdit();
  const BoxRule* activeBox() const;

  Program program_;
  Labels labels_;
  std::map<int, const BoxRule*> boxes_;  // by TextN
  std::vector<std::vector<int>> pages_;  // the controls shown with each page
  PathValues remembered_;
  UndoRecord undo_;
  QString lastValidDial_;
  bool loading_ = false;
  bool tracking_ = false;
  bool undoing_ = false;
  int currentPage_ = 0;
};

}  // namespace habitat
