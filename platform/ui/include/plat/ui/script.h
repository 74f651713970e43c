#pragma once
// Scripted answers for message boxes and dialogs, so that programs under
// test never wait for a user.  While a Script lives in the process, or when
// Qt runs on the offscreen platform, no box or common dialog is shown: each
// takes the next answer of the script, in order.  A box or dialog with no
// answer, or with an answer of another kind or for another text, is a
// failure: the failure handler runs (by default it prints what was asked
// and aborts the process) and the box or dialog is cancelled.  Once the
// program's end is forced, no box or common dialog asks the script: each
// is cancelled at once (noOneToAnswer).
//
// The program's own dialogs (<plat/ui/dialog.h>) are shown and driven: a
// scripted function for a dialog's title runs when that dialog opens, and
// works it with real input events through a DialogDriver (clicks by
// control number, typed texts, chosen items) and reads its states.  At a
// forced end they do not open (Dialog::DoModal gives IDCANCEL) and ask no
// script.  Thread-safe; one script per process.
#include <plat/export.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/print_dialog.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace plat::ui {
class Dialog;
class DialogForm;
class FormWindow;
}

namespace plat::ui::script {

enum class Kind { MessageBox, OpenFile, SaveFile, Folder, Font, List, Print, Dialog };

// Works a dialog (or a form window, <plat/ui/form_window.h>) of this
// process with real input events, on its thread.
// Asking for a control the dialog lacks (or of another kind) is a failure
// for the failure handler.  Controls are found in the dialog and in its
// shown property pages.
class PLAT_EXPORT DialogDriver {
 public:
  DialogDriver();
  explicit DialogDriver(Dialog* dialog);
  explicit DialogDriver(FormWindow* window);
  // A window of the program's own whose controls are a form (a property
  // sheet with buttons of its own beside the tabs).
  DialogDriver(QWidget* window, DialogForm* form);
  ~DialogDriver();
  DialogDriver(const DialogDriver&);
  DialogDriver& operator=(const DialogDriver&);

  // The dialog is there and shown.
  bool isOpen() const;
  explicit operator bool() const { return isOpen(); }
  Dialog* dialog() const;  // null for a form window
  QWidget* window() const;
  DialogForm* form() const;
  std::string title() const;
  // The code the dialog ended with (0 while it runs).
  int result() const;

  // A left click on the control: a button's face, a check box's or radio
  // button's mark.
  DialogDriver& click(int id);
  // Gives the edit (or editable combo box) the focus, selects its text and
  // types `text` over it, key by key.
  DialogDriver& type(int id, std::string_view text);
  // Chooses an item of a list box (a click on it) or a combo box (arrow
  // keys from the current item); by text, or by index.
  DialogDriver& choose(int id, std::string_view item);
  DialogDriver& choose(int id, int index);
  // A key (a virtual-key code of <plat/ui/dialog_items.h>: vk::Return,
  // vk::Escape, vk::Tab, ...) to the control with the focus.
  DialogDriver& press(int virtualKey);
  // A command of the window's menu bar chosen with clicks through its menus.
  DialogDriver& chooseMenuCommand(int command);

  std::string text(int id) const;
  int checked(int id) const;  // BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE
  bool enabled(int id) const;
  bool visible(int id) const;
  int selection(int id) const;  // a list or combo box's chosen index, -1 for none
  std::vector<std::string> items(int id) const;
  int focus() const;  // the number of the control with the focus, 0 for none

 private:
  struct Target;
  std::shared_ptr<Target> target_;
};

// The shown dialog or form window of this process with this title
// (compared whole); an empty driver when there is none.
PLAT_EXPORT DialogDriver findDialog(std::string_view title);

// A box or dialog that was asked for, with what it answered.
struct Asked {
  Kind kind;
  std::string caption;
  std::string text;    // a box's text; a list's items, one a line; empty for other dialogs
  unsigned style = 0;  // a box's style
  std::string answer;  // the result number, the path, the face, the item; "" when cancelled
  int filterIndex = 0;  // a file dialog's filter on entry
  std::string folder, fileName;  // where a file dialog started and the name it proposed
  std::optional<FontChoice> startFont;  // the font a font dialog opened with
  FontDialogLimits fontLimits;          // and what it offered
  const QWidget* owner = nullptr;       // the window a message box stands over; null for none
};

class PLAT_EXPORT Script {
 public:
  Script();
  ~Script();
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

  // The next box answers `result`; with `expect`, its text must contain it.
  Script& messageBox(int result, std::string expect = {});
  // The next file, folder or font dialog answers the value (nothing: cancelled).
  Script& openFile(std::optional<std::string> path);
  Script& saveFile(std::optional<std::string> path);
  // The next open or save dialog answers these paths and the filter chosen
  // (counted from 1; 0 keeps the filter the dialog started on).
  Script& openFiles(std::vector<std::string> paths, int filterIndex = 0);
  Script& saveFile(std::string path, int filterIndex);
  Script& folder(std::optional<std::string> path);
  Script& font(std::optional<FontChoice> choice);
  // The next print dialog answers the choice (nothing: cancelled).
  Script& print(std::optional<PrintChoice> choice);
  // The next list dialog (<plat/ui/list_dialog.h>) chooses the item with
  // this text (nothing, or an item the list does not hold: cancelled).
  Script& listItem(std::optional<std::string> item);
  // The next box or dialog is really shown (for tests that drive it with input events).
  Script& show();
  // The next dialog of the program titled `title` runs `drive` as soon as
  // it is open (inside its modal loop).  Dialogs without a scripted
  // function open as they would for a user.
  Script& dialog(std::string title, std::function<void(DialogDriver& d)> drive);

  std::vector<Asked> asked() const;
  size_t unanswered() const;  // answers (dialog functions too) not used yet
};

// Replaces the failure handler; an empty function restores the default.
PLAT_EXPORT void setFailureHandler(std::function<void(const std::string& what)> handler);

// True when boxes and dialogs take scripted answers now.
PLAT_EXPORT bool active();

// The answer of a message box of `style` (<plat/ui/message_box.h>) closed
// without a button: OK for OK alone, No for Yes/No, Abort for
// Abort/Retry/Ignore, Cancel for the others.
PLAT_EXPORT int cancelResult(unsigned style);

// True once the program's end is forced (Application::endForced: a logout,
// its window destroyed), when no one is there to answer a box or dialog:
// its caption and text are then written to stderr, and the caller takes
// the cancel answer.  Message boxes and the common dialogs ask this
// themselves, before any script; a program's own question dialog asks it
// before it opens.
PLAT_EXPORT bool noOneToAnswer(std::string_view caption, std::string_view text);

}  // namespace plat::ui::script
