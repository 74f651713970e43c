#include <toollib/cfg_text.h>
#include "prefs_fixture.h"

#include <plat/ui/message_box.h>

namespace sc = plat::ui::script;
using prefs::CMfpCfgCheck;
using prefs_test::PrefsFixture;
using Strings = std::vector<std::string>;

TEST(ItemLineCheck, SoundLinesPass) {
  for (const char* line : {
           "STATIC,\"Text\"",
           "GROUPBOX,\"Frame\",2",
           "G,V,EDIT,\"Left\",\"\",TRUE,20,0,0,2,NEED,DIGIT,trailing,fields,ignored",
           "G,V,EDIT,\"Left\",\"\",TRUE,20,0,0,1,MIN_MAX",  // known to the checks though [Check] may lack it
           "G,V,COMBOBOX,L,R,TRUE,2,a=1,b=2",
           "G,V,RADIO,L,R,TRUE,0",
           "G,V,SPIN,L,R,TRUE,2,1,9,1,0",
           "G,V,RADIO2,L,R,TRUE,1,a=1,L,R,TRUE,1,b=2",
           "G,V,COMBOBOX3,L,R,TRUE,1,a,L,R,TRUE,1,b,L,R,TRUE,1,c",
           "G,V,EDIT_RADIO,L,R,TRUE,5,0,0,0,L,R,TRUE,1,x=1",
           "G,V,RADIO_EDIT2,L,R,TRUE,2,a=1,b=0,L,,TRUE,5,0,0,0,L,,TRUE,5,0,0,0,1,0",
           "G,V,EDITX,2,L,,TRUE,5,0,0,0,L,,TRUE,5,0,0,1,DIGIT",
           "G,V,STATICX,2,L1,,L2,R2",
           "G,V,RADIO_MULTI,L,R,TRUE,1,a=1,2,EDIT,L,,TRUE,5,0,0,0,SPIN,L,,TRUE,2,0,9,1,0,1,1",
       })
    EXPECT_EQ(CMfpCfgCheck::CheckItemLine(line), "") << line;
}

TEST(ItemLineCheck, FirstFaultOfAFaultyLine) {
  struct Case {
    const char* line;
    const char* fault;
  } cases[] = {
      {"", "The group name or control type is not set"},
      {",V,EDIT", "The group name or control type is not set"},
      {"STATIC", "The display character string is not set"},
      {"GROUPBOX,\"Frame\"", "The number of item is not set"},
      {"GROUPBOX,,2", "The display character string is not set"},
      {"G", "The environmental variable is not set"},
      {"G,V", "The control type is not set"},
      {"G,V,EDIT", "The display character string of the left side is not set"},
      {"G,V,EDIT,\"Left\"", "The display character string of the right side is not set"},
      {"G,V,EDIT,L,,", "The enable flag is not set"},
      {"G,V,EDIT,L,,TRUE", "The number of character is not set"},
      {"G,V,EDIT,L,,TRUE,5", "The character type is not set"},
      {"G,V,EDIT,L,,TRUE,5,0", "The display type is not set"},
      {"G,V,EDIT,L,,TRUE,5,0,0", "The number of check items is not set"},
      {"G,V,EDIT,L,,TRUE,5,0,0,2,DIGIT", "The check item is insufficient or not set"},
      {"G,V,EDIT,L,,TRUE,5,0,0,1,digit", "do not know this check item"},
      {"G,V,COMBOBOX,L,R,TRUE", "The number of item is not set"},
      {"G,V,COMBOBOX,L,R,TRUE,2,a=1", "The item is insufficient or not set"},
      {"G,V,SPIN,L,R,TRUE,2", "The minimum value is not set"},
      {"G,V,SPIN,L,R,TRUE,2,1", "The maximum value is not set"},
      {"G,V,SPIN,L,R,TRUE,2,1,9", "The skip value is not set"},
      {"G,V,SPIN,L,R,TRUE,2,1,9,1,1,NOPE", "do not know this check item"},
      {"G,V,RADIO3,L,R,TRUE,1,a,L,R,TRUE,1,b", "The display character string of the left side is not set"},
      {"G,V,EDITX", "The number of control is not set"},
      {"G,V,EDITX,2,L,,TRUE,5,0,0,0", "The display character string of the left side is not set"},
      {"G,V,STATICX,2,L1,,L2", "The display character string of the right side is not set"},
      {"G,V,STATICX,1,,R", "The display character string of the left side is not set"},
      {"G,V,RADIO_EDIT2,L,R,TRUE,1,a=1,L,,TRUE,5,0,0,0,L,,TRUE,5,0,0,0",
       "The number of an effective radio value is not set"},
      {"G,V,RADIO_EDIT2,L,R,TRUE,1,a=1,L,,TRUE,5,0,0,0,L,,TRUE,5,0,0,0,2,1", "The effective radio value is not set"},
      {"G,V,RADIO_MULTI,L,R,TRUE,1,a=1", "The number of control is not set"},
      {"G,V,RADIO_MULTI,L,R,TRUE,1,a=1,1,", "The control type is not set"},
      {"G,V,RADIO_MULTI,L,R,TRUE,1,a=1,1,EDITX,2", "do not know this control type : EDITX"},
      {"G,V,RADIO_MULTI,L,R,TRUE,1,a=1,1,RADIO,L,R,TRUE,1,b=2", "The number of an effective radio value is not set"},
      {"G,V,SLIDER,L", "do not know this control type : SLIDER"},
  };
  for (const Case& c : cases) EXPECT_EQ(CMfpCfgCheck::CheckItemLine(c.line), c.fault) << c.line;
}

namespace {

class SettingCheck : public PrefsFixture {
 protected:
  std::vector<std::string> checkText(const std::string& text) {
    std::vector<std::string> lines;
    toollib::MfpSplitCfgText(text, lines);
    setting.ReadLines(lines);
    check.CheckSetting();
    return logRecords();
  }
};

const char* const kSoundBase =
    "[General]\nFormatVersion=1\nContentsVersion=1\nModelName=\"M\"\nModelBitmap=\"M.ico\"\n"
    "[UserItem]\nA\n[ServiceItem]\nB\n[Journal]\nK=\"T\",0\n[ListPrint]\nL=\"Print L\"\n"
    "[Check]\nDIGIT=\"Digits.\"\n[ItemConfiguration]\nJob {\nPage {\nCONTROL\nSTATIC,\"x\"\n}\n}\n";

}  // namespace

TEST_F(SettingCheck, EmptyFileReportsEveryMissingSectionInOrder) {
  common.ReadLines({"[General]", "ErrorDisp=Off"});
  EXPECT_EQ(checkText(""), (Strings{
                           "Format Version Not Found\n  File = PREFS.CFG, Section = [General]",
                           "Contents Version Not Found\n  File = PREFS.CFG, Section = [General]",
                           "Model Name Not Found\n  File = PREFS.CFG, Section = [General]",
                           "Model Bitmap Not Found\n  File = PREFS.CFG, Section = [General]",
                           "There are no an items\n  File = PREFS.CFG, Section = [UserItem]",
                           "There are no an items\n  File = PREFS.CFG, Section = [ServiceItem]",
                           "There are no an items\n  File = PREFS.CFG, Section = [Journal]",
                           "There are no an items\n  File = PREFS.CFG, Section = [ListPrint]",
                           "There are no an items\n  File = PREFS.CFG, Section = [Check]",
                           "There are no job names\n  File = PREFS.CFG, Section = [ItemConfiguration]",
                       }));
}

TEST_F(SettingCheck, FaultsOfEachEntryInFileOrder) {
  common.ReadLines({"[General]", "ErrorDisp=Off"});
  const auto records = checkText(std::string(kSoundBase) +
                             "[Journal]\nR=\"Result\",0,,\"OK\",\"1\",,,\n"
                             "[ListPrint]\n=\"No name\"\nX=\n"
                             "[Default]\nG\n\t=1\n\tV=\n"
                             "[Check]\nDIGITS=\"x\"\nDIAL=\n"
                             "[FigureAndType]\nG\n\tV=\n"
                             "[SumVariable]\nG\n\tS=\n"
                             "[ItemConfigurationPriority]\nG\nH\n\tV\n"
                             "[ItemConfiguration]\nEmptyJob {\n}\nJob2 {\nNoControls {\nINIT\nx\n}\nP {\nCONTROL\n"
                             "G,V,EDIT,\"Left\"\n}\n}\n");
  Strings messages;
  for (const std::string& r : records) messages.push_back(r.substr(0, r.find("\n  File = ")));
  EXPECT_EQ(messages, (Strings{
                          "The value is not set : R",
                          "The display character string is not set : R",
                          "The value is not set : R",
                          "The display character string is not set : R",
                          "The object is not set",
                          "The display character string is not set : X",
                          "The environmental variable is not set",
                          "The value is not set : V",
                          "do not know this item : DIGITS",
                          "The error character string is not set : DIAL",
                          "The number of figure is not set : V",
                          "There are no connected environmental variables : S",
                          "There are no environmental variables",
                          "There are no pages : EmptyJob",
                          "There are no an items : Job2 NoControls",
                          "The display character string of the right side is not set\nG,V,EDIT,\"Left\"",
                      }));
  EXPECT_NE(records.back().find("Section = [ItemConfiguration]"), std::string::npos);
}

TEST_F(SettingCheck, ReportsShowInBoxesOnlyWhenErrorDispIsOn) {
  common.ReadLines({"[MainWindow]", "Title=\"Editor\"", "[General]", "ErrorDisp=On"});
  sc::Script script;
  script.messageBox(plat::ui::id::Ok, "There are no an items\n  File = PREFS.CFG, Section = [ServiceItem]");
  std::string text = kSoundBase;
  text.replace(text.find("[ServiceItem]\nB\n"), 16, "");
  EXPECT_EQ(checkText(text).size(), 1u);
  ASSERT_EQ(script.asked().size(), 1u);
  EXPECT_EQ(script.asked()[0].caption, "Editor");
  EXPECT_EQ(script.asked()[0].style, plat::ui::mb::Ok);
}

TEST_F(PrefsFixture, LogRecordsAreNumberedBetweenBanners) {
  {
    toollib::CMfpLog other;
    other.SetPath(folder, "T.LOG");
    other.SetTag("MFP1");
    prefs_test::spill(folder + "T.LOG", "earlier run\n");
    EXPECT_EQ(other.Write("first"), 1);
    EXPECT_EQ(other.WriteErr("ConEnd IPCClient::Recv error", 3), 1);
  }
  const std::string text = prefs_test::slurp(folder + "T.LOG");
  EXPECT_TRUE(text.starts_with("earlier run\n* Start " + std::string(52, '*') + "\n\t" + folder + "T.LOG\n\t"));
  EXPECT_NE(text.find("\n001:first\t"), std::string::npos);
  EXPECT_NE(text.find("\n002:ConEnd IPCClient::Recv error:Err:3\t"), std::string::npos);
  EXPECT_NE(text.find("\tMFP1\n* End " + std::string(54, '*') + "\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with(std::string(60, '*') + "\n\n\n\n\n"));

  toollib::CMfpLog unopenable;
  unopenable.SetPath(folder + "missing/", "X.LOG");
  EXPECT_EQ(unopenable.Write("lost"), 0);
}

TEST_F(PrefsFixture, CheckAndFigureSectionsCanBeCheckedForAnotherDefinitionFile) {
  EXPECT_EQ(check.CheckCheckSection({}, {}, "DIALBOOK.CFG"), 0);
  EXPECT_EQ(check.CheckCheckSection({"DIGIT", "NEED"}, {"Digits", "Needed"}, "DIALBOOK.CFG"), 1);
  EXPECT_EQ(check.CheckCheckSection({"", "WHAT"}, {"x", ""}, "DIALBOOK.CFG"), 0);
  prefs::FigureAndTypeGroup group;
  group.variables = {"Name", ""};
  group.figureVariables = {"", "Len"};
  EXPECT_EQ(check.CheckFigureAndTypeSection({}, "DIALBOOK.CFG"), 1);
  EXPECT_EQ(check.CheckFigureAndTypeSection({group}, "DIALBOOK.CFG"), 0);
  const std::vector<std::string> records = logRecords();
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(records[0], "There are no an items\n  File = DIALBOOK.CFG, Section = [Check]");
  EXPECT_EQ(records[1].substr(0, records[1].find('\n')), "The check item is not set");
  EXPECT_EQ(records[2].substr(0, records[2].find('\n')), "do not know this item : WHAT");
  EXPECT_EQ(records[3].substr(0, records[3].find('\n')), "The error character string is not set : WHAT");
  EXPECT_EQ(records[4], "The number of figure is not set : Name\n  File = DIALBOOK.CFG, Section = [FigureAndType]");
  EXPECT_EQ(records[5].substr(0, records[5].find('\n')), "The environmental variable is not set");
}
