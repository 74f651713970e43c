/*
 * Feeds model configuration files to ReadDevData and compares the tables it builds and the boxes
 * it raises, in order. [General] and the interval sections are required, and the first of them
 * that fails ends the read. The steps after them only warn, leave out what they cannot use and go
 * on. Test files are built from kDevRequired, with a line exchanged where needed, followed by the
 * sections under test. Expected line numbers count from the top of that joined text, so a line
 * added anywhere in it means renumbering the boxes after it.
 */
#include "sentinel_fixture.h"

#include <toollib/pictures.h>

#include <plat/path.h>

#include <fstream>
#include <sstream>

using sentinel_test::kDevRequired;
using sentinel_test::SentinelFixture;
using Boxes = std::vector<std::string>;

namespace dev_test {

std::string at(const std::string& text, const std::string& section) {
  return text + "\nFile = Mfpsts.cfg, Section = " + section;
}
// For a fault of the line as a whole, such as a wrong number of fields, where the message names no
// key.
std::string line(const std::string& text, const std::string& section, int n) {
  return at(text, section) + ", Line = " + std::to_string(n);
}
std::string entry(const std::string& text, const std::string& section, const std::string& key) {
  return at(text, section) + ", Entry = " + key;
}
std::string entryLine(const std::string& text, const std::string& section, const std::string& key, int n) {
  return entry(text, section, key) + ", Line = " + std::to_string(n);
}

// kDevRequired with one line replaced (dropped when `with` is empty).
std::string requiredWith(const std::string& from, const std::string& with) {
  std::string t = kDevRequired;
  // The first line that ends in this text is taken. Callers rely on the values to tell the
  // interval sections apart: 10 stands in [IntervalError] and 30 in [IntervalIcon]. The text must
  // be present, because replace throws when it is given npos as its position.
  const size_t at = t.find(from + "\n");
  // The line end is taken out with the line, so dropping one moves the later lines up by one. A
  // replacement of several lines moves them down instead.
  t.replace(at, from.size() + 1, with.empty() ? "" : with + "\n");
  return t;
}

// The sections every optional step reads, so that only the sections under
// test report.
const std::string kQuietOptional =
    "[StatusCodesDispatch]\n[MediaCode]\n[ErrorLevel]\n[SpecialColor]\n[ConfigCodes]\n[ConfigPageCount]\n"
    "String\t%s\n[InTrayCodes]\n[InTrayPaperType]\nDefault\tPlain\n[InTrayPaperRemain]\nEmpty\tE\nNonEmpty\tN\n"
    "[ModelBitmap]\nBitmap\tm.ico\n[GeneralBitmapConfig]\n[GeneralBitmap]\n[End]\n";

class DevData : public SentinelFixture {
 protected:
  // The flag is set after the base has done its part, so that nothing done there can undo it. It
  // is set by hand because these tests mostly read no common file, and without it the optional
  // steps would be silent.
  void SetUp() override {
    SentinelFixture::SetUp();
    config.ErrorDisp = true;
  }
};

TEST_F(DevData, ShippedModelReadsWithoutAMessageAndItsPicturesLoad) {
  const std::string cfg = plat::path::programFolder() + "/cfg/";
  const std::string model = cfg + "NORVALENT MFP/";
  // The common file is needed as well: it names the application icon and the status pictures
  // loaded further down.
  ASSERT_TRUE(config.ReadComData(cfg + "Mfpstsc.cfg"));
  // The common file has just set the flag from its own ErrorDisp line, which is Off as shipped.
  // Without this line the empty list of boxes would prove nothing about the optional sections.
  config.ErrorDisp = true;
  EXPECT_TRUE(config.ReadDevData(model + "Mfpsts.cfg"));
  EXPECT_EQ(boxes(), Boxes{});
  EXPECT_EQ(config.ModelName, "NORVALENT MFP");
  EXPECT_TRUE(config.SetngEnable);
  EXPECT_EQ(config.IconPolling.interval, 30);
  EXPECT_EQ(config.Dispatch.size(), 4u);
  EXPECT_EQ(config.StatusText("M3105"), "Tray 1: load letterhead paper");
  EXPECT_EQ(config.CommentText("M2100"), "Open the front cover and remove the jammed paper.\r\nThen close the cover.");
  EXPECT_EQ(config.StatusText("M412F"), "Memory 12% full");
  EXPECT_EQ(config.ConfigText("DUPLEX", "1"), "Duplex unit: installed");
  EXPECT_EQ(config.Level("M1010"), "P");
  ASSERT_EQ(config.BitmapConfigs.size(), 2u);
  EXPECT_EQ(config.StatusPictures.size(), 4u);

  // Both results count: the file must be read as an icon, and it must yield a picture for the
  // wanted size at 32 bits.
  auto loads = [](const std::string& path, int size) {
    toollib::CIcon icon;
    icon.SetFileName(path);
    return icon.ReadIconFromICOFile(path) == 1 && !icon.GetIcon(size, size, 32).isNull();
  };
  // Pictures named by the common file lie in the cfg folder itself, those named by the model file
  // in the folder of the model.
  EXPECT_TRUE(loads(cfg + config.AppIcon, 32));
  for (const std::string* f : {&config.StatusBitmap.PowerSave, &config.StatusBitmap.Error, &config.StatusBitmap.Warning,
                               &config.StatusBitmap.Normal})
    EXPECT_TRUE(loads(cfg + *f, 48)) << *f;
  EXPECT_TRUE(loads(model + config.ModelBitmap, 32));
  // The device pictures are bitmaps.
  for (const auto& p : config.StatusPictures)
    for (const std::string& f : p.files) EXPECT_EQ(toollib::CStaticBitmap().LoadBitmapFile(model + f), 1) << f;
}

TEST_F(DevData, RequiredSectionsFailAfterTheirWalk) {
  struct Row {
    std::string text;
    bool ok;
    Boxes boxes;
  };
  const Row rows[] = {
      {requiredWith("Interval\t10", ""),
       false,
       {entry("Interval Error/Interval Not Found", "IntervalError", "Interval")}},
      {requiredWith("Interval\t30", "Interval\t3 0"),
       false,
       {entryLine("Config File Illegal Value", "IntervalIcon", "Interval", 9)}},
      {requiredWith("[IntervalWindow]", "[Interval Window]"),
       false,
       {at("Interval Window Section Not Found", "IntervalWindow")}},
      {requiredWith("[IntervalInitialize]", "; gone"),
       false,
       {at("Interval Initialize Section Not Found", "IntervalInitialize")}},
      {requiredWith("FormatVersion\t1.0", "FormatVersion\t1.0.0"),
       false,
       {entryLine("Config File Illegal Version No", "General", "FormatVersion", 2)}},
      {requiredWith("ModelName\tModel", "ModelName\t\"\""),
       false,
       {entry("Model Name Not Found", "General", "ModelName")}},
      {requiredWith("ContentsVersion\t1.0", ""),
       false,
       {entry("Contents Version Not Found", "General", "ContentsVersion")}},
      {"[Other]\n", false, {at("General Section Not Found", "General")}},
  };
  for (const Row& r : rows) {
    // The quiet sections are appended so that a row which got past the required ones by mistake
    // would show up as a wrong result and not as a heap of warnings.
    EXPECT_EQ(readDev(r.text + kQuietOptional), r.ok) << r.text;
    EXPECT_EQ(boxes(), r.boxes) << r.text;
  }

  // The "Setng Enable" message is no error and shows even with ErrorDisp off.
  config.ErrorDisp = false;
  struct Setng {
    const char* line;
    bool flag, message;
  };
  // Yes and No are compared without case, and the last line wins, as the final row shows. Another
  // text, such as "off", is treated like a missing entry: the flag is false and the message comes,
  // but the read succeeds.
  for (const Setng& s : {Setng{"SetngEnable\tYES", true, false}, Setng{"SetngEnable\tyes", true, false},
                         Setng{"SetngEnable\tno", false, false}, Setng{"SetngEnable\toff", false, true},
                         Setng{"", false, true}, Setng{"SetngEnable\tYes\nSetngEnable\tNo", false, false}}) {
    EXPECT_TRUE(readDev(requiredWith("SetngEnable\tNo", s.line) + kQuietOptional)) << s.line;
    EXPECT_EQ(config.SetngEnable, s.flag) << s.line;
    EXPECT_EQ(boxes(), s.message ? Boxes{entry("Setng Enable Not Found", "General", "SetngEnable")} : Boxes{})
        << s.line;
  }

  // Zero is a legal interval and must not be taken for a missing one.
  EXPECT_TRUE(readDev(requiredWith("Interval\t30", "Interval\t0") + kQuietOptional));
  EXPECT_EQ(config.IconPolling.interval, 0);  // no periodic polling
}

TEST_F(DevData, StatusCommandsAreOrderedByNumberThenFileOrder) {
  EXPECT_TRUE(
      readDev(requiredWith("UStatus1\tinit",
                           "UStatus3\tthird\nUStatus1\tfirst\nUStatus\tnone\nustatus1\tnone\nUStatus1\tsecond") +
              kQuietOptional));
  // Three of the five lines remain: UStatus has no number and ustatus1 has the wrong case. The
  // third command stands first in the file but sorts behind the two with number 1, which keep
  // their order.
  std::string order;
  for (const auto& c : config.InitialCommands) order += std::to_string(c.number) + "=" + c.command + " ";
  EXPECT_EQ(order, "1=first 1=second 3=third ");
  // Each section fills a list of its own. The one command here comes from kDevRequired, which
  // gives [IntervalWindow] none.
  ASSERT_EQ(config.ErrorPolling.commands.size(), 1u);
  EXPECT_EQ(config.ErrorPolling.commands[0].command, "error");
  EXPECT_TRUE(config.WindowPolling.commands.empty());
}

TEST_F(DevData, DispatchAndStringSections) {
  // Line 15 is the first after kDevRequired.
  EXPECT_TRUE(readDev(kDevRequired +
                      "[StatusCodesDispatch]\n"  // 15
                      "A*\tSA\tCA\n"             // 16
                      "B*\tSA\n"                 // 17: the same section is read once
                      "C*\tS1\tC1\tX\n"          // 18: three names
                      "D\n"                      // 19: no value: two empty names
                      "E*\tUPPER\tGONE\n"        // 20
                      "F*\tSA\t\t\tCNOFMT\n"     // 21: a run of TABs is one separator
                      "[SA]\n"                   // 22
                      "Format\tsss\n"            // 23
                      "1\tone\\r\\ntwo\n"        // 24: status texts are never unescaped
                      "[CA]\n"                   // 25
                      "1\tone\\r\\ntwo\n"        // 26: comments always are
                      "Format\ttmm\n"            // 27
                      "[UPPER]\n"                // 28
                      "Format\tSSS\n"            // 29
                      "[CNOFMT]\n"               // 30
                      "x\ty\n" +                 // 31
                      kQuietOptional.substr(kQuietOptional.find("[MediaCode]"))));
  EXPECT_EQ(boxes(), (Boxes{line("Config File Illegal Format", "StatusCodesDispatch", 18),
                            entryLine("Status Strings/Illegal Format", "UPPER", "Format", 29),
                            at("Comment Strings Section Not Found", "GONE"),
                            entry("Comment Strings/Format Not Found", "CNOFMT", "Format")}));
  // Five of the six rows stay. Only C* is refused, so D moves to index 2 and F* to index 4. E* and
  // F* are kept even though sections they name are missing or faulty.
  ASSERT_EQ(config.Dispatch.size(), 5u);
  EXPECT_EQ(config.Dispatch[2].pattern, "D");
  EXPECT_EQ(config.Dispatch[2].statusSection, "");
  EXPECT_EQ(config.Dispatch[2].commentSection, "");
  EXPECT_EQ(config.Dispatch[4].statusSection, "SA");
  EXPECT_EQ(config.Dispatch[4].commentSection, "CNOFMT");
  // SA is named by three rows but stored once. UPPER is left out because its format is written in
  // capitals, where "sss" is accepted.
  ASSERT_EQ(config.StatusStrings.size(), 1u);
  EXPECT_EQ(config.StatusStrings[0].texts, std::vector<std::string>{"one\\r\\ntwo"});
  // Of CA, GONE and CNOFMT only CA gives a table. Its Format line stands after the text, so the
  // place of that line within the section does not matter.
  ASSERT_EQ(config.CommentStrings.size(), 1u);
  EXPECT_EQ(config.CommentStrings[0].format, "tmm");
  EXPECT_EQ(config.CommentStrings[0].texts, std::vector<std::string>{"one\r\ntwo"});
}

TEST_F(DevData, LevelsConfigurationTraysAndPictures) {
  // The read succeeds in spite of 19 boxes, as none of these sections is required. The numbers in
  // the margin count on from the 14 lines of kDevRequired.
  EXPECT_TRUE(readDev(kDevRequired + "[ErrorLevel]\n"                          // 15
                                     "E1\tE\nE2\te\nE3\tP\nE4\n"               // 16-19
                                     "[SpecialColor]\n"                        // 20
                                     "S1\tP\nS2\tX\n"                          // 21-22
                                     "[ConfigCodes]\n"                         // 23
                                     "I\tInteger\tCopies: %d\n"                // 24
                                     "F\tFixString\t\"Fixed\"\n"               // 25
                                     "N\tEnumerated\tName\n"                   // 26: no section
                                     "T\tText\tName\n"                         // 27
                                     "O\tFixString\n"                          // 28
                                     "L\tInteger\tA\tB\n"                      // 29
                                     "E\tEnumerated\t\"Mode %s\"\tModes\n"     // 30
                                     "E2\tEnumerated\tAgain %s\tModes\n"       // 31
                                     "G\tEnumerated\tX\tGone\n"                // 32
                                     "[Modes]\n1\tOne\n"                       // 33-34
                                     "[ConfigPageCount]\nString\n"             // 35-36
                                     "[InTrayCodes]\n"                         // 37
                                     "T1\t1\t\"Tray 1\"\tSizes\n"              // 38
                                     "T2\t2\tTray 2\tSizes\tM3201\n"           // 39
                                     "T3\t3\tTray 3\n"                         // 40
                                     "T4\t4\tTray 4\tSizes\tM\tX\n"            // 41
                                     "[Sizes]\nA4\tA4 paper\n"                 // 42-43
                                     "[InTrayPaperRemain]\nEmpty\tE\n"         // 44-45
                                     "[GeneralBitmapConfig]\n"                 // 46
                                     "Config2\tX=1\t\tY\nConfig1\nOther\tZ\n"  // 47-49
                                     "[GeneralBitmap]\n"                       // 50
                                     "M1\ta.ico\tb.ico\nM2\ta.ico\nM3\n"       // 51-53
                                     "[End]\n"));
  EXPECT_EQ(boxes(), (Boxes{at("Status Codes Dispatch Section Not Found", "StatusCodesDispatch"),
                            at("MediaCode Section Not Found", "MediaCode"),
                            entryLine("Error Level/Illegal Error Level Char", "ErrorLevel", "E2", 17),
                            entryLine("Error Level/Illegal Error Level Char", "ErrorLevel", "E3", 18),
                            entryLine("Error Level/Illegal Error Level Char", "ErrorLevel", "E4", 19),
                            entryLine("SpecialColor/Illegal Error Level Char", "SpecialColor", "S2", 22),
                            line("Config File Illegal Format", "ConfigCodes", 26),
                            entryLine("Config Codes/Illegal Type", "ConfigCodes", "T", 27),
                            line("Config File Illegal Format", "ConfigCodes", 28),
                            line("Config File Illegal Format", "ConfigCodes", 29),
                            at("Config Enumerated Section Not Found", "Gone"),
                            entry("Config Page Count/Display String Not Found", "ConfigPageCount", "String"),
                            line("Config File Illegal Format", "InTrayCodes", 40),
                            line("Config File Illegal Format", "InTrayCodes", 41),
                            at("InTray Paper Type Section Not Found", "InTrayPaperType"),
                            entry("InTray Paper Remain/NonEmpty String Not Found", "InTrayPaperRemain", "NonEmpty"),
                            at("Model Bitmap Section Not Found", "ModelBitmap"),
                            entryLine("General Bitmap/Bitmap File Num Differs From General Bitmap Config Section",
                                      "GeneralBitmap", "M2", 52),
                            entryLine("General Bitmap/Bitmap File Num Differs From General Bitmap Config Section",
                                      "GeneralBitmap", "M3", 53)}));
  // A small e, a P and an empty value are refused, so only E1 is left. P is legal in
  // [SpecialColor], so the two sections do not accept the same letters.
  ASSERT_EQ(config.ErrorLevels.size(), 1u);
  ASSERT_EQ(config.SpecialColors.size(), 1u);
  EXPECT_EQ(config.SpecialColors[0].level, "P");
  // I, F, E, E2 and G stay, which puts E at index 2. An enumerated item must name a section, so N
  // is refused, while L is refused because an Integer item takes no further field. G is kept
  // although its section is missing; only the box tells of it.
  ASSERT_EQ(config.ConfigItems.size(), 5u);
  EXPECT_EQ(config.ConfigItems[1].name, "Fixed");
  EXPECT_EQ(config.ConfigItems[2].name, "Mode %s");
  EXPECT_EQ(config.ConfigItems[2].enumSection, "Modes");
  EXPECT_EQ(config.ConfigItems[0].enumSection, "");
  ASSERT_EQ(config.Enumerations.size(), 1u);  // "Modes" once
  // A tray has three fields and may have a fourth, the code for an empty tray. T3 with two fields
  // and T4 with five are refused, and T1 gets an empty code.
  ASSERT_EQ(config.Trays.size(), 2u);
  EXPECT_EQ(config.Trays[0].trayName, "Tray 1");
  EXPECT_EQ(config.Trays[0].emptyCode, "");
  EXPECT_EQ(config.Trays[1].emptyCode, "M3201");
  ASSERT_EQ(config.PaperSizes.size(), 1u);
  ASSERT_EQ(config.BitmapConfigs.size(), 2u);
  // The rows are ordered by number, so Config1 comes first although it follows Config2 in the
  // file. Other does not have the form of a numbered key and is passed over without a box.
  EXPECT_EQ(config.BitmapConfigs[0].number, 1);
  EXPECT_TRUE(config.BitmapConfigs[0].conditions.empty());
  EXPECT_EQ(config.BitmapConfigs[1].conditions, (std::vector<std::string>{"X=1", "Y"}));
  // There are two configuration rows, so a picture entry must name two files. M1 does; M2 with one
  // and M3 with none are dropped.
  ASSERT_EQ(config.StatusPictures.size(), 1u);
  EXPECT_EQ(config.StatusPictures[0].files, (std::vector<std::string>{"a.ico", "b.ico"}));

  // Without configuration rows only entries without files are kept.
  EXPECT_TRUE(readDev(kDevRequired + "[GeneralBitmap]\nM1\nM2\ta.ico\n"));
  // Discards the warnings for the optional sections this short file lacks, which are not the
  // subject here.
  boxes();
  ASSERT_EQ(config.StatusPictures.size(), 1u);
  EXPECT_EQ(config.StatusPictures[0].pattern, "M1");
}

TEST_F(DevData, AFailedStepKeepsTheEarlierStepsAndThePreviousTables) {
  EXPECT_TRUE(readDev(kDevRequired + "[StatusCodesDispatch]\nM*\tS\n[S]\nFormat\tsss\n1\tone\n" + kQuietOptional));
  ASSERT_EQ(config.Dispatch.size(), 1u);
  boxes();
  // The exchange takes the interval out of [IntervalError] and puts a second command in its place,
  // so the read must fail in that step. The dispatch header at the end is not reached, so it
  // neither raises a box nor touches the old table.
  EXPECT_FALSE(readDev(requiredWith("Interval\t10", "UStatus5\tnew") + "[StatusCodesDispatch]\n"));
  EXPECT_EQ(boxes(), Boxes{entry("Interval Error/Interval Not Found", "IntervalError", "Interval")});
  EXPECT_EQ(config.WindowPolling.interval, 5);
  // Two and not three: the command of the first read was dropped before the section was read
  // again.
  ASSERT_EQ(config.ErrorPolling.commands.size(), 2u);  // the failing step read its own section
  EXPECT_EQ(config.Dispatch.size(), 1u);
  // M1 fits the M* row of the first read and takes its text from section S, so the dispatch rows
  // and the string tables they point to are kept together.
  EXPECT_EQ(config.StatusText("M1"), "one");
}

}  // namespace dev_test
