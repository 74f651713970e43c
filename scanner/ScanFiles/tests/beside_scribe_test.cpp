// ScanFiles loaded after Scribe5, whose entries of the same names are in
// the global scope of the process: each library's calls stay its own.
#include "library_entries.h"

#include <plat/global_memory.h>
#include <testkit/fixture.h>
#include <testkit/tools.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

namespace {

using scanner::IFF_TIFF;
using scanner::ScribeScanAccessParam;
using scanner::ScribeScanOpenParam;

class BesideScribe5 : public testkit::SuiteRootTest {};

TEST_F(BesideScribe5, EachLibraryCallsItsOwn) {
  void* scribe = ::dlopen((plat::path::programFolder() + "/Scribe5.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
  ASSERT_NE(scribe, nullptr) << ::dlerror();
  scanfiles::testing::Entries lib;
  ASSERT_TRUE(lib.load());
  EXPECT_NE(reinterpret_cast<void*>(lib.open), ::dlsym(scribe, "ScribeOpenFile"));

  const std::string path = rootPath("both.tif");
  ScribeScanOpenParam p{};
  p.Access = 2;
  std::strncpy(p.FileName, path.c_str(), sizeof p.FileName - 1);
  p.Format = IFF_TIFF;
  p.One = 1;
  p.BitsPerPixel = 24;
  p.Width = 33;
  p.Height = 9;
  p.XDpi = p.YDpi = 300;
  p.Pages = 1;
  const int8_t file = lib.open(&p);
  ASSERT_GE(file, 0);
  const plat::memory::Global block = plat::memory::globalAlloc(100 * 9);
  const ScribeScanAccessParam a{1, 0, 8, 1, 1, block, 100, 9};
  EXPECT_EQ(lib.write(file, &a), 1);
  EXPECT_EQ(lib.close(file), 1);
  plat::memory::globalFree(block);
  EXPECT_TRUE(testkit::runTool({"tiffinfo", path}).ok());
  // Scribe5 is still whole beside it.
  EXPECT_NE(::dlsym(scribe, "ScribeCloseFile"), nullptr);
  ::dlclose(scribe);
}

}  // namespace
