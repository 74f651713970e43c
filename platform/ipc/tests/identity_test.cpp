#include <plat/ipc_identity.h>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(IdentityTest, IdsMapThroughTheNamespaceMap) {
  struct Case {
    const char* map;
    uint32_t id, outer;
  };
  for (const Case& c : {Case{"         0          0 4294967295\n", 1000, 1000},
                        Case{"      1000          0          1\n", 1000, 0},
                        Case{"0 100000 65536\n", 33, 100033},
                        Case{"1000 0 1\n", 5, 5}, Case{"", 7, 7}}) {
    EXPECT_EQ(plat::ipc::outerIdOf(c.map, c.id), c.outer) << c.map;
  }
  // In the namespace the tests run in, the map agrees with the system.
  EXPECT_EQ(plat::ipc::outerIdOf("0 0 4294967295", static_cast<uint32_t>(::geteuid())), ::geteuid());
}

}  // namespace
