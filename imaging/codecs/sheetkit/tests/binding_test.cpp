// The fax tools bind SheetKit by name at run time: every entry is there, and
// nothing of the library's inside is.
#include "support.h"

namespace {

TEST(SheetKitBinding, ExportsTheFifteenEntriesByName) {
  const sktest::Entries& e = sktest::sheetKit();
  ASSERT_TRUE(e.lib) << e.lib.error();
  const void* entries[] = {e.getDevicePhoneBook, e.getSystemFreeSpace, e.systemIsDirectory, e.createObject,
                           e.releaseObject,      e.getInstallDirectory, e.getDevcStatus,    e.tiffPageGet,
                           e.tiffCheck,          e.tiffMerge,          e.fineToStd,         e.psfToTiff,
                           e.cmmtChk,            e.setFaxAndRqtncode,  e.readTiffTag};
  for (const void* entry : entries) EXPECT_NE(entry, nullptr);
  EXPECT_EQ(e.lib.symbol("_ZN8sheetkit11IMTTiffMakeERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERNS_11IMT_PAGERECEPKh"),
            nullptr);
}

}  // namespace
