// Makes the Desktop folder "Letters" of an installed Paperdesk for the
// start-to-painted-tiles benchmark: `bench_desktop_maker <program folder>
// <count>` (NORVALENT_ROOT naming the suite root) writes <count> one-page
// documents into it through the store, six tiles a row as the area lays
// them out, and stores it as the program's current folder, so that the
// next start of the program opens it.  Prints the folder's path.
#include <paperdesk/app.h>
#include <paperdesk/fdr_doc_ctrl.h>
#include <plat/ui/application.h>
#include <testkit/paperdesk_buffers.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "area_program.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_desktop_maker <program folder> <count>\n");
    return 2;
  }
  const std::string programFolder = argv[1];
  const uint32_t count = uint32_t(std::strtoul(argv[2], nullptr, 10));
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  plat::ui::ProgramInfo info;
  info.name = "PaperdeskDesktopMaker";
  info.instance = paperdesk::CPaperdeskApp::instanceRule();
  info.instance.name = "PaperdeskDesktopMaker";
  int qtArgc = 1;
  plat::ui::Application program(qtArgc, argv, info);
  program.start();
  paperdesk::CPaperdeskApp app(programFolder);
  pdbench::AreaPanes panes;
  if (!app.InitInstance(program, &panes)) {
    std::fprintf(stderr, "the program did not start\n");
    return 1;
  }
  const std::string path = app.desktopPath() + "Letters";
  const paperdesk::FolderNo no = app.CreateFolder(0, "Letters", path);
  paperdesk::CPaperdeskView& view = panes.area->store;
  paperdesk::FolderFacts facts;
  view.folderFacts(no, facts);
  for (uint32_t d = 0; d < count; ++d) {
    paperdesk::CFdrDocCtrl tile;
    tile.SetFolder(no, facts.path, facts.kind, true);
    tile.SetDocumentNo(view.GetNewDocumentNo(no));
    uint8_t* page = pdtest::imageInformation("Letter " + std::to_string(d + 1),
                                             {nullptr, pdtest::pixelPage(1, {0, 64, 90, 200, 85, 120})});
    if (!tile.CreateNewDocument(page, 0, nullptr)) {
      std::fprintf(stderr, "document %u not made\n", d + 1);
      return 1;
    }
    paperdesk::FreeOfImageInformation(&page);
    tile.MoveControl(int32_t(10 + (d % 6) * 109), int32_t(10 + (d / 6) * 156));
  }
  const bool selected = app.SelectFolder(no);
  app.ExitInstance();
  if (!selected) {
    std::fprintf(stderr, "the folder could not be selected\n");
    return 1;
  }
  std::printf("%s\n", path.c_str());
  return 0;
}
