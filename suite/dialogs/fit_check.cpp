#include "fit_check.h"

#include <plat/ui/testing.h>
#include <testkit/artefacts.h>
#include <testkit/program_folder.h>
#include <testkit/tools.h>

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "catalog.h"

namespace suite {

ScaledFont::ScaledFont(double scale) : desktop_(QApplication::font()) {
  QFont font = desktop_;
  font.setPointSizeF(font.pointSizeF() * scale);
  QApplication::setFont(font);
}

ScaledFont::~ScaledFont() { QApplication::setFont(desktop_); }

std::string plainName(const std::string& name) {
  std::string plain;
  for (char c : name) plain += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return plain;
}

std::string installSuite(std::string root) {
  if (root.empty() && std::getenv("NORVALENT_ROOT")) root = std::getenv("NORVALENT_ROOT");
  if (root.empty()) {
    ADD_FAILURE() << "no suite root";
    return "";
  }
  const testkit::ToolRun run = testkit::runTool({testkit::buildProgramFolder() + "/SuiteSetup", "--root", root});
  if (run.exitCode != 0) {
    ADD_FAILURE() << "SuiteSetup: " << run.out << run.err;
    return "";
  }
  return root + "/c/Norvalent/Program";
}

void checkFit(const std::string& name, double scale, QWidget& dialog) {
  QApplication::processEvents();
  const std::vector<std::string> faults = plat::ui::dialogFitFaults(dialog);
  const std::string picture = plainName(name) + (scale > 1.0 ? "_larger_font" : "");
  testkit::keepScreenshot("dialogs/" + picture, dialog);
  const std::vector<std::string>& most = mostUsed();
  if (std::find(most.begin(), most.end(), name) != most.end()) testkit::keepScreenshot("dialogs/most_used/" + picture, dialog);
  std::string all;
  for (const std::string& f : faults) all += "\n  " + f;
  EXPECT_TRUE(faults.empty()) << name << " at " << scale << " x the font (" << dialog.width() << "x"
                              << dialog.height() << "):" << all;
}

}  // namespace suite
