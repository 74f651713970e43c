// The first jobs of the fax gateway's programs: the send client, the
// gateway manager, the database server and the address-book manager.
#include "first_jobs.h"

#include <testkit/ports.h>
#include <testkit/smtp_server.h>
#include <testkit/wait.h>

#include <plat/message.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <vornaddrbook/VornAddrBook.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace programs {

namespace {

constexpr const char* kSheet = "Telvora Fax Gateway";
constexpr const char* kManager = "Telvora Gateway Manager";

// The default gateway as a user types it on the send client's Fax Gateway
// page, and the fax machine typed into its address dialog: a number of
// the gateway's own area, which it dials with its local dial-out prefix.
constexpr const char* kGatewayAddress = "relay#90123456@gw.example";

// Tabs to each control and types its text over what it holds.
bool fill(const Suite& suite, const std::string& title, const std::string& window,
          std::initializer_list<std::pair<const char*, const char*>> fields) {
  for (const auto& [control, text] : fields) {
    if (!suite.tabTo(title, control)) return false;
    suite.type(window, "", {"ctrl+a"});
    suite.type(window, text);
  }
  return true;
}

// The path typed into a file dialog, and Enter until it has gone; then the
// window titled `back` takes the keyboard again.
bool chooseFile(const Suite& suite, const std::string& dialog, const std::string& path, const std::string& back) {
  if (!suite.check(suite.waitForFocus(dialog, "fileNameEdit"), dialog + " shows")) return false;
  suite.type(suite.focus(dialog), path);
  if (!suite.check(suite.enterUntilClosed(dialog, 30s), dialog + " takes " + path)) return false;
  suite.focus(back);
  return true;
}

// The send client's keys, from its first page to the Send button.
bool typeFax(Suite& suite, Job& job, const std::string& subject) {
  const std::string sheet = suite.focus(kSheet);
  // The Fax Gateway page: the default gateway, in place of a gateway database.
  // The sheet opens with the focus in its first field; its pages are a Tab away.
  const auto anyControl = [](const std::string& c) { return !c.empty(); };
  if (!suite.check(suite.waitForFocus(kSheet, anyControl) && suite.tabTo(kSheet, "qt_tabwidget_tabbar"),
                   "the sheet's pages focused"))
    return false;
  suite.press({"Right", "Right"});
  const std::string mode = suite.tabTo(kSheet, {"1046", "1049"});
  if (mode.empty()) return false;
  if (mode == "1046") suite.press({"Down"});
  if (!suite.check(suite.waitForFocus(kSheet, "1049"), "Default Gateway Information chosen") ||
      !fill(suite, kSheet, sheet,
            {{"1017", "Office"}, {"1021", "relay"}, {"1025", "gw.example"}, {"1027", "1"}, {"1030", "555"},
             {"1033", "0100"}, {"1035", "9"}}))
    return false;
  // Back on the Send Fax page (leaving the page stores its fields), To...
  if (!suite.tabTo(kSheet, "qt_tabwidget_tabbar")) return false;
  suite.press({"Left", "Left"});
  if (!suite.tabTo(kSheet, "1004")) return false;
  suite.press({"space"});
  // The fax machine: alias, country and area code, number; To: -->, OK.
  constexpr const char* kAddress = "Enter Fax/EMail Address";
  if (!suite.check(suite.waitForFocus(kAddress, "1073"), "the address dialog shows")) return false;
  const std::string address = suite.focus(kAddress);
  suite.type(address, "Dana Quill");
  if (!fill(suite, kAddress, address, {{"1027", "1"}, {"1071", "555"}, {"1072", "0123456"}}) ||
      !suite.tabTo(kAddress, "1059"))
    return false;
  suite.press({"space"});
  if (!suite.tabTo(kAddress, "1")) return false;
  suite.press({"space"});
  // Subject, comment, and the sample fax as the attachment.
  if (!suite.check(testkit::waitUntil([&] { return suite.processOfWindow("^" + std::string(kAddress) + "$") == 0; }, 10s),
                   "the address dialog closes"))
    return false;
  suite.focus(kSheet);
  if (!fill(suite, kSheet, sheet, {{"1009", subject.c_str()}, {"1010", "Three pages follow."}}) ||
      !suite.tabTo(kSheet, "3"))
    return false;
  suite.press({"space"});
  if (!chooseFile(suite, "Choose Attachment", suite.folder("Samples/SampleFax.tif"), kSheet)) return false;
  suite.keepPicture(job.own("Telvora-fax-"));
  // Enter in the subject is the sheet's default button, Send.
  if (!suite.tabTo(kSheet, "1009")) return false;
  suite.press({"Return"});
  return true;
}

// A database server takes connections on the port it published.
bool databaseServerServes() {
  plat::registry::Key key;
  uint32_t port = 0;
  return plat::registry::Key::open(plat::registry::Hive::LocalMachine,
                                   "Software\\Telvora\\Telvora Fax Gateway\\2.00.000\\Database Server",
                                   key) == plat::registry::Result::Ok &&
         key.queryDword("ActiveRequestPort", port) == plat::registry::Result::Ok && port != 0 &&
         testkit::loopbackPortAccepts(static_cast<int>(port));
}

std::string field(const std::string& bytes, size_t at, size_t width) {
  if (bytes.size() < at + width) return "";
  const std::string t = bytes.substr(at, width);
  return t.substr(0, t.find('\0'));
}

}  // namespace

// The send client's first job: a fax typed into its send sheet, to a fax
// number through the default gateway typed on its Fax Gateway page, with
// the sample fax attached, goes out as mail to the installed mail server,
// addressed as the gateway dials the number.  The sheet closes once sent.
bool faxMailed(Suite& suite, Job& job) {
  const std::string subject = job.own("Order ");
  if (job.step == 0) {
    job.step = 1;
    job.count = static_cast<int>(suite.mail().messages().size());
    if (!typeFax(suite, job, subject)) return false;
  }
  const std::vector<std::string> stored = suite.mail().messages();
  if (stored.size() <= static_cast<size_t>(job.count)) return false;
  const testkit::MailMessage m = testkit::readMail(stored.back());
  EXPECT_TRUE(m.ok) << m.error;
  EXPECT_EQ(m.rcptTo, std::vector<std::string>{kGatewayAddress});
  EXPECT_EQ(m.to, std::string("Dana Quill <") + kGatewayAddress + ">");
  EXPECT_EQ(m.subject, subject);
  EXPECT_TRUE(m.body.starts_with("Three pages follow.")) << m.body;
  EXPECT_EQ(m.attachments.size(), 1u);
  if (!m.attachments.empty()) {
    EXPECT_EQ(m.attachments[0].fileName, "SampleFax.tif");
    EXPECT_TRUE(m.attachments[0].data == testkit::readFile(suite.folder("Samples/SampleFax.tif"))) << "the attachment differs";
  }
  return true;
}

// The gateway manager's first job: a new gateway database made through the
// database server (the server started from the installed folder unless one
// serves), on this computer as its offline mode offers, a gateway added to
// it and saved; the database file holds the gateway's record.
bool gatewayDatabaseMade(Suite& suite, Job& job) {
  const std::string database = suite.folder(job.own("Gateways") + ".gwd");
  if (job.step == 0) {
    job.step = 1;
    if (!databaseServerServes()) {
      suite.start(job.helper, suite.folder("Program"), "gatedb", {});
      if (!suite.check(testkit::waitUntil(databaseServerServes, 30s, 200ms), "the database server starts")) return false;
    }
    suite.focus(kManager);
    suite.press({"ctrl+n"});
    constexpr const char* kNew = "New Database";
    if (!suite.check(suite.waitForFocus(kNew, "1022"), "the New Database dialog shows")) return false;
    job.expectedBoxes += std::string(kManager) + ": Only local server & local database are available in offline mode.\n";
    suite.press({"alt+o"});
    if (!suite.answerBox(job, kNew) ||
        !suite.check(suite.waitForFocus(kNew, "1024"), "the database's Browse focused after Work Offline"))
      return false;
    suite.press({"space"});
    if (!chooseFile(suite, "Create Gateway Database", database, kNew) ||
        !fill(suite, kNew, suite.focus(kNew), {{"1018", "admin"}, {"1019", "secret"}, {"1025", "secret"}}))
      return false;
    job.expectedBoxes += std::string(kManager) + ": Database created successfully.\n";
    suite.press({"Return"});
    // The manager's window, titled with the database's path now.
    const std::string opened = job.own("Gateways") + ".gwd";
    if (!suite.answerBox(job, opened)) return false;
    // The gateway: Gateway > Add, its General page.
    constexpr const char* kAdd = "Add Gateway";
    suite.press({"ctrl+a"});
    if (!suite.check(suite.waitForFocus(kAdd, [](const std::string& c) { return c == "1005" || c == "qt_tabwidget_tabbar"; }),
                     "the Add Gateway sheet shows") ||
        !fill(suite, kAdd, suite.focus(kAdd),
              {{"1005", "Office"}, {"1006", "relay"}, {"1007", "gw.example"}, {"1008", "1"}, {"1009", "555"},
               {"1010", "0100"}, {"1050", "9"}}))
      return false;
    suite.press({"Return"});
    if (!suite.check(testkit::waitUntil([&] { return suite.processOfWindow("^" + std::string(kAdd) + "$") == 0; }, 10s),
                     "the Add Gateway sheet closes"))
      return false;
    suite.focus(opened);
    suite.keepPicture(job.own("GateDesk-gateway-"));
    job.expectedBoxes += std::string(kManager) + ": Database update completed successfully.\n";
    suite.press({"ctrl+s"});
    if (!suite.answerBox(job, opened)) return false;
  }
  // The header with one record, and the record as the manager wrote it.
  const std::string bytes = testkit::readFile(database);
  if (bytes.size() != 520 + 16108) return false;
  int32_t records = 0;
  std::memcpy(&records, bytes.data() + 8, 4);
  EXPECT_EQ(records, 1);
  EXPECT_EQ(field(bytes, 216, 20), "admin");
  constexpr size_t r = 520;
  EXPECT_EQ(field(bytes, r + 4, 20), "Office");
  EXPECT_EQ(field(bytes, r + 24, 20), "9");
  EXPECT_EQ(field(bytes, r + 124, 19), "1");
  EXPECT_EQ(field(bytes, r + 143, 19), "555");
  EXPECT_EQ(field(bytes, r + 162, 23), "0100");
  EXPECT_EQ(field(bytes, r + 185, 50), "gw.example");
  EXPECT_EQ(field(bytes, r + 235, 21), "relay");
  return true;
}

// The database server's first job in its tray menu: "Launch Telvora
// Gateway Manager" starts the gateway manager from the folder the
// installer named.
bool managerLaunched(Suite& suite, Job& job) {
  if (job.step == 0 && plat::message::postMessage(plat::message::findWindow("DBServer_Class", nullptr),
                                                  plat::message::WM_COMMAND, 103, 0) == plat::message::Result::Ok)
    job.step = 1;
  const plat::process::Process manager = suite.programOfWindow(kManager);
  endProgram(manager);
  return manager.valid();
}

// The address-book manager's first job: a new book, a fax entry added to
// it through the list's pop-up menu and saved, and the entry read back from
// the book by the address-book library that the send client reads with.
bool bookEntrySaved(Suite& suite, Job& job) {
  const std::string name = job.own("Clients");
  const std::string book = suite.at(name + ".tfb");
  // Found without focusing it: a focus change closes an open pop-up menu.
  std::string manager = suite.display().xdotool({"search", "--onlyvisible", "--name", "Address Book Manager"}).out;
  manager = manager.substr(0, manager.find('\n'));
  if (job.step == 0 && !manager.empty()) {
    suite.type(suite.focus("Address Book Manager"), "", {"ctrl+n"});
    ++job.step;
  } else if (job.step == 1) {
    if (const std::string chooser = suite.focus("Create New Telvora Address Book"); !chooser.empty()) {
      suite.type(chooser, book);
      ++job.step;
      if (!suite.check(suite.enterUntilClosed("Create New Telvora Address Book"), "the book's chooser: Enter"))
        return false;
    }
  } else if (job.step == 2) {
    if (suite.processOfWindow(name + ".tfb") > 0) ++job.step;
  } else if (job.step == 3) {
    // The list's pop-up menu: Add Entry, then its Fax Address.
    suite.display().xdotool({"mousemove", "--sync", "--window", manager, "200", "200", "click", "3"});
    suite.display().xdotool({"key", "--delay", "300", "Down", "Right"});
    job.asked = std::chrono::steady_clock::now();
    ++job.step;
  } else if (job.step == 4 && job.every(700ms)) {
    suite.press({"Return"});
    ++job.step;
  } else if (job.step == 5) {
    const std::string entry = suite.focus("New Telvora Address Book Recipient");
    if (entry.empty()) {
      // The menu missed a key: closed and asked again.
      if (job.every(5s)) {
        suite.press({"Escape", "Escape"});
        job.step = 3;
      }
      return false;
    }
    // Alias; the fax machine's country code, area code and local number.
    suite.type(entry, "Dana Quill", {"Tab", "Tab"});
    suite.type(entry, "1", {"Tab"});
    suite.type(entry, "555", {"Tab"});
    suite.type(entry, "0123456", {"Return"});
    ++job.step;
  } else if (job.step == 6 && suite.processOfWindow("^New Telvora Address Book Recipient$") == 0) {
    suite.type(suite.focus("Address Book Manager"), "", {"ctrl+s"});
    ++job.step;
  }
  if (job.step < 7 || !std::filesystem::exists(book) || std::filesystem::file_size(book) < 8 + 508) return false;
  // Read from a copy: the manager holds the book with no sharing while it
  // saves, and the library's read of a held book shows a box, which this
  // process, with no application of its own, cannot show.  The manager
  // moves each new content over the book whole, so the copy is one whole
  // content, the last one or the one before.
  const std::string copy = suite.at(job.own("ClientsRead") + ".tfb");
  std::error_code failed;
  if (!std::filesystem::copy_file(book, copy, std::filesystem::copy_options::overwrite_existing, failed)) return false;
  CVornAddrArray entries;
  G3ADDR fax;
  const bool read = CVornAddrBook::ReadVornAddrBookFile(copy.c_str(), entries) == 1;
  std::filesystem::remove(copy, failed);
  return read && entries.size() == 1 && entries[0].GetG3Addr(fax) == 1 && fax.alias == "Dana Quill" &&
         fax.countryCode == "1" && fax.areaCode == "555" && fax.localPhone == "0123456";
}

}  // namespace programs
