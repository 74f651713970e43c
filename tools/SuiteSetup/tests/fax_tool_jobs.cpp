// The first jobs of the fax tools: the fax sender, the journal, the receive
// notice, the phone book, the cover-sheet editor and the environment panel.
#include "first_jobs.h"

#include <testkit/wait.h>

#include <plat/db.h>
#include <plat/message.h>
#include <plat/path.h>
#include <plat/profile.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace programs {

// The fax sender's first job: the port controller started as its settings
// say, and the device's capability table fetched into the program folder.
bool portControllerStarted(Suite& suite, Job&) {
  return plat::message::findWindow("cPorter", nullptr) != 0 &&
         plat::path::exists(plat::path::join(suite.folder("Program"), "LCAPA.TBL"));
}

// The journal's first job: the fax the port controller fetched from the
// device is a row of the receive journal, which opens in the image viewer.
bool receivedFaxOpened(Suite& suite, Job& job) {
  if (job.step == 0) {
    suite.type(suite.focus("Fax Journal"), "", {"ctrl+r"});
    job.step = 1;
    job.asked = std::chrono::steady_clock::now();
  }
  // A click on the first row once the journal has shown it, then the
  // image viewer; asked again while no viewer shows.
  if (job.every(job.count == 0 ? 2s : 10s)) {
    ++job.count;
    const std::string journal = suite.focus("Fax Journal");
    suite.click(journal, 94, 70);
    suite.type(journal, "", {"ctrl+v"});
  }
  // The viewer names its window "Viewer - [RCV00001]".
  const plat::process::Process viewer = suite.programOfWindow("RCV00001");
  endProgram(viewer);
  return viewer.valid();
}

// The receive notice as a user meets it, once the port controller has
// announced the fax it fetched: the notice started again shows, and its OK
// opens the receive journal.
bool faxNoticeAnswered(Suite& suite, Job& job) {
  // Not in the started program's window list: the notice may have handed
  // over to another and ended.
  std::istringstream notices(suite.display().xdotool({"search", "--onlyvisible", "--name", "^Fax received$"}).out);
  bool anyNotice = false;
  for (std::string notice; std::getline(notices, notice);) {
    anyNotice = true;
    // OK, the box's first button, has the focus.
    if (job.every(1s)) suite.type(notice, "", {"space"});
  }
  if (const plat::process::Process journal = suite.programOfWindow("Fax Journal"); journal.valid()) {
    job.step = 1;
    endProgram(journal);
  }
  return job.step == 1 && !anyNotice;
}

namespace {

// The fax number of the fax database's phone-book entry of this name ("" when
// there is none): where the fax sender dials its entries from.
std::string faxNumberOf(const Suite& suite, const std::string& name) {
  plat::db::Database db;
  plat::db::Recordset rs;
  if (plat::db::Database::open(suite.folder("Program/DeDid.mdb"), db) != plat::db::Result::Ok ||
      plat::db::Recordset::openQuery(db, "SELECT gaisenfax FROM datPhonebook WHERE Name = ?", {name.c_str()}, rs) !=
          plat::db::Result::Ok ||
      rs.eof())
    return "";
  return rs.text("gaisenfax");
}

}  // namespace

// The phone book's first job: a new entry, its name and fax number typed
// in and confirmed, is a row of the fax database that the sender dials from.
bool entrySaved(Suite& suite, Job& job) {
  const std::string name = job.own("Dana Quill ");
  if (job.step == 0) {
    job.step = 1;
    suite.type(suite.focus("Phone Book"), "", {"alt+n"});
    std::string editor;
    testkit::waitUntil([&] { return !(editor = suite.focus("Phone Book Entry")).empty(); }, 20s);
    // Name, then Enter to the fax number; Tab leaves the boxes, Enter is OK.
    suite.type(editor, name, {"Return"});
    suite.type(editor, job.own("012345678"), {"Tab", "Return"});
  }
  return faxNumberOf(suite, name) == job.own("012345678");
}

// The cover-sheet editor's first job on the installed sheet: its heading
// (the sheet's free text at the top of the page) clicked and typed on, and
// the sheet saved, where the fax sender reads it.
bool coverSheetEdited(Suite& suite, Job& job) {
  const std::string sheet = suite.folder("Program/common/Quick.psf");
  const std::string added = job.own(" from Quill ");
  if (job.step == 0) {
    job.step = 1;
    const std::string editor = suite.focus("Cover Sheet Editor");
    // The heading's frame spans the page's width below the rulers, about
    // 60 pixels high: clicked in its middle, so that rulers a few pixels
    // thicker still leave the click inside it.
    suite.click(editor, 300, 105);
    suite.type(editor, "", {"ctrl+End"});
    suite.type(editor, added);
    suite.type(editor, "", {"alt+f"});
    suite.waitForFocus("Cover Sheet Editor", [](const std::string& c) { return c == "QMenu" || c == "QMenuBar"; });
    suite.press({"s"});
  }
  // The sheet keeps a frame's text as the lines the frame shows it in: a
  // heading that earlier runs on this root made longer than the frame is
  // wide goes on in the next line, the space at the break kept at the end
  // of the line before or not.  Read as one text, one space between words.
  const int lines = std::atoi(plat::profile::getText("FREESEL", "TEXT_C0", "1", sheet).c_str());
  std::string heading;
  for (int line = 0; line < lines; ++line) {
    for (const char c : " " + plat::profile::getText("FREESEL", "TEXT0" + std::to_string(line), "", sheet))
      if (c != '"' && !(c == ' ' && heading.ends_with(' '))) heading += c;
  }
  return heading.ends_with(added);
}

// The environment panel's first job: the outside-line prefix typed into
// the box it opens in and applied, where the fax sender reads it for the
// numbers it dials.
bool prefixSaved(Suite& suite, Job& job) {
  const std::string prefix = std::to_string(9 - job.turn % 10);
  if (job.step == 0) {
    job.step = 1;
    const std::string panel = suite.focus("Environment Settings");
    suite.type(panel, "", {"ctrl+a"});
    suite.type(panel, prefix, {"alt+a"});
  }
  std::string ini = testkit::readFile(suite.at("c/WINDOWS/Handoff.ini"));
  std::erase(ini, '\r');
  return ini.find("\nlocalghassinno=" + prefix + "\n") != std::string::npos;
}

}  // namespace programs
