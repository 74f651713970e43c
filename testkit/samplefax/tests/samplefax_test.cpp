// The sample fax document end to end: the program writes it into the suite
// root, and libtiff and its tools read it cleanly, page for page the pixels
// that were generated.
#include <gtest/gtest.h>
#include <plat/path.h>
#include <testkit/fixture.h>
#include <testkit/pages.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace {

// Filled by collect() while the first test has it installed as libtiff's handler; warnings and
// errors land here alike.
std::vector<std::string> g_messages;

void collect(const char* module, const char* fmt, va_list ap) {
  char text[512];
  std::vsnprintf(text, sizeof text, fmt, ap);
  g_messages.push_back(std::string(module ? module : "") + ": " + text);
}

// Runs a command; its standard output, its exit code and its standard error.
std::string run(const std::string& command, int& exitCode, std::string& errors, const std::string& errFile) {
  std::string out;
  FILE* p = ::popen((command + " 2>" + errFile).c_str(), "r");
  // Leaves `exitCode` and `errors` as the caller set them; the tests start with -1, so a failed
  // start does not pass for success.
  if (!p) return out;
  char buf[512];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  // Waits for the command to end, so its error file is complete when it is read below.
  int rc = ::pclose(p);
  // A command killed by a signal has no exit code and is reported as -1.
  exitCode = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  errors = testkit::readFile(errFile);
  return out;
}

class SampleFaxTest : public testkit::SuiteRootTest {};

TEST_F(SampleFaxTest, WritesTheDocumentIntoTheSuiteRoot) {
  int exitCode = -1;
  std::string errors;
  std::string out = run(plat::path::join(plat::path::programFolder(), "SampleFax"), exitCode, errors,
                        rootPath("stderr.txt"));
  ASSERT_EQ(exitCode, 0) << errors;
  EXPECT_EQ(errors, "");
  std::string file = rootPath("c/Norvalent/Samples/SampleFax.tif");
  std::regex expected("Sample fax document: " + file +
                      "\n"
                      "Page 1: 1728 x 2287 pixels, 204 x 196 dpi, MH, [0-9]+ bytes\n"
                      "Page 2: 1728 x 2287 pixels, 204 x 196 dpi, MR, [0-9]+ bytes\n"
                      "Page 3: 1728 x 2287 pixels, 204 x 196 dpi, MMR, [0-9]+ bytes\n");
  // regex_match has to cover the whole output, so an extra or missing line fails; only the byte
  // counts are left open.
  EXPECT_TRUE(std::regex_match(out, expected)) << out;

  g_messages.clear();
  TIFFErrorHandler oldWarning = TIFFSetWarningHandler(collect);
  TIFFErrorHandler oldError = TIFFSetErrorHandler(collect);
  TIFF* t = TIFFOpen(file.c_str(), "r");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(TIFFNumberOfDirectories(t), 3);
  const uint16_t compression[3] = {3, 3, 4};
  // T4Options adds 1 for two-dimensional coding and 4 for fill bits: MH has 4, MR has 4 + 1 = 5,
  // and MMR has no option set.
  const uint32_t options[3] = {4, 5, 0};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    ASSERT_TRUE(TIFFSetDirectory(t, tdir_t(i)));
    uint16_t c = 0, fill = 0;
    // Starts at a value no page expects, so a missing tag cannot pass for the 0 of page 3.
    uint32_t o = 99;
    TIFFGetField(t, TIFFTAG_COMPRESSION, &c);
    TIFFGetField(t, TIFFTAG_FILLORDER, &fill);
    TIFFGetField(t, c == 4 ? TIFFTAG_GROUP4OPTIONS : TIFFTAG_GROUP3OPTIONS, &o);
    EXPECT_EQ(c, compression[i]);
    EXPECT_EQ(o, options[i]);
    EXPECT_EQ(fill, 2);
    // The expected pixels are generated again from the page's number, 1 to 3, so the program has
    // to draw its pages with the same numbers.
    testkit::Page page = testkit::textPage(testkit::kA4Fine, uint32_t(i + 1));
    testkit::Page decoded = testkit::blankPage(page.width, page.height);
    for (int y = 0; y < page.height; ++y) ASSERT_EQ(TIFFReadScanline(t, decoded.row(y), uint32_t(y), 0), 1);
    EXPECT_TRUE(decoded.samePixels(page));
  }
  TIFFClose(t);
  TIFFSetWarningHandler(oldWarning);
  TIFFSetErrorHandler(oldError);
  // Each message fails the test, warnings included, as the file must read without any remark from
  // libtiff.
  for (const auto& m : g_messages) ADD_FAILURE() << m;

  // With -D tiffinfo decodes the image data as well as the tags. Its listing is dropped; only the
  // exit code and the error output count.
  run("tiffinfo -D '" + file + "' >/dev/null", exitCode, errors, rootPath("stderr.txt"));
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(errors, "");
}

TEST_F(SampleFaxTest, WritesToAFileItIsGiven) {
  int exitCode = -1;
  std::string errors;
  std::string file = rootPath("elsewhere.tif");
  std::string out = run(plat::path::join(plat::path::programFolder(), "SampleFax") + " '" + file + "'",
                        exitCode, errors, rootPath("stderr.txt"));
  ASSERT_EQ(exitCode, 0) << errors;
  // Only the first line is compared, since the test above covers the lines for the pages.
  EXPECT_EQ(out.substr(0, out.find('\n')), "Sample fax document: " + file);
  EXPECT_TRUE(plat::path::exists(file));
}

}  // namespace
