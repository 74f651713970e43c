// BookKeeper: edits gateway address-book files (".tfb"): lists, adds, edits
// and deletes entries, saves, exports to and imports from CSV, prints the
// list and converts books of the older format.
#include <plat/program_options.h>
#include <plat/ui/application.h>

#include <QApplication>
#include <QScreen>

#include <bookkeeper/book_keeper.h>

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "BookKeeper", .about = "Edits gateway address-book files.", .qt = true});
  plat::ui::Application app(argc, argv, {.name = "BookKeeper", .helpFile = "GateHelp.hlp"});
  if (app.start() != plat::ui::Application::Start::First) return 1;
  app.closeOnSignals();
  bookkeeper::CMainFrame frame;
  app.markMainWindow(&frame);
  if (QScreen* screen = QApplication::primaryScreen())
    frame.move(screen->availableGeometry().center() - frame.rect().center());
  frame.show();
  return app.exec();
}
