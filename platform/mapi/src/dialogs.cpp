#include <plat/mapi/dialogs.h>

#include <plat/ui/application.h>
#include <plat/ui/modal_run.h>
#include <plat/ui/ui_thread.h>
#include <plat/ui/window_handle.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

namespace plat::mapi {
namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string us(const QString& s) { return s.toUtf8().toStdString(); }

std::string trimmedText(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Runs the dialog body on the application's thread; false without one.
bool onUiThread(const std::function<bool()>& body) { return ui::onUiThread(body).value_or(false); }

QWidget* ownerWidget(ULONG_PTR owner) { return owner ? ui::widgetOf(static_cast<message::HWND>(owner)) : nullptr; }

// Room for `count` average characters of the widget's font.
int charsWide(const QWidget& w, int count) { return w.fontMetrics().averageCharWidth() * count; }

// A field wide enough for an address or two in the font in use, not Qt's
// narrow default.
QLineEdit* field(QFormLayout* form, const char* name, const QString& label, const std::string& value) {
  auto* edit = new QLineEdit(qs(value));
  edit->setObjectName(name);
  edit->setMinimumWidth(charsWide(*edit, 45));
  form->addRow(label, edit);
  return edit;
}

// The frame every dialog shares: title, a column, and a form in it.
QFormLayout* formFrame(QDialog& d, const char* name, const QString& title, QVBoxLayout*& layout) {
  d.setObjectName(name);
  d.setWindowTitle(title);
  layout = new QVBoxLayout(&d);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  return form;
}

QDialogButtonBox* okCancel(QDialog& d, QVBoxLayout* layout) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  layout->addWidget(buttons);
  return buttons;
}

}  // namespace

std::vector<Party> parseRecipients(const std::string& text) {
  std::vector<Party> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    const std::string piece = trimmedText(text.substr(start, end - start));
    start = end + 1;
    if (piece.empty()) continue;
    const size_t lt = piece.rfind('<');
    const size_t gt = piece.rfind('>');
    if (lt != std::string::npos && gt != std::string::npos && gt > lt) {
      std::string name = trimmedText(piece.substr(0, lt));
      if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
      std::string address = trimmedText(piece.substr(lt + 1, gt - lt - 1));
      out.push_back(Party{name.empty() ? address : name, address});
    } else {
      out.push_back(Party{piece, piece});
    }
  }
  return out;
}

std::string formatRecipients(const std::vector<Party>& parties) {
  std::string out;
  for (const Party& p : parties) {
    if (!out.empty()) out += "; ";
    out += p.name.empty() || p.name == p.address ? p.address : p.name + " <" + p.address + ">";
  }
  return out;
}

bool runLogonDialog(ULONG_PTR owner, Profile& profile, std::string& password) {
  return onUiThread([&] {
    QDialog d(ownerWidget(owner));
    QVBoxLayout* layout = nullptr;
    QFormLayout* form = formFrame(d, "MapiLogonDialog", QObject::tr("Mail Logon"), layout);
    layout->insertWidget(0, new QLabel(QObject::tr("Profile: %1").arg(qs(profile.name))));
    QLineEdit* server = field(form, "server", QObject::tr("Mail server (smtp://host:port):"), profile.server);
    QLineEdit* sender = field(form, "sender", QObject::tr("Your address:"), profile.sender);
    QLineEdit* senderName = field(form, "senderName", QObject::tr("Your name:"), profile.senderName);
    QLineEdit* user = field(form, "user", QObject::tr("Login:"), profile.user);
    QLineEdit* pass = field(form, "password", QObject::tr("Password:"), password);
    pass->setEchoMode(QLineEdit::Password);
    auto* security = new QComboBox;
    security->setObjectName("security");
    security->addItems({"starttls", "none"});
    security->setCurrentIndex(profile.security == "none" ? 1 : 0);
    form->addRow(QObject::tr("Security:"), security);
    QPushButton* ok = okCancel(d, layout)->button(QDialogButtonBox::Ok);
    // OK only once the profile is complete.
    auto check = [=] { ok->setEnabled(!server->text().trimmed().isEmpty() && !sender->text().trimmed().isEmpty()); };
    QObject::connect(server, &QLineEdit::textChanged, &d, check);
    QObject::connect(sender, &QLineEdit::textChanged, &d, check);
    check();
    if (ui::runModal(d) != QDialog::Accepted) return false;
    profile.server = us(server->text().trimmed());
    profile.sender = us(sender->text().trimmed());
    profile.senderName = us(senderName->text().trimmed());
    profile.user = us(user->text().trimmed());
    profile.security = us(security->currentText());
    password = us(pass->text());
    return true;
  });
}

bool runSendForm(ULONG_PTR owner, Outgoing& message) {
  return onUiThread([&] {
    QDialog d(ownerWidget(owner));
    QVBoxLayout* layout = nullptr;
    QFormLayout* form = formFrame(d, "MapiSendForm", QObject::tr("Send Mail"), layout);
    QLineEdit* to = field(form, "to", QObject::tr("To:"), formatRecipients(message.to));
    QLineEdit* cc = field(form, "cc", QObject::tr("Cc:"), formatRecipients(message.cc));
    QLineEdit* bcc = field(form, "bcc", QObject::tr("Bcc:"), formatRecipients(message.bcc));
    QLineEdit* subject = field(form, "subject", QObject::tr("Subject:"), message.subject);
    auto* body = new QPlainTextEdit(qs(message.body));
    body->setObjectName("body");
    body->setMinimumSize(charsWide(*body, 72), body->fontMetrics().lineSpacing() * 12);
    layout->addWidget(body, 1);
    auto* files = new QListWidget;
    files->setObjectName("attachments");
    files->setMaximumHeight(files->fontMetrics().lineSpacing() * 5 + 2 * files->frameWidth());
    for (const Attachment& a : message.attachments) files->addItem(qs(a.fileName.empty() ? a.path : a.fileName));
    layout->addWidget(files);
    auto* remove = new QPushButton(QObject::tr("Remove attachment"));
    remove->setObjectName("remove");
    layout->addWidget(remove);
    std::vector<Attachment> kept = message.attachments;
    QObject::connect(remove, &QPushButton::clicked, &d, [&kept, files] {
      const int row = files->currentRow();
      if (row < 0 || row >= static_cast<int>(kept.size())) return;
      kept.erase(kept.begin() + row);
      delete files->takeItem(row);
    });
    okCancel(d, layout)->button(QDialogButtonBox::Ok)->setText(QObject::tr("Send"));
    if (ui::runModal(d) != QDialog::Accepted) {
      // A logout cancelled the form (or kept it from opening): its caller
      // hears a Cancel, so the loss is told here, where the user reads
      // about the session's end.
      if (ui::Application::endForced()) {
        std::fprintf(stderr, "The session ends: the message \"%s\" is not sent, and its text is dropped.\n",
                     us(subject->text()).c_str());
        std::fflush(stderr);
      }
      return false;
    }
    message.to = parseRecipients(us(to->text()));
    message.cc = parseRecipients(us(cc->text()));
    message.bcc = parseRecipients(us(bcc->text()));
    message.subject = us(subject->text());
    message.body = us(body->toPlainText());
    message.attachments = kept;
    return true;
  });
}

bool runAddressDialog(ULONG_PTR owner, const std::string& caption, int fields, const std::vector<std::string>& labels,
                      std::vector<Party> (&lists)[3]) {
  return onUiThread([&] {
    QDialog d(ownerWidget(owner));
    QVBoxLayout* layout = nullptr;
    QFormLayout* form =
        formFrame(d, "MapiAddressDialog", caption.empty() ? QObject::tr("Address Book") : qs(caption), layout);
    static const char* names[] = {"field0", "field1", "field2"};
    static const char* defaults[] = {"To:", "Cc:", "Bcc:"};
    QLineEdit* edits[3] = {};
    for (int i = 0; i < fields && i < 3; ++i) {
      const std::string label = i < static_cast<int>(labels.size()) && !labels[i].empty() ? labels[i] : defaults[i];
      edits[i] = field(form, names[i], qs(label), formatRecipients(lists[i]));
    }
    okCancel(d, layout);
    if (ui::runModal(d) != QDialog::Accepted) return false;
    for (int i = 0; i < 3; ++i) {
      if (edits[i]) lists[i] = parseRecipients(us(edits[i]->text()));
    }
    return true;
  });
}

bool runDetailsDialog(ULONG_PTR owner, Party& party, bool modify) {
  return onUiThread([&] {
    QDialog d(ownerWidget(owner));
    QVBoxLayout* layout = nullptr;
    QFormLayout* form = formFrame(d, "MapiDetailsDialog", QObject::tr("Recipient"), layout);
    QLineEdit* name = field(form, "name", QObject::tr("Name:"), party.name);
    QLineEdit* address = field(form, "address", QObject::tr("Address:"), party.address);
    name->setReadOnly(!modify);
    address->setReadOnly(!modify);
    okCancel(d, layout);
    if (ui::runModal(d) != QDialog::Accepted) return false;
    if (modify) party = Party{us(name->text().trimmed()), us(address->text().trimmed())};
    return true;
  });
}

bool runResolveDialog(ULONG_PTR owner, const std::string& name, std::string& address) {
  return onUiThread([&] {
    QDialog d(ownerWidget(owner));
    QVBoxLayout* layout = nullptr;
    QFormLayout* form = formFrame(d, "MapiResolveDialog", QObject::tr("Check Name"), layout);
    layout->insertWidget(0, new QLabel(QObject::tr("Type the e-mail address of \"%1\":").arg(qs(name))));
    QLineEdit* edit = field(form, "address", QObject::tr("Address:"), address);
    okCancel(d, layout);
    if (ui::runModal(d) != QDialog::Accepted) return false;
    address = us(edit->text().trimmed());
    return !address.empty();
  });
}

}  // namespace plat::mapi

namespace plat::mapi {
bool noUserInterface() { return qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr; }
}  // namespace plat::mapi
