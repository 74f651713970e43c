// The driver's About dialog (model name and version) and its Detail dialog:
// the driver's registration as the spooler reports it, and each dependent
// file with its version note and last-write time.
#include <plat/path.h>
#include <plat/registry.h>
#include <plat/ui/about_box.h>
#include <plat/ui/dialog.h>
#include <plat/ui/message_box.h>
#include <plat/ui/window_handle.h>
#include <qtxrzdlg/qtxrzdlg.h>
#include <qtxver/version_note.h>

#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QTreeWidget>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

// Shows a driver's version in an About box, from which a second dialog lists the driver's
// registration and files. One entry takes ready parameters; the other first searches the registry
// for a printer that uses the named driver, opens it and then calls the first. The open printer
// handle travels in the parameters to the Detail dialog, which queries the spooler and the
// registry through it. The handle therefore has to stay open until the About box has closed.
QTX_VERSION_NOTE("1.1.0.0");

namespace {

// Both paths end in a backslash so that a subkey name can be appended directly.
constexpr const char* kVerPrintersKey = "System\\CurrentControlSet\\control\\Print\\Printers\\";
constexpr const char* kVerEnvironmentsKey = "SYSTEM\\CurrentControlSet\\control\\Print\\Environments\\";

// A report list view's columns.
void verColumns(QTreeWidget* list, std::vector<std::pair<const char*, int>> columns) {
  QStringList heads;
  for (auto& c : columns) heads << c.first;
  list->setHeaderLabels(heads);
  for (size_t i = 0; i < columns.size(); ++i) list->setColumnWidth(static_cast<int>(i), columns[i].second);
}

// Constructing the item with the list as parent both appends the row and gives the list ownership,
// so nothing is deleted here.
void verAddRow(QTreeWidget* list, const std::vector<std::string>& cells) {
  auto* row = new QTreeWidgetItem(list);
  for (size_t i = 0; i < cells.size(); ++i) row->setText(static_cast<int>(i), QString::fromStdString(cells[i]));
}

// Gives the last-write time in local time, date and time each in the short format of the default
// locale.
std::string verFileTime(const std::string& path) {
  const QDateTime t = QFileInfo(QString::fromStdString(path)).lastModified().toLocalTime();
  const QLocale loc;
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s %s", loc.toString(t.date(), QLocale::ShortFormat).toStdString().c_str(),
                loc.toString(t.time(), QLocale::ShortFormat).toStdString().c_str());
  return buf;
}

const plat::ui::DialogTemplate& detailTemplate() {
  using namespace plat::ui;
  static const DialogTemplate t{{"Detail Information", 283, 195},
                                {
                                    {Ctl::LText, IDC_STATIC, "Dependent Files:", {7, 7, 200, 8}},
                                    {Ctl::ListView, 1006, "", {7, 18, 269, 70}},
                                    {Ctl::LText, IDC_STATIC, "Driver Information:", {7, 94, 200, 8}},
                                    {Ctl::ListView, 1004, "", {7, 105, 269, 64}},
                                    {Ctl::DefPushButton, IDOK, "OK", {226, 174, 50, 14}},
                                }};
  return t;
}

// Both lists are filled once, in the constructor. When fill gives up early the dialog still opens,
// showing the rows added so far.
class CDetailDlg : public plat::ui::Dialog {
 public:
  CDetailDlg(QWidget* parent, const VersionDialogParams& p) : Dialog(detailTemplate(), parent) {
    setObjectName("Detail130");
    files_ = GetDlgItem<QTreeWidget>(1006);
    driver_ = GetDlgItem<QTreeWidget>(1004);
    verColumns(files_, {{"File Name", 100}, {"Version", 80}, {"File Time", 120}});
    verColumns(driver_, {{"Parameter", 150}, {"Value", 350}});
    fill(p);
  }

 private:
  void fill(const VersionDialogParams& p) {
    plat::spool::DriverInfo info;
    // Without a printer handle, or when the spooler gives no driver information, both lists stay
    // empty.
    if (p.printer == nullptr || plat::spool::getPrinterDriver(p.printer, 3, info) != plat::spool::error::Ok) return;
    // The buffer starts zeroed and one byte is held back from the call, so the text ends in a zero
    // even when the value fills the rest.
    char umpd[260] = {};
    uint32_t type = 0, needed = 0;
    plat::spool::getPrinterData(p.printer, "SPLUserModePrinterDriver", &type, umpd, sizeof umpd - 1, &needed);
    char version[16];
    // The version is shown in hexadecimal but goes into the registry key and the folder name below
    // in decimal: 10 is listed as "a" and looked up as "Version-10".
    std::snprintf(version, sizeof version, "%x", info.version);
    const std::pair<const char*, std::string> rows[] = {
        {"Version", version},
        {"Name", info.name},
        {"Environment", info.environment},
        {"DriverPath", info.driverPath},
        {"DataFile", info.dataFile},
        {"ConfigFile", info.configFile},
        {"HelpFile", info.helpFile},
        {"MonitorName", info.monitorName},
        {"DefaultDataType", info.defaultDatatype},
        {"UserModePrinterDriver", std::string(umpd)},
    };
    for (const auto& r : rows) verAddRow(driver_, {r.first, r.second});

    // The dependent files as the driver's registration lists them.
    const std::string model = p.modelName ? p.modelName : "";
    // The last part is the model name from the parameters, not info.name. Environment E, version 3
    // and model M give a key ending in "E\Drivers\Version-3\M".
    const std::string key = std::string(kVerEnvironmentsKey) + info.environment + "\\Drivers\\Version-" +
                            std::to_string(info.version) + "\\" + model;
    plat::registry::Key k;
    std::vector<std::string> names;
    // If the key or its value can't be read, the driver rows already added stay and the file list
    // is left empty.
    if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, key, k) != plat::registry::Result::Ok ||
        k.queryMultiString("Dependent Files", names) != plat::registry::Result::Ok) {
      return;
    }
    // The registration holds names that are looked for in the driver directory's subfolder for
    // this version, such as "3".
    const std::string folder =
        plat::path::join(plat::spool::printerDriverDirectory(), std::to_string(info.version));
    for (const std::string& name : names) {
      if (name.empty()) continue;
      const std::string path = plat::path::join(folder, name);
      struct stat st;
      // A missing file gets its own message and no row, and the loop goes on with the next name.
      if (::stat(path.c_str(), &st) != 0) {
        plat::ui::messageBox(this, "File Not Found!!", path, plat::ui::mb::Ok);
        continue;
      }
      verAddRow(files_, {name, qtxrzdlg::versionNoteOf(path), verFileTime(path)});
    }
  }

  QTreeWidget* files_;
  QTreeWidget* driver_;
};

// The About box: the model name, the version, the maker's notice lines and
// Detail beside OK.  This platform counts as the newer system family: the
// imaging kit's lines stay hidden.
class CAboutDlg : public plat::ui::AboutBox {
 public:
  // params_ is a copy of the structure, but the model name and printer handle in it still belong
  // to the caller and must stay valid while the box is open, since Detail uses them later.
  CAboutDlg(QWidget* parent, const VersionDialogParams& p)
      : AboutBox({{1000, p.modelName ? p.modelName : ""},
                  {1001, versionText(p)},
                  {plat::ui::IDC_STATIC, "Printer driver for the Norvalent multifunction devices."},
                  {plat::ui::IDC_STATIC, "All rights reserved."},
                  {1007, "Imaging kit", true},
                  {1008, "", true}},
                 QIcon(), 0, parent),
        params_(p) {
    setObjectName("About129");
    setCaption("About");
    setCentred(true);
    setTextWidth(235);
    // Detail runs modally on top of the About box and is built anew on each click, so its lists
    // are read afresh.
    addButton(1002, "&Detail...", [this] {
      CDetailDlg d(this, params_);
      d.DoModal();
    });
  }

 private:
  // The parts are printed as separate plain numbers: major 1 and minor 10 give "Version 1.10".
  static std::string versionText(const VersionDialogParams& p) {
    char version[40];
    std::snprintf(version, sizeof version, "Version %u.%u", unsigned(p.major), unsigned(p.minor));
    return version;
  }
  VersionDialogParams params_;
};

// Turns a registry subkey name into the printer name by decoding %25 to a percent sign and %2F or
// %2f to a slash; other sequences pass through unchanged. It makes a single pass, so a decoded
// percent sign is not read again: "A%252F" becomes "A%2F", not "A/".
std::string verDecodeKeyName(const std::string& key) {
  std::string n;
  for (size_t i = 0; i < key.size(); ++i) {
    if (key.compare(i, 3, "%25") == 0) {
      n += '%';
      // Two more characters are skipped here and the loop's own step passes the third.
      i += 2;
    } else if (key.compare(i, 3, "%2F") == 0 || key.compare(i, 3, "%2f") == 0) {
      n += '/';
      i += 2;
    } else {
      n += key[i];
    }
  }
  return n;
}

}  // namespace

// Blocks until the box is closed and returns 0 in every case, also for null parameters.
NV_ENTRY uint32_t ShowVersionModalDialog(const VersionDialogParams* params) {
  return plat::guardedEntry<uint32_t>(0, [&]() -> uint32_t {
    if (params == nullptr) return 0;
    CAboutDlg dlg(plat::ui::widgetOf(params->owner), *params);
    dlg.DoModal();
    return 0;
  });
}

// Picks the first printer whose driver name equals driverName and which can be opened. The About
// box appears even when none is found; Detail then has no handle and stays empty.
NV_ENTRY uint32_t ShowVersionDialog3232(uint32_t owner, const char* driverName, uint16_t major, uint16_t minor) {
  return plat::guardedEntry<uint32_t>(0, [&]() -> uint32_t {
    const std::string wanted = driverName ? driverName : "";
    plat::spool::Handle printer = nullptr;
    plat::registry::Key printers;
    std::vector<std::string> subkeys;
    // If the Printers key can't be opened, subkeys stays empty and the search loop is skipped.
    if (plat::registry::Key::open(plat::registry::Hive::LocalMachine, kVerPrintersKey, printers) ==
        plat::registry::Result::Ok)
      printers.subKeys(subkeys);
    for (const std::string& sub : subkeys) {
      plat::registry::Key k;
      if (plat::registry::Key::open(plat::registry::Hive::LocalMachine,
                                    std::string("SYSTEM\\CurrentControlSet\\control\\Print\\Printers\\") + sub,
                                    k) != plat::registry::Result::Ok) {
        // One unreadable printer key is reported and passed over, so later printers can still
        // match.
        plat::ui::messageBox(nullptr, "ERROR!!", "RegOpenKey", plat::ui::mb::Ok);
        continue;
      }
      std::string driver;
      // The value is read into 32 bytes: a longer one never matches.
      if (k.queryString("Printer Driver", driver) != plat::registry::Result::Ok || driver.size() >= 32 ||
          driver != wanted)
        continue;
      // Several printers may share the driver; when one can't be opened the next match is tried.
      if (plat::spool::openPrinter(verDecodeKeyName(sub), printer) == plat::spool::error::Ok) break;
      // Resetting the handle keeps a failed open from reaching the dialog or closePrinter below.
      printer = nullptr;
    }
    VersionDialogParams p{20, 0, owner, printer, driverName, major, minor};
    ShowVersionModalDialog(&p);
    // The call above is modal, so Detail has finished with the handle by now.
    if (printer) plat::spool::closePrinter(printer);
    return 0;
  });
}
