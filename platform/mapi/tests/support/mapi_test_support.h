#pragma once
// Help for tests of Simple MAPI users: a mail profile pointed at a test
// mail server, and a driver that answers the mail client's dialogs with
// real input events.
#include <plat/mapi_profile.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <testkit/qt_app.h>
#include <testkit/suite_root.h>
#include <testkit/smtp_server.h>

namespace mapitest {

inline plat::mapi::Profile plainProfile(const testkit::SmtpServer& server, const std::string& name = "Default") {
  plat::mapi::Profile p;
  p.name = name;
  p.server = server.url();
  p.sender = "fax@sender.example";
  p.senderName = "Fax Sender";
  p.security = "none";
  p.timeoutSeconds = 10;
  return p;
}

// A mail server that refuses recipients containing "refused", the default
// profile pointed at it, and Simple MAPI marked installed.
class MailServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::qtApp();
    testkit::SmtpOptions options;
    options.refuse = "refused";
    ASSERT_TRUE(server_.start(options)) << server_.failure();
    ASSERT_TRUE(plat::mapi::writeProfile(plainProfile(server_)));
  }
  testkit::TempRoot root_;
  testkit::TempFolder files_;
  testkit::SmtpServer server_;
};

// Types into a line edit of the dialog (its text replaced).
inline void typeInto(QDialog& d, const char* field, const std::string& text) {
  auto* edit = d.findChild<QLineEdit*>(field);
  if (!edit) return;
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, QString::fromStdString(text));
}

// Answers the next modal dialog named `objectName` (empty: any dialog):
// `fill` runs on it, then its OK (accept) or Cancel button is clicked.  The dialog must
// appear within a few seconds; `seen` tells whether it did.
class DialogAnswer {
 public:
  DialogAnswer(const char* objectName, std::function<void(QDialog&)> fill, bool accept = true)
      : name_(objectName), fill_(std::move(fill)), accept_(accept) {
    testkit::qtApp();
    timer_ = std::make_unique<QTimer>();
    timer_->setInterval(10);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { poll(); });
    timer_->start();
  }
  bool seen() const { return seen_; }

 private:
  void poll() {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d || (!name_.isEmpty() && d->objectName() != name_) || seen_) return;
    seen_ = true;
    timer_->stop();
    if (fill_) fill_(*d);
    auto* box = d->findChild<QDialogButtonBox*>();
    QPushButton* button = box ? box->button(accept_ ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel) : nullptr;
    if (button) QTest::mouseClick(button, Qt::LeftButton);
    else accept_ ? d->accept() : d->reject();
  }

  QString name_;
  std::function<void(QDialog&)> fill_;
  bool accept_;
  bool seen_ = false;
  std::unique_ptr<QTimer> timer_;
};

}  // namespace mapitest
