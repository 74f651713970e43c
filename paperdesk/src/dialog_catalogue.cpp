// The document manager's windows opened for the suite's catalogue of
// dialogs.
#include <paperdesk/app.h>
#include <paperdesk/dialog_catalogue.h>
#include <paperdesk/document_area.h>
#include <paperdesk/folder_tree.h>

#include "dust_dialogs.h"
#include "find_pages.h"
#include "main_frame.h"
#include "splash_dlg.h"

namespace paperdesk::catalogue {

namespace {

// The folder tree and the document area, as the program makes them.
struct ProgramPanes : PaneFactory {
  std::unique_ptr<FolderTreePane> makeTree(QWidget* parent) override { return makeFolderTree(parent); }
  std::unique_ptr<DocumentAreaPane> makeArea(QWidget* parent) override { return makeDocumentArea(parent); }
  std::unique_ptr<FindSheet> makeFindSheet(const std::string& caption, QWidget* parent) override {
    return paperdesk::makeFindSheet(caption, parent);
  }
};

int commandNumber(Command c) {
  switch (c) {
    case Command::NewFolder: return cmd::NewFolder;
    case Command::ShareFolder: return cmd::ShareFolder;
    case Command::PropertyFolder: return cmd::PropertyFolder;
    case Command::PropertyDocument: return cmd::PropertyDocument;
    case Command::GoToPage: return cmd::GoToPage;
    case Command::PageRearrangement: return cmd::PageRearrangement;
    case Command::AttachedFile: return cmd::AttachedFile;
    case Command::Delete: return cmd::Delete;
    case Command::OpenDustBox: return cmd::OpenDustBox;
    case Command::Find: return cmd::Find;
    case Command::AllSelect: return cmd::AllSelect;
    case Command::Group: return cmd::Group;
    case Command::Refresh: return cmd::Refresh;
  }
  return 0;
}

}  // namespace

struct MainWindow::Parts {
  ProgramPanes panes;
  CMainFrame frame{&panes};
};

MainWindow::MainWindow() : parts_(std::make_unique<Parts>()) {}

MainWindow::~MainWindow() = default;

bool MainWindow::create() { return parts_->frame.OnCreate(); }

QWidget& MainWindow::window() { return parts_->frame; }

bool MainWindow::run(Command command) { return parts_->frame.command(commandNumber(command)); }

int askDustBoxError(QWidget* parent, uint8_t kind, FolderNo folder, DocumentNo document, bool multiple) {
  CDustBoxErrorDlg d(parent);
  d.SetErrorKind(kind);
  d.SetErrorDocument(folder, document);
  d.SetMultiple(multiple);
  return d.Ask();
}

int findSheetReferButton() { return CNameFindPg::IdRefer; }

QWidget* splashWindow(const CPaperdeskApp& app) { return app.splash(); }

}  // namespace paperdesk::catalogue
