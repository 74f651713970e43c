#pragma once
// The document manager's windows for a catalogue of the suite's dialogs,
// opened from outside the program as the program opens them: the main
// window over the folder tree and the document area, the menu commands
// that open the dialogs, the dust box's error box and the start-up
// message.
#include <paperdesk/types.h>

#include <cstdint>
#include <memory>

class QWidget;

namespace paperdesk {

class CPaperdeskApp;

namespace catalogue {

// The main window's menu commands that the catalogue gives.
enum class Command {
  NewFolder,
  ShareFolder,
  PropertyFolder,
  PropertyDocument,
  GoToPage,
  PageRearrangement,
  AttachedFile,
  Delete,
  OpenDustBox,
  Find,
  AllSelect,
  Group,
  Refresh,
};

// The main window over the program's own panes (of the current
// application, as the program makes it).
class MainWindow {
 public:
  MainWindow();
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Builds the bars, the panes and the menus; false when a step fails
  // (the window must then not be shown).
  bool create();
  QWidget& window();
  // Runs the command as its menu item does; false when it is refused.
  bool run(Command command);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// The dust box's error box of `kind` over the document, for one document
// or several, asked over `parent`: 0 Yes, 1 All delete, 2 No, 3 Cancel.
int askDustBoxError(QWidget* parent, uint8_t kind, FolderNo folder, DocumentNo document, bool multiple);

// The object name of the Refer button on the Find sheet's name page.
int findSheetReferButton();

// The start-up message's window while it is up, else null.
QWidget* splashWindow(const CPaperdeskApp& app);

}  // namespace catalogue
}  // namespace paperdesk
