#include <gtest/gtest.h>
#include <plat/export.h>
#include <plat/library.h>
#include <plat/system_library.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <new>
#include <string>
#include <stdexcept>
#include <vector>

namespace {

using AddFn = int (*)(int, int);
using NameFn = const char* (*)();

// The sample library lives in the test folder; make it the program folder.
class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("NORVALENT_PROGRAM_DIR", SAMPLE_LIB_DIR, 1); }
};

TEST_F(LibraryTest, LoadsByWindowsNamePlainNameAndPath) {
  for (const char* name : {"PlatSampleLib.dll", "PlatSampleLib", "platsamplelib.DLL",
                           SAMPLE_LIB_DIR "/PlatSampleLib.so", SAMPLE_LIB_DIR "/PlatSampleLib.dll"}) {
    SCOPED_TRACE(name);
    plat::Library lib = plat::Library::load(name);
    ASSERT_TRUE(lib.loaded()) << lib.error();
    auto add = lib.function<AddFn>("SampleAdd");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);
  }
}

TEST_F(LibraryTest, ADataSourceLoadsByItsOwnExtensionOrAsSharedLibrary) {
  char folder[] = "/tmp/plat_ds_XXXXXX";
  ASSERT_TRUE(::mkdtemp(folder));
  const std::string copy = std::string(folder) + "/Source.ds";
  std::filesystem::copy_file(SAMPLE_LIB_DIR "/PlatSampleLib.so", copy);
  // The file of that name; without one, the ".so" of the name.
  for (const std::string& name : {copy, std::string(SAMPLE_LIB_DIR "/PlatSampleLib.ds")}) {
    SCOPED_TRACE(name);
    plat::Library lib = plat::Library::load(name);
    ASSERT_TRUE(lib.loaded()) << lib.error();
    EXPECT_NE(lib.function<AddFn>("SampleAdd"), nullptr);
  }
  EXPECT_EQ(plat::Library::resolve(copy), copy);
  std::filesystem::remove_all(folder);
}

TEST_F(LibraryTest, AttachEntryCanRefuseTheLoad) {
  ::unsetenv("PLAT_REFUSE_LIB_ACCEPT");
  plat::Library refused = plat::Library::load("PlatRefuseLib.dll");
  EXPECT_FALSE(refused.loaded());
  EXPECT_NE(refused.error().find("refused"), std::string::npos) << refused.error();
  ::setenv("PLAT_REFUSE_LIB_ACCEPT", "1", 1);
  plat::Library first = plat::Library::load("PlatRefuseLib.dll");
  ASSERT_TRUE(first.loaded()) << first.error();
  // A second load while the first holds the library attaches nothing more.
  plat::Library second = plat::Library::load("PlatRefuseLib.dll");
  ASSERT_TRUE(second.loaded());
  EXPECT_EQ(second.function<int (*)()>("RefuseAttachCount")(), 1);
  ::unsetenv("PLAT_REFUSE_LIB_ACCEPT");
}

TEST_F(LibraryTest, ResolvesByOrdinal) {
  plat::Library lib = plat::Library::load("PlatSampleLib.dll");
  ASSERT_TRUE(lib);
  EXPECT_EQ(lib.function<AddFn>(2u)(4, 5), 9);
  EXPECT_STREQ(lib.function<NameFn>(3u)(), "sample");
  EXPECT_EQ(lib.symbol(9u), nullptr);
  EXPECT_NE(lib.error().find("ordinal"), std::string::npos);
}

TEST_F(LibraryTest, ExportsExactlyTheListedEntries) {
  plat::Library lib = plat::Library::load("PlatSampleLib");
  ASSERT_TRUE(lib);
  EXPECT_EQ(lib.symbol("SampleUnlisted"), nullptr);
  EXPECT_NE(lib.error().find("SampleUnlisted"), std::string::npos);
}

TEST_F(LibraryTest, MissingLibraryAndEntryFailClearly) {
  plat::Library missing = plat::Library::load("NoSuchLibrary.dll");
  EXPECT_FALSE(missing.loaded());
  EXPECT_NE(missing.error().find("NoSuchLibrary"), std::string::npos);
  EXPECT_EQ(missing.symbol("x"), nullptr);

  plat::Library lib = plat::Library::load("PlatSampleLib.dll");
  EXPECT_EQ(lib.symbol("NoSuchEntry"), nullptr);
  EXPECT_NE(lib.error().find("NoSuchEntry"), std::string::npos);
  lib.unload();
  EXPECT_FALSE(lib.loaded());
}

TEST_F(LibraryTest, SystemLibrariesLoadByTheirOwnName) {
  plat::Library libc = plat::Library::load("libc.so.6");
  ASSERT_TRUE(libc.loaded()) << libc.error();
  EXPECT_NE(libc.symbol("strlen"), nullptr);
}

}  // namespace

namespace {

TEST(GuardedEntry, AFailedAllocationGivesTheFailureResult) {
  EXPECT_EQ(plat::guardedEntry<int>(-703, [] { return 0; }), 0);
  EXPECT_EQ(plat::guardedEntry<int>(-703, []() -> int { throw std::bad_alloc(); }), -703);
  EXPECT_EQ(
      plat::guardedEntry<uint16_t>(7, []() -> uint16_t { return uint16_t(std::vector<int>(size_t(-1) / 2).size()); }),
      7);
  bool finished = false;
  plat::guardedEntry([&] {
    throw std::length_error("too long");
    finished = true;
  });
  EXPECT_FALSE(finished);
}

}  // namespace

// System libraries bound at their first use: a table filled from the
// library, and a missing library or function ending the process with a
// message that names it, as the dynamic linker does.
extern "C" double norvalent_no_such_function(double);

namespace {

#define MATH_FUNCTIONS(X) X(cos) X(sqrt)
struct MathLibrary {
  MATH_FUNCTIONS(PLAT_SYSTEM_FUNCTION)
};

#define MISSING_FUNCTIONS(X) X(cos) X(norvalent_no_such_function)
struct MissingFunction {
  MISSING_FUNCTIONS(PLAT_SYSTEM_FUNCTION)
};

TEST(SystemLibrary, BindsEveryFunctionOfTheTable) {
  MathLibrary table;
  plat::bindSystemLibrary("libm.so.6", {MATH_FUNCTIONS(PLAT_SYSTEM_SLOT)});
  ASSERT_NE(table.sqrt, nullptr);
  EXPECT_EQ(table.sqrt(81.0), 9.0);
  EXPECT_EQ(table.cos(0.0), 1.0);
}

TEST(SystemLibraryDeathTest, AMissingLibraryOrFunctionEndsTheProcessNamingIt) {
  EXPECT_EXIT(
      {
        MathLibrary table;
        plat::bindSystemLibrary("libnorvalent-none.so.0", {MATH_FUNCTIONS(PLAT_SYSTEM_SLOT)});
      },
      ::testing::ExitedWithCode(127), "cannot load libnorvalent-none.so.0");
  EXPECT_EXIT(
      {
        MissingFunction table;
        plat::bindSystemLibrary("libm.so.6", {MISSING_FUNCTIONS(PLAT_SYSTEM_SLOT)});
      },
      ::testing::ExitedWithCode(127), "libm.so.6 has no function norvalent_no_such_function");
}

// A caller that reports a missing library itself gets false, the reason
// and a table without a single function, not the end of the process.
TEST(SystemLibrary, ATriedBindSaysWhyAndLeavesNoFunction) {
  struct Case {
    const char* soname;
    const char* why;
  };
  for (const Case& c : {Case{"libnorvalent-none.so.0", "cannot load libnorvalent-none.so.0"},
                        Case{"libm.so.6", "libm.so.6 has no function norvalent_no_such_function"}}) {
    MissingFunction table;
    table.cos = &::cos;  // a slot filled before must not stay filled
    std::string why;
    const bool bound = plat::tryBindSystemLibrary(c.soname, {MISSING_FUNCTIONS(PLAT_SYSTEM_SLOT)}, &why);
    EXPECT_FALSE(bound) << c.soname;
    EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
    EXPECT_EQ(table.cos, nullptr) << c.soname;
    EXPECT_EQ(table.norvalent_no_such_function, nullptr) << c.soname;
  }
  MathLibrary table;
  EXPECT_TRUE(plat::tryBindSystemLibrary("libm.so.6", {MATH_FUNCTIONS(PLAT_SYSTEM_SLOT)}));
  EXPECT_EQ(table.sqrt(16.0), 4.0);
}

PLAT_REPORTED_SYSTEM_LIBRARY(MathLibrary, reportedMath, "libm.so.6", MATH_FUNCTIONS)
PLAT_REPORTED_SYSTEM_LIBRARY(MathLibrary, reportedNone, "libnorvalent-none.so.0", MATH_FUNCTIONS)

// A library whose user reports its absence: asked first, a missing one
// is only absent; called anyway, it ends the process as a needed one does.
TEST(SystemLibraryDeathTest, AReportedLibraryIsAskedForBeforeItIsCalled) {
  EXPECT_TRUE(reportedMathPresent());
  EXPECT_EQ(reportedMath().sqrt(25.0), 5.0);
  EXPECT_FALSE(reportedNonePresent());
  EXPECT_EQ(plat::missingSystemLibraries().find("libnorvalent-none"), std::string::npos) << "not registered as needed";
  EXPECT_EXIT(reportedNone(), ::testing::ExitedWithCode(127), "cannot load libnorvalent-none.so.0");
}

// The libraries registered as needed are looked for where the dynamic
// linker looks; only those it would not find are named, with their
// packages, once each, and only while a registration stands (a library
// that registered one may be unloaded, its names with it).
TEST(SystemLibrary, MissingLibrariesAreNamedWithTheirPackages) {
  const plat::NeededSystemLibrary present{"libm.so.6", "libc6"};
  std::string gone = "libnorvalent-gone.so.0";
  { const plat::NeededSystemLibrary unloaded{gone.c_str(), "norvalent-gone"}; }
  gone.assign(gone.size(), 'x');
  const plat::NeededSystemLibrary absent{"libnorvalent-none.so.0", "norvalent-none"};
  {
    const plat::NeededSystemLibrary again{"libnorvalent-none.so.0", "norvalent-none"};
    EXPECT_EQ(plat::missingSystemLibraries(), "libnorvalent-none.so.0 (package norvalent-none)\n");
  }
  EXPECT_EQ(plat::missingSystemLibraries(), "libnorvalent-none.so.0 (package norvalent-none)\n");
}

}  // namespace
