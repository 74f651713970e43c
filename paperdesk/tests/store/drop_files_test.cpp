// The document area's drag and drop helpers: names of a file-drop list in
// both character widths, only local files taken from a drag, the safe file
// name rule, and the drag-out worker against a target that is slow to get
// ready or never is.
#include <paperdesk/drop_files.h>
#include <testkit/qt_app.h>
#include <testkit/wait.h>

#include <QMimeData>
#include <QUrl>
#include <cstring>
#include <thread>

#include "store_files.h"

namespace {

using paperdesk::DragOutProbeReply;
using paperdesk::DragOutRenderRequest;
using paperdesk::DragOutRenderThreadProc;
using paperdesk::GetDropFilesfromOLEGDataObject;
using paperdesk::GetFileNameInDropFiles;
using paperdesk::IsDropFilesAvailable;
using paperdesk::IsSafeFileName;
using paperdesk::MakeDropFiles;
using paperdesk::SafeFileName;
using paperdesk::UM_DRAGOUT_PROBE;
using paperdesk::UM_DRAGOUT_RENDER;
namespace msg = plat::message;

class DropFiles : public pdtest::StoreTest {};

TEST_F(DropFiles, TheNthNameOfAListInEitherWidth) {
  const plat::memory::Global narrow = MakeDropFiles({"/a/one.pdk", "/a/two.pdf", "/b/three"});
  // The same names as 16-bit characters, the last one beyond Latin-1.
  using namespace std::string_literals;
  const std::u16string names = u"/a/one.pdk\0/a/two.pdf\0/b/thr\u00e9e\0"s;
  const plat::memory::Global wide = plat::memory::globalAlloc(20 + (names.size() + 1) * 2);
  uint8_t* w = plat::memory::globalLock(wide);
  std::memset(w, 0, plat::memory::globalSize(wide));
  const uint32_t offset = 20, flag = 1;
  std::memcpy(w, &offset, 4);
  std::memcpy(w + 16, &flag, 4);
  std::memcpy(w + 20, names.data(), names.size() * 2);
  const struct {
    uint32_t n;
    const char* narrow;
    const char* wide;
  } rows[] = {{1, "/a/one.pdk", "/a/one.pdk"}, {2, "/a/two.pdf", "/a/two.pdf"},
              {3, "/b/three", "/b/thr\xc3\xa9" "e"}, {0, "", ""}, {4, "", ""}, {100, "", ""}};
  for (const auto& r : rows) {
    std::string name = "left over";
    EXPECT_EQ(GetFileNameInDropFiles(narrow, r.n, name), *r.narrow != 0) << r.n;
    EXPECT_EQ(name, r.narrow);
    EXPECT_EQ(GetFileNameInDropFiles(wide, r.n, name), *r.wide != 0) << r.n;
    EXPECT_EQ(name, r.wide);
  }
  // A list whose names run off its end, or whose offset lies beyond it.
  const plat::memory::Global bad = plat::memory::globalAlloc(24);
  uint8_t* b = plat::memory::globalLock(bad);
  std::memset(b, 'x', 24);
  std::memcpy(b, &offset, 4);
  std::memset(b + 16, 0, 4);
  std::string name;
  EXPECT_FALSE(GetFileNameInDropFiles(bad, 2, name));
  const uint32_t far = 1u << 30;
  std::memcpy(b, &far, 4);
  EXPECT_FALSE(GetFileNameInDropFiles(bad, 1, name));
  EXPECT_FALSE(GetFileNameInDropFiles(0, 1, name));
  for (const auto block : {narrow, wide, bad}) plat::memory::globalFree(block);
}

TEST_F(DropFiles, OnlyLocalFilesAreTakenFromADrag) {
  QMimeData data;
  data.setUrls({QUrl("https://example.org/x.pdf"), QUrl::fromLocalFile("/tmp/a b.pdk"),
                QUrl("file://otherhost/share/c.pdk")});
  ASSERT_TRUE(IsDropFilesAvailable(&data));
  plat::memory::Global list = 0;
  ASSERT_TRUE(GetDropFilesfromOLEGDataObject(&data, list));
  std::string name;
  EXPECT_TRUE(GetFileNameInDropFiles(list, 1, name));
  EXPECT_EQ(name, "/tmp/a b.pdk");
  EXPECT_FALSE(GetFileNameInDropFiles(list, 2, name));
  plat::memory::globalFree(list);
  // Another program's list names the file system's bytes: a name that is not
  // UTF-8 reaches its file as it is, a UTF-8 one as its text.
  QMimeData bytes;
  bytes.setData("text/uri-list", "file:///tmp/caf%E9.tif\r\nfile:///tmp/na%C3%AFve%20one.tif\r\n");
  ASSERT_TRUE(GetDropFilesfromOLEGDataObject(&bytes, list));
  EXPECT_TRUE(GetFileNameInDropFiles(list, 1, name));
  EXPECT_EQ(name, "/tmp/caf\xe9.tif");
  EXPECT_TRUE(GetFileNameInDropFiles(list, 2, name));
  EXPECT_EQ(name, "/tmp/na\xc3\xafve one.tif");
  plat::memory::globalFree(list);
  QMimeData remote;
  remote.setUrls({QUrl("https://example.org/x.pdf")});
  EXPECT_FALSE(IsDropFilesAvailable(&remote));
  EXPECT_FALSE(GetDropFilesfromOLEGDataObject(&remote, list));
}

TEST_F(DropFiles, DocumentNamesBecomeSafeFileNames) {
  const struct {
    std::string name, safe;
  } rows[] = {{"Invoice 12", "Invoice 12"}, {"a/b", "a_b"},   {"..", "_"},          {".", "_"},  {"", "_"},
              {"tab\there", "tab_here"},    {std::string("nul\0x", 5), "nul_x"}, {"...", "..."}, {"r\xc3\xa9sum\xc3\xa9", "r\xc3\xa9sum\xc3\xa9"}};
  for (const auto& r : rows) {
    EXPECT_EQ(SafeFileName(r.name), r.safe) << r.name;
    EXPECT_EQ(IsSafeFileName(r.name), r.name == r.safe) << r.name;
  }
}

// A drop target on this thread whose probe answer becomes ready after
// `readyAfter` probes (never when 0); it sets the stop flag at `stopAt`.
struct Target {
  DragOutRenderRequest request;
  uint32_t info = 1;
  int probes = 0, readyAfter = 0, stopAt = 0;
  msg::Window window;

  Target() {
    EXPECT_EQ(msg::Window::create("DragOutTarget", "", [this](msg::HWND, uint32_t m, uint64_t, int64_t l) -> int64_t {
      if (m != UM_DRAGOUT_PROBE) return 0;
      ++probes;
      if (stopAt && probes >= stopAt) request.stop = 1;
      auto* reply = reinterpret_cast<DragOutProbeReply*>(l);
      if (readyAfter && probes >= readyAfter) {
        reply->info = &info;
        reply->done = 1;
      }
      return 0;
    }, window), msg::Result::Ok);
    request.target = window.handle();
    request.documentCount = 3;
    request.probePauseMs = 1;
  }
  // Runs the worker, handling its probes here, and gives the indexes of
  // the render requests it posted.
  std::vector<uint64_t> run() {
    std::atomic<bool> ended{false};
    std::thread worker([&] {
      DragOutRenderThreadProc(&request);
      ended = true;
      msg::postMessage(window.handle(), msg::WM_NULL, 0, 0);  // wakes the wait below
    });
    msg::Msg m;
    std::vector<uint64_t> rendered;
    // Waiting in the queue (which serves what is sent to the window) leaves
    // the posted notices there to be counted.
    EXPECT_TRUE(testkit::waitUntil([&] {
      msg::waitMessage(10);
      return ended.load();
    }));
    worker.join();
    while (msg::peekMessage(m, msg::Peek::Remove, window.handle()))
      if (m.message == UM_DRAGOUT_RENDER) rendered.push_back(m.wParam);
    return rendered;
  }
};

TEST_F(DropFiles, TheDragOutWorkerWaitsForASlowTargetThenAsksForEachDocument) {
  Target slow;
  slow.readyAfter = 4;
  EXPECT_EQ(slow.run(), (std::vector<uint64_t>{0, 1, 2}));
  EXPECT_EQ(slow.probes, 4);

  Target never;
  never.stopAt = 3;  // the drag ends before the target is ready
  EXPECT_TRUE(never.run().empty());
  EXPECT_EQ(never.probes, 3);

  Target stopped;
  stopped.readyAfter = 1;
  stopped.request.stop = 1;  // stopped before the thread began
  EXPECT_TRUE(stopped.run().empty());
  EXPECT_EQ(stopped.probes, 0);
  EXPECT_EQ(DragOutRenderThreadProc(nullptr), 0u);
}

}  // namespace
