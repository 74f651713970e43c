// QtxProps: the properties of a suite printer, as the printers folder
// shows them.  "QtxProps <printer>" opens the document sheet (the printing
// preferences) and keeps the settings chosen as the printer's default;
// "QtxProps /P <printer>" opens the printer sheet.  Exit code 0 after OK,
// 1 when cancelled, 2 when the printer or its sheets cannot be had.
#include <plat/program_options.h>
#include <plat/spool.h>
#include <plat/spool_drivers.h>
#include <plat/spool_properties.h>
#include <plat/ui/application.h>
#include <rqtnsettings/driver_settings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

int propsFail(const std::string& text) {
  std::fprintf(stderr, "QtxProps: %s\n", text.c_str());
  return 2;
}

// What other programs' jobs print when the server did not take the copies
// for the printer's queue: a job that asks for none gets the copies the
// queue had; on a queue of one copy, the filter takes a job's 1 for the
// stored copies.
void queueKeepsItsCopies(plat::spool::Handle h, const std::string& name, int stored) {
  plat::spool::PrinterInfo info;
  const std::optional<int> kept = plat::spool::getPrinter(h, 2, info) == plat::spool::error::Ok
                                      ? plat::spool::queueCopies(info.queue)
                                      : std::nullopt;
  const std::string earlier = kept ? ", " + std::to_string(*kept) : "";
  const std::string then = !kept       ? ""
                           : *kept > 1 ? ": other programs' jobs that ask for no copies print " + std::to_string(*kept)
                                       : ": other programs' jobs that ask for no copies or for one print the stored " +
                                             std::to_string(stored);
  std::fprintf(stderr,
               "QtxProps: the print server did not take the copies for %s; its queue keeps its earlier copies%s%s\n",
               name.c_str(), earlier.c_str(), then.c_str());
}

// The document sheet; on OK the settings become the printer's default.
int propsDocument(plat::spool::Handle h, const std::string& name) {
  namespace spool = plat::spool;
  // A server that lets only its administrators change the queue refuses
  // its copies at once, rather than asking for a password on the terminal.
  spool::answerNoPasswordQuestions();
  const int32_t size = spool::documentProperties(0, h, name, nullptr, nullptr, 0);
  if (size <= 0) return propsFail("the printer " + name + " has no document properties");
  std::vector<uint8_t> settings(size_t(size), 0);
  const int32_t r =
      spool::documentProperties(0, h, name, settings.data(), nullptr, spool::kDmOutBuffer | spool::kDmInPrompt);
  if (r == spool::kPropertiesCancelled) return 1;
  if (r != spool::kPropertiesOk) return propsFail("the document properties of " + name + " failed");
  if (spool::setPrinterData(h, "RQTN_DevMode", 3, settings.data(), uint32_t(settings.size())) != spool::error::Ok)
    return propsFail("the settings could not be stored for " + name);
  // Other programs' jobs that ask for no copies get the stored ones from
  // the queue; one that asks for one copy then prints one.
  rqtn::DevModeW chosen{};
  std::memcpy(&chosen, settings.data(), std::min(settings.size(), sizeof chosen));
  const int copies = chosen.dmFields & rqtn::DM_COPIES ? chosen.dmCopies : 1;
  // A printer with no queue (a file printer, or one whose queue the server
  // lost and the next print makes again) has no copies to keep there.
  if (settings.size() >= sizeof chosen && spool::setQueueCopies(name, copies) == spool::error::ServerUnavailable)
    queueKeepsItsCopies(h, name, copies);
  return 0;
}

int propsPrinter(plat::spool::Handle h, const std::string& name) {
  const uint32_t r = plat::spool::printerProperties(0, h);
  if (r == plat::spool::error::Cancelled) return 1;
  if (r != plat::spool::error::Ok)
    return propsFail("the printer properties of " + name + " failed (" + std::to_string(r) + ")");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  plat::options::answer(
      argc, argv,
      {.program = "QtxProps",
       .arguments = "[/P] PRINTER",
       .about = "The properties of a suite printer: the document sheet, or with /P the printer sheet.",
       .qt = true});
  plat::ui::Application app(argc, argv, {.name = "QtxProps", .helpFile = "QTXRZMUI.HLP"});
  if (app.start() != plat::ui::Application::Start::First) return 2;
  app.closeOnSignals();
  bool printerSheet = false;
  std::string name;
  for (const std::string& a : app.arguments()) {
    if (a == "/P" || a == "/p") printerSheet = true;
    else name = a;
  }
  if (name.empty()) return propsFail("usage: QtxProps [/P] <printer>");
  plat::spool::Handle h = nullptr;
  if (plat::spool::openPrinter(name, h) != plat::spool::error::Ok) return propsFail("no printer " + name);
  const int code = printerSheet ? propsPrinter(h, name) : propsDocument(h, name);
  plat::spool::closePrinter(h);
  return code;
}
