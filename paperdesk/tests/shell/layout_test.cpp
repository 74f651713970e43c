// The layout arithmetic of the small windows, as pure functions.
#include <gtest/gtest.h>

#include "window_layout.h"

namespace {

using paperdesk::charCell;
using paperdesk::CharCell;
using paperdesk::ProgressLayout;
using paperdesk::progressLayout;
using paperdesk::runningMean;
using paperdesk::SplashLayout;
using paperdesk::splashLayout;
using paperdesk::VersionLayout;
using paperdesk::versionLayout;
using paperdesk::versionLine;

TEST(CharacterCell, RunningMeanOfTheCapitals) {
  std::array<int, 26> w{};
  w.fill(8);
  EXPECT_EQ(runningMean(w), 8);
  w.fill(10);
  w[25] = 2;  // "Z": (10 + 2) / 2
  EXPECT_EQ(runningMean(w), 6);
  // The cell: the smaller of the average width and the mean; ascent + 2 descents.
  w.fill(7);
  EXPECT_EQ(charCell(5, 11, 3, w).width, 5);
  EXPECT_EQ(charCell(9, 11, 3, w).width, 7);
  EXPECT_EQ(charCell(9, 11, 3, w).height, 17);
}

TEST(VersionLine, MinorVersionTakesTwoDigitsAtLeast) {
  struct Row {
    const char *minor, *info, *line;
  };
  for (const Row& r : {Row{"0", "", "Digital Paperdesk Version 2.00"}, Row{"5", "", "Digital Paperdesk Version 2.05"},
                       Row{"12", "", "Digital Paperdesk Version 2.12"},
                       Row{"123", "", "Digital Paperdesk Version 2.123"},
                       Row{"", "", "Digital Paperdesk Version 2.0"},
                       Row{"1", "SP1", "Digital Paperdesk Version 2.01 SP1"}})
    EXPECT_EQ(versionLine("Digital Paperdesk", "Version ", "2", r.minor, r.info), r.line) << r.minor;
}

constexpr CharCell kCell{6, 16};
const QSize kLogo{256, 96};
const QSize kFrame{6, 25};

TEST(SplashLayout, TheLogoOrTheWidestTextSetsTheWidth) {
  SplashLayout l = splashLayout(kCell, 100, kLogo);
  EXPECT_EQ(l.window, QSize(256, 96 + 16 * 5 + 8));  // the logo and five and a half cells
  EXPECT_EQ(l.message, QRect(12, 8 + 96 + 8, 256 - 24, 16));
  EXPECT_EQ(l.version.top(), l.message.top() + 16 + 8);
  EXPECT_EQ(l.notice.top(), l.version.top() + 16);
  l = splashLayout(kCell, 250, kLogo);  // 250 + 10 cells > 256
  EXPECT_EQ(l.window.width(), 250 + 60);
  EXPECT_EQ(l.notice.right() + 1, 250 + 60 - 12);
}

TEST(VersionLayout, InformationLinesAddRowsAndARule) {
  const VersionLayout none = versionLayout(kCell, 100, 20, kLogo, 0, kFrame);
  // The window grows so that OK lies below the notice, a quarter line apart.
  const int noticeEnd = 8 + 96 + 8 + 16 + 16, okTop = (27 + 8 + 96 + 48 + 4) - 25 - 16 - 8 - 2;
  const int below = noticeEnd + 4 - okTop;
  EXPECT_EQ(none.window, QSize(256, 27 + 8 + 96 + 48 + 4 + below));
  EXPECT_TRUE(none.information.isEmpty());
  EXPECT_EQ(none.ruleY, 0);
  EXPECT_EQ(none.client, none.window - kFrame);
  EXPECT_EQ(none.version, QRect(12, 8 + 96 + 8, 250 - 24, 16));
  EXPECT_EQ(none.notice.top(), none.version.top() + 16);
  // OK: k + 3u wide, 5u from the right, h + h/2 + 2 above the bottom.
  EXPECT_EQ(none.ok, QRect(250 - 20 - 30, none.client.height() - 16 - 8 - 2, 20 + 18, 19));
  EXPECT_GT(none.ok.top(), none.notice.bottom());

  const VersionLayout two = versionLayout(kCell, 100, 20, kLogo, 2, kFrame);
  EXPECT_GT(two.ok.top(), two.information.bottom());
  EXPECT_EQ(two.information, QRect(36, two.notice.top() + 16 + 4, 250 - 30 - 36, 16 * 2 + 8));
  EXPECT_EQ(two.ruleY, 96 + 48);
  // A wide text widens the window past the logo.
  EXPECT_EQ(versionLayout(kCell, 300, 20, kLogo, 0, kFrame).window.width(), 300 + 60);
}

TEST(ProgressLayout, WidthsInCells) {
  const int cw = kCell.width;
  // Without the bar: a 20-byte caption gives 26 cells, everything centred.
  ProgressLayout l = progressLayout(kCell, 30, 40, false, 20, kFrame);
  EXPECT_EQ(l.innerWidth, 26 * cw);
  EXPECT_EQ(l.window, QSize(30 * cw, 27 + 48));
  EXPECT_EQ(l.bar.height(), 0);
  EXPECT_EQ(l.button.left() - l.bar.left(), l.bar.right() + 1 - l.button.right() - 1);
  EXPECT_EQ(l.button.top(), l.message.bottom() + 1 + 8);
  // With the bar: 40 cells, the button at the bar's right end below it.
  l = progressLayout(kCell, 30, 40, true, 20, kFrame);
  EXPECT_EQ(l.innerWidth, 40 * cw);
  EXPECT_EQ(l.window, QSize(44 * cw, 27 + 48 + 17));
  EXPECT_EQ(l.message, QRect(12, 4, 44 * cw - 6 - 24, 16));
  EXPECT_EQ(l.bar, QRect(12, 20, l.message.width(), 17));
  EXPECT_EQ(l.button, QRect(l.bar.right() + 1 - 40, 20 + 17 + 8, 40, 19));
  // A long message widens the window to it plus four cells.
  EXPECT_EQ(progressLayout(kCell, 500, 40, true, 20, kFrame).window.width(), 500 + 4 * cw);
}

}  // namespace
