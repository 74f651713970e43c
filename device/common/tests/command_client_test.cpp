// The command client's count word across the library's load and unload.
#include <mfp/command_buffers.h>
#include <mfp/command_client.h>

#include <testkit/fixture.h>

namespace {

using CommandClientTest = testkit::SuiteRootTest;

TEST_F(CommandClientTest, AnUnloadLeavesTheLastClosesZeroForItsQuit) {
  ASSERT_TRUE(mfp::AttachCommandClient());
  mfp::SharedBuffer count;
  ASSERT_TRUE(mfp::OpenSharedBuffer(mfp::kCountBufferName, count));
  EXPECT_EQ(mfp::LoadWord(count.data(), mfp::kPortCounter), -1);
  // Another process's last close has brought the count to 0; that client
  // still has to post the quit and set -1.  A process unloading meanwhile
  // must not take the 0 from it, or the server is never told to end.
  mfp::StoreWord(count.data(), mfp::kPortCounter, 0);
  mfp::DetachCommandClient();
  EXPECT_EQ(mfp::LoadWord(count.data(), mfp::kPortCounter), 0);
}

}  // namespace
