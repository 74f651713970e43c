#pragma once
// The gateway manager under test: a real database server on loopback in a
// fresh suite root, the main window offscreen, message boxes answered by a
// script in order, and modal dialogs answered one after the other by the
// steps a test queues.
#include <gatedesk/Commands.h>
#include <gatedesk/DatabaseDialogs.h>
#include <gatedesk/GateDeskDoc.h>
#include <gatedesk/GateDeskView.h>
#include <gatedesk/MainFrame.h>
#include <gtest/gtest.h>
#include <plat/file.h>
#include <plat/registry.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <testkit/qt_app.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include <testkit/storeclient_fixture.h>

namespace gatedesktest {

namespace box = plat::ui::id;
namespace reg = plat::registry;

// Answers modal dialogs in turn: each step waits for a modal dialog of its
// class that the previous step did not handle, then acts on it.  Every
// step has its own timer, so that a step may open a nested dialog that the
// next step answers.
class Modals {
 public:
  ~Modals() { steps_.clear(); }

  template <class D>
  Modals& on(std::function<void(D&)> act) {
    auto step = std::make_unique<Step>();
    Step* s = step.get();
    const size_t index = steps_.size();
    s->timer.setInterval(5);
    QObject::connect(&s->timer, &QTimer::timeout, [this, s, index, act] {
      if (index != next_) return;
      QWidget* w = QApplication::activeModalWidget();
      D* d = dynamic_cast<D*>(w);
      if (!d || w == handled_) {
        if (w != handled_) handled_ = nullptr;
        return;
      }
      s->timer.stop();
      handled_ = w;
      w->installEventFilter(&showingEnds_);
      ++next_;
      act(*d);
    });
    s->timer.start();
    steps_.push_back(std::move(step));
    return *this;
  }
  size_t pending() const { return steps_.size() - next_; }

 private:
  struct Step {
    QTimer timer;
  };
  // Forgets the dialog acted on once its showing ends, so that the same
  // dialog shown again (a retry loop re-runs one dialog object) is a new
  // showing for the next step.
  struct ShowingEnds : QObject {
    explicit ShowingEnds(QPointer<QWidget>& handled) : handled(handled) {}
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Hide && o == handled) {
        o->removeEventFilter(this);
        handled = nullptr;
      }
      return false;
    }
    QPointer<QWidget>& handled;
  };

  std::deque<std::unique_ptr<Step>> steps_;
  size_t next_ = 0;
  // The dialog of the showing last acted on, until that showing ends; it
  // also goes null when the dialog is deleted, so that a later dialog made
  // at the same address is not taken for it when the timer misses the
  // moment between the two (as it may under load).
  QPointer<QWidget> handled_;
  ShowingEnds showingEnds_{handled_};
};

inline void typeText(QWidget* parent, int id, const std::string& text) {
  auto* e = plat::ui::dlgItem<QLineEdit>(parent, id);
  ASSERT_NE(e, nullptr) << id;
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Backspace);
  QTest::keyClicks(e, QString::fromStdString(text));
}

inline void clickItem(QWidget* parent, int id) {
  auto* b = plat::ui::dlgItem<QAbstractButton>(parent, id);
  ASSERT_NE(b, nullptr) << id;
  // A check box takes the click on its box and text only.
  if (qobject_cast<QCheckBox*>(b)) b->click();
  else QTest::mouseClick(b, Qt::LeftButton);
}

// The loopback server stands for this computer: Work Offline sets the
// computer's name, which the test replaces by the server's address.
inline constexpr const char* kServer = "127.0.0.1";

class ManagerTest : public storeclient::testing::ServerFixture {
 protected:
  void SetUp() override {
    testkit::qtApp();
    ServerFixture::SetUp();
    plat::ui::script::setFailureHandler([](const std::string& what) { ADD_FAILURE() << "unscripted: " << what; });
    reg::Key key;
    ASSERT_EQ(reg::Key::create(reg::Hive::LocalMachine, gatedesk::kManagerKey, key), reg::Result::Ok);
    key.setString("GateDeskInstallationPath", root_.path());
    frame_ = std::make_unique<gatedesk::CMainFrame>(history_, [](int) { return false; });
    frame_->show();
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
  }
  void TearDown() override {
    frame_.reset();
    plat::ui::script::setFailureHandler({});
  }

  gatedesk::CGateDeskDoc& doc() { return frame_->Document(); }
  gatedesk::CGateDeskView& view() { return frame_->View(); }
  CCJListCtrl& list() { return frame_->View().GetListCtrl(); }
  void command(int id) { frame_->OnCommand(id); }
  // A key typed in the main window, made active again after the dialogs.
  void keys(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
    QTest::keyClick(frame_.get(), key, mods);
  }
  // The Windows name of a database file in the server's data folder.
  static std::string dbName(const std::string& file) { return "C:\\gw\\" + file; }
  std::string dbFile(const std::string& file) { return data_ + "/" + file; }

  // New Database answered: offline, `file` chosen, owner and password typed.
  void answerNew(Modals& m, const std::string& file, const std::string& user, const std::string& password) {
    script_.messageBox(box::Ok, "Only local server & local database are available in offline mode.");
    script_.saveFile(dbName(file));
    m.on<gatedesk::CNewDatabaseDlg>([=](gatedesk::CNewDatabaseDlg& d) {
      clickItem(&d, gatedesk::IDC_WORK_OFFLINE);
      plat::ui::dlgItem<QLineEdit>(&d, gatedesk::IDC_NEWDB_SERVER)->setText(kServer);
      clickItem(&d, gatedesk::IDC_NEWDB_FILE_BROWSE);
      typeText(&d, gatedesk::IDC_NEWDB_USER, user);
      typeText(&d, gatedesk::IDC_NEWDB_PASSWORD, password);
      typeText(&d, gatedesk::IDC_NEWDB_RETYPE, password);
      clickItem(&d, plat::ui::IDOK);
    });
  }
  // Open Database answered with these fields (offline, a local database).
  void answerOpen(Modals& m, const std::string& file, const std::string& user, const std::string& password,
                  bool accept = true) {
    m.on<gatedesk::COpenDatabaseDlg>([=](gatedesk::COpenDatabaseDlg& d) {
      if (!accept) {
        clickItem(&d, plat::ui::IDCANCEL);
        return;
      }
      auto* offline = plat::ui::dlgItem<QCheckBox>(&d, gatedesk::IDC_WORK_OFFLINE);
      if (!offline->isChecked()) {
        plat::ui::dlgItem<QLineEdit>(&d, gatedesk::IDC_OPENDB_FILE)->clear();
        offline->setChecked(true);
      }
      plat::ui::dlgItem<QLineEdit>(&d, gatedesk::IDC_OPENDB_SERVER)->setText(kServer);
      plat::ui::dlgItem<QLineEdit>(&d, gatedesk::IDC_OPENDB_FILE)->setText(QString::fromStdString(dbName(file)));
      typeText(&d, gatedesk::IDC_OPENDB_USER, user);
      typeText(&d, gatedesk::IDC_OPENDB_PASSWORD, password);
      clickItem(&d, plat::ui::IDOK);
    });
  }
  // Creates a database through New.
  void createDatabase(const std::string& file, const std::string& user = "admin",
                      const std::string& password = "s3cret") {
    Modals m;
    answerNew(m, file, user, password);
    script_.messageBox(box::Ok, "Database created successfully.");
    command(gatedesk::cmd::kDbNew);
    ASSERT_EQ(m.pending(), 0u);
  }

  // A database file of these records (owner "admin", password "s3cret"),
  // opened through Open.
  void openDatabaseWith(const std::string& file, const std::vector<gatedesk::GatewayInfo>& records) {
    writeDatabase(file, records);
    Modals m;
    answerOpen(m, file, "admin", "s3cret");
    if (records.empty()) script_.messageBox(box::Ok, "Note: This Telvora Gateway Database is empty");
    command(gatedesk::cmd::kDbOpen);
    ASSERT_TRUE(doc().IsOpen());
  }
  // The database file alone (owner "admin", password "s3cret").
  void writeDatabase(const std::string& file, const std::vector<gatedesk::GatewayInfo>& records) {
    gatedesk::GatewayDatabase db;
    db.name = dbName(file);
    db.owner = "admin";
    db.password = "s3cret";
    const gatedesk::DbHeader header = gatedesk::BuildDbHeader(db, 2, static_cast<int32_t>(records.size()));
    std::vector<uint8_t> bytes(header.begin(), header.end());
    std::vector<uint8_t> packed(records.size() * gatedesk::kDbRecordSize, 0);
    gatedesk::PackGatewayRecords(records, packed);
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    ASSERT_EQ(plat::file::replaceContent(dbFile(file), bytes), plat::file::Status::Ok);
  }

  plat::ui::script::Script script_;
  gatedesk::ManagerHistory history_;
  std::unique_ptr<gatedesk::CMainFrame> frame_;
};

}  // namespace gatedesktest
