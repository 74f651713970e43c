// PageGlass: views fax pages (TIFF, BMP and test image files), pages through
// them, zooms, turns, prints and saves them in a chosen coding, and runs the
// codec test bench of the fax codec library.
//   PageGlass [file]      the whole command line is the path of the file to open
#include <plat/program_options.h>
#include <plat/ui/application.h>
#include <plat/ui/message_box.h>

#include "frame.h"

int main(int argc, char** argv) {
  plat::options::answer(
      argc, argv,
      {.program = "PageGlass", .arguments = "[file]", .about = "Views fax pages.", .firstOnly = true, .qt = true});
  plat::ui::Application app(argc, argv, {.name = "PageGlass"});
  if (app.start() != plat::ui::Application::Start::First) return 1;
  // SIGTERM and SIGINT close the window as the user would, so that the
  // temporary files go with it; from here on, since a box of the start
  // (a file given that cannot be opened) may show before the window does.
  app.closeOnSignals();
  pageglass::Libraries libraries;
  std::string error;
  if (!libraries.load(error)) {
    plat::ui::messageBox(nullptr, "Cannot load the codec libraries: " + error, "PAGEGLASS",
                         plat::ui::mb::Ok | plat::ui::mb::IconError);
    return 1;
  }
  std::string commandLine;
  for (const std::string& arg : app.arguments()) commandLine += (commandLine.empty() ? "" : " ") + arg;
  pageglass::CMainFrame frame(libraries.codec(), libraries.toneFit(), commandLine);
  app.markMainWindow(&frame);
  frame.show();
  return app.exec();
}
