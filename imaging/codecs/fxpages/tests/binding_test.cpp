// Callers bind FxPages by name at run time: every entry is there, nothing else.
#include <gtest/gtest.h>
#include <plat/library.h>

namespace {

TEST(FxPagesBinding, ExportsTheTwentyEntriesByName) {
  plat::Library lib = plat::Library::load("FxPages.dll");
  ASSERT_TRUE(lib) << lib.error();
  for (const char* name :
       {"TIFOpen", "TIFReOpen", "TIFTempClose", "TIFClose", "TIFIfdRead", "TIFReadDirectory",
        "TIFGetTotalPage", "TIFGetPageAttr", "TIFPageSeek", "TIFGetField", "TIFStripRead", "TIFStripGet",
        "TIFStripSeek", "TIFReadRaw", "TIFReadRawCont", "TIFSetField", "TIFResetField", "TIFWriteRaw",
        "TIFWriteRawCont", "TIFPageBack"}) {
    EXPECT_NE(lib.symbol(name), nullptr) << name;
  }
  EXPECT_EQ(lib.symbol("_ZN7fxpages8getFieldERK9TIFHANDLEPKhtjPv"), nullptr);
}

}  // namespace
