// The command client's count word across the library's load and unload,
// and a request that meets a server in its last moments.
#include <mfp/command_buffers.h>
#include <mfp/command_client.h>
#include <plat/message.h>
#include <plat/process.h>

#include <testkit/fixture.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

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

// A server clears its id from the demand buffer as it ends, and its queue
// takes posts until its process is gone: a client whose request went in
// then must give up, not wait for an answer nobody will give.
TEST_F(CommandClientTest, ARequestToAServerThatIsEndingGivesUp) {
  ASSERT_TRUE(mfp::AttachCommandClient());
  ASSERT_EQ(plat::message::ensureQueue(), plat::ipc::Result::Ok);  // takes the post; nobody serves it
  mfp::SharedBuffer count;
  ASSERT_TRUE(mfp::OpenSharedBuffer(mfp::kCountBufferName, count));
  mfp::StoreWord(count.data(), mfp::kPortCounter, 1);
  mfp::StoreWord(count.data(), mfp::kServerThreadId, static_cast<int32_t>(plat::process::currentThreadId()));
  mfp::SharedBuffer send, resp, demand;
  for (auto [name, size, buffer] : {std::tuple{mfp::kSendBufferName, size_t{4096}, &send},
                                    std::tuple{mfp::kRespBufferName, size_t{4096}, &resp},
                                    std::tuple{mfp::kDemandBufferName, mfp::kDemandBufferSize, &demand}}) {
    ASSERT_EQ(plat::ipc::FileMapping::create(name, size, buffer->mapping), plat::ipc::Result::Ok);
    ASSERT_EQ(buffer->mapping.map(buffer->view), plat::ipc::Result::Ok);
  }
  mfp::StoreWord(resp.data(), 0, -1);
  mfp::StoreWord(demand.data(), mfp::kServerProcessId, 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const uint8_t bytes[4] = {1, 2, 3, 4};
    uint32_t written = 0;
    ::_exit(mfp::ClientWrite(nullptr, bytes, sizeof bytes, &written) == -1 ? 0 : 1);
  }
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 500 && ended == 0; ++i) {
    ended = ::waitpid(child, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (ended == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "the request still waits for the ended server";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
