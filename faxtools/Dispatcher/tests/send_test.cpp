// The send command on a real send panel, cover sheets drawn by SheetKit,
// the journal library and a document TIFF: the record's layout, the rows
// read back from SndLogbook.mdb with sqlite3 and the job TIFFs with
// tiffinfo for every mode, and the ends of every failing step; then the
// whole road through the port controller to the simulated device.
#include "panel_fixture.h"
#include "support.h"

#include <faxtools/form_helpers.h>
#include <faxtools/twin_list_view.h>
#include <dispatcher/job_submission.h>
#include <dispatcher/panel/send_panel.h>
#include <dispatcher/startup.h>

#include <coverlet/cover_sheet.h>

#include <devsim/chain.h>
#include <devsim/fax_services.h>
#include <habitat/stores.h>

#include <plat/db.h>
#include <plat/imagekit.h>
#include <plat/path.h>
#include <plat/spool_fax.h>
#include <plat/process.h>
#include <plat/profile.h>
#include <plat/registry.h>
#include <plat/text.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <testkit/fixture.h>
#include <testkit/qt_app.h>
#include <testkit/tools.h>
#include <testkit/wait.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>

namespace dispatcher {
namespace {

using namespace std::chrono_literals;
using plat::ui::script::Script;
namespace fs = std::filesystem;
namespace pn = panel;
namespace id = plat::ui::id;

TEST(SendJob, TheRecordHoldsItsTwentyFourFieldsInTheirWidths) {
  SendJobValues v;
  v.pages = 5;
  v.title = "  letter.doc ";
  v.computer = "DESK1";
  v.name = "";
  v.company = "Ex\xC3\xA4mple Company with a very long name";  // the name's place, cut at 32 characters
  v.dialString = "P1234N0123456";
  v.restRecCnt = 2;
  const std::string record = sendJobRecord(v);
  // The fields in their order and widths, blank-padded.
  const std::pair<int, std::string> fields[] = {
      {1, "0"},  {16, "FaxDriver"},   {1, "0"},  {1, "2"},  {24, "Send0000.rqt"}, {3, "5"},     {20, ""},
      {20, ""},  {46, ""},            {24, ""},  {32, "letter.doc"}, {16, "DESK1"},
      {32, "Ex\xC3\xA4mple Company with a very long"},                 {80, "P1234N0123456"},
      {20, ""},  {20, ""},            {20, ""},  {3, "0"},  {10, "0"},           {2, "0"},     {3, "0"},
      {9, ""},   {1, "0"},            {3, "2"}};
  std::string expected;
  for (const auto& [width, text] : fields) expected += plat::text::padToCharacters(text, width);
  EXPECT_EQ(record, expected);
  EXPECT_EQ(record.size(), 408u);  // 407 characters, "ä" of two bytes
  // A name stands before the company.
  v.name = std::string(31, 'a') + "\xC3\xA4";
  const std::string named = sendJobRecord(v);
  EXPECT_EQ(named.substr(204, 33), std::string(31, 'a') + "\xC3\xA4");
  v.name = "Ann";
  v.company = "Ann's Company";
  EXPECT_EQ(sendJobRecord(v).size(), 407u);  // one-byte characters only: the record is its 407 bytes

  for (auto [kaizoudo, quality, code] : {std::tuple{0, 0, 102}, std::tuple{1, 0, 100}, std::tuple{2, 0, 300},
                                         std::tuple{3, 0, 200}, std::tuple{0, 1, 402}, std::tuple{1, 1, 400},
                                         std::tuple{2, 1, 600}, std::tuple{3, 1, 500}, std::tuple{5, 1, 0},
                                         std::tuple{-1, 0, 0}})
    EXPECT_EQ(resolutionCode(kaizoudo, quality), code) << kaizoudo << " " << quality;
  EXPECT_EQ(jobTiffName("/out", 12), "/out/SND00012.tif");
}

// What the user typed reaches the journal row whole, up to the field's
// width in characters, in any script: the record written here and read by
// the journal library.
TEST(SendJob, TextsOfAnyScriptReachTheirRowUpToTheirWidthInCharacters) {
  JournalApi journal;
  std::string why;
  ASSERT_TRUE(journal.load(why)) << why;
  testkit::TempFolder dir;
  const std::string folder = dir.path() + "/";
  const std::string emoji32 = [] {
    std::string s;
    for (int i = 0; i < 32; ++i) s += "\xF0\x9F\x98\x80";  // 128 bytes
    return s;
  }();
  const struct {
    std::string name, title, computer;
    std::string csName, ofName, comName;  // as the row holds them
  } cases[] = {
      {"Ann Smith", "letter.doc", "DESK1", "Ann Smith", "letter.doc", "DESK1"},
      {"Zoë Ünïcødé Ærøskøbing-Ålesundés", "Bericht über Änderungen für Zoë.doc", "Büro-Rechner-Zwölf",
       "Zoë Ünïcødé Ærøskøbing-Ålesundés", "Bericht über Änderungen für Zoë.", "Büro-Rechner-Zwö"},
      {"Zoë Ünïcødé Ærøskøbing-Ålesund Fjørdstrøm", "株式会社株式会社株式会社株式会社株式会社株式会社株式会社株式会社株",
       "日本語のコンピュータ名です", "Zoë Ünïcødé Ærøskøbing-Ålesund F", "株式会社株式会社株式会社株式会社株式会社株式会社株式会社株式会社",
       "日本語のコンピュータ名です"},
      {emoji32 + "x", "😀🎉 Fête.doc", "PC", emoji32, "😀🎉 Fête.doc", "PC"},
  };
  for (const auto& c : cases) {
    SendJobValues v;
    v.pages = 1;
    v.name = c.name;
    v.title = c.title;
    v.computer = c.computer;
    v.dialString = "0123";
    const std::string record = sendJobRecord(v);
    int32_t lone = 0;
    const int32_t job = journal.createRecord(folder.c_str(), record.c_str(), &lone);
    ASSERT_GT(job, 0) << c.name;
    plat::db::Database db;
    ASSERT_EQ(plat::db::Database::open(folder + "SndLogbook.mdb", db), plat::db::Result::Ok);
    plat::db::Value name, title, computer, number;
    ASSERT_EQ(db.scalar("SELECT CSName FROM T_OutLog WHERE RecId = ?", {job}, name), plat::db::Result::Ok);
    db.scalar("SELECT OFName FROM T_OutLog WHERE RecId = ?", {job}, title);
    db.scalar("SELECT ComName FROM T_OutLog WHERE RecId = ?", {job}, computer);
    db.scalar("SELECT CSNumber FROM T_OutLog WHERE RecId = ?", {job}, number);
    EXPECT_EQ(name.asText(), c.csName);
    EXPECT_EQ(title.asText(), c.ofName);
    EXPECT_EQ(computer.asText(), c.comName);
    EXPECT_EQ(number.asText(), "0123");  // the fields after them in their places
  }
}

// The pages of a TIFF as tiffinfo reports them: "width x length xres yres".
std::vector<std::string> tiffPageLines(const std::string& path) {
  const testkit::ToolRun run = testkit::runTool({"tiffinfo", path});
  std::vector<std::string> pages;
  std::istringstream in(run.out);
  std::string width, length, line;
  for (std::string l; std::getline(in, l);) {
    if (l.find("TIFF Directory") != std::string::npos) continue;
    if (size_t at = l.find("Image Width: "); at != std::string::npos) {
      std::istringstream f(l.substr(at + 13));
      f >> width;
      if (size_t len = l.find("Image Length: "); len != std::string::npos) length = l.substr(len + 14);
    }
    if (size_t at = l.find("Resolution: "); at != std::string::npos) {
      std::string res = l.substr(at + 12);
      res = res.substr(0, res.find(" pixels"));
      pages.push_back(width + " x " + length + " " + res);
    }
  }
  return pages;
}

// Page 1 of a TIFF as packed bits.
std::vector<uint8_t> firstPage(const std::string& path) {
  plat::imagekit::Bitmap bm;
  if (plat::imagekit::load(path, 1, 1, bm) != plat::imagekit::Status::Ok) return {};
  return {bm.data(), bm.data() + bm.size()};
}

class SendTest : public testing::PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    setOptions({{"CrossFile", "Offer.psf"}, {"CrossAddition", "0"}, {"CoverMsg", "0"}});
    // The recipient's name on the sheet, so that each recipient's page is its own.
    writeSheet("Offer.psf", 200, true);
    sql("INSERT INTO datCoverlet VALUES (1, 'Offer.psf', 0, '')");
  }
  void openSendPanel() {
    openPanel();
    panel->sendCommand().retryPause = [this](int ms) { pauses.push_back(ms); };
    s.settings.computerName = "DESK1";
    out = s.settings.outFolder();
  }
  void addRecipients(size_t count) {
    static const char* kNames[3][3] = {{"0111", "Ann", "A Co"}, {"0222", "", "B Co"}, {"0333", "Cid", "C Co"}};
    for (size_t i = 0; i < count; ++i)
      ASSERT_EQ(panel->recipients().addDirectEntry(kNames[i][0], kNames[i][1], kNames[i][2]), RecipientList::Added::Done);
    panel->refreshLists();
  }
  // A document of `pages` pages, 1728 x 1000 at 200 dpi: fitted and made
  // 200 x 100 it is 500 lines long, a third of the cover sheet's length.
  void writeDocument(uint32_t pages) {
    testing::writeBilevelTiff(s.settings.documentTiff(), 1728, 1000, 200, 200, pages);
  }
  std::string rows(const std::string& columns = "RecId, BcId, RestRecCnt, Pages, JobFile, Status, DelFlag") {
    const std::string journal = plat::path::join(out, "SndLogbook.mdb");
    if (!fs::exists(journal)) return "";
    const testkit::ToolRun run =
        testkit::runTool({"sqlite3", "-cmd", ".timeout 10000", "-separator", " ", journal, "SELECT " + columns + " FROM T_OutLog ORDER BY RecId"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::string text = run.out;
    for (char& c : text)
      if (c == '\n') c = ';';
    if (!text.empty()) text.pop_back();
    return text;
  }
  std::vector<std::string> outFiles() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out))
      if (e.path().filename().string().rfind("SND", 0) == 0) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  void clearQueue() {
    for (const auto& e : fs::directory_iterator(out)) fs::remove_all(e.path());
  }
  // The work of the send given back: the lock free, the panel usable.
  void expectEndedCleanly() {
    const TiffLock lock = panel->tiffLock();
    const int32_t handle = lock.tryLock();
    EXPECT_NE(handle, 0) << "the TIFF lock is still held";
    if (handle) lock.unlock(handle);
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_NE(panel->cursor().shape(), Qt::WaitCursor);
    EXPECT_FALSE(panel->coverSheet().sending);
    for (const std::string* work : {&s.settings.renderedCoverSheet, &s.settings.crossResizeTif,
                                    &s.settings.crossToResolutionTif, &s.settings.resizeTif, &s.settings.toResolutionTif})
      EXPECT_FALSE(!work->empty() && fs::exists(*work)) << *work;
    EXPECT_FALSE(fs::exists(s.sendNote().path())) << "the send note stays";
  }
  std::string text(int id) {
    QWidget* w = panel->findChild<QWidget*>(QString::number(id));
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText().toStdString();
    return "?";
  }

  std::string out;
  std::vector<int> pauses;
};

TEST_F(SendTest, EveryModeMakesItsRowsAndPageFiles) {
  openSendPanel();
  const std::string cover = "1728 x 1144 200, 100", doc = "1728 x 500 200, 100";
  struct Case {
    int32_t mode;
    size_t recipients;
    uint32_t documentPages;  // 0: a cover sheet alone
    const char* rows;        // RecId BcId RestRecCnt Pages JobFile Status DelFlag
    std::vector<std::vector<std::string>> files;  // the pages of each job TIFF
    int16_t kaizoudo = 0, quality = 1;            // the send resolution
  };
  const Case cases[] = {
      {0, 3, 2,
       "1 0 0 3 SND00001.rqt 1 0;2 0 0 3 SND00002.rqt 1 0;3 0 0 3 SND00003.rqt 1 0",
       {{cover, doc, doc}, {cover, doc, doc}, {cover, doc, doc}}},
      {1, 3, 2, "1 1 2 3 SND00001.rqt 1 0;2 1 1 3 SND00001.rqt 1 0;3 1 0 3 SND00001.rqt 1 0", {{cover, doc, doc}}},
      {1, 1, 2, "1 0 0 3 SND00001.rqt 1 0", {{cover, doc, doc}}},
      {2, 3, 2, "1 1 2 2 SND00001.rqt 1 0;2 1 1 2 SND00001.rqt 1 0;3 1 0 2 SND00001.rqt 1 0", {{doc, doc}}},
      {2, 1, 4, "1 0 0 4 SND00001.rqt 1 0", {{doc, doc, doc, doc}}},
      {0, 1, 0, "1 0 0 1 SND00001.rqt 1 0", {{cover}}},
      {1, 2, 0, "1 1 1 1 SND00001.rqt 1 0;2 1 0 1 SND00001.rqt 1 0", {{cover}}},
      // Fine text and super-fine photo pages.
      {2, 1, 1, "1 0 0 1 SND00001.rqt 1 0", {{"1728 x 980 203, 196"}}, 1, 0},
      {2, 1, 1, "1 0 0 1 SND00001.rqt 1 0", {{"1728 x 2000 400, 400"}}, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + ", " + std::to_string(c.recipients) + " recipients, " +
                 std::to_string(c.documentPages) + " pages");
    clearQueue();
    killFileIfExists(s.settings.documentTiff());
    if (c.documentPages) writeDocument(c.documentPages);
    panel->options().crossAddition = c.mode;
    panel->options().crossAdditionSec = c.mode == 2 ? 1 : static_cast<int16_t>(c.mode);
    panel->options().kaizoudo = c.kaizoudo;
    panel->options().quality = c.quality;
    panel->document().title = "letter.doc";
    addRecipients(c.recipients);
    Script script;
    if (c.documentPages) script.messageBox(id::Ok, s.labels.get("Message32"));
    panel->command(pn::kCommand1 + 1);
    EXPECT_EQ(script.unanswered(), 0u);
    EXPECT_EQ(rows(), c.rows);
    std::vector<std::string> tiffs;
    for (const std::string& f : outFiles())
      if (f.ends_with(".tif")) tiffs.push_back(f);
    ASSERT_EQ(tiffs.size(), c.files.size());
    for (size_t i = 0; i < tiffs.size(); ++i) {
      EXPECT_EQ(tiffPageLines(plat::path::join(out, tiffs[i])), c.files[i]) << tiffs[i];
      EXPECT_TRUE(fs::exists(plat::path::join(out, tiffs[i].substr(0, 8) + ".rqt"))) << tiffs[i];
    }
    // Every row sent: the lists and boxes as at the start.
    EXPECT_TRUE(panel->recipients().rows().empty());
    EXPECT_EQ(text(pn::kLabel2), "0");
    EXPECT_EQ(text(pn::kText2), s.labels.get("DefaultSubject"));
    EXPECT_EQ(text(pn::kText3), s.labels.get("DefaultComment"));
    expectEndedCleanly();
  }
  // The three recipients of mode 0 have pages of their own; the job's
  // texts are the recipient's, the document's and this computer's.
  clearQueue();
  writeDocument(1);
  panel->document().title = "letter.doc";
  panel->options().crossAddition = 0;
  addRecipients(3);
  Script script;
  script.messageBox(id::Ok);
  panel->command(pn::kCommand1 + 1);
  const auto a = firstPage(plat::path::join(out, "SND00001.tif")), b = firstPage(plat::path::join(out, "SND00002.tif")),
             c = firstPage(plat::path::join(out, "SND00003.tif"));
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  EXPECT_EQ(rows("CSName, CSNumber, OFName, ComName"),
            "Ann 0111 letter.doc DESK1;B Co 0222 letter.doc DESK1;Cid 0333 letter.doc DESK1");
}

// A document an application printed to the fax printer has no chosen
// file: its rows take the print job's title (cut at 32 characters); a
// chosen file's title comes first; the name goes with the sent pages.
TEST_F(SendTest, APrintedDocumentIsNamedByItsPrintJob) {
  openSendPanel();
  panel->options().crossAddition = 2;
  const struct {
    const char* chosen;
    std::string printed, rows;
  } cases[] = {
      {"", "Quarterly report for the board of directors.pdf", "Quarterly report for the board o"},
      {"letter.doc", "Quarterly report.pdf", "letter.doc"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printed);
    clearQueue();
    writeDocument(1);
    plat::spool::notePrintedFaxTitle(s.settings.documentTiff(), c.printed);
    panel->document().title = c.chosen;
    addRecipients(1);
    Script script;
    script.messageBox(id::Ok, s.labels.get("Message32"));
    panel->command(pn::kCommand1 + 1);
    EXPECT_EQ(script.unanswered(), 0u);
    EXPECT_EQ(rows("OFName"), c.rows);
    EXPECT_FALSE(fs::exists(s.settings.documentTiff()));
    writeDocument(1);
    EXPECT_EQ(plat::spool::printedFaxTitle(s.settings.documentTiff()), "");
    killFileIfExists(s.settings.documentTiff());
  }
}

TEST_F(SendTest, APendingDirectEntryIsTheLastRecipient) {
  openSendPanel();
  writeDocument(1);
  panel->options().crossAddition = 2;
  addRecipients(1);
  panel->findChild<QLineEdit*>(QString::number(pn::kText1 + 0))->setText("0999");
  panel->findChild<QLineEdit*>(QString::number(pn::kText1 + 1))->setText("Typed");
  Script script;
  script.messageBox(id::Ok, s.labels.get("Message32"));
  panel->command(pn::kMenu11 + 3);  // File, Send
  EXPECT_EQ(rows("CSName, CSNumber, RestRecCnt"), "Ann 0111 1;Typed 0999 0");
}

// A journal function that fails on the calls a test names.
int32_t (*realCreate)(const char*, const char*, const int32_t*) = nullptr;
int32_t (*realWaitReady)(const char*, const int32_t*) = nullptr;
int createCalls = 0, failCreateFrom = 0, failCreateTo = 0;
int32_t failingCreate(const char* folder, const char* record, const int32_t* bc) {
  ++createCalls;
  if (createCalls >= failCreateFrom && createCalls <= failCreateTo) return ledger::kOpenFailed;
  return realCreate(folder, record, bc);
}
int32_t neverReady(const char*, const int32_t*) { return ledger::kStatementFailed; }
decltype(&ImgPsfToTiff) realDraw = nullptr;
int drawCalls = 0, failDrawAt = 0;
int32_t failDrawWith = IMG_ERR_WRITE;
int32_t failingDraw(const char* psf, const char* tiff, const CoverFieldRecord* r, const CoverFieldRecord* snd,
                    const char* comment, const char* subject, int32_t* check) {
  if (++drawCalls == failDrawAt) return failDrawWith;
  return realDraw(psf, tiff, r, snd, comment, subject, check);
}

TEST_F(SendTest, EachFailingStepEndsWithItsBoxAndGivesEverythingBack) {
  openSendPanel();
  const Labels& l = s.labels;
  // No recipient: nothing entered.
  {
    Script script;
    script.messageBox(id::Ok, l.get("Message6"));
    panel->command(pn::kCommand1 + 1);
    EXPECT_EQ(script.unanswered(), 0u);
    EXPECT_EQ(rows(), "");
    expectEndedCleanly();
  }
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::vector<std::string> boxes;  // label keys, in order; "Cancel:" answers Cancel
  };
  const std::string notFax = rootPath("grey.tif");
  const Case cases[] = {
      {"neither a sheet nor a document", [&] { panel->options().crossAddition = 2; }, {"Message15"}},
      {"the send not confirmed", [&] { writeDocument(1); }, {"Cancel:Message32"}},
      {"a document that is no fax page",
       [&] {
         plat::imagekit::Bitmap grey;
         grey.create(64, 64, 8, 200, 200);
         grey.setGreyPalette();
         plat::imagekit::SaveOptions o;
         o.coding = plat::imagekit::Coding::TiffLossless;
         plat::imagekit::save(s.settings.documentTiff(), grey, o);
       },
       {"Message22"}},
      {"a resolution without a code", [&] { writeDocument(1); panel->options().kaizoudo = 5; }, {"Message32"}},
      // A work folder that takes no pages (a full disk) is told as such,
      // not as a document of no fax pages.
      {"the fitted pages cannot be written",
       [&] {
         writeDocument(1);
         fs::create_directories(s.settings.resizeTif + ".part");
       },
       {"Message32", "Message82"}},
      {"a cover mode of no meaning", [&] { writeDocument(1); panel->options().crossAddition = 7; }, {}},
      {"the port controller not installed",
       [&] {
         writeDocument(1);
         s.settings.connectedForm = "Local";
       },
       {"Message32", "Message56"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    killFileIfExists(s.settings.documentTiff());
    panel->options().crossAddition = 0;
    panel->options().kaizoudo = 0;
    s.settings.connectedForm = "Client";
    addRecipients(1);
    c.arrange();
    Script script;
    for (const std::string& key : c.boxes) {
      const bool cancel = key.rfind("Cancel:", 0) == 0;
      script.messageBox(cancel ? id::Cancel : id::Ok, l.get(cancel ? key.substr(7) : key));
    }
    panel->command(pn::kCommand1 + 1);
    EXPECT_EQ(script.unanswered(), 0u);
    EXPECT_EQ(script.asked().size(), c.boxes.size());
    EXPECT_EQ(rows(), "");
    EXPECT_EQ(panel->recipients().rows().size(), 1u);  // kept for the next try
    expectEndedCleanly();
    panel->recipients().rows().clear();
    fs::remove_all(s.settings.resizeTif + ".part");
  }
  s.settings.connectedForm = "Client";
  panel->options().crossAddition = 0;

  // A queue that is full, also of finished rows: Message7 once for the whole
  // list, with the way out, no pause, then the summary; a journal that
  // cannot be opened: pauses of 100 ms.
  writeDocument(1);
  addRecipients(3);
  fs::create_directories(out);
  {
    std::string fill = "CREATE TABLE T_OutLog (RecId INTEGER, JobId INTEGER, Status INTEGER, ErrCode INTEGER, DRVName TEXT,"
                       " DRVType INTEGER, PortId INTEGER, JobFile TEXT, Pages INTEGER, EntryTime TEXT, EndTime TEXT,"
                       " BcId INTEGER, APName TEXT, OFName TEXT, ComName TEXT, CSName TEXT, CSNumber TEXT, CSSubAdr TEXT,"
                       " CSPass TEXT, CSRemote TEXT, CSPages INTEGER, CSBps INTEGER, CSRetry INTEGER, CSDuration INTEGER,"
                       " DelFlag INTEGER, RestRecCnt INTEGER);"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 999)"
                       " INSERT INTO T_OutLog (RecId, Status, DelFlag, BcId) SELECT i, 16, 0, 0 FROM n;";
    ASSERT_EQ(testkit::runTool({"sqlite3", plat::path::join(out, "SndLogbook.mdb"), fill}).exitCode, 0);
  }
  {
    Script script;
    script.messageBox(id::Ok, l.get("Message32"));
    script.messageBox(id::Ok, l.get("Message7"));
    script.messageBox(id::Ok, l.get("Message18"));
    pauses.clear();
    panel->command(pn::kCommand1 + 1);
    EXPECT_EQ(script.unanswered(), 0u);
    EXPECT_EQ(script.asked().size(), 3u);
    EXPECT_TRUE(pauses.empty());
    expectEndedCleanly();
  }
  panel->recipients().rows().clear();
  addRecipients(1);
  fs::remove(plat::path::join(out, "SndLogbook.mdb"));
  fs::create_directories(plat::path::join(out, "SndLogbook.mdb"));  // a journal no database opens
  {
    Script script;
    script.messageBox(id::Ok, l.get("Message32"));
    script.messageBox(id::Ok, l.get("Message18"));
    pauses.clear();
    panel->command(pn::kCommand1 + 1);
    EXPECT_EQ(script.unanswered(), 0u);
    EXPECT_EQ(pauses, (std::vector<int>{100, 100}));
    expectEndedCleanly();
  }
  fs::remove_all(plat::path::join(out, "SndLogbook.mdb"));

  // Mode 0, the second of three rows refused three times: rows 1 and 3
  // queued, Message61 naming them, the recipients kept.
  panel->recipients().rows().clear();
  addRecipients(3);
  realCreate = s.journal.createRecord;
  createCalls = 0;
  failCreateFrom = 2;
  failCreateTo = 4;
  s.journal.createRecord = failingCreate;
  {
    Script script;
    script.messageBox(id::Ok, l.get("Message32"));
    script.messageBox(id::Ok, l.get("Message61") + "\n" + l.get("Message78") + "\nAnn\nCid");
    panel->command(pn::kCommand1 + 1);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  EXPECT_EQ(rows("RecId, CSName, Status"), "1 Ann 1;2 Cid 1");
  EXPECT_EQ(panel->recipients().rows().size(), 3u);
  // A long list whose last row is refused: ten names, then the count.
  clearQueue();
  panel->recipients().rows().clear();
  for (int i = 1; i <= 12; ++i)
    ASSERT_EQ(panel->recipients().addDirectEntry("04" + std::to_string(10 + i), "R" + std::to_string(i), ""),
              RecipientList::Added::Done);
  panel->refreshLists();
  createCalls = 0;
  failCreateFrom = 12;
  failCreateTo = 99;
  {
    Script script;
    script.messageBox(id::Ok, l.get("Message32"));
    std::string named = l.get("Message78");
    for (int i = 1; i <= 10; ++i) named += "\nR" + std::to_string(i);
    std::string more = l.get("Message79");
    more.replace(more.find("%d"), 2, "11");
    script.messageBox(id::Ok, named + "\n" + more);
    panel->command(pn::kCommand1 + 1);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  EXPECT_EQ(panel->recipients().rows().size(), 12u);
  panel->recipients().rows().clear();
  addRecipients(3);
  // A broadcast whose first row is refused: the next row entered heads it,
  // with the files, and the last row points to it.
  clearQueue();
  panel->options().crossAddition = 1;
  createCalls = 0;
  failCreateFrom = 1;
  failCreateTo = 3;
  {
    Script script;
    script.messageBox(id::Ok, l.get("Message32"));
    script.messageBox(id::Ok, l.get("Message78") + "\nB Co\nCid");
    panel->command(pn::kCommand1 + 1);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  EXPECT_EQ(rows("RecId, BcId, RestRecCnt, JobFile, Status, CSName"),
            "1 1 1 SND00001.rqt 1 B Co;2 1 0 SND00001.rqt 1 Cid");
  EXPECT_EQ(outFiles(), (std::vector<std::string>{"SND00001.rqt", "SND00001.tif"}));
  s.journal.createRecord = realCreate;

  // Mode 0, the second recipient's cover sheet cannot be drawn: Message55,
  // and the rest is sent with the document alone.
  clearQueue();
  panel->options().crossAddition = 0;
  realDraw = s.sheetKit.psfToTiff;
  drawCalls = 0;
  failDrawAt = 3;  // the first row's at the check, again for its job, then the second row's
  s.sheetKit.psfToTiff = failingDraw;
  {
    Script script;
    script.messageBox(id::Ok, l.get("Message32"));
    script.messageBox(id::Ok, l.get("Message55"));
    panel->command(pn::kCommand1 + 1);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  s.sheetKit.psfToTiff = realDraw;
  EXPECT_EQ(rows("RecId, BcId, Pages, Status"), "1 0 2 1;2 0 1 1;3 0 1 1");
  EXPECT_EQ(tiffPageLines(jobTiffName(out, 1)).size(), 2u);
  EXPECT_EQ(tiffPageLines(jobTiffName(out, 2)).size(), 1u);
  EXPECT_EQ(tiffPageLines(jobTiffName(out, 3)).size(), 1u);
  EXPECT_TRUE(panel->recipients().rows().empty());

  // Every row was queued: the pages went with them, and the panel holds none.
  EXPECT_FALSE(fs::exists(s.settings.documentTiff()));
  EXPECT_FALSE(panel->document().present);

  // A row that is never released holds no record number: it is marked
  // deleted with its files.
  clearQueue();
  writeDocument(1);
  panel->options().crossAddition = 0;
  panel->recipients().rows().clear();
  addRecipients(1);
  realWaitReady = s.journal.waitReady;
  s.journal.waitReady = neverReady;
  {
    Script script;
    script.messageBox(id::Ok, l.get("Message32"));
    script.messageBox(id::Ok, l.get("Message18"));
    pauses.clear();
    panel->command(pn::kCommand1 + 1);
    EXPECT_EQ(script.unanswered(), 0u);
    EXPECT_EQ(pauses, (std::vector<int>{100, 100}));
  }
  s.journal.waitReady = realWaitReady;
  EXPECT_EQ(rows("RecId, Status, DelFlag"), "1 3 1");
  EXPECT_TRUE(outFiles().empty());
  expectEndedCleanly();
}

// The recipients the send note holds when a row is entered: those not yet
// entered, as the boxes name them, with their dial strings, the one being
// entered marked "*"; the note's row entered last must be the last row
// the journal gave.
std::string notePath;
std::vector<std::string> notesAtCreate;
int32_t lastCreated = 0;
int32_t noteTakingCreate(const char* folder, const char* record, const int32_t* bc) {
  std::istringstream lines(testkit::readFile(notePath));
  std::string line, text;
  std::getline(lines, line);  // the writer
  int32_t lastRow = -1;
  size_t next = 0;
  lines >> lastRow >> next;
  std::getline(lines, line);
  EXPECT_EQ(lastRow, lastCreated);
  for (size_t at = 0; std::getline(lines, line); ++at) text += (at == next ? "*" : "") + line + ";";
  notesAtCreate.push_back(text);
  const int32_t row = failingCreate(folder, record, bc);
  if (row > 0) lastCreated = row;
  return row;
}

// While a send runs, its note names every recipient not yet entered (a
// refused one stays in it); when the send ends, whole or not, the note goes.
TEST_F(SendTest, TheSendNoteHoldsTheRecipientsNotYetEntered) {
  openSendPanel();
  writeDocument(1);
  const Labels& l = s.labels;
  notePath = s.sendNote().path();
  realCreate = s.journal.createRecord;
  s.journal.createRecord = noteTakingCreate;
  struct Case {
    int mode, failFrom, failTo;
    std::vector<std::string> notes;  // at each entry's try
    std::string box;                 // the summary, "" when all were queued
  } const cases[] = {
      {0, 0, 0, {"*Ann\t0111;B Co\t0222;Cid\t0333;", "*B Co\t0222;Cid\t0333;", "*Cid\t0333;"}, ""},
      {1, 0, 0, {"*Ann\t0111;B Co\t0222;Cid\t0333;", "*B Co\t0222;Cid\t0333;", "*Cid\t0333;"}, ""},
      // The second row refused three times stays in the note, and the
      // third is marked as the one being entered.
      {0, 2, 4,
       {"*Ann\t0111;B Co\t0222;Cid\t0333;", "*B Co\t0222;Cid\t0333;", "*B Co\t0222;Cid\t0333;",
        "*B Co\t0222;Cid\t0333;", "B Co\t0222;*Cid\t0333;"},
       l.get("Message61") + "\n" + l.get("Message78") + "\nAnn\nCid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode * 10 + c.failFrom);
    clearQueue();
    writeDocument(1);
    panel->options().crossAddition = c.mode;
    panel->recipients().rows().clear();
    addRecipients(3);
    notesAtCreate.clear();
    lastCreated = 0;
    createCalls = 0;
    failCreateFrom = c.failFrom;
    failCreateTo = c.failTo;
    Script script;
    script.messageBox(id::Ok, l.get("Message32"));
    if (!c.box.empty()) script.messageBox(id::Ok, c.box);
    panel->command(pn::kCommand1 + 1);
    EXPECT_EQ(script.unanswered(), 0u);
    EXPECT_EQ(notesAtCreate, c.notes);
    expectEndedCleanly();
  }
  s.journal.createRecord = realCreate;
  failCreateFrom = failCreateTo = 0;
}

// A program folder shared by two computers: this computer's send leaves
// alone the note another computer's killed send left, so that its next
// start can still name those recipients.
TEST_F(SendTest, AnotherComputersSendNoteOutlivesThisComputersSend) {
  openSendPanel();
  writeDocument(1);
  const char* given = ::getenv("NORVALENT_COMPUTER_NAME");
  const std::string own = given ? given : "";
  ::setenv("NORVALENT_COMPUTER_NAME", "OTHER/PC", 1);
  const SendNote other = s.sendNote();
  const bool written = other.write({{{"Eve Left", "0555"}}});
  if (given)
    ::setenv("NORVALENT_COMPUTER_NAME", own.c_str(), 1);
  else
    ::unsetenv("NORVALENT_COMPUTER_NAME");
  ASSERT_TRUE(written);
  EXPECT_EQ(plat::path::fileNameOf(other.path()), "SendNote-OTHER_PC.txt");
  const std::string left = testkit::readFile(other.path());
  addRecipients(3);
  Script script;
  script.messageBox(id::Ok, s.labels.get("Message32"));
  panel->command(pn::kCommand1 + 1);
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_EQ(rows("COUNT(*)"), "3");
  EXPECT_TRUE(fs::exists(other.path()));
  EXPECT_EQ(testkit::readFile(other.path()), left);
  expectEndedCleanly();
  other.remove();
}

decltype(&ImgFineToStd) realConvert = nullptr;
int convertCalls = 0, failConvertAt = 0;
int32_t failingConvert(const char* from, const char* to, int32_t code) {
  if (++convertCalls == failConvertAt) return IMG_ERR_COMMENT;  // no write failure: Message17
  return realConvert(from, to, code);
}

// Mode 0: a later recipient's cover sheet that cannot be drawn or converted
// stops the send after its own box, and the box that follows names the
// recipients whose faxes went already, so that a second send does not fax
// them again; the row being made is taken back.
TEST_F(SendTest, ACoverSheetFailingPartWayNamesTheRecipientsAlreadyQueued) {
  openSendPanel();
  const Labels& l = s.labels;
  realDraw = s.sheetKit.psfToTiff;
  realConvert = s.sheetKit.fineToStd;
  struct Case {
    const char* what;
    int drawFailsAt, convertFailsAt;  // the calls that fail (0 none)
    const char* box;
    std::string queued, rows;
  };
  const Case cases[] = {
      // Draws: the check, row 1 again, row 2, row 3 (after row 2's pages).
      {"the third sheet's comment does not fit", 4, 0, "Message72", "\nAnn", "1 Ann 1 0;2 B Co 3 1"},
      // Conversions: the document, row 1's sheet, row 2's sheet.
      {"the second sheet cannot be converted", 0, 3, "Message17", "\nAnn", "1 Ann 1 0;2 B Co 3 1"},
      // Nothing went: the failure's own box is all.
      {"the second sheet's comment does not fit", 3, 0, "Message72", "", "1 Ann 3 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearQueue();
    writeDocument(1);
    panel->options().crossAddition = 0;
    panel->recipients().rows().clear();
    addRecipients(3);
    drawCalls = convertCalls = 0;
    failDrawAt = c.drawFailsAt;
    failDrawWith = IMG_ERR_COMMENT;  // the comment does not fit: Message72
    failConvertAt = c.convertFailsAt;
    s.sheetKit.psfToTiff = failingDraw;
    s.sheetKit.fineToStd = failingConvert;
    Script script;
    script.messageBox(id::Ok, l.get("Message32"));
    script.messageBox(id::Ok, l.get(c.box));
    if (!c.queued.empty()) script.messageBox(id::Ok, l.get("Message61") + "\n" + l.get("Message78") + c.queued);
    panel->command(pn::kCommand1 + 1);
    s.sheetKit.psfToTiff = realDraw;
    s.sheetKit.fineToStd = realConvert;
    failDrawWith = IMG_ERR_WRITE;
    EXPECT_EQ(script.unanswered(), 0u);
    EXPECT_EQ(script.asked().size(), c.queued.empty() ? 2u : 3u);
    EXPECT_EQ(rows("RecId, CSName, Status, DelFlag"), c.rows);
    EXPECT_EQ(panel->recipients().rows().size(), 3u);
    expectEndedCleanly();
  }
}

// The disk measured full once an entry has failed (as the room ran out
// during the send, after the check before it).
decltype(&GetSystemFreeSpace) realFreeSpace = nullptr;
int32_t fillingDisk(const char* folder, int32_t* limit, int32_t* unit) {
  return createCalls >= failCreateFrom ? -1 : realFreeSpace(folder, limit, unit);
}

// The cover sheet's fitting cannot be written (a full disk): a fitted sheet
// left by an earlier send whose sender was killed is not sent in its place.
TEST_F(SendTest, ACoverSheetThatCannotBeFittedIsNotReplacedByAnOldOne) {
  openSendPanel();
  writeDocument(1);
  addRecipients(1);
  setConversionTempNames(s.settings);
  fs::create_directories(s.settings.commonFolder);
  testing::writeBilevelTiff(s.settings.crossResizeTif, 1728, 500, 200, 200);
  fs::create_directories(s.settings.crossResizeTif + ".part");
  Script script;
  script.messageBox(id::Ok, s.labels.get("Message32"));
  script.messageBox(id::Ok, s.labels.get("Message82"));
  panel->command(pn::kCommand1 + 1);
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_EQ(script.asked().size(), 2u);
  EXPECT_EQ(rows("Status, DelFlag"), "3 1");  // entered, then taken back: never released
  EXPECT_EQ(panel->recipients().rows().size(), 1u);
  fs::remove_all(s.settings.crossResizeTif + ".part");
  expectEndedCleanly();
}

TEST_F(SendTest, ASendStoppedByAFullDiskSaysSo) {
  openSendPanel();
  const Labels& l = s.labels;
  realCreate = s.journal.createRecord;
  s.journal.createRecord = failingCreate;
  realFreeSpace = s.sheetKit.systemFreeSpace;
  struct Case {
    const char* what;
    int failFrom;
    std::string box;
  };
  const Case cases[] = {
      {"after the first row", 2, l.get("Message61") + "\n" + l.get("Message63") + "\n" + l.get("Message78") + "\nAnn"},
      {"at the first row", 1, l.get("Message18") + "\n" + l.get("Message63")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearQueue();
    writeDocument(1);
    panel->recipients().rows().clear();
    addRecipients(3);
    createCalls = 0;
    failCreateFrom = c.failFrom;
    failCreateTo = 99;
    s.sheetKit.systemFreeSpace = fillingDisk;
    Script script;
    script.messageBox(id::Ok, l.get("Message32"));
    script.messageBox(id::Ok, c.box);
    panel->command(pn::kCommand1 + 1);
    EXPECT_EQ(script.unanswered(), 0u);
    EXPECT_EQ(script.asked().size(), 2u);
    expectEndedCleanly();
  }
  s.sheetKit.systemFreeSpace = realFreeSpace;
  s.journal.createRecord = realCreate;
}

TEST_F(SendTest, ARecipientWithoutANumberIsShownInALongList) {
  openSendPanel();
  writeDocument(1);
  // A group of many members, the last without a fax number (a group adds
  // its members unchecked).
  TwinRows& list = panel->recipients().rows();
  for (int i = 0; i < 80; ++i) {
    const std::string number = i == 79 ? std::string() : "0300" + std::to_string(1000 + i);
    list.append({"Member", number, ""}, std::vector<std::string>(kHiddenRecipientColumns));
  }
  panel->refreshLists();
  QTreeWidget* view = panel->controls().recipientView->view();
  ASSERT_GT(view->topLevelItemCount(), 0);
  // Sent from the subject box: the focus that comes back there after the
  // box would clear the recipient list's selection, and the row with it.
  panel->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
  panel->controls().text2->setFocus(Qt::OtherFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), panel->controls().text2);
  {
    Script script;
    script.messageBox(id::Ok, s.labels.get("Message32"));
    script.messageBox(id::Ok, s.labels.get("Message2"));
    panel->command(pn::kCommand1 + 1);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  EXPECT_EQ(rows(), "");
  QTreeWidgetItem* last = view->topLevelItem(79);
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(last->isSelected());
  EXPECT_TRUE(view->viewport()->rect().intersects(view->visualItemRect(last)));
  EXPECT_EQ(QApplication::focusWidget(), view);
  expectEndedCleanly();
}

TEST_F(SendTest, ALockHeldElsewhereEndsTheSendAndSaysSo) {
  openSendPanel();
  writeDocument(1);
  addRecipients(1);
  s.settings.tiffTimeout = 300;
  testkit::ToolProcess holder;
  ASSERT_TRUE(holder.start({testing::helperPath("dispatcher_lock_holder"), s.settings.objectName}));
  ASSERT_EQ(holder.readLine(10s), "held");
  Script script;
  script.messageBox(id::Ok, s.labels.get("Message77"));
  const auto before = std::chrono::steady_clock::now();
  panel->command(pn::kCommand1 + 1);
  EXPECT_GE(std::chrono::steady_clock::now() - before, 300ms);
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(rows(), "");
  EXPECT_TRUE(panel->isEnabled());
  holder.closeInput();
  EXPECT_EQ(holder.wait(10s), 0);
}

// The whole road: the send command starts the port controller itself,
// which sends the rows to the simulated device behind the port server.
class SendThroughPorterTest : public SendTest {
 protected:
  void SetUp() override {
    SendTest::SetUp();
    devsim::ChainOptions options;
    options.numbers["Command Timer"] = 2;
    ASSERT_TRUE(chain.start(root(), options)) << chain.error();
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::open(plat::registry::Hive::LocalMachine, chain.installed.mfpSubkey, key),
              plat::registry::Result::Ok);
    key.setDword("Output Timer", 1);
    key.setDword("End Timer", 1);
  }
  void TearDown() override {
    // The port controller the send started ends by its own command line.
    plat::process::StartOptions o;
    o.currentFolder = chain.installed.folder;
    plat::process::Process remove;
    if (plat::process::Process::start({plat::path::join(chain.installed.folder, "Porter"), "-remove"}, o, remove) ==
        plat::ipc::Result::Ok)
      remove.wait(20000);
    chain.stop();
    SendTest::TearDown();
  }
  void openChainPanel() {
    openSendPanel();
    s.settings.outDataPath = chain.installed.outFolder + "/";
    s.settings.directoryPath = chain.installed.folder;
    s.settings.connectedForm = "Local";
    s.settings.portctrlSendStart = 0;
    out = s.settings.outFolder();
  }
  bool rowsBecome(const std::string& columns, const std::string& want) {
    return testkit::waitUntil([&] { return rows(columns) == want; }, 90s, 100ms);
  }
  devsim::DeviceChain chain;
};

TEST_F(SendThroughPorterTest, PerRecipientJobsAndABroadcastReachTheDevice) {
  openChainPanel();
  writeDocument(2);
  panel->options().crossAddition = 0;
  addRecipients(3);
  {
    Script script;
    script.messageBox(id::Ok, s.labels.get("Message32"));
    panel->command(pn::kCommand1 + 1);
    EXPECT_EQ(script.unanswered(), 0u);
  }
  EXPECT_TRUE(rowsBecome("Status, ErrCode, CSPages", "16 0 3;16 0 3;16 0 3")) << rows("Status, ErrCode, CSPages")
                                                                              << chain.log();
  // Each job began with its own cover sheet; the device took every page.
  std::vector<uint8_t> first[3];
  for (int i = 0; i < 3; ++i) first[i] = firstPage(jobTiffName(out, i + 1));
  EXPECT_NE(first[0], first[1]);
  EXPECT_NE(first[1], first[2]);
  chain.fax->with([](devsim::FaxState& st) {
    EXPECT_EQ(st.sends.size(), 3u);
    for (const auto& [frn, document] : st.files) EXPECT_EQ(document.pages.size(), 3u) << frn;
    st.sends.clear();
  });

  // Mode 1 to two recipients: one page file for both rows.
  panel->options().crossAddition = 1;
  addRecipients(2);
  {
    Script script;
    script.messageBox(id::Ok, s.labels.get("Message32"));
    panel->command(pn::kCommand1 + 1);
  }
  EXPECT_TRUE(rowsBecome("BcId, Status, ErrCode", "0 16 0;0 16 0;0 16 0;4 16 0;4 16 0")) << rows("BcId, Status, ErrCode");
  EXPECT_EQ(outFiles().size(), 8u);  // three jobs of their own and the broadcast's one
  chain.fax->with([](devsim::FaxState& st) { EXPECT_EQ(st.sends.size(), 2u); });
}

// The number the device was told to dial for each transmission, as the
// text that stands in its MemorySend request.
bool deviceWasToldToDial(const devsim::FaxState& st, const std::string& number) {
  for (const devsim::SendRequest& r : st.sends)
    if (std::string(r.params.begin(), r.params.end()).find(number) != std::string::npos) return true;
  return false;
}

TEST_F(SendThroughPorterTest, HabitatsDiallingRulesReachTheNumberTheDeviceDials) {
  // A phone-book entry on an outside line (line kind 1).
  sql("INSERT INTO datPhonebook (foldaid, tourokuid, companyname, name, gaisenfax, faxcheck) VALUES "
      "(102, 1, 'Zeta', 'Abe', '0301', 1)");
  openChainPanel();
  writeDocument(1);
  // Habitat's OK writes the local outside-line prefix.
  habitat::DialSettings dial;
  dial.local = "9";
  EXPECT_TRUE(habitat::writeDialSettings(habitat::programFor(s.settings.programFolder), dial, 1).empty());
  plat::ui::script::ControlDriver(panel.get(), pn::kTabStrip1).clickItem(1);
  plat::ui::script::ControlDriver(panel.get(), pn::kListView2).clickItem(0);
  QTest::mouseClick(panel->findChild<QPushButton*>(QString::number(pn::kCommand2)), Qt::LeftButton);
  ASSERT_EQ(panel->recipients().rows().size(), 1u);
  {
    Script script;
    script.messageBox(id::Ok, s.labels.get("Message32"));
    panel->command(pn::kCommand1 + 1);
  }
  EXPECT_TRUE(rowsBecome("Status, ErrCode, CSNumber", "16 0 90301")) << rows("Status, ErrCode, CSNumber") << chain.log();
  chain.fax->with([](devsim::FaxState& st) { EXPECT_TRUE(deviceWasToldToDial(st, "90301")); });
}

TEST_F(SendThroughPorterTest, EachFaxGoesOnceAfterTheStartUpFetchedTheDevicesLists) {
  // The start-up's fetch opens two direct channels before the first send.
  devsim::AddressLists lists;
  lists.abbreviated = {{"06-1234", "OSAKA"}};
  devsim::ServeAddressLists(*chain.fax, lists);
  openChainPanel();
  {
    // No port controller has had the capability table written yet.
    Script script;
    script.messageBox(id::Ok, s.labels.get("Message25"));
    ASSERT_TRUE(s.fetchDevicePhoneBook([](int32_t) {}));
  }
  chain.fax->with([](devsim::FaxState& st) { ASSERT_EQ(st.channels.size(), 2u); });
  writeDocument(2);
  addRecipients(2);
  {
    Script script;
    script.messageBox(id::Ok, s.labels.get("Message32"));
    panel->command(pn::kCommand1 + 1);
  }
  EXPECT_TRUE(rowsBecome("Status, ErrCode, CSPages, CSRetry", "16 0 3 0;16 0 3 0"))
      << rows("Status, ErrCode, CSPages, CSRetry") << chain.log();
  // Each went once, and the journal says so.
  chain.fax->with([](devsim::FaxState& st) { EXPECT_EQ(st.sends.size(), 2u); });
}

}  // namespace
}  // namespace dispatcher
