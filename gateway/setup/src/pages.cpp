// The setup's pages.  Controls carry their dialog ids as object names, so
// that the dialog procedures and tests reach them by number.
#include <vorninst/pages.h>

#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTextStream>

#include <cstdlib>
#include <set>

#include <plat/file.h>
#include <plat/path.h>
#include <plat/process.h>
#include <plat/registry.h>
#include <plat/text.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>
#include <plat/ui/modal_run.h>
#include <plat/ui/window_handle.h>

namespace vorninst {

namespace {

namespace reg = plat::registry;

constexpr uint32_t kPageWmCommand = 0x111;
constexpr int kFieldX = 81;
constexpr const char* kBookSuffix = "\\Tlvxnmab.tfb";

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The window a page hid at the first paint in this process.
QPointer<QWidget>& hiddenWindow() {
  static QPointer<QWidget> w;
  return w;
}
bool& firstPaintDone() {
  static bool done = false;
  return done;
}

// The picture at the left of each page.
QPixmap sidePicture() {
  QPixmap pixmap(120, 270);
  QPainter p(&pixmap);
  QLinearGradient g(0, 0, 0, 270);
  g.setColorAt(0, QColor(0, 64, 128));
  g.setColorAt(1, QColor(0, 160, 192));
  p.fillRect(pixmap.rect(), g);
  p.setPen(Qt::white);
  p.drawText(pixmap.rect().adjusted(8, 8, -8, -8), Qt::AlignBottom | Qt::TextWordWrap, "Telvora Fax Gateway");
  return pixmap;
}

// A string value when it fits a buffer of `size` bytes; "" otherwise.
std::string valueFitting(const reg::Key& key, const char* name, size_t size) {
  std::string v;
  if (key.queryString(name, v) != reg::Result::Ok || v.size() + 1 > size) return {};
  return v;
}

std::string withBookName(const std::string& folder) {
  if (!folder.empty() && folder[0] == '/') return folder + "/Tlvxnmab.tfb";
  return folder + kBookSuffix;
}

bool readable(const std::string& path) {
  std::string native = plat::path::isWindowsPath(path) ? plat::path::fromWindows(path) : path;
  plat::file::File f;
  return !native.empty() && f.openRead(native) == plat::file::Status::Ok;
}

int setupBox(QWidget* parent, const std::string& text, const char* caption, unsigned style) {
  return plat::ui::messageBox(parent, text, caption, style);
}

std::optional<std::string> chooseHostDefault(QWidget* parent) {
  QStringList hosts;
  for (const std::string& h : knownHosts()) hosts << qs(h);
  // A dialog object rather than the static getItem: its loop is runModal's,
  // so that a logout ends it, and after a forced end it does not open.
  QInputDialog dialog(parent);
  dialog.setWindowTitle(setupString(1));
  dialog.setLabelText("Computer:");
  dialog.setComboBoxItems(hosts);
  dialog.setComboBoxEditable(true);
  if (!hosts.isEmpty()) dialog.setTextValue(hosts.front());
  if (plat::ui::runModal(dialog) != QDialog::Accepted) return std::nullopt;
  const QString chosen = dialog.textValue();
  if (chosen.trimmed().isEmpty()) return std::nullopt;
  return chosen.trimmed().toStdString();
}

// "" without a suite root: then no file is on the network, and the browse
// dialog starts where the dialogs start.
std::string networkFolder() { return plat::path::suiteFolder("unc"); }

}  // namespace

ModuleState& moduleState() {
  static ModuleState state;
  return state;
}

const char* setupString(int id) {
  switch (id) {
    case 1: return "Choose Server from listed servers below";
    case 2: return "Choose Gateway Database below";
    case 3: return "Browse for Gateway Database";
    case 4: return "Invalid Gateway Database selection";
    case 5: return "Database selection must be made from Network Neighborhood";
  }
  return "";
}

bool isGatewayDatabaseName(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find('.');
  return dot != std::string::npos && plat::text::iequals(name.substr(dot + 1), "gwd");
}

std::string networkPath(const std::string& chosen) {
  if (chosen.size() >= 2 && chosen[0] == '\\' && chosen[1] == '\\') return chosen;
  const std::string network = networkFolder();
  if (network.empty()) return {};
  for (const std::string& base : {network, std::string()}) {
    std::string folder = base;
    if (folder.empty()) {
      char* real = ::realpath(network.c_str(), nullptr);
      if (!real) continue;
      folder = real;
      std::free(real);
    }
    if (chosen.size() > folder.size() + 1 && chosen.compare(0, folder.size(), folder) == 0 &&
        chosen[folder.size()] == '/') {
      std::string rest = chosen.substr(folder.size() + 1);
      for (char& c : rest)
        if (c == '/') c = '\\';
      return "\\\\" + rest;
    }
  }
  return {};
}

std::vector<std::string> knownHosts() {
  std::set<std::string> names;
  std::string self = plat::process::computerName();
  if (!self.empty()) names.insert(self);
  QFile hosts("/etc/hosts");
  if (hosts.open(QIODevice::ReadOnly | QIODevice::Text)) {
    QTextStream in(&hosts);
    while (!in.atEnd()) {
      QString line = in.readLine();
      line = line.left(line.indexOf('#'));
      QStringList words = line.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
      for (int i = 1; i < words.size(); ++i)
        if (!words[i].startsWith("localhost") && !words[i].startsWith("ip6-")) names.insert(words[i].toStdString());
    }
  }
  return {names.begin(), names.end()};
}

// --- the exit dialog ---

namespace {

const plat::ui::DialogTemplate& exitTemplate() {
  using namespace plat::ui;
  static const DialogTemplate t{
      {"Exit Setup", 178, 63},
      {
          {Ctl::LText, IDC_STATIC, "Setup is not complete. Leave the setup now?", {9, 9, 162, 23}},
          {Ctl::DefPushButton, 1, "&Resume", {32, 40, 54, 15}},
          {Ctl::PushButton, 2, "E&xit Setup", {92, 40, 54, 15}},
      }};
  return t;
}

// A page's window answers WM_COMMAND from other processes as its buttons do.
void answerCommands(QWidget* page, std::function<void(int)> onCommand) {
  plat::ui::attachWindowHandle(page, "#32770", [onCommand](uint32_t h, uint32_t m, uint64_t w, int64_t l) -> int64_t {
    if (m == kPageWmCommand) onCommand(static_cast<int>(w & 0xFFFF));
    return plat::message::defWindowProc(h, m, w, l);
  });
}

}  // namespace

ExitSetupDialog::ExitSetupDialog(QWidget* parent) : Dialog(exitTemplate(), parent) {
  setObjectName("page103");
  answerCommands(this, [this](int id) { onCommand(id); });
}

bool ExitSetupDialog::OnCommand(int id, int code) {
  if (code != plat::ui::bn::Clicked) return false;
  onCommand(id);
  return true;
}

void ExitSetupDialog::onCommand(int id) { done(id == 1 ? 1 : 0); }

// --- the common frame ---

SetupPage::SetupPage(QWidget* parent, int id, const char* title) : Dialog(parent), id_(id) {
  using plat::ui::Ctl;
  setObjectName(QString("page%1").arg(id));
  setWindowTitle(title);
  setDialogSize(265, 189);
  addItem<QLabel>({Ctl::Picture, 102, "", {5, 6, 65, 154}})->setPixmap(sidePicture());
  addItem({Ctl::EtchedHorz, plat::ui::IDC_STATIC, "", {10, 165, 247, 2}});
  answerCommands(this, [this](int command) { onCommand(command); });
}

QLineEdit* SetupPage::edit(int id) const { return GetDlgItem<QLineEdit>(id); }
QPushButton* SetupPage::button(int id) const { return GetDlgItem<QPushButton>(id); }

QLineEdit* SetupPage::addEdit(int id, const char* label, int y, int maxBytes) {
  addItem({plat::ui::Ctl::LText, plat::ui::IDC_STATIC, label, {kFieldX, y, 162, 10}});
  auto* e = addItem<QLineEdit>({plat::ui::Ctl::EditText, id, "", {kFieldX, y + 11, 124, 14}});
  LimitText(id, maxBytes);
  return e;
}

QPushButton* SetupPage::addButton(int id, const char* text, int x, int y) {
  return addItem<QPushButton>({plat::ui::Ctl::PushButton, id, text, {x, y, 43, 15}});
}

void SetupPage::addNavigation(int backId) {
  if (backId != 0) addButton(backId, "< &Back", 108, 170);
  addItem({plat::ui::Ctl::DefPushButton, 1, backId != 0 ? "&Next >" : "&OK", {152, 170, 43, 15}});
  if (backId != 0) addButton(2, "Cancel", 211, 170);
}

bool SetupPage::OnCommand(int id, int code) {
  if (code != plat::ui::bn::Clicked) return false;
  onCommand(id);
  return true;
}

void SetupPage::paintEvent(QPaintEvent* event) {
  Dialog::paintEvent(event);
  if (!firstPaintDone()) {
    firstPaintDone() = true;
    if (QWidget* behind = parentWidget()) {
      behind->hide();
      hiddenWindow() = behind;
    }
  }
}

void SetupPage::showEvent(QShowEvent* event) {
  Dialog::showEvent(event);
  if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  if (auto* first = findChild<QLineEdit*>()) GotoDlgCtrl(first);
}

void SetupPage::onCommand(int id) {
  if (id != 2 || !cancelAsks_) return;
  int answer = askExit ? askExit(this) : ExitSetupDialog(this).DoModal();
  if (answer == 0) done(kResultExit);
}

std::string SetupPage::text(int id, size_t size) const {
  return std::string(plat::text::cutAtBoundary(GetDlgItemText(id), size - 1));
}

void SetupPage::setText(int id, const std::string& text) { SetDlgItemText(id, text); }

// --- page 101 ---

ServerPage::ServerPage(QWidget* parent) : SetupPage(parent, 101, "Gateway Information Databases") {
  addEdit(1003, "Gateway Server:", 11, 99);
  addButton(1005, "Browse...", 211, 23);
  addEdit(1004, "Gateway Database:", 51, 259);
  addButton(1006, "Browse...", 211, 63);
  addNavigation(1000);
  chooseHost = chooseHostDefault;
  reg::Key key;
  bool created = false;
  if (reg::Key::create(reg::Hive::LocalMachine, kGatewayKey, key, &created) == reg::Result::Ok && !created) {
    setText(1003, valueFitting(key, "Server", 100));
    setText(1004, valueFitting(key, "Gateway Database", 260));
  }
}

void ServerPage::onCommand(int id) {
  switch (id) {
    case 1005:
      if (auto host = chooseHost ? chooseHost(this) : std::nullopt) setText(1003, *host);
      return;
    case 1006: {
      plat::ui::FileDialog d;
      d.caption = "Select Gateway Database";
      d.folder = networkFolder();
      d.filter = "Gateway Databases (*.gwd)|*.gwd||";
      d.defaultExtension = "gwd";
      auto chosen = plat::ui::openFileName(this, d);
      if (!chosen) return;
      std::string unc = networkPath(*chosen);
      if (unc.empty()) setupBox(this, setupString(5), kCaption, plat::ui::mb::Ok);
      else setText(1004, unc);
      return;
    }
    case 1:
    case 1000: {
      std::string server = text(1003, 100);
      std::string database = text(1004, 260);
      if (!database.empty()) {
        if (!isGatewayDatabaseName(database)) {
          setupBox(this, setupString(4), kCaption, plat::ui::mb::Ok);
          edit(1004)->setFocus();
          edit(1004)->selectAll();
          return;
        }
        reg::Key key;
        if (reg::Key::create(reg::Hive::LocalMachine, kGatewayKey, key) == reg::Result::Ok) {
          if (!server.empty()) key.setString("Server", server);
          key.setString("Gateway Database", database);
        }
        moduleState().databasePath = database;
      }
      done(id == 1 ? kResultNext : kResultBack);
      return;
    }
    default: SetupPage::onCommand(id);
  }
}

// --- page 104 ---

UserInfoPage::UserInfoPage(QWidget* parent) : SetupPage(parent, 104, "User Information") {
  auto digits = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this);
  addEdit(1008, "Country Code:", 23, 18)->setValidator(digits);
  addEdit(1009, "Area Code:", 63, 18)->setValidator(digits);
  addNavigation(1007);
  reg::Key key;
  bool created = false;
  if (reg::Key::create(reg::Hive::LocalMachine, kGatewayKey, key, &created) == reg::Result::Ok && !created) {
    setText(1008, valueFitting(key, "CountryCode", 19));
    setText(1009, valueFitting(key, "AreaCode", 19));
  }
}

void UserInfoPage::onCommand(int id) {
  if (id != 1 && id != 1007) return SetupPage::onCommand(id);
  std::string country = text(1008, 19);
  std::string area = text(1009, 19);
  reg::Key key;
  if (reg::Key::create(reg::Hive::LocalMachine, kGatewayKey, key) == reg::Result::Ok) {
    if (!country.empty()) key.setString("CountryCode", country);
    if (!area.empty()) key.setString("AreaCode", area);
  }
  done(id == 1 ? kResultNext : kResultBack);
}

// --- page 107 ---

AccountPage::AccountPage(QWidget* parent) : SetupPage(parent, 107, "Service User Account Information") {
  cancelAsks_ = false;
  addEdit(1010, "Domain\\User Name:", 23, 254);
  addItem({plat::ui::Ctl::LText, plat::ui::IDC_STATIC, "example : VORNDOM1\\robin", {kFieldX, 50, 162, 10}});
  addEdit(1011, "Password:", 69, 35)->setEchoMode(QLineEdit::Password);
  addNavigation(0);
}

void AccountPage::onCommand(int id) {
  if (id != 1) return;
  moduleState().account = text(1010, 255);
  moduleState().password = text(1011, 36);
  done(kResultNext);
}

// --- page 108 ---

AddrBookPage::AddrBookPage(QWidget* parent, const std::string& callerPath)
    : SetupPage(parent, 108, "Address Book Setup") {
  addEdit(1012, "Personal Address Book:", 11, 259);
  addButton(1015, "Browse...", 211, 23);
  addEdit(1013, "Global Address Book:", 51, 259);
  addButton(1014, "Browse...", 211, 63);
  addNavigation(1016);
  std::string& personal = moduleState().personalPath;
  reg::Key key;
  bool created = false;
  if (reg::Key::create(reg::Hive::LocalMachine, kBookKey, key, &created) != reg::Result::Ok || created) {
    personal = withBookName(callerPath);
    setText(1012, personal);
    return;
  }
  std::string stored = valueFitting(key, "PersonalAddrBookFile", 260);
  personal = plat::text::trim(stored).empty() ? withBookName(callerPath) : stored;
  setText(1012, personal);
  setText(1013, valueFitting(key, "GlobalAddrBookFile", 260));
}

void AddrBookPage::onCommand(int id) {
  switch (id) {
    case 1015:
    case 1014: {
      plat::ui::FileDialog d;
      d.caption = id == 1015 ? "Select or enter Personal Telvora Address Book" : "Select Global Telvora Address Book";
      d.filter = "Telvora Address Book (*.tfb)|*.tfb||";
      d.defaultExtension = "tfb";
      if (auto chosen = plat::ui::openFileName(this, d)) setText(id == 1015 ? 1012 : 1013, *chosen);
      return;
    }
    case 1:
    case 1016: {
      std::string personal = text(1012, 260);
      std::string global = text(1013, 260);
      if (personal.empty()) personal = " ";
      reg::Key key;
      if (reg::Key::create(reg::Hive::LocalMachine, kBookKey, key) == reg::Result::Ok) {
        key.setString("PersonalAddrBookFile", personal);
        key.setString("PersonalAddrBookName", "Personal Telvora Address Book");
        key.setString("GlobalAddrBookFile", global.empty() ? " " : global);
        key.setString("GlobalAddrBookName", "Global Telvora Address Book");
      }
      moduleState().personalPath = personal;
      if (!global.empty() && global != " " && !readable(global)) {
        setupBox(this,
                 "The Global Address Book file specified, " + global +
                     ", does not exist.\n\nAlthough it is not required that the file exist as this time, be sure to "
                     "create this file with the Address Book Manager application before running the Telvora Fax "
                     "Gateway client software.",
                 "Telvora Fax Gateway Installation", plat::ui::mb::IconInformation);
      }
      done(id == 1 ? kResultNext : kResultBack);
      return;
    }
    default: SetupPage::onCommand(id);
  }
}

}  // namespace vorninst
