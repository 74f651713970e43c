/*
 * Runs a plug-in over the whole document, one page or a page list, stores the library's code in
 * the run record and then reports to the frame. The report is a sent message, so a worker thread
 * stays blocked in it until the frame's thread has answered. That is why the destructor keeps
 * peeking for messages until the thread has ended: a plain join would leave both threads waiting
 * for each other.
 */
#include "plugin_worker.h"

#include <zelcmn/page_edit.h>
#include <zelcmn/print_plugin.h>

namespace zelmain {

namespace {

uint32_t finished(PluginRunRecord* run, uint32_t kind) {
  plat::message::sendMessage(run->frame, kPluginFinished, kind, 0);
  return 0;
}

}  // namespace

uint32_t RunPluginOnAllPages(PluginRunRecord* run) {
  run->result = ZelILExecPluginAppByImg(run->plugin, run->image, &run->undo, TakeBackFlag(run->runMode), nullptr);
  return finished(run, kPluginAllPages);
}

uint32_t RunPluginOnCurrentPage(PluginRunRecord* run) {
  ZelPageImg* page = nullptr;
  ZelIdxInfo* list = nullptr;
  int32_t r = ZelILGetPageImg(run->image, int32_t(run->page), &page, nullptr);
  if (r == 0) r = ZelILCreatePageImgIdx(&list);
  if (r == 0) r = ZelILAddPageImgToIdx(list, page);
  if (r == 0) r = ZelILExecPluginAppByIdx(run->plugin, list, &run->undo, TakeBackFlag(run->runMode), nullptr);
  // Frees the list even when a later step failed; r still holds the first failure.
  if (list) ZelILDeletePageImgIdx(list);
  run->result = r;
  return finished(run, kPluginCurrentPage);
}

uint32_t RunPluginOnPageList(PluginRunRecord* run) {
  run->result = ZelILExecPluginAppByIdx(run->plugin, run->pages, &run->undo, TakeBackFlag(run->runMode), nullptr);
  if (run->pages) ZelILDeletePageImgIdx(run->pages);
  // Cleared before the message goes out, so the frame finds no pointer to the deleted list.
  run->pages = nullptr;
  return finished(run, kPluginPageList);
}

}  // namespace zelmain

namespace zelmain {

PluginRun::~PluginRun() {
  timer.stop();
  if (!worker.joinable()) return;
  while (ended.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    plat::message::Msg m;
    plat::message::peekMessage(m, plat::message::Peek::NoRemove);
  }
  worker.join();
}

}  // namespace zelmain
