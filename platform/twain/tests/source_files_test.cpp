// Telling data source libraries from other files by their dynamic symbols.
#include <gtest/gtest.h>
#include <plat/library.h>
#include <plat/path.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <testkit/twain_fake_source.h>
#include "source_files.h"

namespace {

std::vector<char> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool exportsFromBytes(const std::vector<char>& bytes, std::string_view name) {
  plat::twain::ByteReader read = [&bytes](uint64_t offset, void* data, size_t n) {
    if (offset > bytes.size() || n > bytes.size() - offset) return false;
    std::memcpy(data, bytes.data() + offset, n);
    return true;
  };
  return plat::twain::elfExportsFunction(read, bytes.size(), name);
}

TEST(SourceFiles, ADataSourceIsALibraryThatDefinesDsEntry) {
  std::string fake = plat::path::join(fakesource::sourcesFolder(), "FakeSourceA.so");
  std::string manager = plat::Library::resolve("TWAIN_32.DLL");
  ASSERT_FALSE(manager.empty());
  EXPECT_TRUE(plat::twain::fileExportsFunction(fake, "DS_Entry"));
  EXPECT_FALSE(plat::twain::fileExportsFunction(fake, "DS_Entr"));
  EXPECT_FALSE(plat::twain::fileExportsFunction(manager, "DS_Entry"));  // it only calls sources
  EXPECT_TRUE(plat::twain::fileExportsFunction(manager, "DSM_Entry"));
  EXPECT_FALSE(plat::twain::fileExportsFunction(plat::path::join(fakesource::sourcesFolder(), "none.so"), "DS_Entry"));

  // The program folder's libraries are no sources, but for the suite's own.
  auto sources = plat::twain::sourceLibraries({fakesource::sourcesFolder(), plat::path::programFolder()});
  ASSERT_GE(sources.size(), 2u);
  EXPECT_EQ(plat::path::fileNameOf(sources[0]), "FakeSourceA.so");
  EXPECT_EQ(plat::path::fileNameOf(sources[1]), "FakeSourceB.so");
  for (size_t i = 2; i < sources.size(); ++i) EXPECT_EQ(plat::path::fileNameOf(sources[i]), "ScanSource.ds");
}

TEST(SourceFiles, SourcesCarryTheLibraryOrTheDataSourceExtension) {
  char folder[] = "/tmp/twain_sources_XXXXXX";
  ASSERT_TRUE(::mkdtemp(folder));
  const std::vector<char> fake = bytesOf(plat::path::join(fakesource::sourcesFolder(), "FakeSourceA.so"));
  for (const char* name : {"a.ds", "b.so", "c.dat", "d.DS"}) {
    std::ofstream(plat::path::join(folder, name), std::ios::binary).write(fake.data(), long(fake.size()));
  }
  std::vector<std::string> names;
  for (const std::string& f : plat::twain::sourceLibraries({folder})) names.push_back(plat::path::fileNameOf(f));
  EXPECT_EQ(names, (std::vector<std::string>{"a.ds", "b.so"}));
  std::filesystem::remove_all(folder);
}

TEST(SourceFiles, DamagedLibrariesAreNoSources) {
  std::vector<char> good = bytesOf(plat::path::join(fakesource::sourcesFolder(), "FakeSourceA.so"));
  ASSERT_GT(good.size(), 64u);
  ASSERT_TRUE(exportsFromBytes(good, "DS_Entry"));
  struct Damage {
    const char* what;
    size_t at;
    char value;
  };
  // e_ident class and data, e_shoff far away, e_shentsize, e_shnum.
  for (Damage d :
       {Damage{"32-bit class", 4, 1}, Damage{"big-endian", 5, 2}, Damage{"section table past the end", 0x2f, 0x7f},
        Damage{"section entry size", 0x3a, 0x10}, Damage{"no sections", 0x3c, 0}}) {
    std::vector<char> bad = good;
    bad[d.at] = d.value;
    if (d.at == 0x3c) bad[0x3d] = 0;
    EXPECT_FALSE(exportsFromBytes(bad, "DS_Entry")) << d.what;
  }
  for (size_t cut : {size_t(0), size_t(16), size_t(63), good.size() / 2}) {
    std::vector<char> shortened(good.begin(), good.begin() + long(cut));
    EXPECT_FALSE(exportsFromBytes(shortened, "DS_Entry")) << cut;
  }
}

}  // namespace
