#include <gtest/gtest.h>
#include <unistd.h>

#include "debug_log.h"

namespace {

TEST(DebugLog, LineCarriesTheLocalTimeStampAndTheTextAsItStands) {
  const plat::log::Stamp t{2002, 2, 1, 9, 5, 3, 7};
  EXPECT_EQ(adjunct::formatLogLine(t, "\tPrintRtnPageImagePrint() : Start."),
            "[2002/02/01 09:05:03:007]\t\tPrintRtnPageImagePrint() : Start.\r\n");
  std::string longText(5000, 'x');
  EXPECT_EQ(adjunct::formatLogLine({2002, 2, 1, 9, 5, 3, 999}, longText.c_str()).size(), 26 + 5000 + 2);  // written whole
}

TEST(DebugLog, LogGoesBesideTheConfigurationFile) {
  EXPECT_EQ(adjunct::logPathFor("/etc/norvalent/Adjunct.cfg"), "/etc/norvalent/adjunct.log");
  char cwd[4096];
  ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
  EXPECT_EQ(adjunct::logPathFor("Adjunct.cfg"), std::string(cwd) + "/adjunct.log");
}

}  // namespace
