#pragma once
// Test support for the image file library: configuration texts, a fresh
// library state per test, and a small test back-end.
#include "anno_builder.h"
#include "frame.h"

#include <gtest/gtest.h>
#include <testkit/fixture.h>

#include <string>
#include <utility>
#include <vector>

namespace scribetest {

// A configuration file as sections of key lines, written with CR LF.
class CfgText {
 public:
  static CfgText shipped();  // the Scribe.cfg the library ships
  void set(const std::string& section, const std::string& key, const std::string& value);
  void remove(const std::string& section, const std::string& key);
  std::string text() const;
  void write(const std::string& path) const;

 private:
  std::vector<std::pair<std::string, std::vector<std::string>>> sections_;
};

// Ends whatever state a test left: the library exited, every sibling
// library unloaded, the settings and back-ends cleared.
void resetFrame();

// A fresh suite root with Scribe.cfg in it, naming the stand-in of the
// common sub-routine library; the stand-in logs to doubleLog().
class ScribeTest : public testkit::SuiteRootTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes `cfg` as the root's Scribe.cfg and starts the library with it.
  uint32_t init(const CfgText& cfg);
  uint32_t init() { return init(cfg_); }
  std::string cfgPath() const { return rootPath("Scribe.cfg"); }
  std::string doubleLog() const;
  // Records the folder of the sibling libraries in the registry.
  void setLibraryFolder(const char* value, const std::string& folder);

  CfgText cfg_;
};

// A page the test back-end pretends to read and a record of its calls.
struct TestPage {
  uint32_t type = 0;
  uint32_t width = 64;
  uint32_t height = 32;
  uint32_t xRes = 200;
  uint32_t yRes = 200;
};

struct TestBackendLog {
  std::vector<std::string> calls;
  TestPage page;
  uint32_t pages = 3;
  // The last page image the writer received (after any burn-in).
  std::vector<uint8_t> written;
  uint32_t writtenLineBytes = 0;
  bool burnResult = true;
  bool failWrite = false;
};

TestBackendLog& testLog();
// Describes testLog().page as the back-end reports it.
void fillTestPage(II_PGIMGINFO& p);
// A back-end for every family: opens succeed, reads and writes record
// their calls; the writer burns annotations in as every page writer does.
const scribe::Backend& testBackend();
void installTestBackend();

// An open record for `file` in `format`.
ScribeOpenParam openRecord(uint8_t type, const std::string& file, uint8_t format, uint32_t page, uint32_t pages = 1);
// An access record whose page image block holds a whole page.
ScribeAccessParam accessRecord(uint8_t flags, const II_PGIMGINFO& page);
void freeAccessRecord(ScribeAccessParam& a);

}  // namespace scribetest
