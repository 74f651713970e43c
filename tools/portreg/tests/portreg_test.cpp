// The port set-up: the definition's rules, the preset and the written
// values in the registry, the layout's arithmetic and the dialog.
#include <gtest/gtest.h>
#include <plat/registry.h>
#include <testkit/fixture.h>
#include <testkit/qt_app.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>

#include <portreg/port_definition.h>
#include <portreg/port_dialog.h>
#include <portreg/port_layout.h>

#include <mfp/port_block.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <map>

namespace {

using namespace std::string_literals;
namespace reg = plat::registry;

// A complete definition as sections of lines; tests change keys before
// writing it with CR LF line ends.
using Ini = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Baseline for the tests: five lists shown with entries and labels, flow control hidden. Each call
// builds a fresh copy, so a test may change keys freely. Expectations elsewhere are traced from
// these entries, so a longer label or an extra entry here changes the layout numbers too.
Ini fullDefinition() {
  return {
      {"Port Setup", {"Caption=Port Setup", "Information=Choose the port.", "OKButton=OK", "CancelButton=Cancel"}},
      {"Registry Class",
       {"Root=HKEY_LOCAL_MACHINE", "SubRoot=SOFTWARE", "Manufacturer=Norvalent", "ProductFamily=MFP",
        "ProductName=PortLink"}},
      {"Port", {"Setup=1", "NumOfPort=3", "Port0=COM1", "Port1=COM2", "Port2=LPT1", "String=Port",
                "RegistryKey=Port Name"}},
      {"Baud Rate", {"Setup=1", "NumOfRate=2", "Rate0=9600", "Text0=9600 bps", "Rate1=19200", "Text1=19200 bps",
                     "String=Baud rate", "RegistryKey=Baud Rate"}},
      {"Data Bit", {"Setup=1", "NumOfDataBit=2", "Bit0=7", "Text0=7", "Bit1=8", "Text1=8", "String=Data bits",
                    "RegistryKey=Byte Size"}},
      {"Parity", {"Setup=1", "NumOfParity=2", "Parity0=0", "Text0=None", "Parity1=2", "Text1=Even",
                  "String=Parity", "RegistryKey=Parity"}},
      {"Stop Bits", {"Setup=1", "NumOfStopBit=2", "StopBit0=0", "Text0=1", "StopBit1=2", "Text1=2",
                     "String=Stop bits", "RegistryKey=Stop Bits"}},
      {"Flow Control", {"Setup=0"}},
  };
}

// A value of nullopt leaves the key absent, while an empty string writes "Key=" with nothing after
// it; the tests need both cases. The "=" in the searched prefix keeps "Port1" from also removing a
// "Port10" line. A section that is not in the list changes nothing, without any failure.
void setKey(Ini& ini, const std::string& section, const std::string& key, const std::optional<std::string>& value) {
  for (auto& [name, lines] : ini) {
    if (name != section) continue;
    std::erase_if(lines, [&](const std::string& l) { return l.starts_with(key + "="); });
    if (value) lines.push_back(key + "=" + *value);
  }
}

// Every load in a test goes into the same `def`, so a later load has to replace what an earlier
// one left there.
class PortRegTest : public testkit::SuiteRootTest {
 protected:
  std::string write(const Ini& ini) {
    std::string text;
    for (const auto& [name, lines] : ini) {
      text += "[" + name + "]\r\n";
      for (const auto& l : lines) text += l + "\r\n";
    }
    const std::string path = rootPath("Pset.cfg");
    EXPECT_TRUE(testkit::writeFile(path, text));
    return path;
  }
  bool load(const Ini& ini) { return portreg::loadPortDefinition(def, write(ini)); }
  // Creates the key when it is absent, so a test of the state without a key has to run before the
  // first call. The path has to agree with the "Registry Class" section of fullDefinition().
  reg::Key key() {
    reg::Key k;
    EXPECT_EQ(reg::Key::create(reg::Hive::LocalMachine, "SOFTWARE\\Norvalent\\MFP\\PortLink", k), reg::Result::Ok);
    return k;
  }
  portreg::PortSetupDefinition def;
};

TEST_F(PortRegTest, ACompleteDefinitionLoads) {
  ASSERT_TRUE(load(fullDefinition()));
  EXPECT_EQ(def.caption, "Port Setup");
  EXPECT_EQ(def.information, "Choose the port.");
  // SubRoot, Manufacturer, ProductFamily and ProductName joined in that order; the root is not
  // part of the path.
  EXPECT_EQ(def.keyPath(), "SOFTWARE\\Norvalent\\MFP\\PortLink");
  const auto& port = def.lists[portreg::kPortList];
  EXPECT_TRUE(port.shown);
  EXPECT_EQ(port.count, 3);
  // Ports have no Text keys: the PortN value itself is the entry's text. The numeric lists keep
  // two values per entry, the number to store and the text to show.
  EXPECT_EQ(port.texts[2], "LPT1");
  EXPECT_EQ(port.valueName, "Port Name");
  EXPECT_EQ(def.lists[portreg::kBaudRateList].numbers[1], 19200u);
  EXPECT_EQ(def.lists[portreg::kBaudRateList].texts[1], "19200 bps");
  EXPECT_FALSE(def.lists[portreg::kFlowControlList].shown);
}

TEST_F(PortRegTest, IncompleteOrOutOfRangeDefinitionsAreRefused) {
  struct Change {
    const char* section;
    const char* key;
    std::optional<std::string> value;
  };
  // Each row is one change to an otherwise complete definition, so a refusal can only come from
  // that row. The rows cover absent keys, empty values, a root name in the wrong case, counts out
  // of range and text where a number belongs.
  const Change refused[] = {
      {"Port Setup", "Caption", std::nullopt},       {"Port Setup", "OKButton", ""},
      {"Port Setup", "CancelButton", std::nullopt},  {"Registry Class", "Root", "HKEY_LOCAL_machine"},
      {"Registry Class", "ProductName", ""},         {"Port", "Setup", "2"},
      {"Baud Rate", "Setup", "2"},                   {"Flow Control", "Setup", std::nullopt},
      {"Port", "NumOfPort", "21"},                   {"Port", "NumOfPort", "300"},
      {"Port", "Port1", std::nullopt},               {"Parity", "Text1", std::nullopt},
      {"Parity", "Parity1", "two"},                  {"Stop Bits", "RegistryKey", std::nullopt},
      {"Data Bit", "NumOfDataBit", "x"},
  };
  for (const Change& c : refused) {
    Ini ini = fullDefinition();
    setKey(ini, c.section, c.key, c.value);
    EXPECT_FALSE(load(ini)) << c.section << "/" << c.key;
  }
  // Optional or unread keys.
  Ini ini = fullDefinition();
  setKey(ini, "Port Setup", "Information", std::nullopt);
  setKey(ini, "Flow Control", "String", std::nullopt);  // a hidden list needs no more
  EXPECT_TRUE(load(ini));
  // The absent text has to come out empty, since the layout leaves out the information line on an
  // empty string.
  EXPECT_EQ(def.information, "");
  // A numeric list with no entries is turned off and needs no label; a
  // port list with none stays shown.
  ini = fullDefinition();
  setKey(ini, "Data Bit", "NumOfDataBit", "0");
  setKey(ini, "Data Bit", "String", std::nullopt);
  setKey(ini, "Port", "NumOfPort", "0");
  ASSERT_TRUE(load(ini));
  EXPECT_FALSE(def.lists[portreg::kDataBitList].shown);
  EXPECT_TRUE(def.lists[portreg::kPortList].shown);
  EXPECT_EQ(def.lists[portreg::kPortList].count, 0);
}

TEST_F(PortRegTest, PresetMatchesStoredValuesExactly) {
  ASSERT_TRUE(load(fullDefinition()));
  // This has to come before key(), which would create the key. A selection holds one entry index
  // per list, in the order port, baud rate, data bits, parity, stop bits, flow control.
  EXPECT_EQ(portreg::readCurrentSelection(def), (portreg::Selection{0, 0, 0, 0, 0, 0}));  // no key
  reg::Key k = key();
  k.setString("Port Name", "lpt1");  // case counts: no match
  k.setDword("Baud Rate", 19200);
  k.setDword("Parity", 2);
  k.setDword("Stop Bits", 7);  // no entry
  // Indexes, not stored values: 19200 is baud entry 1 and parity 2 is entry 1. The port in the
  // wrong case, the absent byte size and the unknown stop bits 7 all fall back to entry 0.
  EXPECT_EQ(portreg::readCurrentSelection(def), (portreg::Selection{0, 1, 0, 1, 0, 0}));
  k.setString("Port Name", "LPT1");
  EXPECT_EQ(portreg::readCurrentSelection(def)[portreg::kPortList], 2);
}

TEST_F(PortRegTest, WritesShownListsAsTextWithoutTerminatorAndNumbers) {
  Ini ini = fullDefinition();
  // With no entries the list is turned off, and the 5 stored below under its value name shows
  // whether writing leaves a hidden list alone.
  setKey(ini, "Data Bit", "NumOfDataBit", "0");
  ASSERT_TRUE(load(ini));
  reg::Key k = key();
  k.setString("Other", "kept");
  k.setDword("Byte Size", 5);
  // Entry 1 of four lists: COM2, 19200, parity 2 and stop bits 2. The zeros for data bits and flow
  // control belong to hidden lists and are not written.
  ASSERT_TRUE(portreg::writePortSettings({1, 1, 0, 1, 1, 0}, def));
  reg::Value v;
  ASSERT_EQ(k.query("Port Name", v), reg::Result::Ok);
  EXPECT_EQ(v.type, reg::Type::String);
  // The raw bytes are compared because a stored terminator would make this string five characters
  // long and unequal to "COM2".
  EXPECT_EQ(std::string(v.data.begin(), v.data.end()), "COM2");  // four bytes, no zero
  uint32_t n = 0;
  ASSERT_EQ(k.queryDword("Baud Rate", n), reg::Result::Ok);
  EXPECT_EQ(n, 19200u);
  ASSERT_EQ(k.queryDword("Parity", n), reg::Result::Ok);
  EXPECT_EQ(n, 2u);
  ASSERT_EQ(k.queryDword("Stop Bits", n), reg::Result::Ok);
  EXPECT_EQ(n, 2u);
  ASSERT_EQ(k.queryDword("Byte Size", n), reg::Result::Ok);  // hidden list: untouched
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(k.query("Flow Control", v), reg::Result::ValueMissing);
  std::string other;
  EXPECT_EQ(k.queryString("Other", other), reg::Result::Ok);
  EXPECT_EQ(other, "kept");

  // The classes root is the machine's classes; there is no tree of users.
  setKey(ini, "Registry Class", "Root", "HKEY_CLASSES_ROOT");
  ASSERT_TRUE(load(ini));
  ASSERT_TRUE(portreg::writePortSettings({0, 0, 0, 0, 0, 0}, def));
  reg::Key classes;
  // SubRoot is still joined on below the classes, which is why SOFTWARE stands in the path twice.
  EXPECT_EQ(reg::Key::open(reg::Hive::LocalMachine, "SOFTWARE\\Classes\\SOFTWARE\\Norvalent\\MFP\\PortLink", classes),
            reg::Result::Ok);
  setKey(ini, "Registry Class", "Root", "HKEY_USERS");
  // This root is accepted when the definition loads; only the write fails.
  ASSERT_TRUE(load(ini));
  EXPECT_FALSE(portreg::writePortSettings({0, 0, 0, 0, 0, 0}, def));
}

// Fixed metrics: every character 7 wide except the capitals' own widths.
portreg::FontMeasure fixedFont() {
  portreg::FontMeasure f;
  f.averageCharWidth = 7;
  f.ascent = 12;
  f.descent = 3;  // h = 18
  f.minTrackHeight = 27;
  // "A" is wider than the other capitals so that the running average has something to settle from,
  // and all of them but "A" are narrower than the average width of 7, so the unit comes from the
  // capitals.
  f.textWidth = [](const std::string& s) {
    if (s.size() == 1 && s[0] >= 'A' && s[0] <= 'Z') return s[0] == 'A' ? 8 : 6;
    return static_cast<int>(s.size()) * 7;
  };
  // Lines of 15 pixels, as many as the width takes.
  f.wrappedHeight = [](const std::string& s, int width) {
    // Rounds up to whole lines: 1610 pixels of text in a width of 758 give (1610 + 757) / 758 = 3
    // lines, 45 pixels high.
    return (static_cast<int>(s.size()) * 7 + width - 1) / width * 15;
  };
  return f;
}

TEST_F(PortRegTest, LayoutFollowsTheFontsMetrics) {
  ASSERT_TRUE(load(fullDefinition()));
  // The average starts at 8, stays 8 after A, is 7 after B and 6 after C, where it remains; the
  // smaller of 7 and 6 is the unit.
  const portreg::PortLayout l = portreg::layoutPortDialog(def, fixedFont());
  // The running average over A..Z falls to 6, below the average width.
  EXPECT_EQ(l.unit, 6);
  EXPECT_EQ(l.lineHeight, 18);
  const int u = 6, h = 18;
  // In pixels wi = 112, wb = 60, wl = 63 and wc = 99, the widest entry being "19200 bps" with nine
  // characters. The controls need 99 + 12 + 63 + 6 + 60 = 240, more than the information, so the
  // dialog is 30 + 240 = 270 wide.
  const int wi = 16 * 7, wb = 6 * 7 + 3 * u, wl = 9 * 7, wc = 9 * 7 + 6 * u;  // "Baud rate", "9600 bps"+
  // A character between the labels and their lists.
  EXPECT_EQ(l.width, 5 * u + std::max(wi, wc + 2 * u + wl + u + wb));
  const int n = 5;
  // Five rows outgrow the minimum: 22 + 4 + 126 = 152 against 9 + 72 = 81, so the height is 27 +
  // 152 = 179. The integer divisions have to be made in the same order as in the layout, or the
  // rounding differs.
  EXPECT_EQ(l.height, 27 + std::max(h / 2 + 4 * h, h * n / 4 + h / 4 + h * (n + 1 + 1)));
  EXPECT_EQ(l.information, (portreg::Box{2 * u, h / 2, wi, h}));
  EXPECT_EQ(l.ok, (portreg::Box{l.width - 3 * u - wb, h + h / 2, wb, h + 4}));
  EXPECT_EQ(l.cancel, (portreg::Box{l.width - 3 * u - wb, 3 * h + 4, wb, h + 4}));
  ASSERT_EQ(l.rows.size(), 5u);
  EXPECT_EQ(l.rows[0].label, (portreg::Box{3 * u, h / 2 + h + h / 2, wl, h}));
  // The second row starts at 36 + 18 + 4 = 58, and its list at 18 + 63 + 6 = 87 from the left.
  EXPECT_EQ(l.rows[1].combo, (portreg::Box{3 * u + wl + u, h / 2 + h + h / 2 + h + h / 4, wc, h}));
  // Rows exist for shown lists only, so a row has to name its list. Row and list numbers agree
  // here because the one hidden list is the last.
  EXPECT_EQ(l.rows[4].list, portreg::kStopBitsList);
  EXPECT_EQ(l.rows[0].droppedHeight, 5 * h);

  // Only the port list and no information: lists start at h / 2 and the
  // fixed minimum height wins.
  Ini ini = fullDefinition();
  setKey(ini, "Port Setup", "Information", std::nullopt);
  for (const char* s : {"Baud Rate", "Data Bit", "Parity", "Stop Bits"}) setKey(ini, s, "Setup", "0");
  ASSERT_TRUE(load(ini));
  const portreg::PortLayout small = portreg::layoutPortDialog(def, fixedFont());
  EXPECT_FALSE(small.showInformation);
  // One row without information needs only 4 + 4 + 36 = 44, less than the 81 that the two buttons
  // ask for.
  EXPECT_EQ(small.height, 27 + h / 2 + 4 * h);
  ASSERT_EQ(small.rows.size(), 1u);
  EXPECT_EQ(small.rows[0].label.y, h / 2);
}

TEST_F(PortRegTest, InformationWiderThanTheScreenWrapsAndEveryControlStaysOnIt) {
  Ini ini = fullDefinition();
  setKey(ini, "Port Setup", "Information", std::string(230, 'x'));  // 1610 pixels
  ASSERT_TRUE(load(ini));
  const int u = 6, h = 18;
  // fixedFont() sets no available width, so this layout stays on one line and serves as the
  // reference for the wrapped one.
  const portreg::PortLayout wide = portreg::layoutPortDialog(def, fixedFont());
  EXPECT_EQ(wide.width, 5 * u + 230 * 7);  // no limit known: as wide as the text
  portreg::FontMeasure font = fixedFont();
  font.availableWidth = 800;
  // The limit is 800 - 12 = 788, well above the 270 the controls need, so the dialog takes it. The
  // information gets 788 - 30 = 758.
  const portreg::PortLayout l = portreg::layoutPortDialog(def, font);
  // A character each side for the frame; three lines of text, the rest
  // moved down by the two it gained.
  EXPECT_EQ(l.width, 800 - 2 * u);
  EXPECT_EQ(l.information, (portreg::Box{2 * u, h / 2, l.width - 5 * u, 3 * 15}));
  // The first line's place is already h = 18 high, so three lines of 15 add 45 - 18 = 27, not 30.
  const int below = 3 * 15 - h;
  EXPECT_EQ(l.height, wide.height + below);
  EXPECT_EQ(l.ok, (portreg::Box{l.width - 3 * u - wide.ok.width, wide.ok.y + below, wide.ok.width, wide.ok.height}));
  EXPECT_EQ(l.cancel.y, wide.cancel.y + below);
  ASSERT_EQ(l.rows.size(), wide.rows.size());
  for (size_t r = 0; r < l.rows.size(); ++r) {
    EXPECT_EQ(l.rows[r].label.y, wide.rows[r].label.y + below);
    // Rows are placed from the left edge and keep their x; only the buttons follow the right edge
    // as the dialog gets narrower.
    EXPECT_EQ(l.rows[r].combo.x, wide.rows[r].combo.x);
  }

  // Qt needs its application object before the first widget is constructed.
  testkit::qtApp();
  portreg::PortDialog dialog(def, portreg::Selection{}, font);
  EXPECT_LE(dialog.width(), 800);
  // A widget's geometry is given in its parent's coordinates, so comparing it with the dialog's
  // own rectangle holds for direct children of the dialog.
  for (const QWidget* w : {static_cast<QWidget*>(dialog.information()), static_cast<QWidget*>(dialog.okButton()),
                           static_cast<QWidget*>(dialog.cancelButton()),
                           static_cast<QWidget*>(dialog.combo(portreg::kStopBitsList))})
    EXPECT_TRUE(dialog.rect().contains(w->geometry())) << w->geometry().x() << "," << w->geometry().y();
  EXPECT_TRUE(dialog.information()->wordWrap());
  // QRect::bottom() is y + height - 1: by the layout the text ends at 9 + 45 - 1 = 53 and the OK
  // button starts at 27 + 27 = 54.
  EXPECT_LE(dialog.information()->geometry().bottom(), dialog.okButton()->geometry().top());

  // A text that fits keeps the width and places it always had.
  ASSERT_TRUE(load(fullDefinition()));
  // The text is 112 pixels wide against 240 for the controls, so the limit does not come into play
  // although this font has one.
  const portreg::PortLayout fits = portreg::layoutPortDialog(def, font), free = portreg::layoutPortDialog(def, fixedFont());
  EXPECT_EQ(fits.width, free.width);
  EXPECT_EQ(fits.height, free.height);
  EXPECT_EQ(fits.information, free.information);
  EXPECT_EQ(fits.ok, free.ok);
}

TEST_F(PortRegTest, DialogPresetsAndConfirmWrites) {
  testkit::qtApp();
  ASSERT_TRUE(load(fullDefinition()));
  key().setDword("Parity", 2);
  portreg::PortDialog dialog(def, portreg::readCurrentSelection(def), fixedFont());
  EXPECT_EQ(dialog.windowTitle(), "Port Setup");
  ASSERT_NE(dialog.information(), nullptr);
  // A hidden list has no combo box at all, so callers have to expect null for it.
  EXPECT_EQ(dialog.combo(portreg::kFlowControlList), nullptr);
  ASSERT_NE(dialog.combo(portreg::kParityList), nullptr);
  EXPECT_EQ(dialog.combo(portreg::kParityList)->currentIndex(), 1);
  EXPECT_EQ(dialog.combo(portreg::kPortList)->count(), 3);
  EXPECT_EQ(dialog.okButton()->geometry().x(), dialog.layoutUsed().ok.x);
  dialog.combo(portreg::kPortList)->setCurrentIndex(2);
  // The dialog is never run with exec(), so the same object can take Cancel first and OK
  // afterwards.
  dialog.cancelButton()->click();  // cancel writes nothing
  std::string port;
  // The key exists, created above for the parity, so the result for the port is a missing value
  // and not a missing key.
  EXPECT_EQ(key().queryString("Port Name", port), reg::Result::ValueMissing);
  // Cancel has not reset the combo box: OK writes entry 2, chosen before it.
  dialog.okButton()->click();
  EXPECT_EQ(key().queryString("Port Name", port), reg::Result::Ok);
  EXPECT_EQ(port, "LPT1");
}

// Settings the registry does not take (a root key this system has no
// store for) are not passed over in silence: the user is told, and the
// dialog stays for Cancel.
TEST_F(PortRegTest, SettingsThatCannotBeSavedAreToldAndTheDialogStays) {
  testkit::qtApp();
  Ini ini = fullDefinition();
  setKey(ini, "Registry Class", "Root", "HKEY_USERS");
  ASSERT_TRUE(load(ini));
  EXPECT_FALSE(portreg::writePortSettings({1, 0, 0, 1, 0, 0}, def));
  portreg::PortDialog dialog(def, portreg::readCurrentSelection(def), fixedFont());
  // Keeps -1 until the dialog finishes, which tells "still open" from any result given below.
  int ended = -1;
  QObject::connect(&dialog, &QDialog::finished, [&](int r) { ended = r; });
  plat::ui::script::Script script;
  // The answer is set up before the click, because the message box comes up while the click is
  // handled. That none is left unanswered afterwards shows that the box appeared.
  script.messageBox(plat::ui::id::Ok, portreg::kNotSavedText);
  dialog.okButton()->click();
  EXPECT_EQ(script.unanswered(), 0u);
  EXPECT_EQ(ended, -1);
  dialog.cancelButton()->click();
  EXPECT_EQ(ended, plat::ui::IDCANCEL);
}

TEST_F(PortRegTest, TheDeviceStackReadsWhatPortRegWrote) {
  ASSERT_TRUE(load(fullDefinition()));
  key().setString("Directory Path", root());
  // Entries 1, 0, 0, 1 and 0 stand for COM2, 9600, 7, 2 and 0, and those values, not the indexes,
  // are what the reader has to return.
  ASSERT_TRUE(portreg::writePortSettings({1, 0, 0, 1, 0, 0}, def));
  mfp::MfpPortBlock port{};
  ASSERT_TRUE(mfp::ReadPortSettings(port, "SOFTWARE\\Norvalent\\MFP\\PortLink", rootPath("PtlCtrl.cfg").c_str()));
  // The name was stored as four bytes without a zero, yet it has to come back as a terminated C
  // string.
  EXPECT_STREQ(port.PortName, "COM2");
  EXPECT_EQ(port.PortKind, mfp::kPortSerial);
  EXPECT_EQ(port.BaudRate, 9600u);
  EXPECT_EQ(port.ByteSize, 7);
  EXPECT_EQ(port.Parity, 2);
  EXPECT_EQ(port.StopBits, 0);
}

}  // namespace
