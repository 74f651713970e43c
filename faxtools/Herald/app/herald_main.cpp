// Herald, the notice that a fax or scans have arrived, that a fax did not
// go, or that the receive journal is full.  The port controller starts it
// with no arguments for a received fax, with "-s" and its window number for
// scans waiting to be handed over, with "-f", the result code, the
// recipient and the document when a fax did not go, and with "-j" when a fax waits in the device because the
// receive journal is full ("-j scan" when a scanned document waits), and with "-d", the reason and the folder when
// the folder that receives faxes or scans cannot take them.  A second notice of the same mode only brings
// the first forward.
#include <herald/notice_box.h>

#include <plat/cmdline.h>
#include <plat/path.h>
#include <plat/program_options.h>
#include <plat/ui/application.h>
#include <plat/ui/help.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script_env.h>

#include <QCoreApplication>

#include <algorithm>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "Herald",
                         .arguments = "[-s WINDOW | -f CODE [NAME NUMBER TITLE] | -j [scan] | -d REASON FOLDER]",
                         .about = "The notice that a fax or scans have arrived, or that a fax did not go.",
                         .switches = {{"-s", "scans are waiting for the window numbered next"},
                                      {"-f", "a fax did not go, with its result code, the recipient's name and fax "
                                             "number and the document's title next", true},
                                      {"-j", "the receive journal is full: a fax waits in the device (\"-j scan\": a scan)"},
                                      {"-d", "the receive folder named next cannot take what is received "
                                             "(missing, readonly or full)", true}},
                         .firstOnly = true,
                         .qt = true});
  const std::string line = plat::cmdline::join(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
  const herald::Start start = herald::ParseCommandLine(line);
  plat::ui::ProgramInfo info;
  info.name = "Herald";
  info.instance.later = plat::ui::InstanceRule::Later::HandOver;
  info.instance.name = start.mode == herald::Mode::Scan         ? "HeraldScan"
                       : start.mode == herald::Mode::SendFailed ? "HeraldSend"
                       : start.mode == herald::Mode::JournalFull ? "HeraldJournal"
                       : start.mode == herald::Mode::FolderFault ? "HeraldFolder"
                                                                : "Herald";
  info.instance.atStart = false;  // a scan notice without its window is refused first
  // A first notice still starting is waited for rather than shown twice.
  info.instance.markWaitMs = 3000;
  plat::ui::Application app(argc, argv, info);
  // Handed over quoted as it is parsed: a recipient, a title or a folder
  // with blanks stays one argument.
  app.setCommandLine(line);
  if (app.start() != plat::ui::Application::Start::First) return 1;
  app.closeOnSignals();
  const auto answers = plat::ui::script::answersFromEnvironment();
  if (start.missingWindow) {
    plat::ui::messageBox(nullptr, "The scan notice needs the window number of the port controller.", "Herald",
                         plat::ui::mb::Ok | plat::ui::mb::IconWarning);
    return 1;
  }
  if (app.takeInstance() != plat::ui::Application::Start::First) return 0;

  herald::NoticeBox box(start, plat::path::join(plat::path::programFolder(), "PtlCtrl.cfg"));
  QObject::connect(&box, &QDialog::finished, [] { QCoreApplication::quit(); });
  // A later start of the same mode brings the box forward; a later fax that
  // did not go, folder or full journal shows its own reason (a full
  // journal: whether a fax or a scan waits).
  app.onCommandLine([&box](const std::string& line) {
    const herald::Start later = herald::ParseCommandLine(line);
    if (later.mode == box.start().mode &&
        (later.mode == herald::Mode::SendFailed || later.mode == herald::Mode::FolderFault ||
         later.mode == herald::Mode::JournalFull))
      box.showLater(later);
  });
  box.Create();
  app.markMainWindow(&box);
  plat::ui::addHelpKey(&box, "Herald.hlp");
  return app.exec();
}
