// The viewer command line as a table of texts and the record they give,
// and a parse that follows another (what the command server does).
#include <gtest/gtest.h>
#include <zelmain/app.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace command_line_test {

struct Case {
  const char* text;
  int mode;
  const char* document;
  int given;
  int kind;
  const char* title;
  const char* keyword;
  const char* argA;
};

TEST(ViewerCommandLine, CasesGiveTheirRecord) {
  const std::string longPath(3000, 'p');
  const Case cases[] = {
      {"", 4, "", 0, 0, "", "", ""},
      {R"(/Ov /I"key word" /T"A title" "C:\doc s\fax.tif")", 1, R"(C:\doc s\fax.tif)", 1, 0, "A title", "key word", ""},
      {"/T title", 4, "", 0, 0, "title", "", ""},
      {"/ttitle", 4, "", 0, 0, "title", "", ""},
      {"/S", 3, "", 0, 0, "", "", ""},
      {"/Os", 3, "", 0, 0, "", "", ""},
      {"/s", 3, "", 0, 0, "", "", ""},
      {"/Oe /Oc", 2, "", 0, 0, "", "", ""},
      {"/R", 5, "", 0, 0, "", "", ""},
      {"#F:Box1;Doc7", 4, "#F:Box1;Doc7", 1, 1, "", "", ""},
      {"#lList3", 4, "#lList3", 1, 2, "", "", ""},
      {"one.tif two.tif", 4, "two.tif", 1, 0, "", "", ""},
      {"/X", 4, "/X", 1, 0, "", "", ""},
      {"a.vpf", 4, "a.vpf", 1, 4, "", "", ""},
      {"a.VPF ", 4, "a.VPF", 1, 0, "", "", ""},
      {"b.mvpf", 4, "b.mvpf", 1, 3, "", "", ""},
      {R"(dir.vpf\x)", 4, R"(dir.vpf\x)", 1, 0, "", "", ""},
      // The newest switch wins; a mode switch drops a pending value.
      {"/T /I kw", 4, "", 0, 0, "", "kw", ""},
      {"/T /Ov doc", 1, "doc", 1, 0, "", "", ""},
      {"/A arg /T \"\"", 4, "", 0, 0, "", "", "arg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CZelMainApp app;
    app.ParseViewerCommandLine(c.text);
    EXPECT_EQ(app.GetRunMode(), c.mode);
    EXPECT_EQ(app.GetDocumentPath(), c.document);
    EXPECT_EQ(app.IsDocumentGiven(), c.given);
    EXPECT_EQ(app.GetDocumentKind(), c.kind);
    EXPECT_EQ(app.GetTitleArg(), c.title);
    EXPECT_EQ(app.GetKeywordArg(), c.keyword);
    EXPECT_EQ(app.GetArgA(), c.argA);
    EXPECT_EQ(app.GetCommandText(), c.text);
    EXPECT_EQ(app.GetDdeServiceName("Viewer"), "Viewer");
  }
  // A token of any length is kept whole.
  CZelMainApp app;
  app.ParseViewerCommandLine("/T" + longPath);
  EXPECT_EQ(app.GetTitleArg(), longPath);
}

TEST(ViewerCommandLine, LaterParseResetsAllButServiceAndDocumentFlag) {
  CZelMainApp app;
  app.ParseViewerCommandLine("/Ov /Dsvc1 /Ttitle doc.vpf");
  EXPECT_EQ(app.GetDdeServiceName("Viewer"), "svc1");
  EXPECT_EQ(app.GetDocumentKind(), 4);
  app.ParseViewerCommandLine("");
  EXPECT_EQ(app.GetRunMode(), 4);
  EXPECT_EQ(app.GetTitleArg(), "");
  EXPECT_EQ(app.GetDocumentPath(), "");
  EXPECT_EQ(app.GetDocumentKind(), 0);
  EXPECT_EQ(app.GetDdeServiceName("Viewer"), "svc1");
  app.ParseViewerCommandLine("/D svc2");
  EXPECT_EQ(app.GetDdeServiceName("Viewer"), "svc2");
}

TEST(ViewerCommandLine, RunModesChooseTheirCfgFiles) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "ZelSet.cfg"},         {"/Oe", "LumoEdit.cfg"}, {"/Ov", "LumoView.cfg"}, {"/Oc", "LumoCheck.cfg"},
      {"/s", "LumoScan.cfg"},     {"/R", "ZelSet.cfg"},
  };
  for (const auto& [text, cfg] : cases) {
    CZelMainApp app;
    app.ParseViewerCommandLine(text);
    EXPECT_STREQ(CZelMainApp::CfgFileName(app.GetRunMode()), cfg) << text;
  }
}

}  // namespace command_line_test

namespace command_line_test {

// The program's arguments: each one token as the system split them, a
// native absolute path a document (not a glued "/T" value) when it names
// a file or a name in an existing folder, the raw text the arguments
// quoted where they hold blanks.
TEST(ViewerArguments, EachArgumentIsATokenAndAnExistingNativePathADocument) {
  const std::string existing = std::filesystem::temp_directory_path().string() + "/a fax.tif";
  FILE* f = std::fopen(existing.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  // A document missing from an existing folder is still a document (the
  // viewer then says it cannot be read), not a glued value.
  const std::string missing = std::filesystem::temp_directory_path().string() + "/gone.tif";
  struct ArgCase {
    std::vector<std::string> args;
    int mode;
    std::string document, title, raw;
  } cases[] = {
      {{"/R", existing}, 5, existing, "", "/R \"" + existing + "\""},
      {{existing}, 4, existing, "", "\"" + existing + "\""},
      {{"/Tmissing/x.tif"}, 4, "", "missing/x.tif", "/Tmissing/x.tif"},
      {{missing}, 4, missing, "", missing},
      {{"/T", existing}, 4, "", existing, "/T \"" + existing + "\""},
      {{"/Ov", "/Ta \"quoted\" title", "C:\\d\\f.tif"}, 1, "C:\\d\\f.tif", "a \"quoted\" title",
       "/Ov \"/Ta \"quoted\" title\" C:\\d\\f.tif"},
  };
  for (const ArgCase& c : cases) {
    SCOPED_TRACE(c.raw);
    CZelMainApp app;
    app.ParseViewerArguments(c.args);
    EXPECT_EQ(app.GetRunMode(), c.mode);
    EXPECT_EQ(app.GetDocumentPath(), c.document);
    EXPECT_EQ(app.GetTitleArg(), c.title);
    EXPECT_EQ(app.GetCommandText(), c.raw);
  }
  std::remove(existing.c_str());
}

}  // namespace command_line_test
