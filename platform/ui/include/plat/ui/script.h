#pragma once
// Scripted answers for message boxes and dialogs, so that programs under
// test never wait for a user.  While a Script lives in the process, or when
// Qt runs on the offscreen platform, no box or dialog is shown: each takes
// the next answer of the script, in order.  A box or dialog with no answer,
// or with an answer of another kind or for another text, is a failure: the
// failure handler runs (by default it prints what was asked and aborts the
// process) and the box or dialog is cancelled.  Thread-safe; one script per
// process.
#include <plat/export.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/print_dialog.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plat::ui::script {

enum class Kind { MessageBox, OpenFile, SaveFile, Folder, Font, List, Print };

// A box or dialog that was asked for, with what it answered.
struct Asked {
  Kind kind;
  std::string caption;
  std::string text;    // a box's text; a list's items, one a line; empty for other dialogs
  unsigned style = 0;  // a box's style
  std::string answer;  // the result number, the path, the face, the item; "" when cancelled
  int filterIndex = 0;  // a file dialog's filter on entry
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

  std::vector<Asked> asked() const;
  size_t unanswered() const;  // answers not used yet
};

// Replaces the failure handler; an empty function restores the default.
PLAT_EXPORT void setFailureHandler(std::function<void(const std::string& what)> handler);

// True when boxes and dialogs take scripted answers now.
PLAT_EXPORT bool active();

}  // namespace plat::ui::script
