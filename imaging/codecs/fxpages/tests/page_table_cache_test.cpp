// The kept page tables: a table serves only the file state it was walked
// from, and a file changed too lately to be told apart is not kept.
#include <gtest/gtest.h>

#include "../src/page_table_cache.h"

namespace {

using fxpages::FileIdentity;
using fxpages::PageTable;
using fxpages::PageTableCache;

constexpr int64_t kSecond = 1'000'000'000;

timespec at(int64_t ns) { return {time_t(ns / kSecond), long(ns % kSecond)}; }

FileIdentity fileChangedAt(int64_t ns) {
  FileIdentity id;
  id.device = 1;
  id.inode = 42;
  id.size = 1000;
  id.modified = id.changed = at(ns);
  return id;
}

PageTable pages(uint32_t n) {
  PageTable t;
  t.pages.resize(n);
  for (uint32_t i = 0; i < n; ++i) t.pages[i].ifdOffset = 8 + i * 100;
  return t;
}

TEST(PageTableCache, ServesOnlyTheFileStateItWasWalkedFrom) {
  PageTableCache cache;
  const FileIdentity id = fileChangedAt(100 * kSecond);
  cache.keep(id, pages(3), at(200 * kSecond));
  ASSERT_TRUE(cache.find(id));
  EXPECT_EQ(cache.find(id)->refusal, TIF_OK);
  EXPECT_EQ(cache.find(id)->pages.size(), 3u);
  EXPECT_EQ(+cache.find(id)->pages[2].ifdOffset, 208u);  // a packed field, read as a value

  struct Case {
    const char* what;
    void (*change)(FileIdentity&);
  } cases[] = {
      {"another file", [](FileIdentity& i) { i.inode = 43; }},
      {"another device", [](FileIdentity& i) { i.device = 2; }},
      {"grown", [](FileIdentity& i) { i.size = 1001; }},
      {"written", [](FileIdentity& i) { i.modified.tv_nsec += 1; }},
      {"changed", [](FileIdentity& i) { i.changed.tv_sec += 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileIdentity other = id;
    c.change(other);
    EXPECT_FALSE(cache.find(other));
  }

  // A new walk of the same file replaces its table; one refused for a
  // missing tag is kept with its refusal.
  FileIdentity rewritten = id;
  rewritten.size = 2000;
  cache.keep(rewritten, pages(5), at(200 * kSecond));
  EXPECT_FALSE(cache.find(id));
  EXPECT_EQ(cache.find(rewritten)->pages.size(), 5u);
  cache.keep(rewritten, PageTable{TIF_ERR_NO_TAG, {}}, at(200 * kSecond));
  EXPECT_EQ(cache.find(rewritten)->refusal, TIF_ERR_NO_TAG);
  EXPECT_TRUE(cache.find(rewritten)->pages.empty());
}

TEST(PageTableCache, KeepsNoTableOfAFileChangedJustBeforeTheWalk) {
  PageTableCache cache;
  const int64_t walk = 500 * kSecond;
  for (int64_t before : {int64_t{0}, kSecond / 100, PageTableCache::kMarginNs - 1, -kSecond}) {
    SCOPED_TRACE(before);
    FileIdentity id = fileChangedAt(walk - before);
    cache.keep(id, pages(2), at(walk));
    EXPECT_FALSE(cache.find(id));
  }
  FileIdentity old = fileChangedAt(walk - PageTableCache::kMarginNs);
  FileIdentity lateChange = old;
  lateChange.changed = at(walk);  // written long ago, its attributes changed now
  cache.keep(lateChange, pages(2), at(walk));
  EXPECT_FALSE(cache.find(lateChange));
  cache.keep(old, pages(2), at(walk));
  EXPECT_TRUE(cache.find(old));
}

TEST(PageTableCache, KeepsTheLatestFilesOnly) {
  PageTableCache cache;
  std::vector<FileIdentity> files;
  for (uint64_t n = 0; n <= PageTableCache::kEntries; ++n) {
    FileIdentity id = fileChangedAt(kSecond);
    id.inode = 100 + n;
    files.push_back(id);
    cache.keep(id, pages(1), at(100 * kSecond));
  }
  EXPECT_FALSE(cache.find(files.front()));
  for (size_t n = 1; n < files.size(); ++n) EXPECT_TRUE(cache.find(files[n])) << n;
}

}  // namespace
