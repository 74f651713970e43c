/*
 * Feeds small definition texts to the settings reader and compares the lists, lookups and messages
 * it gives back with exact values. Most tests write the text to the fixture's folder through one
 * helper, which has the shared reader object parse it, and then look at that object. The shipped
 * model and the contradiction cases use readers of their own on the same common texts. Where a
 * read is meant to fail, the answer to its message box has to be queued before the call.
 */
#include "prefs_fixture.h"

#include <plat/path.h>
#include <plat/text.h>
#include <plat/ui/message_box.h>

#include <filesystem>

namespace sc = plat::ui::script;
using prefs_test::PrefsFixture;
using prefs_test::spill;
using Strings = std::vector<std::string>;

namespace {

class SettingCfg : public PrefsFixture {
 protected:
  // The folder already ends in a separator, so the name is simply appended. ASSERT_EQ needs a void
  // function and ends just this helper: the calling test goes on after a failed read.
  void readSetting(const std::string& text) {
    spill(folder + prefs::kSettingCfgName, text);
    ASSERT_EQ(setting.Read(), 1);
  }
};

}  // namespace

TEST_F(SettingCfg, ShippedModelReadsAndChecksClean) {
  prefs::CMfpSettingCfg shipped(common);
  shipped.SetFolder(plat::path::programFolder() + "/CFG/NORVALENT MFP/");
  ASSERT_EQ(shipped.Read(), 1);
  EXPECT_EQ(shipped.ModelName, "NORVALENT MFP");
  EXPECT_EQ(shipped.InitialItemName, "Fax");
  const prefs::SettingJob* network = shipped.FindJob("NetworkJob");
  // Stops here on null, since the next lines go through the pointer.
  ASSERT_NE(network, nullptr);
  ASSERT_EQ(network->pages.size(), 1u);
  EXPECT_EQ(network->pages[0].controls.size(), 2u);
  EXPECT_EQ(shipped.Contradiction(), "");
  prefs::CMfpCfgCheck shippedCheck(common, shipped, log);
  EXPECT_TRUE(shippedCheck.CheckSetting());
  // front() is evaluated only when the expectation fails, that is when there is a record, so an
  // empty log is no problem.
  EXPECT_TRUE(logRecords().empty()) << logRecords().front();
}

TEST_F(SettingCfg, ItemTreesNumberEntriesAndLinkParents) {
  // Leading tabs give the depth. The line of Deep splits into the name, the job OBJ after a run of
  // two tabs, and the object "with\ttabs", whose inner tab stays.
  readSetting(
      "[UserItem]\n"
      "Top\n"
      "\tFax\tFaxJob\tFAX_SET\t\n"
      "\t\tDeep\t\tOBJ\twith\ttabs\n"
      "\tClock\n"
      "[ServiceItem]\n"
      "Service\tNetworkJob\n"
      "\t\t\tOrphan\n");
  const prefs::ItemTree& u = setting.UserItems;
  EXPECT_EQ(u.name, (Strings{"Top", "Fax", "Deep", "Clock"}));
  // Runs of tabs separate the fields; the object is the rest of the line.
  EXPECT_EQ(u.job, (Strings{"", "FaxJob", "OBJ", ""}));
  EXPECT_EQ(u.object, (Strings{"", "FAX_SET", "with\ttabs", ""}));
  EXPECT_EQ(u.number, (std::vector<uint16_t>{1, 2, 3, 4}));
  // 0 means no parent. Clock, with one tab, goes back under Top (1) although Deep (3) stands right
  // before it.
  EXPECT_EQ(u.parent, (std::vector<uint16_t>{0, 1, 2, 1}));
  const prefs::ItemTree& s = setting.ServiceItems;
  // The numbers run on from the user tree, which used 1 to 4, so an entry's number is unique
  // across both trees.
  EXPECT_EQ(s.number, (std::vector<uint16_t>{5, 6}));
  // Orphan has three tabs and no entry with two tabs before it, so it gets 3, its own depth, and
  // not an entry's number.
  EXPECT_EQ(s.parent, (std::vector<uint16_t>{1, 3})) << "a level without a parent keeps the level";
  EXPECT_EQ(s.job[0], "NetworkJob");
}

TEST_F(SettingCfg, SectionsGeneralJournalListsAndChecks) {
  readSetting(
      "FormatVersion=ignored before any section\n"
      "[General] extra\n"
      "FormatVersion = 2.00 \n"
      "ModelNameLonger=\"MFP 9\"\n"
      "ModelBitmap=MFP9.ico\n"
      "Unknown=\"x\"\n"
      "[Journal]\n"
      "RESULT=\"Result\",2,\"0\",\"OK\",\"1\",\"Busy\",\"dangling\"\n"
      "NOTE=\"A\\, B\"\n"
      "EMPTY\n"
      "[Nothing known]\n"
      "PAGES=\"Pages\",1\n"
      "[ListPrint]\n"
      "ACTIVITY=\"Activity Report\"\n"
      "[Check]\n"
      "DIGIT=\"Digits only.\"\n"
      "DIGIT=\"Second text.\"\n"
      "[Message]\n"
      "DIGIT=\"ignored\"\n");
  // The line before [General] is dropped, the header counts despite the text behind it, and the
  // blanks around an unquoted value go.
  EXPECT_EQ(setting.FormatVersion, "2.00");
  // Set by the line ModelNameLonger: a key is recognised by its beginning, so a new key must not
  // start with an existing one.
  EXPECT_EQ(setting.ModelName, "MFP 9");
  EXPECT_EQ(setting.ModelBitmap, "") << "a quoted key without quotes is empty";
  ASSERT_EQ(setting.Journal.size(), 4u);
  const prefs::JournalColumn& result = setting.Journal[0];
  EXPECT_EQ(result.title, "Result");
  EXPECT_EQ(result.alignment, 2);
  // After title and alignment the fields go in pairs of value and text: "0","OK" and "1","Busy".
  // The last field has no partner and is left out.
  EXPECT_EQ(result.values, (Strings{"0", "1"}));
  EXPECT_EQ(result.texts, (Strings{"OK", "Busy"}));
  EXPECT_EQ(setting.Journal[1].title, "A, B");
  EXPECT_EQ(setting.Journal[2].key, "EMPTY");
  EXPECT_EQ(setting.Journal[2].alignment, 0);
  EXPECT_EQ(setting.Journal[3].key, "PAGES") << "an unknown header keeps the section";
  EXPECT_EQ(setting.GetJournalText("RESULT", "1"), "Busy");
  // Without a text for the value, or without the column, the value itself comes back, so a caller
  // always has something to show.
  EXPECT_EQ(setting.GetJournalText("RESULT", "7"), "7");
  EXPECT_EQ(setting.GetJournalText("NONE", "1"), "1");
  EXPECT_EQ(setting.ListNames, Strings{"ACTIVITY"});
  EXPECT_EQ(setting.ListButtons, Strings{"Activity Report"});
  std::string text;
  // The first of two equal keys wins.
  EXPECT_EQ(setting.GetCheckText("DIGIT", text), 0);
  EXPECT_EQ(text, "Digits only.");
  EXPECT_EQ(setting.GetCheckText("DIAL", text), -1);
  // Both DIGIT lines of [Check] are stored, but not the one under [Message]. That header ends the
  // section before it, unlike [Nothing known] above; otherwise there would be three.
  EXPECT_EQ(setting.CheckTypes.size(), 2u);
}

TEST_F(SettingCfg, GroupedSectionsAndTheirLookups) {
  // In these sections a line without a tab opens a group and tabbed lines belong to it. ORPHAN
  // comes before any group and creates none. FAX is opened twice, which is where the lookups below
  // differ.
  readSetting(
      "[Default]\n"
      "\tORPHAN=1\n"
      "FAX\n"
      "\tSTATION_ID = \"\"NORVALENT\"\" \n"
      "NET\n"
      "\tIP=1.2.3.4\n"
      "FAX\n"
      "\tLATER=1\n"
      "[FigureAndType]\n"
      "FAX\n"
      "\tSTATION_ID=ID_LEN,ID_TYPE,3,extra\n"
      "\tNAME=NAME_LEN\n"
      "FAX\n"
      "\tOTHER=OTHER_LEN\n"
      "[SumVariable]\n"
      "FAX\n"
      "\tCOUNT=\"A\", B ,C\n"
      "\tNONE=\n"
      "[ItemConfigurationPriority]\n"
      "FAX\n"
      "\tSTATION_ID\t\n"
      "[ItemConfiguration]\n");
  std::string v;
  EXPECT_TRUE(setting.GetDefaultValue("FAX", "STATION_ID", v));
  // Both layers of quotes and the blanks outside them are taken off.
  EXPECT_EQ(v, "NORVALENT");
  EXPECT_FALSE(setting.GetDefaultValue("FAX", "LATER", v)) << "only the first group of a name is searched";
  EXPECT_FALSE(setting.GetDefaultValue("fax", "STATION_ID", v));
  EXPECT_EQ(setting.DefaultNames, (Strings{"FAX", "NET", "FAX"}));

  const prefs::FigureAndTypeGroup* g = nullptr;
  // The answer is an index into the parallel lists of the group that g is pointed at, so the two
  // are valid only together.
  EXPECT_EQ(setting.FindFigureAndType("FAX", "STATION_ID", &g), 0);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->figureVariables[0], "ID_LEN");
  EXPECT_EQ(g->typeVariables[0], "ID_TYPE");
  EXPECT_EQ(g->typeBits[0], "3");
  EXPECT_EQ(setting.FindFigureAndType("FAX", "NAME", &g), 1);
  // NAME gives one field; the missing ones are filled with empty texts so that the lists keep the
  // same index.
  EXPECT_EQ(g->typeVariables[1], "");
  // Index 0 of the second FAX group, not of the first, where 0 is STATION_ID.
  EXPECT_EQ(setting.FindFigureAndType("FAX", "OTHER", &g), 0) << "every group of the name is searched";
  EXPECT_EQ(setting.FindFigureAndType("NET", "OTHER", &g), -1);

  std::string sum;
  // A reverse lookup: it goes from a member to the name of the sum that contains it. B is found
  // although blanks surround it in the line.
  EXPECT_TRUE(setting.FindSumVariable("FAX", "B", sum));
  EXPECT_EQ(sum, "COUNT");
  EXPECT_FALSE(setting.FindSumVariable("FAX", "D", sum));
  // A sum without members still counts as a sum, while a mere member such as A does not.
  EXPECT_TRUE(setting.IsSumVariable("FAX", "NONE"));
  EXPECT_FALSE(setting.IsSumVariable("FAX", "A"));
  EXPECT_TRUE(setting.Sums[0].members[1].empty());

  EXPECT_TRUE(setting.IsPriorityVariable("FAX", "STATION_ID"));
  EXPECT_FALSE(setting.IsPriorityVariable("NET", "STATION_ID"));
}

TEST_F(SettingCfg, JobsPagesAndItemLines) {
  // The brace may follow the name directly, after a blank or on its own line, and the last one
  // ends the file without a line feed. Keywords are matched with their case, so "init line" is
  // data and not a new INIT.
  readSetting(
      "[ItemConfigurationPriority]\n"
      "[ItemConfiguration]\n"
      "\tFirst {\n"
      "\t\tPage A{\n"
      "\t\tdropped before any keyword\n"
      "\t\tCONTROL anything\n"
      "\t\tSTATIC,\"Hello\"\n"
      "\t\tFAX,ID,EDIT,\"Left\\\n"
      "\t\t\t\",\"\",TRUE,20,0,0,0\n"
      "\t\tINIT\n"
      "\t\tinit line\n"
      "\t\tACTIONS\n"
      "\t\taction line\n"
      "\t\tCONTROLX,V,STATIC\n"
      "\t}\n"
      "\tPage B {\n"
      "\t\tgoes to CONTROL, selected last\n"
      "\t}\n"
      "}\n"
      "Second\n"
      "{\n"
      "\tOnly\n"
      "\t{\n"
      "\t}\n"
      "}");
  ASSERT_EQ(setting.Jobs.size(), 2u);
  const prefs::SettingJob& first = setting.Jobs[0];
  EXPECT_EQ(first.name, "First");
  ASSERT_EQ(first.pages.size(), 2u);
  const prefs::SettingPage& a = first.pages[0];
  EXPECT_EQ(a.name, "Page A");
  // The backslash at the line end joins the next line without its leading tabs, giving "Left",""
  // and so on. The CONTROLX line selects a list and is not stored itself.
  EXPECT_EQ(a.controls, (Strings{"STATIC,\"Hello\"", "FAX,ID,EDIT,\"Left\",\"\",TRUE,20,0,0,0"}));
  EXPECT_EQ(a.inits, Strings{"init line"});
  EXPECT_EQ(a.actions, Strings{"action line"}) << "a line beginning with a keyword selects its list";
  // "CONTROLX,..." selected CONTROL, and the selector outlives the page.
  EXPECT_EQ(first.pages[1].controls, Strings{"goes to CONTROL, selected last"});
  EXPECT_EQ(setting.Jobs[1].name, "Second");
  ASSERT_EQ(setting.Jobs[1].pages.size(), 1u);
  EXPECT_EQ(setting.Jobs[1].pages[0].name, "Only");
  // The result points into Jobs, not to a copy.
  EXPECT_EQ(setting.FindJob("Second"), &setting.Jobs[1]);
  EXPECT_EQ(setting.FindJob("second"), nullptr);
}

TEST_F(SettingCfg, ItemDefinitionFieldsAndListEntries) {
  const auto d = prefs::ItemDefinition::Parse(" FAX , ID ,\"EDIT\",\"a\\,b\",,TRUE, 20 ");
  EXPECT_EQ(d.fields, (Strings{"FAX", "ID", "EDIT", "a,b", "", "TRUE", "20"}));
  EXPECT_EQ(d.ControlType(), "EDIT");
  // Field 4 is the empty one between two commas. It exists, yet it does not count as set; field 9
  // lies past the end and reads as empty.
  EXPECT_TRUE(d.Present(4));
  EXPECT_FALSE(d.Set(4));
  EXPECT_EQ(d.Number(6), 20);
  EXPECT_EQ(d.Field(9), "");
  // The type is the third field, but for a STATIC line it is the first, since such a line has no
  // object and variable.
  EXPECT_EQ(prefs::ItemDefinition::Parse("STATIC,Hi").ControlType(), "STATIC");
  std::string text, value;
  prefs::ItemDefinition::SplitListEntry(" \"Fine\" = \"1\" ", text, value);
  EXPECT_EQ(text, "Fine");
  EXPECT_EQ(value, "1");
  // Without "=" the whole entry is the value. The text is cleared, so "Fine" from the call before
  // does not remain.
  prefs::ItemDefinition::SplitListEntry("2", text, value);
  EXPECT_EQ(text, "");
  EXPECT_EQ(value, "2");
}

TEST_F(SettingCfg, FilesInTheJapaneseCodePageAndWithoutALastLineFeed) {
  // In Shift-JIS the second byte of 表 is 0x5C, the code of the backslash. Handling escapes or
  // continuations before decoding would damage these names.
  spill(folder + prefs::kSettingCfgName,
        plat::text::toShiftJis("[General]\r\nModelName=\"複合機\"\r\n[UserItem]\r\n表示\t表Job\r\n"
                               "[InitialDisplay]\r\nItemName=表示"));
  ASSERT_EQ(setting.Read(), 1);
  EXPECT_EQ(setting.ModelName, "複合機");
  EXPECT_EQ(setting.UserItems.name, Strings{"表示"});
  EXPECT_EQ(setting.UserItems.job, Strings{"表Job"});
  EXPECT_EQ(setting.InitialItemName, "表示");
}

TEST_F(SettingCfg, MissingOrUnreadableFileShowsTheConfiguredText) {
  common.ReadLines({"[MainWindow]", "Title=\"Editor\"", "[ErrorMessage]", "PrefsFileOpen=\"No definitions\"",
                    "PrefsFileRead=\"Broken definitions\""});
  sc::Script script;
  script.messageBox(plat::ui::id::Ok, "No definitions");
  EXPECT_EQ(setting.Read(), -1);
  // A directory of that name exists but cannot be read as a file, which leads to the second text
  // instead of the first.
  std::filesystem::create_directory(folder + prefs::kSettingCfgName);
  script.messageBox(plat::ui::id::Ok, "Broken definitions");
  EXPECT_EQ(setting.Read(), -1);
  ASSERT_EQ(script.asked().size(), 2u);
  EXPECT_EQ(script.asked()[0].caption, "Editor");
  EXPECT_EQ(script.asked()[0].style, plat::ui::mb::IconInformation);
  for (const sc::Asked& box : script.asked()) EXPECT_TRUE(box.text.ends_with("\n" + folder + "PREFS.CFG")) << box.text;
}

TEST_F(SettingCfg, AControlNamingAnotherObjectThanItsTreeEntryIsAContradiction) {
  // The entries Journal and None name jobs that have no pages here; the first case shows that this
  // is no contradiction. Nor are GROUPBOX and STATIC lines, which name no object.
  const std::string tree = "[UserItem]\nTop\n\tFax\tFaxJob\tFAX\n\tJournal\tJournal\tJOURNAL\n\tNone\tNoJob\tX\n";
  const std::string pages =
      "[ItemConfiguration]\nFaxJob {\n\tStation {\n\t\tCONTROL\n\t\tGROUPBOX,\"Station\",1\n\t\tSTATIC,\"Text\"\n"
      "\t\tFAX,RINGS,EDIT,\"Rings\",\\\n\t\t\t\"\",TRUE,2,0,0,0\n";
  struct Case {
    const char* what;
    std::string text;
    std::string contradiction;
  } cases[] = {
      {"agrees", tree + pages + "\t}\n}\n", ""},
      {"another object on the page",
       tree + pages + "\t\tFAX_SET,ECM,RADIO,\"ECM\",\"\",TRUE,1,\"On=1\"\n\t}\n}\n",
       "line 14: the control FAX_SET,ECM of the page \"Station\" names the object FAX_SET, but the entry \"Fax\" "
       "(line 3) that shows the page names FAX"},
      // The line a continued control begins on.
      {"the tree names another object",
       "[UserItem]\nTop\n\tFax\tFaxJob\tFAX_SET\n" + pages + "\t}\n}\n",
       "line 10: the control FAX,RINGS of the page \"Station\" names the object FAX, but the entry \"Fax\" (line 3) "
       "that shows the page names FAX_SET"},
  };
  for (const Case& c : cases) {
    prefs::CMfpSettingCfg cfg(common);
    cfg.SetFolder(folder);
    spill(folder + prefs::kSettingCfgName, c.text);
    ASSERT_EQ(cfg.Read(), 1) << c.what;
    // Read answers 1 even for a contradictory file, so a caller has to ask for the contradiction
    // separately.
    EXPECT_EQ(cfg.Contradiction(), c.contradiction) << c.what;
  }
}
