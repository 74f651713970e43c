// The MD5 text against the system's md5sum, and the known vectors.
#include <plat/digest.h>
#include <testkit/fixture.h>
#include <testkit/tools.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {

class DigestTest : public testkit::SuiteRootTest {};

TEST_F(DigestTest, Md5TextIsLowerCaseHexAndAgreesWithMd5sum) {
  EXPECT_EQ(plat::md5Text(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(plat::md5Text("abc"), "900150983cd24fb0d6963f7d28e17f72");
  // The explicit length of 10 keeps the NUL and the text after it; built from the bare literal,
  // the string would end at "nul".
  const std::string cases[] = {"a b", std::string("nul\0inside", 10), "\xff\xfe\x80", std::string(1000, 'x')};
  for (const std::string& bytes : cases) {
    const std::string file = rootPath("bytes");
    // The unnamed stream is destroyed at the end of this statement, so the bytes are written out
    // before md5sum reads the file.
    std::ofstream(file, std::ios::binary) << bytes;
    const testkit::ToolRun run = testkit::runTool({"md5sum", file});
    ASSERT_TRUE(run.ok()) << run.err;
    EXPECT_EQ(plat::md5Text(bytes), run.out.substr(0, 32));
  }
}

}  // namespace
