// DispatcherSample: the main job's fax sender, run from the installed
// program folder (NORVALENT_PROGRAM_DIR) of a suite root that SuiteSetup
// prepared.
//   DispatcherSample send DOCUMENT PICTURE
//       DOCUMENT's pages coded one-dimensionally, as the fax printer writes
//       them (the fax sender takes no other coding on its command line),
//       the fax sender's start-up with that file on its command line (the
//       pages into the document TIFF), the send panel with a recipient
//       typed into its direct entry boxes and added with its Add button,
//       the installed cover sheet "Quick.psf" chosen in its list, its
//       picture saved, and the panel's send command; prints the rows it
//       entered
#include <dispatcher/panel/send_panel.h>
#include <dispatcher/recipient_list.h>
#include <faxtools/settings.h>
#include <dispatcher/startup.h>

#include <plat/db.h>
#include <plat/imagekit.h>
#include <plat/path.h>
#include <plat/program_options.h>
#include <plat/ui/application.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include <chrono>
#include <thread>
#include <cstdio>
#include <string>

namespace {

constexpr const char* kRecipient = "Sample Recipient";
constexpr const char* kCompany = "Example Company";
constexpr const char* kNumber = "0123-4567";
constexpr const char* kSheet = "Quick.psf";

int fail(const std::string& why) {
  std::fprintf(stderr, "DispatcherSample: %s\n", why.c_str());
  return 1;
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
  // The recipient typed into the direct entry boxes key by key and added
  // with the Add button, the cover sheet chosen in its list, as a user
  // does: the boxes' and the list's own handlers take them.
  const int boxes[] = {dispatcher::panel::kText1 + 0, dispatcher::panel::kText1 + 1, dispatcher::panel::kText1 + 2};
  const char* typed[] = {kNumber, kRecipient, kCompany};
  for (size_t b = 0; b < std::size(boxes); ++b) {
    auto* box = panel.findChild<QLineEdit*>(QString::number(boxes[b]));
    if (!box) return fail("the send panel has no direct entry box " + std::to_string(boxes[b]));
    box->setFocus(Qt::OtherFocusReason);
    for (const char c : std::string(typed[b])) {
      const QString text(QChar::fromLatin1(c));
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text), release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
      QApplication::sendEvent(box, &press);
      QApplication::sendEvent(box, &release);
    }
  }
  auto* add = panel.findChild<QPushButton*>(QString::number(dispatcher::panel::kCommand2 + 0));
  if (add) add->click();
  auto* sheets = panel.findChild<QComboBox*>(QString::number(dispatcher::panel::kCombo1));
  if (!sheets || sheets->findText(kSheet) < 0) return fail(std::string("the installed cover sheet ") + kSheet +
                                                           " is not in the list: run SuiteSetup");
  if (panel.recipients().rows().size() != 1) return fail("the typed recipient was not added");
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
                         .arguments = "send DOCUMENT PICTURE",
                         .about = "The main job's fax sender."});
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "send" && argc == 4) return send(1, argv, argv[2], argv[3]);
  std::fprintf(stderr, "usage: DispatcherSample send DOCUMENT PICTURE\n");
  return 2;
}
