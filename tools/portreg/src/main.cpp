// PortReg: the device connection's serial settings, chosen from the lists
// that "Pset.cfg" in the current folder defines, written to the registry.
// A missing or incomplete definition ends the program without a word.
#include <plat/ui/help.h>
#include <QApplication>
#include <QScreen>

#include <plat/path.h>
#include <plat/program_options.h>
#include <plat/ui/application.h>

#include <filesystem>

#include <portreg/port_definition.h>
#include <portreg/port_dialog.h>

int main(int argc, char** argv) {
  plat::options::answer(
      argc, argv,
      {.program = "PortReg",
       .about = "Chooses the device connection's serial settings from Pset.cfg in the current folder.",
       .qt = true});
  std::error_code ec;
  const std::string path = plat::path::join(std::filesystem::current_path(ec).string(), "Pset.cfg");
  portreg::PortSetupDefinition def;
  if (!portreg::loadPortDefinition(def, path)) return 0;
  const portreg::Selection preset = portreg::readCurrentSelection(def);
  // Any number of copies may run; the program keeps no settings file of its own.
  plat::ui::Application app(argc, argv, {.name = "PortReg"});
  if (app.start() != plat::ui::Application::Start::First) return 1;
  app.closeOnSignals();
  portreg::PortDialog dialog(def, preset, portreg::screenFontMeasure());
  app.markMainWindow(&dialog);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = dialog.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    dialog.move(frame.topLeft());
  }
  dialog.Create();
  plat::ui::addHelpKey(&dialog, "PortReg.hlp");
  QObject::connect(&dialog, &QDialog::finished, &app.qt(), &QApplication::quit);
  return app.exec() == 0 ? 0 : 1;
}
