// LogbookSample: the main job's journal viewer, run with the fax tools'
// folder as the program folder (NORVALENT_PROGRAM_DIR).
//   LogbookSample PICTURE SECONDS
//       waits until every row of the send journal has finished (at most
//       SECONDS), then opens the journal window as the program does, prints
//       the rows of its send view with their column captions and saves a
//       picture of the window
#include <logbook/journal_views.h>
#include <logbook/main_window.h>
#include <logbook/settings.h>

#include <plat/db.h>
#include <plat/path.h>
#include <plat/program_options.h>
#include <plat/ui/application.h>

#include <QApplication>
#include <QPixmap>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

int fail(const std::string& why) {
  std::fprintf(stderr, "LogbookSample: %s\n", why.c_str());
  return 1;
}

// Rows not finished yet; -1 while the journal cannot be read.
int unfinished(const std::string& journal) {
  plat::db::Database db;
  plat::db::OpenOptions o;
  o.access = plat::db::Access::ReadOnly;
  plat::db::Value n;
  if (plat::db::Database::open(journal, db, o) != plat::db::Result::Ok ||
      db.scalar("SELECT COUNT(*) FROM T_OutLog WHERE DelFlag = 0 AND Status <> 16", {}, n) != plat::db::Result::Ok)
    return -1;
  return static_cast<int>(n.asInteger());
}

}  // namespace

int main(int argc, char** argv) {
  plat::options::answer(
      argc, argv,
      {.program = "LogbookSample",
       .arguments = "PICTURE SECONDS",
       .about = "Opens the journal window once the send journal has finished and saves its picture."});
  if (argc != 3) {
    std::fprintf(stderr, "usage: LogbookSample PICTURE SECONDS\n");
    return 2;
  }
  const std::string picture = argv[1];
  const int seconds = std::stoi(argv[2]);
  plat::ui::ProgramInfo info;
  info.name = "LogbookSample";
  info.instance.later = plat::ui::InstanceRule::Later::Run;
  int qtArgc = 1;
  plat::ui::Application app(qtArgc, argv, info);
  if (app.start() != plat::ui::Application::Start::First) return fail("no start");

  logbook::LogbookSettings settings;
  logbook::setFilePaths(settings, plat::path::programFolder());
  const logbook::Labels labels(settings.labelFile);
  if (!logbook::startUp(settings, labels, "", [] { return true; })) return fail("the journal viewer's start-up ended");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (unfinished(settings.sendLogPath) != 0) {
    if (std::chrono::steady_clock::now() >= until) return fail("the send journal has rows not finished");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }

  logbook::MainWindow window(settings, labels);
  if (!window.load()) return fail("the journal window does not load");
  window.show();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  const logbook::JournalViews& views = window.views();
  const std::vector<int> columns = views.columns(logbook::kSendView);
  for (const logbook::JournalRow& row : views.rows(logbook::kSendView)) {
    std::printf("Send journal row %s:", row.recId.c_str());
    for (size_t c = 0; c < row.cells.size() && c < columns.size(); ++c)
      std::printf("%s %s: %s", c ? "," : "", views.caption(logbook::kSendView, static_cast<int>(c) + 1).c_str(),
                  row.cells[c].c_str());
    std::printf("\n");
  }
  if (!window.grab().save(QString::fromStdString(picture))) return fail("the picture cannot be saved: " + picture);
  std::printf("The journal window: %s\n", picture.c_str());
  window.close();
  return 0;
}
