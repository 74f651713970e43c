// Callers bind FxPages by name at run time: every entry is there.  That
// nothing else is exported is checked for every library by its .exports test.
#include <gtest/gtest.h>
#include <plat/library.h>

namespace {

TEST(FxPagesBinding, ExportsTheTwentyEntriesByName) {
  plat::Library lib = plat::Library::load("FxPages.dll");
  ASSERT_TRUE(lib) << lib.error();
  for (const char* name : {"TIFOpen",          "TIFReOpen",       "TIFTempClose",   "TIFClose",        "TIFIfdRead",
                           "TIFReadDirectory", "TIFGetTotalPage", "TIFGetPageAttr", "TIFPageSeek",     "TIFGetField",
                           "TIFStripRead",     "TIFStripGet",     "TIFStripSeek",   "TIFReadRaw",      "TIFReadRawCont",
                           "TIFSetField",      "TIFResetField",   "TIFWriteRaw",    "TIFWriteRawCont", "TIFPageBack"}) {
    EXPECT_NE(lib.symbol(name), nullptr) << name;
  }
}

}  // namespace
