// Opening shared files to the setup's group, in both builds; the printer
// files' install started and waited for.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include <plat/library.h>
#include <plat/path.h>
#include <plat/registry.h>
#include <testkit/suite_root.h>

namespace {

using ChangeSecurityFn = int (*)(int, const char*);

mode_t modeOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(ChangeSecurity, GroupReadWriteNeverWorldWritable) {
  testkit::TempRoot root;
  plat::Library lib = plat::Library::load("VORNINST.dll");
  ASSERT_TRUE(lib) << lib.error();
  auto change = lib.function<ChangeSecurityFn>("ChangeSecurity");
  ASSERT_NE(change, nullptr);

  std::string file = root.at("shared.gwd");
  ASSERT_TRUE(testkit::writeFile(file, "x"));
  ::chmod(file.c_str(), 0606);
  EXPECT_EQ(change(1, file.c_str()), 1);
  EXPECT_EQ(modeOf(file), mode_t{0664});
  ASSERT_EQ(::mkdir(root.at("c").c_str(), 0755), 0);
  std::string folder = root.at("c/books");
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  EXPECT_EQ(change(1, "C:\\books"), 1);  // a Windows path, mapped
  EXPECT_EQ(modeOf(folder), mode_t{0770});

  std::string link = root.at("link.gwd");
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  ::chmod(file.c_str(), 0600);
  EXPECT_EQ(change(1, link.c_str()), 0);
  EXPECT_EQ(modeOf(file), mode_t{0600});
  EXPECT_EQ(change(1, root.at("missing").c_str()), 0);
  EXPECT_EQ(change(4, "MACHINE\\Software\\Telvora"), 0);  // registry keys have no rights here
  EXPECT_EQ(change(2, file.c_str()), 0);

  plat::registry::Key key;
  ASSERT_EQ(plat::registry::Key::create(plat::registry::Hive::LocalMachine,
                                        "Software\\Telvora\\Telvora Fax Gateway\\2.00.000\\Setup", key),
            plat::registry::Result::Ok);
  key.setString("SharedGroup", "no-such-group-here");
  EXPECT_EQ(change(1, file.c_str()), 0);
  EXPECT_EQ(modeOf(file), mode_t{0600});

  plat::Library old = plat::Library::load("VORNINST95.dll");
  ASSERT_TRUE(old) << old.error();
  key.deleteValue("SharedGroup");
  EXPECT_EQ(old.function<ChangeSecurityFn>("ChangeSecurity")(1, file.c_str()), 0);
  EXPECT_EQ(modeOf(file), mode_t{0600});
}

TEST(InstallUnidrvFiles, StartsTheEngineAndWaitsForItsEnd) {
  testkit::TempRoot root;
  plat::Library lib = plat::Library::load("VORNINST.dll");
  ASSERT_TRUE(lib) << lib.error();
  auto install = lib.function<int (*)()>("InstallUnidrvFiles");
  ASSERT_NE(install, nullptr);
  std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  std::string bin = root.at("engine");
  ::mkdir(bin.c_str(), 0755);
  ::setenv("PATH", bin.c_str(), 1);
  EXPECT_EQ(install(), 0);  // no engine
  std::string marker = root.at("ran");
  ASSERT_TRUE(testkit::writeFile(bin + "/RunDll", "#!/bin/sh\n/bin/sleep 0.6\necho \"$@\" > '" + marker + "'\nexit 3\n"));
  ::chmod((bin + "/RunDll").c_str(), 0755);
  EXPECT_EQ(install(), 1);  // whatever its exit code
  EXPECT_EQ(testkit::readFile(marker), "setupx.dll,InstallHinfSection DefaultInstall 0 unidrvfiles.inf\n");
  ::setenv("PATH", saved.c_str(), 1);
}

}  // namespace
