#include <toollib/tool_dialogs.h>
#include <toollib/tool_start.h>

#include <plat/ui/script.h>

#include <testkit/qt_app.h>

#include <gtest/gtest.h>

#include <QWidget>

namespace {

using namespace toollib;
namespace sc = plat::ui::script;

struct Geometry {
  QRect message, retry, ok;
  QSize size;
};

Geometry NoReplyLayout(const std::string& message, int choice) {
  Geometry g;
  sc::Script script;
  script.dialog("Title", [&](sc::DialogDriver& d) {
    EXPECT_EQ(d.checked(choice == CNoReplyDlg::Exit ? CNoReplyDlg::kExitId : CNoReplyDlg::kRetryId),
              plat::ui::BST_CHECKED);
    QWidget* w = d.dialog();
    g = {w->findChild<QWidget*>(QString::number(CNoReplyDlg::kMessageId))->geometry(),
         w->findChild<QWidget*>(QString::number(CNoReplyDlg::kRetryId))->geometry(),
         w->findChild<QWidget*>(QString::number(plat::ui::IDOK))->geometry(), w->size()};
    d.click(CNoReplyDlg::kOfflineId).click(plat::ui::IDOK);
  });
  CNoReplyDlg dlg({"Title", message, "Retry", "Work offline", "Exit", "OK"}, nullptr, choice);
  dlg.DoModal();
  EXPECT_EQ(dlg.GetChoice(), CNoReplyDlg::Offline);
  return g;
}

TEST(NoReplyDialog, ATwoLineMessageGrowsTheTextAndMovesTheButtonsWhateverItsLineEnds) {
  testkit::qtApp();
  const Geometry one = NoReplyLayout("The device does not answer.", CNoReplyDlg::Retry);
  const Geometry crlf = NoReplyLayout("The device does not answer.\r\nCheck it.", CNoReplyDlg::Exit);
  const Geometry lf = NoReplyLayout("The device does not answer.\nCheck it.", CNoReplyDlg::Retry);
  EXPECT_GT(crlf.message.height(), one.message.height());
  const int grown = crlf.message.height() - one.message.height();
  EXPECT_EQ(crlf.retry.top() - one.retry.top(), grown);
  EXPECT_EQ(crlf.ok.top() - one.ok.top(), grown);
  EXPECT_EQ(crlf.size.height() - one.size.height(), grown);
  EXPECT_EQ(lf.message, crlf.message);
  EXPECT_EQ(lf.ok, crlf.ok);
  // The buttons are centred in the window.
  EXPECT_LE(std::abs(crlf.ok.center().x() - crlf.size.width() / 2), 1);
}

TEST(ToolStart, TheInstanceNameOfADevice) {
  CMfpDevice net{"MFP", 2, "NET1", "10.0.0.5"};
  EXPECT_EQ(MfpInstanceName("P", &net), "P.00000002.10.0.0.5.NET1");
  EXPECT_EQ(MfpInstanceName("P", nullptr), "P.00000001..LPT1:");
}

}  // namespace
