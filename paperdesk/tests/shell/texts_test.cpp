// The texts: the shipped Paperdesk.cfg holds every key the program asks
// for, and without a file every text is its English default.
#include <paperdesk/rename_edit.h>
#include <paperdesk/ui_text_table.h>
#include <plat/ui/dialog_template.h>
#include <plat/ui/script.h>
#include <testkit/qt_app.h>

#include <set>

#include "command_texts.h"
#include "shell_fixture.h"
#include "splash_dlg.h"
#include "version_dlg.h"

namespace {

namespace script = plat::ui::script;

class Texts : public pdtest::ShellTest {
 protected:
  void SetUp() override {
    testkit::qtApp();
    ShellTest::SetUp();
  }
  void TearDown() override {
    paperdesk::CPaperdeskApp::SetConfigLookupObserver({});
    ShellTest::TearDown();
  }
};

TEST_F(Texts, TheShippedFileHoldsEveryKeyAskedFor) {
  std::set<std::pair<std::string, std::string>> asked;
  paperdesk::CPaperdeskApp::SetConfigLookupObserver(
      [&](std::string_view s, std::string_view k) { asked.emplace(std::string(s), std::string(k)); });
  ASSERT_EQ(app().LoadSettings(), 1);
  {
    script::Script s;
    s.dialog("About Digital Paperdesk", [](script::DialogDriver& d) { d.click(paperdesk::CVersionDialog::IdOk); });
    app().ShowVersionDialog();
  }
  paperdesk::CRenameEdit edit;
  EXPECT_GT(asked.size(), 30u);
  const std::string shipped = pdtest::shippedConfig();
  for (const auto& [section, key] : asked) {
    std::string value;
    paperdesk::CPaperdeskApp::GetConfigString(section, key, "\x01", value, shipped);
    EXPECT_NE(value, "\x01") << "[" << section << "] " << key;
  }
}

// The main frame's texts: menus, hints, tool tips, keys, status bar,
// messages and pop-up menus.
TEST_F(Texts, TheShippedFileHoldsEveryTextOfTheMainFrame) {
  const std::string shipped = pdtest::shippedConfig();
  const auto held = [&](const char* section, const char* key) {
    std::string value;
    paperdesk::CPaperdeskApp::GetConfigString(section, key, "\x01", value, shipped);
    EXPECT_NE(value, "\x01") << "[" << section << "] " << key;
  };
  for (const auto& t : paperdesk::kFrameTexts) held(t.section, t.key);
  for (const auto& t : paperdesk::kCommandTexts) held(t.section, t.key);
  for (const auto& t : paperdesk::kSharedPopupTexts) held("Popup Menu", t.key);
}

TEST_F(Texts, WithoutAFileEveryTextIsItsDefault) {
  ASSERT_EQ(::unlink(configPath().c_str()), 0);
  app().CreateSplash();
  ASSERT_NE(app().splash(), nullptr);
  EXPECT_EQ(app().splash()->versionText(), "Digital Paperdesk Version 2.00");
  EXPECT_EQ(app().SetSplashMessage(3), 1);
  EXPECT_EQ(app().splash()->GetDlgItemText(paperdesk::CSplashDlg::IdMessage), "");
  script::Script s;
  s.dialog("About Digital Paperdesk", [](script::DialogDriver& d) {
    EXPECT_EQ(d.text(paperdesk::CVersionDialog::IdVersion), "Digital Paperdesk Version 2.00");
    EXPECT_EQ(d.text(paperdesk::CVersionDialog::IdNotice), "Copyright (C) RQTN, Inc. All rights reserved.");
    EXPECT_EQ(d.text(paperdesk::CVersionDialog::IdOk), "&OK");
    d.click(paperdesk::CVersionDialog::IdOk);
  });
  app().ShowVersionDialog();
  EXPECT_EQ(s.unanswered(), 0u);
}

TEST_F(Texts, OneKeyChangesOnlyItsText) {
  writeConfig("[Version Dialog]\r\nOKBtnName=&Close\r\nVersionInformation=Beta\r\n");
  script::Script s;
  s.dialog("About Digital Paperdesk", [](script::DialogDriver& d) {
    EXPECT_EQ(d.text(paperdesk::CVersionDialog::IdVersion), "Digital Paperdesk Version 2.00 Beta");
    EXPECT_EQ(d.text(paperdesk::CVersionDialog::IdOk), "&Close");
    d.click(paperdesk::CVersionDialog::IdOk);
  });
  app().ShowVersionDialog();
  EXPECT_EQ(s.unanswered(), 0u);
}

// The pattern: a table of (section, key, default, member).
struct Sample {
  std::string caption, empty, missing;
};

TEST_F(Texts, ATableFillsItsOwner) {
  writeConfig("[Sample]\r\nCaption=From the file\r\nEmpty=\r\n");
  static const paperdesk::UIText<Sample> table[] = {
      {"Sample", "Caption", "Default caption", &Sample::caption},
      {"Sample", "Empty", "Default", &Sample::empty},
      {"Sample", "Missing", " ", &Sample::missing},
  };
  Sample s;
  paperdesk::fillTexts(s, table, app().GetConfigFilePath());
  EXPECT_EQ(s.caption, "From the file");
  EXPECT_EQ(s.empty, "");  // an empty value does not fall back
  EXPECT_EQ(s.missing, " ");
}

}  // namespace
