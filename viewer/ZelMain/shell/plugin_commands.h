#pragma once
// The frame's "send to" plug-in applications: their entries in the send
// menu, their set-up, a run on the whole document, the current page or
// pages dropped on the plug-in bar, and the plug-in bar's dust box, print
// and list notices.  The frame owns one; it owns the one plug-in run.
#include <zelcmn/document.h>

#include <cstdint>
#include <memory>

namespace zelmain {

class CMainFrame;
struct PluginRun;

class FramePlugins {
 public:
  explicit FramePlugins(CMainFrame& frame);
  ~FramePlugins();
  FramePlugins(const FramePlugins&) = delete;
  FramePlugins& operator=(const FramePlugins&) = delete;

  // The commands, the completion message and the plug-in bar's notices;
  // the send menu filled.
  void Register();
  // True while a plug-in runs in its worker thread: nothing may touch the
  // document until its completion has been handled.
  bool Running() const;
  // The send menu's entries for the first 100 plug-ins.
  void FillMenu();
  // The completion of a plug-in run of that kind (11077 to 11079).
  void OnFinished(uint32_t kind);

 private:
  void Run(uint32_t n, ZelIdxInfo* dropped);
  void StartRun(uint32_t kind);

  CMainFrame& frame_;
  // The run record, its worker thread and the timer that sees the thread end.
  std::unique_ptr<PluginRun> run_;
};

}  // namespace zelmain
