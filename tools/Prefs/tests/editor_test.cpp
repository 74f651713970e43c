// The settings editor end to end: start-up, the main dialog, the device
// exchange and the settings files, worked with real clicks and keys.
#include "editor_fixture.h"

#include <plat/ui/dialog_items.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script_controls.h>

namespace {

using namespace prefs_test;
using prefs::CPrefsDlg;
namespace id = plat::ui::id;

bool sent(const std::vector<std::string>& commands) {
  for (const std::string& c : commands)
    if (c.find("DOWNLOADDATA") != std::string::npos) return true;
  return false;
}

TEST_F(EditorFixture, ReadsTheModelFromTheDeviceAndSendsCheckedEdits) {
  setString(kLogKey, "FileSize", "200");
  ASSERT_NO_FATAL_FAILURE(startService());
  sc::Script script;
  int seen = 0;
  const int result = runEditor({"MFP"}, [&](sc::DialogDriver& d, prefs::CPrefsApp& app) {
    ++seen;
    EXPECT_EQ(app.ModelFolder(), folder + "CFG/" + kModel + "/");
    EXPECT_EQ(app.ExchangeLog().Limit(), 204800);
    EXPECT_EQ(d.text(kRingsId), "2");
    EXPECT_EQ(exchangeLog(), "Recv Data\r\nFAX_SET\r\n\tRINGS=2\r\n\tPASS=********\r\n\r\n");

    // A value that fails its check: its message, and nothing sent.
    script.messageBox(id::Ok, "Digits only.");
    d.type(kRingsId, "x5").click(CPrefsDlg::kSendMfpId);
    EXPECT_FALSE(sent(commands()));
    EXPECT_EQ(exchangeLog().find("Send Data"), std::string::npos);

    script.messageBox(id::Yes, "were sent");
    d.type(kRingsId, "5").click(CPrefsDlg::kSendMfpId);
    EXPECT_EQ(deviceObject("FAX_SET"), "PASS=abc\r\nRINGS=5\r\n");
    EXPECT_NE(exchangeLog().find("Send Data\r\nFAX_SET\r\n\tPASS=********\r\n\tRINGS=5\r\n\r\n"), std::string::npos);

    // MFP READ answered No keeps the page; Yes reads the object again.
    mfp->with([](devsim::MfpDeviceState& s) { s.textObjects["FAX_SET"] = "RINGS=7\r\n"; });
    script.messageBox(id::No, "were read");
    d.type(kRingsId, "8").click(CPrefsDlg::kReadMfpId);
    EXPECT_EQ(d.text(kRingsId), "8");
    script.messageBox(id::Yes, "were read");
    d.click(CPrefsDlg::kReadMfpId);
    EXPECT_EQ(d.text(kRingsId), "7");

    // The exit's question cancelled keeps the dialog and the session.
    script.messageBox(id::Cancel, "exit");
    d.click(CPrefsDlg::kExitId);
    EXPECT_TRUE(d.isOpen());
    EXPECT_NE(app.Session().SessionId(), 0u);
    script.messageBox(id::Ok, "exit");
    d.click(CPrefsDlg::kExitId);
  }, script);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(script.unanswered(), 0u);
}

}  // namespace
