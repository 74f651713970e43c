// The source manager loaded by name, as applications load it, over the fake
// data sources.
#include <gtest/gtest.h>
#include <plat/library.h>
#include <plat/message.h>
#include <plat/registry.h>
#include <plat/twain.h>
#include <plat/ui/script.h>
#include <testkit/fixture.h>
#include <testkit/qt_app.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <string>

#include <testkit/twain_fake_source.h>
#include "manager.h"
#include "source_files.h"

namespace {

namespace msg = plat::message;

// Loads the manager and prepares one application identity over a real window, with both fake
// sources on offer. The manager's state lives in its library and can outlast a test, so each test
// starts closed and TearDown brings it back there. `sourceA_` and `sourceB_` with an Id other than
// 0 stand for open sources.
class SourceManager : public testkit::SuiteRootTest {
 protected:
  // The base set-up comes first, since the scripts are written below the suite root. A bare
  // identity line is the default for a test; one that needs more writes its own script before the
  // source is opened.
  void SetUp() override {
    SuiteRootTest::SetUp();
    dsm_ = plat::Library::load(kDsmLibraryName);
    ASSERT_TRUE(dsm_.loaded()) << dsm_.error();
    entry_ = dsm_.function<DSMENTRYPROC>(kDsmEntryName);
    ASSERT_TRUE(entry_);
    ASSERT_EQ(msg::Window::create("TwainTestOwner", "", msg::defWindowProc, window_), msg::Result::Ok);
    hwnd_ = window_.handle();
    app_ = TW_IDENTITY{};
    std::snprintf(app_.ProductName, sizeof app_.ProductName, "%s", "Manager Test");
    app_.ProtocolMajor = 1;
    app_.ProtocolMinor = 6;
    app_.SupportedGroups = DG_CONTROL | DG_IMAGE;
    pointAtFakes();
    ASSERT_TRUE(fakesource::writeScript("FakeSourceA", "identity Fake A\n"));
    ASSERT_TRUE(fakesource::writeScript("FakeSourceB", "identity Fake B\n"));
  }
  void TearDown() override {
    // Leave the manager closed for the next test.
    for (TW_IDENTITY* s : {&sourceA_, &sourceB_}) {
      // Sources go before the manager, which refuses MSG_CLOSEDSM while one is open. The results
      // are not checked, because a test may have closed everything itself.
      if (s->Id) call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, s);
    }
    call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &hwnd_);
    window_.destroy();
    SuiteRootTest::TearDown();
  }

  static void pointAtFakes() {
    plat::registry::Key key;
    ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine, plat::twain::kSettingsKey, key),
              plat::registry::Result::Ok);
    ASSERT_EQ(key.setString("Source Folders", fakesource::sourcesFolder()), plat::registry::Result::Ok);
  }

  // The application is the origin. A null `dest` addresses the manager itself, an open source's
  // identity that source.
  TW_UINT16 call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 m, void* data) {
    return entry_(&app_, dest, dg, dat, m, data);
  }
  // Asking also resets the condition, so it can be called once per failure; a second call gives
  // TWCC_SUCCESS.
  TW_UINT16 managerCondition() {
    TW_STATUS st{};
    EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &st), TWRC_SUCCESS);
    return st.ConditionCode;
  }
  void openManager() { ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &hwnd_), TWRC_SUCCESS); }

  // The length is bounded by the 34 bytes of the field, which may lack a terminator when full.
  static std::string name(const TW_IDENTITY& id) { return std::string(id.ProductName, strnlen(id.ProductName, 34)); }

  plat::Library dsm_;
  DSMENTRYPROC entry_ = nullptr;
  msg::Window window_;
  msg::HWND hwnd_ = 0;
  TW_IDENTITY app_{};
  TW_IDENTITY sourceA_{};
  TW_IDENTITY sourceB_{};
};

// Walks one session from closed to closed, trying at each stage triplets that the stage forbids.
// Where the reason matters, the condition is read right after the failure, before another triplet
// can change it.
TEST_F(SourceManager, StateRulesOfTheManagersOwnTriplets) {
  TW_IDENTITY id{};
  // Nothing but MSG_OPENDSM before the manager is open.
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_FAILURE);
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &hwnd_), TWRC_FAILURE);
  // The owner must be a window.
  msg::HWND none = 0;
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &none), TWRC_FAILURE);
  openManager();
  EXPECT_NE(TW_UINT32(app_.Id), 0u);
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &hwnd_), TWRC_FAILURE);
  EXPECT_EQ(managerCondition(), TWCC_SEQERROR);
  EXPECT_EQ(managerCondition(), TWCC_SUCCESS);  // read once, then cleared

  // The identity names no product, so the manager opens the default source, the first listed while
  // none is stored.
  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &sourceA_), TWRC_SUCCESS);
  // One connection to a source per application.
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &sourceB_), TWRC_FAILURE);
  EXPECT_EQ(managerCondition(), TWCC_SEQERROR);
  // Not closed while a source is open.
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &hwnd_), TWRC_FAILURE);
  EXPECT_EQ(managerCondition(), TWCC_SEQERROR);
  // A triplet to a source that is not open.
  TW_IDENTITY stranger{};
  stranger.Id = 9999;
  TW_STATUS st{};
  EXPECT_EQ(call(&stranger, DG_CONTROL, DAT_STATUS, MSG_GET, &st), TWRC_FAILURE);
  EXPECT_EQ(managerCondition(), TWCC_BADDEST);
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &sourceA_), TWRC_SUCCESS);
  // Clears the Id, or TearDown would close the source a second time.
  sourceA_ = TW_IDENTITY{};
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &hwnd_), TWRC_SUCCESS);
}

// The source refuses with code 4, which is TWCC_MAXCONNECTIONS, and is not kept open, so its
// reason has to be fetched from the manager. That MSG_CLOSEDSM then succeeds shows that no
// half-open source stays in the session.
TEST_F(SourceManager, AFailedSourceOpenKeepsTheSourcesReason) {
  openManager();
  ASSERT_TRUE(fakesource::writeScript("FakeSourceA", "identity Fake A\nopen fail 4\n"));
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &sourceA_), TWRC_FAILURE);
  EXPECT_EQ(TW_UINT32(sourceA_.Id), 0u);
  EXPECT_EQ(managerCondition(), TWCC_MAXCONNECTIONS);  // the source's own reason
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &hwnd_), TWRC_SUCCESS);
}

// Covers the list, the default and the selection in one session, as each step builds on the one
// before: the choice made in the dialog is stored and then decides which source opens.
TEST_F(SourceManager, ListsTheSourcesOfItsFoldersAndKeepsTheDefault) {
  openManager();
  TW_IDENTITY id{};
  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_SUCCESS);
  EXPECT_EQ(name(id), "Fake A");
  EXPECT_EQ(TW_UINT32(id.Id), 0u);
  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id), TWRC_SUCCESS);
  EXPECT_EQ(name(id), "Fake B");
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id), TWRC_ENDOFLIST);

  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &id), TWRC_SUCCESS);
  EXPECT_EQ(name(id), "Fake A");  // none chosen yet: the first

  plat::ui::script::Script script;
  // Two answers queued in order: the first selection picks Fake B, the second cancels.
  script.listItem("Fake B").listItem(std::nullopt);
  TW_IDENTITY chosen{};
  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen), TWRC_SUCCESS);
  EXPECT_EQ(name(chosen), "Fake B");
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &id), TWRC_CANCEL);
  auto asked = script.asked();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].kind, plat::ui::script::Kind::List);
  EXPECT_EQ(asked[0].caption, "Select Source");
  EXPECT_EQ(asked[0].text, "Fake A\nFake B");

  // The choice is the default now, also for the open of an unnamed source.
  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &id), TWRC_SUCCESS);
  EXPECT_EQ(name(id), "Fake B");
  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &sourceB_), TWRC_SUCCESS);
  EXPECT_EQ(name(sourceB_), "Fake B");
  EXPECT_NE(TW_UINT32(sourceB_.Id), 0u);
  // One open in B's record and none in A's prove which library got the triplet, beyond the name
  // returned.
  EXPECT_EQ(fakesource::recordOf("FakeSourceB", "IDENTITY OPENDS").size(), 1u);
  EXPECT_TRUE(fakesource::recordOf("FakeSourceA", "IDENTITY OPENDS").empty());
}

TEST_F(SourceManager, WithoutSourcesNothingIsListed) {
  // The manager's own folder (the program folder) holds no source: its
  // libraries are told apart without being loaded.
  plat::registry::deleteTree(plat::registry::Hive::LocalMachine, plat::twain::kSettingsKey);
  // With the key that SetUp wrote gone, the folder search falls back to the manager's own folder.
  openManager();
  TW_IDENTITY id{};
  // An empty list ends at once and is no failure; asking for the default or opening one is, with
  // TWCC_NODS.
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_ENDOFLIST);
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &id), TWRC_FAILURE);
  EXPECT_EQ(managerCondition(), TWCC_NODS);
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &id), TWRC_FAILURE);
  EXPECT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &sourceA_), TWRC_FAILURE);
  EXPECT_EQ(managerCondition(), TWCC_NODS);
}

// Follows a triplet out to the source and a notice back. MSG_ENABLEDS makes the source call the
// manager from within, the manager posts a message to the owner window, and MSG_PROCESSEVENT turns
// that message back into the notice.
TEST_F(SourceManager, PassesTripletsToTheOpenSourceAndNoticesBackThroughTheWindow) {
  ASSERT_TRUE(fakesource::writeScript("FakeSourceA",
                                      "identity Fake A\ncap 0x0101 onevalue uint16 2\n"
                                      "notice enable xferready\n"));
  openManager();
  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &sourceA_), TWRC_SUCCESS);
  TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_DONTCARE16, nullptr};
  ASSERT_EQ(call(&sourceA_, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_SUCCESS);
  ASSERT_EQ(cap.ConType, TWON_ONEVALUE);
  TW_UINT32 item = static_cast<TW_ONEVALUE*>(twGlobalLock(cap.hContainer))->Item;
  EXPECT_EQ(item, 2u);
  twGlobalFree(cap.hContainer);

  TW_USERINTERFACE ui{1, 1, twWindowHandle(hwnd_)};
  ASSERT_EQ(call(&sourceA_, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
  // The 0 is the manager's TWRC_SUCCESS, recorded before MSG_ENABLEDS returned.
  EXPECT_EQ(fakesource::recordOf("FakeSourceA", "NOTICE"), std::vector<std::string>{"NOTICE XFERREADY 0"});

  // The notice waits in the owner's queue; offered back it is the source's event.
  msg::Msg m;
  ASSERT_TRUE(msg::peekMessage(m, msg::Peek::Remove, hwnd_));
  EXPECT_EQ(m.hwnd, hwnd_);
  TW_EVENT event{&m, MSG_NULL};
  EXPECT_EQ(call(&sourceA_, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_DSEVENT);
  EXPECT_EQ(TW_UINT16(event.TWMessage), MSG_XFERREADY);
  // Any other message goes to the source, which does not know it.
  msg::Msg other;
  other.hwnd = hwnd_;
  other.message = msg::WM_USER + 5;
  TW_EVENT plain{&other, MSG_NULL};
  EXPECT_EQ(call(&sourceA_, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &plain), TWRC_NOTDSEVENT);

  // A notice from a source that is not open, or for an application that is not there, is refused.
  TW_IDENTITY stranger{};
  stranger.Id = 4242;
  EXPECT_EQ(entry_(&stranger, &app_, DG_CONTROL, DAT_NULL, MSG_XFERREADY, nullptr), TWRC_FAILURE);
  TW_IDENTITY noApp{};
  EXPECT_EQ(entry_(&sourceA_, &noApp, DG_CONTROL, DAT_NULL, MSG_CLOSEDSREQ, nullptr), TWRC_FAILURE);
  EXPECT_FALSE(msg::peekMessage(m, msg::Peek::Remove, hwnd_));

  // Brings the source back to state 4, the only state in which it accepts the MSG_CLOSEDS of
  // TearDown.
  TW_USERINTERFACE off{255, 0, nullptr};
  EXPECT_EQ(call(&sourceA_, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
}

}  // namespace

namespace {

// Without a scripted answer the list is really shown; the user picks the
// second source with the mouse and confirms with Enter.
TEST_F(SourceManager, SelectSourceShowsTheListOfSources) {
  testkit::qtApp();
  openManager();
  plat::ui::script::Script script;
  script.show();
  bool driven = false;
  QTimer poll;
  poll.setInterval(10);
  // MSG_USERSELECT blocks in the modal dialog, so the test acts from a timer that fires in the
  // dialog's own event loop. Early ticks may find no dialog yet and simply wait for the next;
  // `driven` keeps later ticks from clicking again.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    auto* list = dialog ? dialog->findChild<QListWidget*>("items") : nullptr;
    if (!list || driven) return;
    driven = true;
    EXPECT_EQ(dialog->windowTitle(), "Select Source");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentRow(), 0);  // the default source
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QTest::keyClick(dialog, Qt::Key_Return);
  });
  // Started before the blocking call, or nobody would answer the dialog.
  poll.start();
  TW_IDENTITY chosen{};
  ASSERT_EQ(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen), TWRC_SUCCESS);
  poll.stop();
  EXPECT_TRUE(driven);
  EXPECT_EQ(name(chosen), "Fake B");
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].answer, "Fake B");
}

}  // namespace
