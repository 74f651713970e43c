// The command protocol's DDE client against the test viewer in another
// process: starting the viewer of a kind, the items and their formats,
// retries, peers that never answer or end in the middle, and re-entrance.
#include <plat/dde.h>
#include <plat/message.h>
#include <scribe/records.h>
#include <zelcmn/dde.h>

#include <chrono>
#include <functional>

#include "base/handles.h"
#include "viewer_peer.h"
#include "protocol/viewer_protocol.h"

namespace {

using zeltest::ZelViewerPeer;

// A block of the client, checked and freed.
size_t dibSize(void* block) {
  const size_t size = zel::protocol::checkedDibSize(block, iiGlobalSize(block));
  iiGlobalFree(block);
  return size;
}

TEST_F(ZelViewerPeer, TheClientStartsTheViewerOfItsKindAndReadsItsDocuments) {
  const std::string letter = document("Letter.pdk", 4), note = document("Note.pdk", 2, 5);
  uint32_t count = 99;
  HANDLE process = 0;
  // No viewer runs: the edit viewer starts with the document as one argument.
  ASSERT_EQ(ZelDdeOpenImage("ZelA", letter.c_str(), 1, &count, &process), 0);
  EXPECT_EQ(count, 4u);
  const HANDLE started = process;
  ASSERT_NE(started, 0u);
  EXPECT_NE(viewerLog().find("ARGS|/Oe|/dZelA|" + letter + "\n"), std::string::npos);

  uint32_t value = 0;
  EXPECT_EQ(ZelDdeGetTotalPageCount("ZelA", &value), 0);
  EXPECT_EQ(value, 4u);
  EXPECT_EQ(ZelDdeSetCurrentPageNo("ZelA", 3), 0);
  EXPECT_EQ(ZelDdeGetCurrentPageNo("ZelA", &value), 0);
  EXPECT_EQ(value, 3u);
  // A page the viewer refuses fails after three tries, each poked as "0007".
  EXPECT_EQ(ZelDdeSetCurrentPageNo("ZelA", 7), ZEL_DDE_FAILED);
  char path[16];
  EXPECT_EQ(ZelDdeGetImagePath("ZelA", path, sizeof path), 0);
  EXPECT_EQ(std::string(path), letter.substr(0, 15));

  void* block = nullptr;
  ASSERT_EQ(ZelDdeGetThumbDibits("ZelA", 2, &block), 0);
  EXPECT_GT(dibSize(block), sizeof(BITMAPINFOHEADER));
  ASSERT_EQ(ZelDdeGetDibits("ZelA", 0, &block), 0);
  const auto* head = static_cast<const BITMAPINFOHEADER*>(block);
  EXPECT_EQ(head->biWidth, 64);
  EXPECT_EQ(std::abs(head->biHeight), 48);
  EXPECT_GT(dibSize(block), 64u * 48 / 8);
  EXPECT_EQ(ZelDdeGetDibits("ZelA", 9, &block), ZEL_DDE_FAILED);
  EXPECT_EQ(block, nullptr);

  // The temporary document beside the shown one.
  EXPECT_EQ(ZelDdeOpenTmpImage("ZelA", note.c_str(), &count), 0);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(ZelDdeGetThumbDibFromTmp("ZelA", note.c_str(), 3, &block), ZEL_DDE_PAGE_BEYOND);
  ASSERT_EQ(ZelDdeGetThumbDibFromTmp("ZelA", note.c_str(), 2, &block), 0);
  EXPECT_EQ(static_cast<const BITMAPINFOHEADER*>(block)->biBitCount, 8);
  EXPECT_GT(dibSize(block), 40u + 1024);

  // A running viewer is given the document; nothing is started.
  ASSERT_EQ(ZelDdeOpenImage("ZelA", note.c_str(), 0, &count, &process), 0);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(process, 0u);
  EXPECT_EQ(ZelDdeCloseImage("ZelA", 1), 0);
  EXPECT_EQ(ZelDdeGetTotalPageCount("ZelA", &value), 0);
  EXPECT_EQ(value, 0u);

  // What went over the wire: the texts of the pokes and the formats of the
  // requests (thumbnails CF_TEXT, page images CF_DIB).
  const std::string log = viewerLog();
  for (const std::string& line : std::vector<std::string>{"POKE SetCurrentPageNo 1 0003", "POKE SetCurrentPageNo 1 0007", "REQUEST GetThumbDib_0002 1",
        "REQUEST GetPageDib_0000 8", "REQUEST GetThumbDibTmp_0002 1", "POKE OpenImage 1 " + note,
        "POKE CloseImage 1 1"}) {
    EXPECT_NE(log.find(line + "\n"), std::string::npos) << line;
  }
  size_t tries = 0;
  for (size_t at = log.find("SetCurrentPageNo 1 0007"); at != std::string::npos;
       at = log.find("SetCurrentPageNo 1 0007", at + 1)) {
    ++tries;
  }
  EXPECT_EQ(tries, 3u);
  EXPECT_EQ(log.find("GetThumbDibTmp_0003"), std::string::npos);
  // The process handle is the caller's: it ends the viewer.
  plat::process::Process* viewer = zel::handles::get<plat::process::Process>(started);
  ASSERT_NE(viewer, nullptr);
  viewer->terminate(1);
  EXPECT_TRUE(viewer->wait(5000).signalled());
  zel::handles::close(started);
}

TEST_F(ZelViewerPeer, ViewersThatDoNotAnswerAreEndedAndCallsWithoutOneSayWhy) {
  zel::ddeclient::limits().retryPauseMs = 10;
  zel::ddeclient::limits().inputIdleMs = 500;
  struct Case {
    const char* mode;
    int32_t kind;
    int32_t result;
  } cases[] = {
      {"silent", 0, ZEL_DDE_NO_CONVERSATION},  // ten connections fail
      {"busy", 2, ZEL_DDE_NO_CONVERSATION},    // it never takes input
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ::setenv("NORVALENT_TEST_VIEWER", c.mode, 1);
    uint32_t count = 5;
    HANDLE process = 7;
    EXPECT_EQ(ZelDdeOpenImage("ZelB", "none.tif", c.kind, &count, &process), c.result);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(process, 0u);
    // The started viewer has been ended.
    EXPECT_TRUE(testkit::waitUntil([] { return plat::message::findWindow(nullptr, "ZelB") == 0; }));
  }
  ::unsetenv("NORVALENT_TEST_VIEWER");
  std::filesystem::remove(program_ + "/LumoEdit");
  uint32_t count = 0;
  HANDLE process = 0;
  EXPECT_EQ(ZelDdeOpenImage("ZelB", "none.tif", 1, &count, &process), ZEL_DDE_NOT_STARTED);
  void* block = nullptr;
  char path[8];
  for (int32_t r : {ZelDdeGetTotalPageCount("Nobody", &count), ZelDdeOpenTmpImage("Nobody", "x", &count),
                    ZelDdeGetThumbDibFromTmp("Nobody", "x", 1, &block), ZelDdeGetImagePath("Nobody", path, 8)}) {
    EXPECT_EQ(r, ZEL_DDE_NO_CONVERSATION);
  }
  EXPECT_EQ(ZelDdeGetTotalPageCount("", &count), ZEL_DDE_NO_STRING);
}

// How often a call tries when the viewer answers too late: three times for
// the retried requests and pokes, once for the open and temporary ones.
TEST_F(ZelViewerPeer, CallsThatTimeOutAreTriedAsTheProtocolSays) {
  const std::string letter = document("Letter.pdk", 2);
  ::setenv("NORVALENT_TEST_VIEWER", "slow", 1);
  startViewer("ZelS", letter);
  zel::ddeclient::limits().transactionMs = 100;
  uint32_t n = 0;
  void* block = nullptr;
  struct Case {
    const char* what;
    std::function<int32_t()> call;
    std::string line;
    size_t tries;
  } cases[] = {
      {"page count", [&] { return ZelDdeGetTotalPageCount("ZelS", &n); }, "REQUEST GetTotalPageCount 1", 3},
      {"go to page", [&] { return ZelDdeSetCurrentPageNo("ZelS", 2); }, "POKE SetCurrentPageNo 1 0002", 3},
      {"page image", [&] { return ZelDdeGetDibits("ZelS", 1, &block); }, "REQUEST GetPageDib_0001 8", 3},
      {"temporary document", [&] { return ZelDdeOpenTmpImage("ZelS", letter.c_str(), &n); },
       "POKE OpenTmpImage 1 " + letter, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(), ZEL_DDE_FAILED) << c.what;
  // The viewer works off what timed out in order: a call with time enough
  // is answered after all of it.
  zel::ddeclient::limits().transactionMs = 20000;
  EXPECT_EQ(ZelDdeGetCurrentPageNo("ZelS", &n), 0);
  const std::string log = viewerLog();
  for (const Case& c : cases) {
    size_t tries = 0;
    for (size_t at = log.find(c.line + "\n"); at != std::string::npos; at = log.find(c.line + "\n", at + 1)) ++tries;
    EXPECT_EQ(tries, c.tries) << c.what << log;
  }
}

TEST_F(ZelViewerPeer, AViewerThatEndsDuringARequestAndARequestMadeWhileOneWaits) {
  const std::string letter = document("Letter.pdk", 2);
  // Re-entrance: the viewer sends a window of this thread a message while
  // it answers, and that window's handler asks the viewer again.
  int32_t nested = -1;
  plat::message::Window window;
  ASSERT_EQ(plat::message::Window::create("Nested", "",
                                          [&](plat::message::HWND, uint32_t m, uint64_t, int64_t) -> int64_t {
                                            uint32_t n = 0;
                                            if (m == plat::message::WM_APP && nested == -1)
                                              nested = ZelDdeGetTotalPageCount("ZelC", &n);
                                            return 0;
                                          },
                                          window),
            plat::ipc::Result::Ok);
  ::setenv("NORVALENT_TEST_VIEWER_NOTIFY", std::to_string(window.handle()).c_str(), 1);
  startViewer("ZelC", letter);
  uint32_t count = 0;
  EXPECT_EQ(ZelDdeGetTotalPageCount("ZelC", &count), 0);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(nested, ZEL_DDE_REENTRANT);
  viewer_.terminate(1);
  viewer_.wait(5000);

  ::unsetenv("NORVALENT_TEST_VIEWER_NOTIFY");
  ::setenv("NORVALENT_TEST_VIEWER", "quit-on-thumb", 1);
  startViewer("ZelD", letter);
  void* block = nullptr;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(ZelDdeGetThumbDibits("ZelD", 1, &block), ZEL_DDE_FAILED);
  EXPECT_EQ(block, nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  EXPECT_EQ(ZelDdeGetTotalPageCount("ZelD", &count), ZEL_DDE_NO_CONVERSATION);
}

}  // namespace
