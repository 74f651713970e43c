// The fax tools bind SheetKit by name at run time: every entry is there.  That
// nothing else is exported is checked for every library by its .exports test.
#include "support.h"

namespace {

TEST(SheetKitBinding, ExportsTheFifteenEntriesByName) {
  const sktest::Entries& e = sktest::sheetKit();
  ASSERT_TRUE(e.lib) << e.lib.error();
  for (const char* name :
       {"GetDevicePhoneBook", "GetSystemFreeSpace", "System_IsDirectory", "ImgCreateObject", "ImgReleaseObject",
        "ImgGetInstallDirectory", "ImgGetDevcStatus", "ImgTiffPageGet", "ImgTiffCheck", "ImgTiffMerge", "ImgFineToStd",
        "ImgPsfToTiff", "ImgCmmtChk", "SetFaxAndRqtncode", "ImgReadTiffTag"})
    EXPECT_NE(e.lib.symbol(name), nullptr) << name;
}

}  // namespace
