// Paperdesk, the document manager: one instance per suite root; a later
// start hands its command line to the running one and ends.  SIGTERM and
// SIGINT close the main window as the user's close does.
#include <paperdesk/app.h>
#include <paperdesk/document_area.h>
#include <paperdesk/dust_box.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <paperdesk/folder_tree.h>
#include <plat/gfx/fonts.h>
#include <plat/path.h>
#include <plat/program_options.h>
#include <plat/ui/application.h>
#include <plat/ui/script_env.h>
#include <plat/ui/toolkit_warm_up.h>

#include <QApplication>

namespace {

// The folder tree and the document area.
struct ProgramPanes : paperdesk::PaneFactory {
  std::unique_ptr<paperdesk::FolderTreePane> makeTree(QWidget* parent) override {
    return paperdesk::makeFolderTree(parent);
  }
  std::unique_ptr<paperdesk::DocumentAreaPane> makeArea(QWidget* parent) override {
    return paperdesk::makeDocumentArea(parent);
  }
  std::unique_ptr<paperdesk::FindSheet> makeFindSheet(const std::string& caption, QWidget* parent) override {
    return paperdesk::makeFindSheet(caption, parent);
  }
};

}  // namespace

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "Paperdesk",
                         .arguments = "[-t | -r | -c ... -s \"status file\" | document ...]",
                         .about = "The document manager.",
                         .switches = {{"-t", "take a scan from the TWAIN source"},
                                      {"-r", "restart an interrupted conversion"},
                                      {"-c", "finish a conversion"}},
                         .firstOnly = true,
                         .qt = true});
  plat::ui::ProgramInfo info;
  info.name = "Paperdesk";
  // The environment is settled before the font readers start (the
  // application names a runtime folder in it); the machine's font set-up
  // is then read while the toolkit and the display connection start.
  plat::path::provideRuntimeFolder();
  // Before any thread loads a library: see PrepareConfigLookups.
  paperdesk::CPaperdeskApp::PrepareConfigLookups();
  // The rule's box caption comes from Paperdesk.cfg.
  info.instance = paperdesk::CPaperdeskApp::instanceRule();
  plat::gfx::fonts::prepareInBackground();
  plat::ui::Application program(argc, argv, info);
  // Tests started offscreen answer the boxes the start may show.
  const auto answers = plat::ui::script::answersFromEnvironment();
  // A start refused before the instance rule (no suite root, no message
  // queue, a system library missing) ends with 1, as a failed start does,
  // so that a script or a launcher can tell; start() said why.
  if (program.start() != plat::ui::Application::Start::First) return 1;
  program.closeOnSignals();
  // The toolkit's shared work of the first paint (its font list, and on
  // another thread the session bus and the image plug-ins the tool bar's
  // icons need) runs beside the splash, the settings and the frame's making.
  const plat::ui::ToolkitWarmUp warmUp({QApplication::font()});
  paperdesk::CPaperdeskApp app;
  paperdesk::InstallDustBox();
  paperdesk::InstallPageDialogs();
  paperdesk::InstallDocumentPropertyDialog();
  paperdesk::InstallAttachFileDialog();
  ProgramPanes panes;
  if (!app.InitInstance(program, &panes)) {
    app.ExitInstance();
    return app.handedOver ? 0 : 1;
  }
  program.exec();
  return app.ExitInstance();
}
