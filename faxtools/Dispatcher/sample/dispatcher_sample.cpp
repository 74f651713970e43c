// DispatcherSample: the main job's fax sender, run from the device stack's
// folder with that folder as the program folder (NORVALENT_PROGRAM_DIR).
//   DispatcherSample setup
//       the sample's rows in the installed fax database (the sender's own
//       entry and one recipient), and the send options choosing the
//       installed cover sheet "Quick.psf"
//   DispatcherSample send DOCUMENT PICTURE
//       DOCUMENT's pages coded one-dimensionally, as the fax printer writes
//       them (the fax sender takes no other coding on its command line),
//       the fax sender's start-up with that file on its command line (the
//       pages into the document TIFF), the send panel with the phone book's
//       recipient added and "Quick.psf" chosen through the panel's own
//       code, its picture saved, and the panel's send command; prints the
//       rows it entered
#include <dispatcher/fax_database.h>
#include <dispatcher/panel/send_panel.h>
#include <dispatcher/recipient_list.h>
#include <dispatcher/settings.h>
#include <dispatcher/startup.h>

#include <mfp/settings.h>
#include <plat/db.h>
#include <plat/file.h>
#include <plat/imagekit.h>
#include <plat/path.h>
#include <plat/profile.h>
#include <plat/program_options.h>
#include <plat/registry.h>
#include <plat/ui/application.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>

#include <QApplication>
#include <QComboBox>
#include <QPixmap>

#include <chrono>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr const char* kRecipient = "Sample Recipient";
constexpr const char* kNumber = "0123-4567";
constexpr const char* kSheet = "Quick.psf";

int fail(const std::string& why) {
  std::fprintf(stderr, "DispatcherSample: %s\n", why.c_str());
  return 1;
}

int setup() {
  const std::string program = plat::path::programFolder();
  // The installed copy of the fax database (SuiteSetup's), never the build's.
  const std::string database = plat::path::join(program, std::string(dispatcher::kFaxDatabase));
  if (fs::is_symlink(database)) return fail("the fax database in " + program + " is not installed: run SuiteSetup");
  plat::db::Database db;
  if (plat::db::Database::open(database, db) != plat::db::Result::Ok) return fail("the fax database does not open");
  constexpr plat::db::Result ok = plat::db::Result::Ok;
  plat::db::Value registered;
  const bool rows =
      db.execute("UPDATE datPhonebook SET name = ?, companyname = ?, gaisenfax = ? WHERE tourokuid = 0",
                 {"Sample Sender", "Norvalent Office", "0987-6543"}) == ok &&
      db.execute("DELETE FROM datPhonebook WHERE tourokuid = 1", {}) == ok &&
      db.execute("INSERT INTO datPhonebook (foldaid, tourokuid, companyname, syozoku, name, kananame, keisyou, "
                 "yakusyoku, address, gaisentel, naisentel, gaisenfax, naisenfax, faxcheck, mailaddress, countryno) "
                 "VALUES (?, 1, ?, '', ?, '', '', '', '', '', '', ?, '', 0, '', 1)",
                 {dispatcher::indexFolderId(kRecipient, 1), "Example Company", kRecipient, kNumber}) == ok &&
      db.scalar("SELECT COUNT(*) FROM datCoverlet WHERE psfname = ?", {kSheet}, registered) == ok;
  db.close();
  if (!rows) return fail("the fax database's rows cannot be written");
  if (registered.asInteger() != 1 || !plat::path::exists(plat::path::join(program, std::string("common/") + kSheet)))
    return fail(std::string("the installed cover sheet ") + kSheet + " is missing: run SuiteSetup");
  const std::string options = plat::path::join(program, std::string(dispatcher::kSendOptionsFile));
  plat::profile::writeString("Option", "CrossFile", kSheet, options);
  plat::profile::writeString("Option", "CrossAddition", "0", options);
  plat::profile::writeString("Option", "CoverMsg", "0", options);
  plat::profile::writeString("Option", "GetDevPhone", "0", options);
  std::printf("Fax tools prepared in %s: the recipient %s (%s) and the cover sheet %s\n", program.c_str(), kRecipient,
              kNumber, kSheet);
  return 0;
}

// Every page of `from` coded T.4 one-dimensionally into `to`.
bool recode(const std::string& from, const std::string& to) {
  namespace ik = plat::imagekit;
  ik::Probe probe;
  if (ik::probe(from, 1, probe) != ik::Status::Ok) return false;
  ik::SaveOptions coding;
  coding.coding = ik::Coding::TiffT4OneD;
  for (uint32_t p = 1; p <= probe.pages; ++p) {
    ik::Bitmap page;
    if (ik::load(from, p, 1, page) != ik::Status::Ok ||
        ik::save(to, page, coding, p == 1 ? ik::PageMode::NewFile : ik::PageMode::Replace, p) != ik::Status::Ok)
      return false;
  }
  return true;
}

int send(int argc, char** argv, const std::string& document, const std::string& picture) {
  plat::ui::ProgramInfo info;
  info.name = "DispatcherSample";
  info.instance.later = plat::ui::InstanceRule::Later::Run;
  plat::ui::Application app(argc, argv, info);
  if (app.start() != plat::ui::Application::Start::First) return fail("no start");
  const std::string letter = plat::path::join(plat::path::suiteRoot(), "c/Norvalent/FaxTools/Letter.tif");
  if (!recode(document, letter)) return fail("the pages of " + document + " cannot be recoded");
  dispatcher::Startup startup;
  if (!startup.run(plat::path::programFolder(), "\"" + letter + "\"", [] { return true; }))
    return fail("the fax sender's start-up ended: " + startup.failure);

  dispatcher::SendPanel panel(startup);
  panel.show();
  // The panel loads its lists on threads; the bound is for a loaded machine,
  // and the wait leaves the processors to them.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (panel.loadingPanel() && std::chrono::steady_clock::now() < until) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (panel.loadingPanel()) return fail("the send panel did not load its lists");
  // The recipient from the phone book, the cover sheet from the list, as
  // the window's own handlers take them.
  dispatcher::TwinRows& book = panel.phonebook();
  for (size_t i = 0; i < book.size(); ++i)
    if (book.shown(i, dispatcher::kColName) == kRecipient) book.selectOnly(i);
  panel.addPhonebookSelection();
  auto* sheets = panel.findChild<QComboBox*>(QString::number(dispatcher::panel::kCombo1));
  if (!sheets || panel.recipients().rows().size() != 1) return fail("the recipient or the cover-sheet list is missing");
  sheets->setCurrentIndex(sheets->findText(kSheet));
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  if (!panel.grab().save(QString::fromStdString(picture))) return fail("the picture cannot be saved: " + picture);
  std::printf("The send panel: %s\n", picture.c_str());

  plat::ui::script::Script answers;
  answers.messageBox(plat::ui::id::Ok, startup.labels.get("Message32"));
  panel.sendFax();
  if (answers.unanswered() != 0 || !panel.recipients().rows().empty()) return fail("the fax was not queued");
  plat::db::Database db;
  plat::db::OpenOptions o;
  o.access = plat::db::Access::ReadOnly;
  if (plat::db::Database::open(plat::path::join(startup.settings.outFolder(), "SndLogbook.mdb"), db, o) ==
      plat::db::Result::Ok)
    db.forEach("SELECT RecId, CSName, CSNumber, Pages, JobFile FROM T_OutLog WHERE Status = 1 ORDER BY RecId", {},
               [](const std::vector<plat::db::Value>& r) {
                 std::printf("Queued send job %s to %s (%s), %s pages: %s\n", r[0].asText().c_str(),
                             r[1].asText().c_str(), r[2].asText().c_str(), r[3].asText().c_str(),
                             r[4].asText().c_str());
                 return true;
               });
  panel.close();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "DispatcherSample",
                         .arguments = "setup | send DOCUMENT PICTURE",
                         .about = "The main job's fax sender."});
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "setup" && argc == 2) return setup();
  if (command == "send" && argc == 4) return send(1, argv, argv[2], argv[3]);
  std::fprintf(stderr, "usage: DispatcherSample setup | send DOCUMENT PICTURE\n");
  return 2;
}
