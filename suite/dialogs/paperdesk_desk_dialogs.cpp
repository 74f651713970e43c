// The document manager's folder and document dialogs, opened by the
// commands of its main window over a desktop as the program makes it: the
// shipped Paperdesk.cfg, a folder, documents imported from picture files
// and one with an attached file.
#include <paperdesk/app.h>
#include <paperdesk/dialog_catalogue.h>
#include <paperdesk/dust_box.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/panes.h>
#include <plat/qt_message_pump.h>
#include <plat/registry.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <paperdesk/paperdesk_view.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTabWidget>

#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "catalog.h"
#include "modal_walk.h"
#include "paperdesk_program.h"

namespace {

using suite::Listed;
namespace pd = paperdesk;
using Command = pd::catalogue::Command;

// The program's main window over its desktop, shown: the folder
// "Letters", two one-page documents and one of two pages imported there,
// the last one selected.
struct Desk {
  // `expand`: the settings' ExpandFunction (the shipped file has 0).
  explicit Desk(int expand = 0) {
    suite::fillPaperdeskFolder(folder);
    if (expand) {
      std::string cfg = testkit::readFile(folder.at("Paperdesk.cfg"));
      cfg.replace(cfg.find("ExpandFunction=0"), 16, "ExpandFunction=" + std::to_string(expand));
      testkit::writeFile(folder.at("Paperdesk.cfg"), cfg);
    }
    // The common sub-routine library's key, which its installation makes.
    plat::registry::Key key;
    plat::registry::Key::create(plat::registry::Hive::LocalMachine,
                                "SOFTWARE\\RQTN\\Norvalent\\Common Sub-routines", key);
    app = std::make_unique<pd::CPaperdeskApp>(folder.path());
    if (!app->LoadSettings()) ADD_FAILURE() << "the document manager's settings did not load";
    app->DestroySplash();
    pd::InstallDustBox();
    pd::InstallPageDialogs();
    pd::InstallDocumentPropertyDialog();
    pd::InstallAttachFileDialog();
    frame = std::make_unique<pd::catalogue::MainWindow>();
    if (!frame->create()) ADD_FAILURE() << "no main window";
    frame->window().resize(800, 600);
    frame->window().show();
    QApplication::processEvents();
    letters = app->CreateFolder(pd::kDesktopRoot, "Letters", app->desktopPath() + "Letters");
    app->SelectFolder(letters);
    QApplication::processEvents();
    // Two pictures grouped into a document of two pages, and a file
    // taken in as a document of its own.
    for (const char* name : {"invoice", "receipt"}) import(name + std::string(".bmp"));
    run(Command::AllSelect);
    run(Command::Group);
    twoPages = app->GetCurrentDocumentNo();
    attached = import("letter.bmp");
    attach(attached, "notes.txt");
    run(Command::Refresh);
    select(twoPages);
  }
  // Attaches a text file to the document, through the store.
  void attach(pd::DocumentNo d, const std::string& name) {
    const std::string source = folder.at(name);
    std::ofstream(source) << "Call the bank on Monday.\n";
    std::string dir;
    app->GetFolderPath(letters, &dir);
    pd::CPaperdeskView store;
    int mine = 0;
    store.SetDocumentHandlingInformation(letters, &mine);
    pd::CFdrDocCtrl tile;
    tile.SetFolder(letters, dir);
    tile.SetDocumentNo(d);
    if (!tile.AttachOriginalData(0, name.c_str(), source, true)) ADD_FAILURE() << "no file attached";
    store.ResetDocumentHandlingInformation(letters, &mine);
  }
  ~Desk() {
    frame.reset();
    app.reset();
  }
  // Imports a picture drawn into the program folder.
  pd::DocumentNo import(const std::string& name) {
    const std::string path = folder.at(name);
    QImage page(200, 280, QImage::Format_RGB32);
    page.fill(Qt::white);
    page.save(QString::fromStdString(path), "BMP");
    pd::DocumentNo made = 0;
    if (!app->ImportDocumentFromSpecificationFile(path, 1, &made, 1, 0, 0))
      ADD_FAILURE() << name << " was not imported";
    QApplication::processEvents();
    return made;
  }
  void select(pd::DocumentNo d) {
    app->AllUnselectionOfFolderDocument(0);
    app->SelectFolderDocument(d);
    QApplication::processEvents();
  }
  bool run(Command command) {
    QApplication::processEvents();
    return frame->run(command);
  }

  testkit::TempFolder folder;
  plat::qt::MessagePump pump;
  std::unique_ptr<pd::CPaperdeskApp> app;
  std::unique_ptr<pd::catalogue::MainWindow> frame;
  pd::FolderNo letters = 0;
  pd::DocumentNo twoPages = 0, attached = 0;
};

// The window of the process shown last that is not the main window.
QWidget* shownWindow(const Desk& desk) {
  QWidget* last = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w != &desk.frame->window() && qobject_cast<QDialog*>(w)) last = w;
  return last;
}

const Listed kNewFolder{"Paperdesk/New folder", suite::Opens{[] {
  Desk desk;
  desk.app->SelectFolder(pd::kDesktopRoot);
  desk.run(Command::NewFolder);
}}};

// Shared folders are offered with the second expand function on.
const Listed kShareFolder{"Paperdesk/Share folder", suite::Opens{[] {
  Desk desk(2);
  desk.run(Command::ShareFolder);
}}};

// A window the command shows modeless, checked once it is up.
void checkShown(Desk& desk, Command command, const suite::Check& check) {
  desk.run(command);
  QApplication::processEvents();
  if (QWidget* w = shownWindow(desk)) check("", *w);
}

const Listed kFolderProperties{"Paperdesk/Folder properties", suite::Walks{[](const suite::Check& check) {
  Desk desk;
  desk.app->SelectFolder(desk.letters);
  checkShown(desk, Command::PropertyFolder, check);
}}};
const Listed kDocumentProperties{"Paperdesk/Document properties", suite::Walks{[](const suite::Check& check) {
  Desk desk;
  checkShown(desk, Command::PropertyDocument, check);
}}};
const Listed kGoToPage{"Paperdesk/Go to page", suite::Opens{[] {
  Desk desk;
  desk.run(Command::GoToPage);
}}};
const Listed kRearrange{"Paperdesk/Page rearrangement", suite::Opens{[] {
  Desk desk;
  desk.run(Command::PageRearrangement);
}}};
// Attached files are offered with the first expand function on.
const Listed kAttachedFiles{"Paperdesk/Attached files", suite::Opens{[] {
  Desk desk(1);
  desk.select(desk.attached);
  desk.run(Command::AttachedFile);
}}};
const Listed kDustBox{"Paperdesk/Dust box", suite::Opens{[] {
  Desk desk;
  {
    plat::ui::script::Script script;
    script.messageBox(plat::ui::id::Yes, "Are you sure you want to delete");
    desk.run(Command::Delete);
  }
  desk.run(Command::OpenDustBox);
}}};
const Listed kDustBoxError{"Paperdesk/Dust box error", suite::Opens{[] {
  Desk desk;
  pd::catalogue::askDustBoxError(&desk.frame->window(), 1, desk.letters, desk.twoPages, true);
}}};

// The Find sheet on each of its pages, and the folder choice its name page
// opens.
const Listed kFind{"Paperdesk/Find", suite::Walks{[](const suite::Check& check) {
  Desk desk;
  desk.run(Command::Find);
  QApplication::processEvents();
  QWidget* sheet = shownWindow(desk);
  if (!sheet) return ADD_FAILURE() << "no Find sheet";
  auto* tabs = sheet->findChild<QTabWidget*>();
  if (!tabs) return check("", *sheet);
  for (int page = tabs->count() - 1; page >= 0; --page) {
    tabs->setCurrentIndex(page);
    QApplication::processEvents();
    check(tabs->tabText(page).remove('&').toStdString(), *sheet);
  }
  tabs->setCurrentIndex(0);
  auto* refer = tabs->widget(0)->findChild<QPushButton*>(QString::number(pd::catalogue::findSheetReferButton()));
  if (!refer) return ADD_FAILURE() << "no Refer button";
  suite::walkModal([refer] { refer->click(); }, check,
                   [](QDialog& choice, const suite::Check& checkChoice) { checkChoice("folder choice", choice); });
}}};

}  // namespace
