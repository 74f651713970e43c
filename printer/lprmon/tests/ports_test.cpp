// The port list of the monitor: the registry, names, EnumPorts, the Add
// Port dialog and DeletePort.
#include "lprmon_fixture.h"

#include <plat/spool.h>
#include <plat/ui/dialog.h>
#include <plat/ui/script.h>
#include <testkit/qt_app.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <cstring>
#include <deque>

namespace lprtest {
namespace {

// Drives the monitor's port entries through the function table the fixture loads, and checks the
// registry, the monitor's own list and its log against each other. Ports arrive in two ways:
// addPortKey writes a key and has the monitor configured again, while addPortTyping goes through
// the modal Add Port dialog. That dialog blocks its caller, so a timer started beforehand types
// and clicks from inside the dialog's event loop. Error codes are read right after the call that
// failed. The last test repeats adding, listing, configuring and deleting through the spool module
// instead of the table.
class LprPortsTest : public MonitorTest {
 protected:
  // Asks the registry directly and leaves the monitor out, so a test can tell a removed key from a
  // removed list entry.
  bool portKeyExists(const std::string& name) {
    plat::registry::Key key;
    return plat::registry::Key::open(plat::registry::Hive::LocalMachine, std::string(kPortsKey) + "\\" + name, key) ==
           plat::registry::Result::Ok;
  }
  // Runs AddPort while a timer types each name into edit 201 and presses
  // OK (a null name presses Cancel).
  int addPortTyping(std::deque<const char*> names) {
    return addPortTypingThrough([this] { return table_.AddPort(nullptr, nullptr, "QUEUELINK"); }, std::move(names));
  }
  // The add call is a parameter so that the table's entry and the spool module's function share
  // one typing routine. Its result is handed back unchanged, and the tests read nonzero as
  // success.
  template <class F>
  int addPortTypingThrough(F&& addPort, std::deque<const char*> names) {
    testkit::qtApp();
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      plat::ui::script::DialogDriver dialog = plat::ui::script::findDialog("Lpr Port Name");
      // While a message box about a refused name is up, the dialog exists but is not the active
      // modal widget. Ticks then do nothing, and the next name waits until the box is answered.
      if (!dialog || dialog.dialog() != QApplication::activeModalWidget()) return;
      // Past the last name the dialog is cancelled.
      const char* name = names.empty() ? nullptr : names.front();
      // Taken off the queue before any click, so a name is used once and a null name counts as
      // consumed too: {nullptr} leaves the queue empty after one tick.
      if (!names.empty()) names.pop_front();
      if (!name) {
        dialog.click(plat::ui::IDCANCEL);
        return;
      }
      EXPECT_EQ(dialog.dialog()->GetDlgItem<QLineEdit>(201)->maxLength(), 260);
      // No key types a line break: such a name arrives as pasted text.
      if (std::strchr(name, '\n')) dialog.dialog()->SetDlgItemText(201, name);
      else dialog.type(201, name);
      dialog.click(plat::ui::IDOK);
    });
    timer.start();
    const int result = addPort();
    timer.stop();
    // Names left over mean the dialog closed early, for instance because a name meant to be
    // refused was accepted.
    EXPECT_TRUE(names.empty());
    return result;
  }
};

TEST_F(LprPortsTest, NamesAreCaseInsensitiveWithTheColonRetry) {
  addPortKey("printhost:Queue");
  addPortKey("other:lp:");
  void* h = nullptr;
  // The trailing colon is forgiven both ways: "printhost:queue:" finds the key without one, and
  // "other:LP" finds the key "other:lp:".
  for (const char* name : {"printhost:Queue", "PRINTHOST:queue", "printhost:queue:", "other:LP", "other:lp:"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(table_.OpenPort(name, &h));
    EXPECT_TRUE(table_.ClosePort(h));
  }
  EXPECT_FALSE(table_.OpenPort("printhost:other", &h));
  EXPECT_EQ(lastError_(), 1796u);
}

TEST_F(LprPortsTest, EnumPortsPacksStringsFromTheEndWithTheExactSize) {
  addPortKey("hosta:lp");
  addPortKey("hostb:raw");
  uint32_t needed = 0, returned = 0;
  EXPECT_FALSE(table_.EnumPorts(nullptr, 3, nullptr, 0, &needed, &returned));
  EXPECT_EQ(lastError_(), 124u);
  // Level 0 succeeds without a buffer and reports just the number of ports.
  ASSERT_TRUE(table_.EnumPorts(nullptr, 0, nullptr, 0, &needed, &returned));
  EXPECT_EQ(returned, 2u);

  for (uint32_t level : {1u, 2u}) {
    SCOPED_TRACE(level);
    needed = 0;
    EXPECT_FALSE(table_.EnumPorts(nullptr, level, nullptr, 0, &needed, &returned));
    EXPECT_EQ(lastError_(), 122u);
    // Each length includes its NUL: "hosta:lp" takes 9 bytes and "hostb:raw" 10. Level 2 adds "Lpr
    // Port Monitor" (17) and "QUEUELINK" (10) for each port, so the strings take 19 bytes at level
    // 1 and 73 at level 2.
    const uint32_t strings = level == 1 ? (9 + 10) : (9 + 10) + 2 * (17 + 10);
    const uint32_t entry = level == 1 ? sizeof(NvPortInfo1) : sizeof(NvPortInfo2);
    EXPECT_EQ(needed, 2 * entry + strings);
    std::vector<uint8_t> buf(needed);
    uint32_t again = 0;
    // One byte short must fail and still report the full size, since callers allocate from that
    // number.
    EXPECT_FALSE(table_.EnumPorts(nullptr, level, buf.data(), needed - 1, &again, &returned));
    EXPECT_EQ(again, needed);
    ASSERT_TRUE(table_.EnumPorts(nullptr, level, buf.data(), needed, &again, &returned));
    ASSERT_EQ(returned, 2u);
    const auto* end = reinterpret_cast<const char*>(buf.data() + needed);
    if (level == 1) {
      const auto* info = reinterpret_cast<const NvPortInfo1*>(buf.data());
      EXPECT_STREQ(info[0].pName, "hosta:lp");
      EXPECT_STREQ(info[1].pName, "hostb:raw");
      // The first port's name is the last string, with its NUL on the final byte of the buffer, so
      // the reported size has no slack at the end.
      EXPECT_EQ(info[0].pName + std::strlen(info[0].pName) + 1, end);
    } else {
      const auto* info = reinterpret_cast<const NvPortInfo2*>(buf.data());
      EXPECT_STREQ(info[1].pPortName, "hostb:raw");
      EXPECT_STREQ(info[1].pMonitorName, "QUEUELINK");
      EXPECT_STREQ(info[1].pDescription, "Lpr Port Monitor");
      EXPECT_EQ(info[1].fPortType, 1u);
      EXPECT_EQ(info[1].Reserved, 0u);
      EXPECT_EQ(info[0].pPortName + std::strlen(info[0].pPortName) + 1, end);
      EXPECT_GE(reinterpret_cast<const uint8_t*>(info[1].pDescription), buf.data() + 2 * entry);
    }
  }
}

TEST_F(LprPortsTest, AddPortChecksNamesInTheDialog) {
  // This name is put in the spooler's port list, not under the monitor's key, so its refusal below
  // shows that a name used there counts as taken.
  plat::registry::Key spooler;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine,
                                        "System\\CurrentControlSet\\control\\Print\\Ports\\127.0.0.1:taken", spooler),
            plat::registry::Result::Ok);
  const char* refused[] = {
      "nocolon",
      ":lp",
      "127.0.0.1:",
      "127.0.0.1:a:b",
      "127.0.0.1:my queue",
      "127.0.0.1:lp\nH",
      "no-such-host.invalid:lp",
      "127.0.0.1:taken",
      "exit:lp",
  };
  plat::ui::script::Script script;
  std::deque<const char*> typed;
  // Nine names are refused, each with one box that quotes it as typed; the tenth is accepted and
  // ends the same dialog run.
  for (const char* name : refused) {
    script.messageBox(1, "'" + std::string(name) + "' is an invalid port name.\n");
    typed.push_back(name);
  }
  typed.push_back("127.0.0.1:Lp1");
  ASSERT_TRUE(addPortTyping(typed));
  EXPECT_EQ(script.unanswered(), 0u);
  const auto asked = script.asked();
  ASSERT_EQ(asked.size(), std::size(refused));
  EXPECT_EQ(asked[0].caption, "Print Manager");
  EXPECT_EQ(asked[0].style & 0xF0, 0x10u);
  EXPECT_TRUE(portKeyExists("127.0.0.1:Lp1"));
  void* h = nullptr;
  // The key keeps the spelling that was typed, while opening ignores case.
  EXPECT_TRUE(table_.OpenPort("127.0.0.1:lp1", &h));

  EXPECT_FALSE(addPortTyping({nullptr}));
  EXPECT_EQ(lastError_(), 1223u);
}

TEST_F(LprPortsTest, DeletePortRemovesTheListEntryAndTheKey) {
  addPortKey("hosta:lp");
  EXPECT_TRUE(table_.DeletePort(nullptr, nullptr, "HOSTA:LP"));
  EXPECT_FALSE(portKeyExists("hosta:lp"));
  void* h = nullptr;
  EXPECT_FALSE(table_.OpenPort("hosta:lp", &h));
  EXPECT_FALSE(table_.DeletePort(nullptr, nullptr, "hosta:lp"));
  EXPECT_EQ(lastError_(), 1796u);
  // Starts at 9 so that the 0 expected below must have been written by EnumPorts.
  uint32_t needed = 0, returned = 9;
  EXPECT_TRUE(table_.EnumPorts(nullptr, 0, nullptr, 0, &needed, &returned));
  EXPECT_EQ(returned, 0u);
  // The monitor's other entries answer without doing anything.
  EXPECT_TRUE(table_.GetPrinterDataFromPort(nullptr, 0, "v", nullptr, 0, nullptr, 0, nullptr));
  EXPECT_TRUE(table_.SetPortTimeOuts(nullptr, nullptr, 0));
  const std::string text = log();
  // The log shows the name as the caller spelled it, not as the key "hosta:lp" had it.
  EXPECT_NE(text.find("DeletePort: server= port=HOSTA:LP"), std::string::npos);
  // Each line: "MM/DD/YYYY hh:mm:ss " and the message, ended by CR LF.
  ASSERT_GE(text.size(), 22u);
  EXPECT_EQ(text[2], '/');
  EXPECT_EQ(text[5], '/');
  EXPECT_EQ(text[10], ' ');
  EXPECT_EQ(text[13], ':');
  // A log without any line feed fails here too: the left side would be npos and the right side
  // npos + 1, which is 0.
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
}

TEST_F(LprPortsTest, TheSpoolModulesPortFunctionsLoadTheMonitor) {
  ASSERT_EQ(plat::spool::addMonitor("QUEUELINK", QUEUELINK_LIBRARY), 0u);
  ASSERT_TRUE(addPortTypingThrough([] { return plat::spool::addPort("QUEUELINK", "") == 0; }, {"127.0.0.1:Spooled"}));
  std::vector<plat::spool::PortInfo> ports;
  ASSERT_EQ(plat::spool::enumPorts(2, ports), 0u);
  bool listed = false;
  // The list may hold ports of other monitors, so the entry is searched for by name and monitor
  // instead of by position.
  for (const auto& p : ports) listed |= p.name == "127.0.0.1:Spooled" && p.monitorName == "QUEUELINK";
  EXPECT_TRUE(listed);
  EXPECT_EQ(plat::spool::configurePort("127.0.0.1:Spooled"), 0u);
  EXPECT_EQ(plat::spool::deletePort("127.0.0.1:Spooled"), 0u);
  EXPECT_FALSE(portKeyExists("127.0.0.1:Spooled"));
  EXPECT_FALSE(addPortTypingThrough([] { return plat::spool::addPort("QUEUELINK", "") == 0; }, {nullptr}));
}

}  // namespace
}  // namespace lprtest
