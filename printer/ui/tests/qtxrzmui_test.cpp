// The plug-in's entries and the host protocol: pages handed over, the
// Japanese layouts, names, ConvertDevmodeOut's byte rules and the debug log.
#include <plat/registry.h>
#include <plat/ui/help.h>

#include <QDialog>
#include <QTimer>

#include <sys/stat.h>

#include "mui_fixture.h"

namespace {

using muitest::MuiTest;

TEST(ConvertDevmodeOut, ByteRules) {
  rqtn::RQTN_DevMode src{};
  // The public and private sizes add up to the 420 bytes that the first check compares in full.
  src.dm.dmSize = 220;
  src.dm.dmDriverExtra = 200;
  src.dm.dmSpecVersion = rqtn::kSpecVersion;
  src.dm.dmDriverVersion = rqtn::kDriverVersion;
  src.dm.dmCopies = 7;
  src.priv.signature = rqtn::kPrivSignature;
  src.priv.zoom = 150;

  // No input: all 420 bytes.
  rqtn::RQTN_DevMode out;
  // The filler makes any byte that ConvertDevmodeOut fails to write show up in the comparison.
  std::memset(&out, 0xEE, sizeof out);
  EXPECT_EQ(ConvertDevmodeOut(&src, nullptr, &out), 1u);
  EXPECT_EQ(std::memcmp(&out, &src, sizeof out), 0);

  // The output must take the shape of the caller's input: its sizes decide how many public and
  // private bytes are written, while the settings come from src.
  struct Case {
    uint16_t inSize, inExtra;
    size_t publicBytes, privateBytes;
    uint16_t spec;
  } cases[] = {
      {156, 0, 156, 0, 0x0320},    // older public part, no private part
      {220, 200, 220, 200, 0x0401},
      {220, 100, 220, 100, 0x0401},  // a shorter private part
  };
  for (const Case& c : cases) {
    // 600 bytes is more than the largest case needs (420), so the byte just past the written part
    // exists and can be checked for the 0xEE filler.
    std::vector<uint8_t> in(c.inSize + c.inExtra, 0), outBuf(600, 0xEE);
    auto* inDm = reinterpret_cast<rqtn::DevModeW*>(in.data());
    inDm->dmSize = c.inSize;
    inDm->dmDriverExtra = c.inExtra;
    inDm->dmSpecVersion = c.spec;
    inDm->dmDriverVersion = 0x0100;
    EXPECT_EQ(ConvertDevmodeOut(&src, in.data(), outBuf.data()), 1u) << c.inSize;
    auto* o = reinterpret_cast<rqtn::DevModeW*>(outBuf.data());
    EXPECT_EQ(o->dmSize, c.inSize);
    EXPECT_EQ(o->dmDriverExtra, c.inExtra);
    // The input was zeroed, so 7 can only have come from src.
    EXPECT_EQ(o->dmCopies, 7);
    // The version is worked out from the input's size and version, not copied from src.
    EXPECT_EQ(o->dmSpecVersion, rqtn::specVersionOf(c.inSize, c.spec));
    // Public bytes up to the smaller size, then exactly the private bytes.
    EXPECT_EQ(outBuf[c.publicBytes + c.privateBytes], 0xEE);
    if (c.privateBytes) {
      // The private part starts right after the input's own dmSize, so a caller with a shorter
      // private part gets the leading bytes of src.priv: 100 of 200 in the last case.
      EXPECT_EQ(std::memcmp(outBuf.data() + c.inSize, &src.priv, c.privateBytes), 0);
    }
  }
  // A DEVMODE whose spec version cannot be told fails.
  std::vector<uint8_t> bad(420, 0), outBuf(420, 0);
  // Size 100 together with version 0 matches no known layout, and the call returns 0.
  reinterpret_cast<rqtn::DevModeW*>(bad.data())->dmSize = 100;
  reinterpret_cast<rqtn::DevModeW*>(bad.data())->dmSpecVersion = 0;
  EXPECT_EQ(ConvertDevmodeOut(&src, bad.data(), outBuf.data()), 0u);
}

TEST_F(MuiTest, DocumentSheetGetsThreePagesAndPrinterSheetOne) {
  struct Case {
    const char* country;
    bool device;
    std::vector<std::string> resources;
  } cases[] = {
      {"1", false, {"1028", "1030", "1031"}},
      {"49", false, {"1028", "1030", "1031"}},
      {"81", false, {"1024", "1025", "1026"}},
      {"44", true, {"1029"}},
      {"81", true, {"1027"}},
  };
  for (const Case& c : cases) {
    // Written before open(), since the layout is chosen when the pages are created. Only 81
    // selects the Japanese pages; 1, 49 and 44 get the common ones.
    ASSERT_TRUE(plat::profile::writeString("intl", "iCountry", c.country, "win.ini"));
    ASSERT_EQ(open(c.device), 1u);
    // An ASSERT because the loop below uses the page number as an index into the expected
    // resources.
    ASSERT_EQ(sheet_->pageCount(), int(c.resources.size()));
    for (int i = 0; i < sheet_->pageCount(); ++i)
      EXPECT_EQ(sheet_->page(i)->objectName().toStdString(), c.resources[size_t(i)]) << c.country;
    sheet_.reset();  // releases the pages and the shared block
  }
  // The UI texts follow the country too.
  setDriverFile("NVMF4000.INI",
                "[LangID]\n1=DialogStringENGLISH\n81=DialogStringJAPANESE\n"
                "[DialogStringENGLISH]\n1124=Paper &Size\n[DialogStringJAPANESE]\n1124=JP Paper\n");
  ASSERT_TRUE(plat::profile::writeString("intl", "iCountry", "81", "win.ini"));
  open();
  page(0);
  EXPECT_EQ(ctl<QLabel>(0, 1124)->text(), "JP Paper");
  EXPECT_EQ(ctl<QLabel>(0, 1129)->text(), "");  // missing text: empty caption
}

TEST_F(MuiTest, MissingHostCallbackRefusesTheSheet) {
  // With the callback gone the entry has nothing to hand its pages to: it shows one message box
  // and returns 0.
  ui_->pfnComPropSheet = nullptr;
  plat::ui::script::Script s;
  s.messageBox(1, "PFNCOMPROPSHEET Address Zero! 0");
  sheet_ = std::make_unique<plat::ui::PropertySheet>("x");
  EXPECT_EQ(MFCPropPage(nullptr, "Mui Printer", nullptr, &out_, ui_.get(), 0), 0u);
  EXPECT_EQ(s.asked().size(), 1u);
  EXPECT_EQ(s.asked()[0].caption, "QTXRZMUI.DLL");
}

TEST_F(MuiTest, LongPrinterNameKeepsThirtyOneCharacters) {
  // The Quality page passes the wide name to the colour dialog's title.
  const std::string longName(40, 'N');
  open(false, longName.c_str());
  page(2);
  plat::ui::script::Script s;
  s.messageBox(1);
  std::filesystem::path htui = plat::path::join(plat::path::programFolder(), "htui.so");
  // Stops the test here if the colour dialog's library is absent, rather than failing later on an
  // empty title.
  ASSERT_TRUE(std::filesystem::exists(htui));
  QWidget* title = nullptr;
  QString seen;
  // Queued before the click, which returns only once the modal dialog has closed. The title is
  // copied to `seen` while the dialog still exists, and reject() then ends it.
  QTimer::singleShot(0, [&] {
    title = QApplication::activeModalWidget();
    if (title) {
      seen = title->windowTitle();
      static_cast<QDialog*>(title)->reject();
    }
  });
  ctl<QAbstractButton>(2, 1245)->click();
  EXPECT_EQ(seen.toStdString(), std::string(31, 'N'));
}

TEST_F(MuiTest, DebugLogOnlyWithTheSwitchAndNeverShowsThePin) {
  const std::string log = plat::path::join(plat::path::fromWindows("C:\\Temp"), "qtxrzmui.fle");
  // Set before open() so that the PIN is in the data throughout the run and any dump of that block
  // would reveal it. The four bytes are copied without a terminator.
  std::memcpy(ui_->printerData.pin, "4321", 4);
  open();
  sheet_.reset();
  // A full open and close without the registry value must not even create the file.
  EXPECT_FALSE(std::filesystem::exists(log));

  plat::registry::Key k;
  ASSERT_EQ(plat::registry::Key::open(plat::registry::Hive::LocalMachine,
                                      "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Mui Printer", k),
            plat::registry::Result::Ok);
  // The value is deliberately 0: it is the presence of "logdebug" that turns logging on, not its
  // number.
  ASSERT_EQ(k.setDword("logdebug", 0), plat::registry::Result::Ok);
  open();
  page(0);
  clickOk();
  // The sheet must be gone before the log is read, because the "[END ~CMainset]" entry is written
  // on destruction.
  sheet_.reset();
  // The second run shows that the log is appended to and not restarted, hence two MFCPropPage
  // starts below.
  open();
  sheet_.reset();
  const std::string text = testkit::readFile(log);
  size_t starts = 0;
  // Stepping one past each match keeps find() from returning the same position for ever.
  for (size_t at = 0; (at = text.find("[START MFCPropPage]", at)) != std::string::npos; ++at) ++starts;
  EXPECT_EQ(starts, 2u);
  EXPECT_NE(text.find("[START OnOK]"), std::string::npos);
  EXPECT_NE(text.find("[PASS ConvertDevmodeOut]"), std::string::npos);
  EXPECT_NE(text.find("[END ~CMainset]"), std::string::npos);
  EXPECT_NE(text.find("\r\n"), std::string::npos);
  // "4321" would be 34 33 32 31 in a dump.
  EXPECT_EQ(text.find("34 33 32 31"), std::string::npos);
  struct stat st;
  ASSERT_EQ(::stat(log.c_str(), &st), 0);
  // The mask drops the file type bits, leaving the permissions: read and write for the owner and
  // nothing for anybody else.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(MuiTest, HelpGoesToThePlatformWithTheControlAsContext) {
  open();
  page(0);
  QWidget* copies = ctl<QLineEdit>(0, 1130);
  // The key is sent to the page, not to this edit, so the context number 1130 has to come from the
  // control that holds the focus.
  copies->setFocus();
  QTest::keyClick(sheet_->page(0), Qt::Key_F1);
  const auto calls = plat::ui::helpCalls();
  ASSERT_FALSE(calls.empty());
  // back() is the latest request, so earlier help calls in the same process do not disturb the
  // check.
  EXPECT_EQ(calls.back().data, 1130u);
  EXPECT_EQ(plat::path::fileNameOf(calls.back().file), "QTXRZMUI.HLP");
}

}  // namespace
