// The fax tools bind SheetKit by name at run time: every entry is there, and
// nothing of the library's inside is.
#include "support.h"

namespace {

TEST(SheetKitBinding, ExportsTheFifteenEntriesByName) {
  const sktest::Entries& e = sktest::sheetKit();
  ASSERT_TRUE(e.lib) << e.lib.error();
  for (const char* name : {"GetDevicePhoneBook", "GetSystemFreeSpace", "System_IsDirectory", "ImgCreateObject",
                           "ImgReleaseObject", "ImgGetInstallDirectory", "ImgGetDevcStatus", "ImgTiffPageGet",
                           "ImgTiffCheck", "ImgTiffMerge", "ImgFineToStd", "ImgPsfToTiff", "ImgCmmtChk",
                           "SetFaxAndRqtncode", "ImgReadTiffTag"})
    EXPECT_NE(e.lib.symbol(name), nullptr) << name;
  EXPECT_EQ(e.lib.symbol("_ZN8sheetkit11IMTTiffMakeERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERNS_11IMT_PAGERECEPKh"),
            nullptr);
}

}  // namespace
