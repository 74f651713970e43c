// The environment, colour management, page turner and version dialogs
// offscreen over the shipped cfg texts through their entries, worked by
// real clicks, keys and drags: the records in and out as tables, the
// colour management's Apply to a recording owner that may reject the
// settings, profiles chosen through the scripted file dialog.
#include <gtest/gtest.h>
#include <plat/ui/message_box.h>
#include <plat/ui/script.h>
#include <plat/ui/script_controls.h>
#include <plat/ui/scroll_bar.h>
#include <zelmain/correction_dialogs.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "auto_pager_dlg.h"
#include "cmm_dlg.h"
#include "dialog_test_support.h"
#include "dialog_texts.h"
#include "env_dlg.h"
#include "zelmain_test_support.h"

namespace settings_dialogs_test {

namespace id = plat::ui::id;
namespace script = plat::ui::script;
namespace vk = plat::ui::vk;
using plat::ui::BST_CHECKED;
using plat::ui::BST_UNCHECKED;
using plat::ui::IDCANCEL;
using plat::ui::IDOK;
using plat::ui::Trackbar;
using zelmain::CZelAutoPagerDlg;
using zelmain::CZelCmmDlg;
using zelmain::CZelEnvPropertyDlg;

// Drives the modal settings dialogs through their exported entries and checks the records they
// return. A test first fills a Script with the dialog's steps and the answers to nested file and
// message boxes, then calls the entry, which runs those steps while the dialog is open. Results
// are mostly compared as whole records, so a field changed by accident shows up too. The return
// codes differ between dialogs: the environment entry gives 1 for OK and 0 for cancel, while
// colour management and the page turner give 0 for OK and 1 for cancel.
class SettingsDialogs : public ::testing::Test {
 protected:
  static std::string caption(int section) { return zelmain::DialogText(section, "Caption"); }
  // Declared before the texts, so the Qt application exists first and is destroyed last.
  zelmaintest::QtAppFirst app;
  zelmaintest::DialogCfg texts{zelmaintest::shippedCfg(0)};
};

TEST_F(SettingsDialogs, EnvironmentRecordInAndOut) {
  using D = CZelEnvPropertyDlg;
  struct Case {
    ZelEnvInfo in;
    std::vector<int> click;
    int unitShown;
    int32_t result;
    ZelEnvInfo out;
  };
  const std::vector<Case> cases = {
      // Values other than 0 and 1 open checked and come back as 1; 24 and 28 are carried.
      {{5, 0, 1, -3, 0, 1, 111, 222, 4}, {}, 1, 1, {1, 0, 1, 1, 0, 1, 111, 222, 4}},
      {{0, 0, 0, 0, 0, 2, 1, 2, 4}, {D::IdThumbImages, D::IdQuality}, 2, 1, {1, 0, 0, 0, 1, 2, 1, 2, 4}},
      // A unit the list lacks opens with none chosen; the record's unit comes back.
      {{1, 1, 1, 1, 1, 7, 0, 0, 0}, {D::IdGrayScale}, -1, 1, {1, 1, 1, 0, 1, 7, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.rulerUnit);
    ZelEnvInfo r = c.in;
    // A value that must survive the call; the expected record gets the same 9 before the
    // comparison.
    r.runMode = 9;  // never written
    script::Script s;
    s.dialog(caption(zelmain::dlgsec::Environment), [&](script::DialogDriver& dd) {
      // The list position equals the unit for 0 to 2, and unit 7 gives -1.
      EXPECT_EQ(dd.selection(D::IdUnits), c.unitShown);
      EXPECT_EQ(dd.items(D::IdUnits), (std::vector<std::string>{"Millimetres", "Inches", "Pixels"}));
      EXPECT_TRUE(dd.visible(D::IdContinuous));
      // A click flips the box as the record opened it: in the second case two boxes go from 0 to
      // 1, in the third the gray box goes from 1 to 0.
      for (int id : c.click) dd.click(id);
      dd.click(IDOK);
    });
    EXPECT_EQ(ZelDLOpenEnvProperty(&r), c.result);
    ZelEnvInfo expected = c.out;
    expected.runMode = 9;
    // Compares the bytes of the whole record, so the carried fields are checked along with the
    // edited ones.
    EXPECT_EQ(std::memcmp(&r, &expected, sizeof r), 0);
  }
  // Cancel leaves the record untouched and gives 0.
  ZelEnvInfo r{1, 0, 1, 0, 1, 0, 5, 6, 7};
  const ZelEnvInfo before = r;
  script::Script s;
  s.dialog(caption(zelmain::dlgsec::Environment), [&](script::DialogDriver& dd) {
    // Real changes are made before Escape, so an untouched record shows that they were dropped and
    // not merely never made.
    dd.click(D::IdThumbImages);
    dd.choose(D::IdUnits, 2);
    dd.press(vk::Escape);
  });
  EXPECT_EQ(ZelDLOpenEnvProperty(&r), 0);
  EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
  // Empty only if the shipped texts hold the keys the dialog asked for.
  EXPECT_EQ(zelmain::MissingDialogKeys(), std::vector<std::string>{});
}

TEST_F(SettingsDialogs, EnvironmentGroupsGrowTogether) {
  const std::string path = std::filesystem::temp_directory_path().string() + "/env_long.cfg";
  // Sixty letters make the quality text the widest item, which forces the thumbnail group to grow;
  // the other two groups must follow it and the dialog must stay 30 wider than them.
  zelmaintest::writeDialogCfg(path, "[DialogEnvironment]\r\nCaption=Env\r\nQuality=" + std::string(60, 'Q') +
                                        "\r\nOkButton=O\r\nCancelButton=C\r\n");
  // Made after the fixture's own texts, so these are in force when the dialog opens under the
  // caption "Env".
  zelmaintest::DialogCfg longTexts(path);
  ZelEnvInfo r{};
  script::Script s;
  s.dialog("Env", [&](script::DialogDriver& dd) {
    const int quality = dd.dialog()->GetDlgItem(CZelEnvPropertyDlg::IdQuality)->width();
    const int g = dd.dialog()->GetDlgItem(CZelEnvPropertyDlg::IdThumbGroup)->width();
    EXPECT_GE(g, quality + 20);
    EXPECT_EQ(dd.dialog()->GetDlgItem(CZelEnvPropertyDlg::IdPageGroup)->width(), g);
    EXPECT_EQ(dd.dialog()->GetDlgItem(CZelEnvPropertyDlg::IdRulerGroup)->width(), g);
    EXPECT_EQ(dd.dialog()->width(), g + 30);
    // Short button texts: ten "X" wide.
    EXPECT_EQ(dd.dialog()->GetDlgItem(IDOK)->width(), zelmain::GetTextExtent(dd.dialog()->GetDlgItem(IDOK), zelmain::kTenX).cx);
    dd.click(IDCANCEL);
  });
  // The answer is not checked, as the sizes were already tested inside the dialog.
  ZelDLOpenEnvProperty(&r);
}

// ---- colour management

ZelCmmInfo cmmRecord(const std::string& source, const std::string& destination, uint32_t engine, uint32_t intent,
                     uint32_t on) {
  ZelCmmInfo c{};
  // Transform, gamut and target profile have no control worked in these tests; their odd values
  // show whether the dialog carries them through.
  c.transform = 77;
  // The zeroed record and the size - 1 limit keep the path terminated and the bytes after it zero,
  // which the later memcmp relies on.
  std::strncpy(c.sourceProfile, source.c_str(), sizeof c.sourceProfile - 1);
  std::strncpy(c.destinationProfile, destination.c_str(), sizeof c.destinationProfile - 1);
  std::strcpy(c.targetProfile, "target.icc");
  c.engine = engine, c.gamut = 3, c.intent = intent, c.enabled = on;
  return c;
}

TEST_F(SettingsDialogs, ColourManagementRecordInAndOut) {
  zelmaintest::Host host;
  const std::string srgb = "/usr/share/color/icc/sRGB.icc", adobe = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
  struct Case {
    uint32_t engine, intent;
    int entry;
    uint32_t engineOut, intentOut;
  };
  // The intent list holds 4, 1, 2 and 8 in that order. In the last case intent 3 is not among
  // them, so the first entry is chosen and 4 comes back; engine 5 opens as the other engine and
  // comes back as 1.
  for (const Case& c : {Case{0, 4, 0, 0, 4}, Case{1, 1, 1, 1, 1}, Case{0, 2, 2, 0, 2}, Case{1, 8, 3, 1, 8},
                        Case{5, 3, 0, 1, 4}}) {
    SCOPED_TRACE(std::to_string(c.engine) + " " + std::to_string(c.intent));
    const ZelCmmDlgInfo in{host.handle(), 0xABCD, cmmRecord(srgb, adobe, c.engine, c.intent, 1)};
    script::Script s;
    s.dialog(caption(zelmain::dlgsec::Cmm), [&](script::DialogDriver& dd) {
      EXPECT_EQ(dd.text(CZelCmmDlg::IdSource), srgb);
      EXPECT_EQ(dd.selection(CZelCmmDlg::IdIntents), c.entry);
      EXPECT_EQ(dd.checked(CZelCmmDlg::IdEngineOther), c.engine ? BST_CHECKED : BST_UNCHECKED);
      // Nothing has been changed yet, so there is nothing to apply.
      EXPECT_FALSE(dd.enabled(CZelCmmDlg::IdApply));
      dd.click(IDOK);
    });
    ZelCmmDlgResult out{};
    EXPECT_EQ(ZelDLOpenColorTransfer(&out, &in), 0);
    // The caller's value travels from the input to the result untouched.
    EXPECT_EQ(out.value, 0xABCDu);
    ZelCmmInfo expected = in.cmm;
    expected.engine = c.engineOut, expected.intent = c.intentOut;
    EXPECT_EQ(std::memcmp(&out.cmm, &expected, sizeof expected), 0);
  }
  EXPECT_TRUE(host.notices.empty());  // OK applies nothing itself
  EXPECT_EQ(zelmain::MissingDialogKeys(), std::vector<std::string>{});
}

TEST_F(SettingsDialogs, ColourManagementApplyShowsWhatTheOwnerMadeOfIt) {
  zelmaintest::Host host;
  const std::string srgb = "/usr/share/color/icc/sRGB.icc", adobe = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
  // The owner rejects a destination it cannot use: matching goes off.
  std::vector<ZelCmmInfo> applied;
  // Plays the owner: the message carries a pointer to the dialog's record, and whatever the owner
  // changes there is what the dialog shows afterwards.
  host.answer = [&](uint32_t m, uint64_t, int64_t l) {
    if (m != UM_APPLY_CMM) return;
    auto* c = reinterpret_cast<ZelCmmInfo*>(intptr_t(l));
    // Copied before the rejection below, so applied[0].enabled is still 1 although the box ends up
    // unchecked.
    applied.push_back(*c);
    if (std::string(c->destinationProfile) != adobe) c->enabled = 0;
  };
  const ZelCmmDlgInfo in{host.handle(), 1, cmmRecord(srgb, srgb, 0, 4, 0)};
  // 5 + 260 + 4 = 269 characters, over the limit of 260 named in the message.
  const std::string longPath = "/tmp/" + std::string(260, 'p') + ".icc";
  script::Script s;
  s.dialog(caption(zelmain::dlgsec::Cmm), [&](script::DialogDriver& dd) {
    // The same file again changes nothing.
    dd.click(CZelCmmDlg::IdSourceBrowse);
    EXPECT_FALSE(dd.enabled(CZelCmmDlg::IdApply));
    // A path longer than the record holds is refused, never cut.
    dd.click(CZelCmmDlg::IdDestinationBrowse);
    EXPECT_EQ(dd.text(CZelCmmDlg::IdDestination), srgb);
    // Matching came in switched off, so this click turns it on and wakes the Apply button.
    dd.click(CZelCmmDlg::IdEnable);
    EXPECT_TRUE(dd.enabled(CZelCmmDlg::IdApply));
    dd.click(CZelCmmDlg::IdApply);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].enabled, 1u);
    EXPECT_EQ(applied[0].transform, 77u);
    EXPECT_EQ(dd.checked(CZelCmmDlg::IdEnable), BST_UNCHECKED);
    EXPECT_FALSE(dd.enabled(CZelCmmDlg::IdApply));
    // A profile the owner takes.
    dd.click(CZelCmmDlg::IdDestinationBrowse);
    EXPECT_EQ(dd.text(CZelCmmDlg::IdDestination), adobe);
    dd.click(CZelCmmDlg::IdEnable);
    dd.click(CZelCmmDlg::IdApply);
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(dd.checked(CZelCmmDlg::IdEnable), BST_CHECKED);
    // A typed path that is too long keeps the dialog open.
    dd.type(CZelCmmDlg::IdSource, longPath);
    dd.click(IDOK);
    EXPECT_TRUE(dd.isOpen());
    // The refused OK neither closed the dialog nor sent the settings to the owner.
    EXPECT_EQ(applied.size(), 2u);
    dd.press(vk::Escape);
  });
  // Answers are queued in the order the steps above ask for them: the source browse, the long
  // destination and its warning, the accepted destination, then the warning for the typed path.
  s.openFile(srgb);
  s.openFile(longPath);
  s.messageBox(id::Ok, "longer than 260");
  s.openFile(adobe);
  s.messageBox(id::Ok, "longer than 260");
  ZelCmmDlgResult out{};
  // Escape still counts as cancel, even though two Applies went to the owner before it.
  EXPECT_EQ(ZelDLOpenColorTransfer(&out, &in), 1);
  // Zero means both warnings and the three file choices really took place.
  EXPECT_EQ(s.unanswered(), 0u);
}

// ---- page turner and version

TEST_F(SettingsDialogs, PageTurnerLabelsAndSpeeds) {
  struct Case {
    int32_t speed;
    bool ok;
    int32_t code, speedOut;
  };
  // Speeds are tenths of a second, so 5 shows as 0.5 sec. The cancelled cases show that the speed
  // is held to 0..65535 on its way out, not to the slider's 1..20: 70000 gives 65535 and -3 gives
  // 0.
  for (const Case& c : {Case{5, true, 0, 12}, Case{70000, false, 1, 65535}, Case{-3, false, 1, 0}}) {
    SCOPED_TRACE(c.speed);
    script::Script s;
    s.dialog(caption(zelmain::dlgsec::AutoPager), [&](script::DialogDriver& dd) {
      EXPECT_EQ(dd.text(CZelAutoPagerDlg::IdMinimum), "0.1 sec");
      EXPECT_EQ(dd.text(CZelAutoPagerDlg::IdMaximum), "2.0 sec");
      auto* t = dd.dialog()->GetDlgItem<Trackbar>(CZelAutoPagerDlg::IdSlider);
      EXPECT_EQ(t->tickInterval(), 4);
      EXPECT_EQ(t->pageSize(), 2);
      if (c.ok) {
        EXPECT_EQ(t->toolTip().toStdString(), "0.5 sec");
        std::vector<std::string> tips;
        QObject::connect(t, &QSlider::sliderMoved, t, [&] { tips.push_back(t->toolTip().toStdString()); });
        script::dragThumb(t, 12, 4);
        // The tip has to be there during the drag, not only once the thumb is let go.
        EXPECT_GE(tips.size(), 2u);
        EXPECT_EQ(t->toolTip().toStdString(), "1.2 sec");
        dd.click(IDOK);
      } else {
        dd.click(IDCANCEL);
      }
    });
    // Direction 2, then the speed, then the slider's ends 1 and 20, which the labels show as 0.1
    // and 2.0 sec.
    const ZelAutoPagerInfo in{0, 2, c.speed, 1, 20, 0};
    ZelAutoPagerResult out{};
    EXPECT_EQ(ZelDLOpenPageAuto(&out, &in), c.code);
    EXPECT_EQ(out.direction, 2);
    EXPECT_EQ(out.speed, c.speedOut);
  }
}

TEST_F(SettingsDialogs, VersionTextsComeFromTheCfgFile) {
  const std::string path = std::filesystem::temp_directory_path().string() + "/version.cfg";
  // Information_2 is left out on purpose; its line break must still stand between One and Three.
  zelmaintest::writeDialogCfg(path, "[DialogVersion]\r\nCaption=About\r\nTopInfomation=Viewer\r\nVersion=2.1\r\n"
                                    "Copyright=(C) Us\r\nInformation_1=One\r\nInformation_3=Three\r\nOkButton=OK\r\n");
  zelmaintest::DialogCfg own(path);
  script::Script s;
  s.dialog("About", [&](script::DialogDriver& dd) {
    EXPECT_EQ(dd.text(zelmain::kVersionTop), "Viewer  2.1\n\n(C) Us");
    // Missing keys leave empty lines; the line breaks stay.
    EXPECT_EQ(dd.text(zelmain::kVersionInformation), "One\n\nThree\n\n");
    dd.click(IDOK);
  });
  EXPECT_EQ(ZelDLOpenVersion(), 0);
  EXPECT_EQ(s.unanswered(), 0u);
}

}  // namespace settings_dialogs_test
