#include <gtest/gtest.h>
#include <unistd.h>

#include "debug_log.h"

namespace {

TEST(DebugLog, LineCarriesTheLocalTimeStampAndTheTextAsItStands) {
  std::tm t{};
  t.tm_year = 2002 - 1900;
  t.tm_mon = 1;
  t.tm_mday = 1;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 3;
  EXPECT_EQ(adjunct::formatLogLine(t, 7, "\tPrintRtnPageImagePrint() : Start."),
            "[2002/02/01 09:05:03:007]\t\tPrintRtnPageImagePrint() : Start.\r\n");
  std::string longText(5000, 'x');
  EXPECT_EQ(adjunct::formatLogLine(t, 999, longText.c_str()).size(), 26 + 5000 + 2);  // written whole
}

TEST(DebugLog, LogGoesBesideTheConfigurationFile) {
  EXPECT_EQ(adjunct::logPathFor("/etc/norvalent/Adjunct.cfg"), "/etc/norvalent/adjunct.log");
  char cwd[4096];
  ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
  EXPECT_EQ(adjunct::logPathFor("Adjunct.cfg"), std::string(cwd) + "/adjunct.log");
}

}  // namespace
