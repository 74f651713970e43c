/*
 * Runs the about box modally under a script that reads its texts and picture and closes it with
 * OK. The script is queued before DoModal, which returns only once the box is closed. Empty
 * caption and button texts must leave the box's own in place, while an empty version is shown as
 * empty.
 */
#include <gtest/gtest.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/script.h>
#include <sentinel/about_dlg.h>
#include <testkit/qt_app.h>

#include <QLabel>
#include <QPixmap>


namespace {

TEST(AboutBox, ShowsTheTextsItIsGivenAndKeepsItsOwnForEmptyOnes) {
  testkit::qtApp();
  QPixmap red(32, 32);
  red.fill(Qt::red);
  struct Row {
    std::string caption, ok;
    std::string shownCaption, shownOk;
  };
  for (const Row& r : {Row{"About Device Status", "Close", "About Device Status", "Close"},
                       Row{"", "", sentinel::kAboutCaption, "OK"}}) {
    plat::ui::script::Script script;
    // Set inside the callback: if no box with the expected caption opened, none of the checks in
    // it would run.
    bool driven = false;
    script.dialog(r.shownCaption, [&](plat::ui::script::DialogDriver& d) {
      driven = true;
      EXPECT_EQ(d.text(plat::ui::IDOK), r.shownOk);
      EXPECT_EQ(d.text(sentinel::kAboutAppNameId), "Device Status");
      EXPECT_EQ(d.text(sentinel::kAboutVersionId), "");  // set even when empty
      EXPECT_EQ(d.text(sentinel::kAboutCopyRightId), "(C) & Co");
      auto* icon = d.dialog()->GetDlgItem<QLabel>(sentinel::kAboutIconId);
      ASSERT_NE(icon, nullptr);
      EXPECT_EQ(icon->pixmap().toImage().pixel(5, 5), qRgb(255, 0, 0));
      d.click(plat::ui::IDOK);
    });
    const auto dlg = sentinel::MakeAboutBox({r.caption, "Device Status", "", "(C) & Co", r.ok}, QIcon(red));
    EXPECT_EQ(dlg->DoModal(), plat::ui::IDOK);
    EXPECT_TRUE(driven) << r.shownCaption;
    EXPECT_EQ(script.unanswered(), 0u);
  }
}

}  // namespace
