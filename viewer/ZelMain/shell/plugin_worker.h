#pragma once
// The hand-over of pages to a "send to" plug-in application: the run
// record the frame fills, and the three workers (all pages, the current
// page, a page list) that run the plug-in through the viewer library and
// report to the frame's window with the completion message, sent, so the
// record stays the frame's until the frame has taken the result.  The
// frame runs a worker on a thread of its own when the plug-in changes
// images, else at once on its own thread.
#include <plat/message.h>
#include <zelcmn/document.h>

#include <cstdint>

namespace zelmain {

// The kinds of run, the completion message (wParam the kind, lParam 0)
// and the timers that see a worker thread end.
inline constexpr uint32_t kPluginAllPages = 11077, kPluginCurrentPage = 11078, kPluginPageList = 11079;
inline constexpr uint32_t kPluginFinished = 11080;

struct PluginRunRecord {
  uint32_t plugin;      // from 0 in the library's list
  uint32_t page;        // the current-page run's page
  int32_t runMode;      // the application's run mode
  ZelIdxInfo* pages;    // the page-list run's pages, deleted by the worker
  ZelImgHandle* image;  // the document
  ZelIdxInfo* undo;     // filled by the library with the changes taken back
  plat::message::HWND frame;
  int32_t result;  // the library's code; 0 success
};

// Only in the editing modes do the plug-in's changes come back.
inline int32_t TakeBackFlag(int32_t runMode) { return runMode == 0 || runMode == 4 ? 1 : 0; }

uint32_t RunPluginOnAllPages(PluginRunRecord* run);
uint32_t RunPluginOnCurrentPage(PluginRunRecord* run);
uint32_t RunPluginOnPageList(PluginRunRecord* run);

}  // namespace zelmain

#include <QTimer>

#include <future>
#include <thread>

namespace zelmain {

// The frame's one plug-in run: its record, whether the plug-in changes
// images (then it runs on `worker`), and the timer that closes the thread
// once it ended.  Going, it waits for a worker still running, answering
// the completion message the worker waits on.
struct PluginRun {
  PluginRunRecord record{};
  bool changesImages = false;
  bool running = false;  // from the start to the completion's handling
  std::thread worker;
  std::future<void> ended;
  QTimer timer;
  ~PluginRun();
};

}  // namespace zelmain
