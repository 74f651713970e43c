#pragma once
// The setup's pages as dialogs: the common frame (the picture on the left,
// the etched line, centring, the first edit focused, the window behind
// hidden at the first paint, Cancel asking whether to leave the setup) and
// pages 101, 104, 107 and 108 with the exit dialog 103.  Every button and
// WM_COMMAND from another process goes to onCommand.
#include <plat/ui/dialog.h>

#include <functional>
#include <optional>
#include <string>

class QLineEdit;
class QPushButton;

namespace vorninst {

inline constexpr int kResultNext = 1;
inline constexpr int kResultBack = 12;
inline constexpr int kResultExit = 0;

inline constexpr const char* kGatewayKey = "Software\\Telvora\\Telvora Fax Gateway\\2.00.000";
inline constexpr const char* kBookKey = "Software\\Telvora";
inline constexpr const char* kCaption = "Telvora Fax Gateway";

// What the pages keep between calls.
struct ModuleState {
  std::string account;       // page 107, at most 254 bytes
  std::string password;      // page 107, at most 35 bytes
  std::string personalPath;  // page 108, at most 259 bytes
  std::string databasePath;
};
ModuleState& moduleState();

// The setup's strings by number.
const char* setupString(int id);

// True for a database name whose file name's text after its first "." is
// "gwd" in any case.
bool isGatewayDatabaseName(const std::string& path);
// The network (UNC) form of a path chosen in a file dialog: a network path
// as it is, a native path inside the suite root's network folder as
// "\\host\share\...", anything else "".
std::string networkPath(const std::string& chosen);
// The host names a user may choose from: this computer and those the
// system's host table names.
std::vector<std::string> knownHosts();

class ExitSetupDialog : public plat::ui::Dialog {
 public:
  explicit ExitSetupDialog(QWidget* parent);
  // Any command ends the dialog: 1 for IDOK (&Resume), 0 otherwise.
  void onCommand(int id);

 protected:
  bool OnCommand(int id, int code) override;
};

class SetupPage : public plat::ui::Dialog {
 public:
  SetupPage(QWidget* parent, int id, const char* title);
  // How Cancel asks whether to leave (tests replace it): 0 leaves.
  std::function<int(QWidget*)> askExit;
  // Runs a control's command as a click on it would.
  virtual void onCommand(int id);
  QLineEdit* edit(int id) const;
  QPushButton* button(int id) const;

 protected:
  // A labelled edit at `y` and a button, in dialog units.
  QLineEdit* addEdit(int id, const char* label, int y, int maxBytes);
  QPushButton* addButton(int id, const char* text, int x, int y);
  void addNavigation(int backId);
  bool OnCommand(int id, int code) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // The text of an edit as a buffer of `size` bytes takes it.
  std::string text(int id, size_t size) const;
  void setText(int id, const std::string& text);
  int id_;
  bool cancelAsks_ = true;
};

class ServerPage : public SetupPage {
 public:
  explicit ServerPage(QWidget* parent);
  void onCommand(int id) override;
  // How the browsers choose (tests replace them).
  std::function<std::optional<std::string>(QWidget*)> chooseHost;
};

class UserInfoPage : public SetupPage {
 public:
  explicit UserInfoPage(QWidget* parent);
  void onCommand(int id) override;
};

class AccountPage : public SetupPage {
 public:
  explicit AccountPage(QWidget* parent);
  void onCommand(int id) override;
};

class AddrBookPage : public SetupPage {
 public:
  AddrBookPage(QWidget* parent, const std::string& callerPath);
  void onCommand(int id) override;
};

}  // namespace vorninst
