// The "send to" plug-in applications of the frame.  A plug-in that
// changes images runs on a worker thread while the frame is disabled and
// the page views do not draw; its completion message brings the changes
// onto the undo stack.
#include "plugin_commands.h"

#include <plat/ui/cursors.h>
#include <plat/ui/menu.h>
#include <plat/ui/message_box.h>
#include <plat/ui/window_handle.h>
#include <zelcmn/cmnsub.h>
#include <zelcmn/convert.h>
#include <zelcmn/document.h>
#include <zelcmn/page_edit.h>
#include <zelcmn/print_plugin.h>
#include <zelmain/app.h>
#include <zelmain/page_scroll.h>
#include <zelmain/thumb_ctrl.h>

#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <system_error>

#include "cfg_texts.h"
#include "frame_messages.h"
#include "frame_wnd.h"
#include "main_frame.h"
#include "plugin_worker.h"

namespace zelmain {

namespace {

// Plug-in n has the command 11125 + n: the first 100 plug-ins have one.
constexpr int kFirstPluginCommand = 11125, kPluginCommands = 100;
constexpr int kSendMenuSlot = 3;  // "MenuSend"

ZelIdxInfo* listOf(int64_t l) { return reinterpret_cast<ZelIdxInfo*>(intptr_t(l)); }

uint32_t pluginCount() { return uint32_t(std::clamp(ZelILGetPluginAppCount(), 0, kPluginCommands)); }

}  // namespace

FramePlugins::FramePlugins(CMainFrame& frame) : frame_(frame) {}

FramePlugins::~FramePlugins() = default;

bool FramePlugins::Running() const { return run_ && run_->running; }

void FramePlugins::Register() {
  run_ = std::make_unique<PluginRun>();
  run_->timer.setInterval(500);
  QObject::connect(&run_->timer, &QTimer::timeout, &frame_, [this] {
    // The thread is done with once it ended; the next tick tries again.
    PluginRun& p = *run_;
    if (!p.worker.joinable() || p.ended.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) return;
    p.worker.join();
    p.timer.stop();
  });
  frame_.onCommand(32784, [this] {
    frame_.StopAutoPaging();
    if (ZelILOpenPluginSetupDlg(plat::ui::handleOf(&frame_)) != 0) return void(frame_.ErrorBox("PluginSet"));
    frame_.RefreshStatus();
  });
  for (int n = 0; n < kPluginCommands; ++n) {
    frame_.onCommand(kFirstPluginCommand + n, [this, n] {
      if (uint32_t(n) < pluginCount()) Run(uint32_t(n), nullptr);
    });
    frame_.onUpdate(kFirstPluginCommand + n,
                    [this](plat::ui::CommandUi& ui) { frame_.SetCommandState(ui, !Running(), false, false); });
  }
  frame_.onMessage(kPluginFinished, [this](uint64_t w, int64_t) {
    OnFinished(uint32_t(w));
    return int64_t(0);
  });
  // The plug-in bar's notices: lParam 0 for a click, else the pages
  // dragged onto the icon, which the frame owns from now on.
  frame_.onMessage(frame_msg::PluginDustBox, [this](uint64_t, int64_t l) {
    if (!l) {
      if (frame_.TrashHasPages() && !Running()) frame_.command(32785);
      return int64_t(0);
    }
    ZelILDeletePageImgIdx(listOf(l));
    if (Running() || frame_.DeletePages(0) != 0) return int64_t(0);
    frame_.ErrorBox("DeletePage");
    return int64_t(-1);
  });
  frame_.onMessage(frame_msg::PluginPrint, [this](uint64_t, int64_t l) {
    if (!l) {
      if (frame_.PageShown()) frame_.command(32867);
      return int64_t(0);
    }
    const int done = Running() ? 1 : frame_.PrintPages(listOf(l));
    ZelILDeletePageImgIdx(listOf(l));
    if (done) return int64_t(0);
    frame_.ErrorBox("Print");
    return int64_t(-1);
  });
  frame_.onMessage(frame_msg::PluginApp, [this](uint64_t w, int64_t l) {
    if (w < pluginCount() && !Running()) Run(uint32_t(w), listOf(l));
    if (l) ZelILDeletePageImgIdx(listOf(l));
    return int64_t(0);
  });
  frame_.onMessage(frame_msg::PluginListChanged, [this](uint64_t, int64_t) {
    FillMenu();
    return int64_t(0);
  });
  if (QMenu* send = frame_.Texts().GetMenuHandle(kSendMenuSlot))
    QObject::connect(send, &QMenu::aboutToShow, &frame_, [this] { FillMenu(); });
  FillMenu();
}

void FramePlugins::FillMenu() {
  QMenu* send = frame_.Texts().GetMenuHandle(kSendMenuSlot);
  if (!send) return;
  for (int pos = plat::ui::menuItemCount(send) - 1; pos >= 0; --pos) {
    const int id = plat::ui::menuItemCommand(send, pos);
    if (id >= kFirstPluginCommand && id < kFirstPluginCommand + kPluginCommands)
      plat::ui::removeMenuItem(send, pos, plat::ui::By::Position);
  }
  for (int pos = plat::ui::menuItemCount(send) - 1; pos >= 0; --pos)
    if (plat::ui::isSeparatorAt(send, pos)) plat::ui::removeMenuItem(send, pos, plat::ui::By::Position);
  // A name gets as much room as 15 characters at most of half the menu
  // bar's height each, cut with an ellipsis; the menu draws the icon before it.
  const int barHeight = std::max(frame_.menuBar() ? frame_.menuBar()->sizeHint().height() : 0, 18);
  const QFontMetrics metrics(send->font());
  const uint32_t count = pluginCount();
  for (uint32_t n = count; n-- > 0;) {
    if (n + 1 == count) plat::ui::insertMenuItem(send, 0, plat::ui::MenuItem{});
    char name[257] = {};
    ZelILGetPlugInAppName(n, name, 256);
    const int width = int(std::min<size_t>(std::strlen(name), 15)) * (barHeight / 2);
    plat::ui::MenuItem item;
    item.command = kFirstPluginCommand + int(n);
    // No mnemonics in a plug-in's name.
    std::string text = metrics.elidedText(QString::fromUtf8(name), Qt::ElideRight, width).toStdString();
    std::string escaped;
    for (const char c : text) escaped += c == '&' ? std::string("&&") : std::string(1, c);
    item.text = escaped;
    item.icon = plat::ui::icons::HICON(ZelCmmLibGetPluginIcon(n, 1));
    plat::ui::insertMenuItem(send, 0, item);
  }
  if (frame_.menuBar()) frame_.menuBar()->update();
}

void FramePlugins::Run(uint32_t n, ZelIdxInfo* dropped) {
  frame_.StopAutoPaging();
  PluginRunRecord& r = run_->record;
  r = PluginRunRecord{};
  r.plugin = n;
  r.runMode = frame_.RunMode();
  r.image = frame_.Document();
  if (dropped) {
    if (ZelILReplicateIdxInfo(&r.pages, dropped) != 0 || !r.pages) return void(frame_.ErrorBox("Plugin"));
    return StartRun(kPluginPageList);
  }
  if (!frame_.PageShown() || frame_.PageCount() == 0) {
    // Without pages the plug-in still starts, on nothing.
    if (ZelILExecPluginAppByIdx(n, nullptr, nullptr, 1, ProgressCallback) != 0) frame_.ErrorBox("Plugin");
    return;
  }
  uint32_t pages = frame_.PageCount();
  bool whole = true;
  if (ZelILExectionCheckPluginApp(n, 1, &pages, 0) != 0) {
    const int answer = frame_.Texts().ShowNoticeBox("AllPage", plat::ui::mb::YesNoCancel | plat::ui::mb::IconWarning);
    if (answer == plat::ui::id::Cancel) return;
    whole = answer == plat::ui::id::Yes;
  }
  if (whole) return StartRun(kPluginAllPages);
  r.page = frame_.CurrentPage();
  StartRun(kPluginCurrentPage);
}

void FramePlugins::StartRun(uint32_t kind) {
  PluginRun& p = *run_;
  PluginRunRecord& r = p.record;
  r.frame = plat::ui::handleOf(&frame_);
  p.changesImages = ZelCmmLibGetUpdateMode(r.plugin) != 0;
  frame_.EnableViewDrawing(0);
  frame_.setCursor(plat::ui::systemCursor(plat::ui::idc::Wait));
  // Every page's data is at hand before the plug-in gets them.
  if (kind == kPluginAllPages) ZelILLoadAllFleFile(r.image);
  uint32_t (*const run)(PluginRunRecord*) = kind == kPluginAllPages      ? RunPluginOnAllPages
                                            : kind == kPluginCurrentPage ? RunPluginOnCurrentPage
                                                                         : RunPluginOnPageList;
  p.running = true;
  if (!p.changesImages) {
    run(&r);
    return;
  }
  // A thread whose run has been handled ends at once: it goes before the next one.
  if (p.worker.joinable()) {
    p.ended.wait();
    p.worker.join();
    p.timer.stop();
  }
  std::promise<void> done;
  p.ended = done.get_future();
  try {
    p.worker = std::thread([run, &r, done = std::move(done)]() mutable {
      run(&r);
      done.set_value();
    });
  } catch (const std::system_error&) {
    p.running = false;
    if (r.pages) ZelILDeletePageImgIdx(r.pages);
    r.pages = nullptr;
    frame_.ErrorBox("Plugin");
    frame_.unsetCursor();
    frame_.EnableViewDrawing(1);
    return;
  }
  // Only the plug-in works meanwhile: no state is read from the document
  // and no window that shows it paints (the pan window and the bookmark
  // tree read it on every paint).
  frame_.setEnabled(false);
  frame_.holdCommands(true);
  if (frame_.Client()) frame_.Client()->setUpdatesEnabled(false);
  p.timer.start();
}

void FramePlugins::OnFinished(uint32_t kind) {
  PluginRun& p = *run_;
  if (!p.running) return;
  p.running = false;
  frame_.holdCommands(false);
  if (frame_.Client()) frame_.Client()->setUpdatesEnabled(true);
  PluginRunRecord& r = p.record;
  const auto restore = [&] {
    frame_.EnableViewDrawing(1);
    frame_.unsetCursor();
    if (p.changesImages) {
      frame_.setEnabled(true);
      frame_.activateWindow();
      frame_.raise();
    }
  };
  if (r.result != 0) {
    // What the plug-in changed before it failed goes back.
    if (r.undo) ZelILUndoList(frame_.Document(), r.undo);
    r.undo = nullptr;
    frame_.ErrorBox("Plugin");
    restore();
    frame_.RefreshThumbnails();
    ZelPageScrollRedraw(frame_.PageView());
    return;
  }
  frame_.PushUndo(std::exchange(r.undo, nullptr));
  frame_.EnableViewDrawing(1);
  ZelPageScrollRedraw(frame_.PageView());
  if (kind == kPluginPageList) {
    ZelPageScrollInfo i{};
    i.flags = zelpsi::Visible;
    ZelPageScrollGetInfo(frame_.PageView(), &i);
    frame_.ShowVisibleArea(frame_.CurrentPage(), RECT{i.visibleLeft, i.visibleTop, i.visibleRight, i.visibleBottom},
                           zelthumb::VisibleArea);
    frame_.RefreshThumbnails();
  } else {
    frame_.RefreshThumbnails();
    frame_.RefreshPan();
  }
  frame_.ForgetPageInfo();
  frame_.RefreshStatus();
  restore();
}

}  // namespace zelmain
