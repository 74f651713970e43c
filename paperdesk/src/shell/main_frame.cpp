// CMainFrame: construction, bars, client area, accelerators, the message
// filter and the second start's hand-over.  The menu state is in
// menu_state.cpp, the forwarders in frame_forwarders.cpp.
#include "main_frame.h"

#include <paperdesk/progress_dlg.h>

#include <paperdesk/app.h>
#include <plat/crash_point.h>
#include <plat/ui/menu.h>
#include <plat/ui/message_box.h>
#include <plat/ui/owner_draw.h>
#include <plat/ui/screen.h>
#include <plat/ui/window_handle.h>

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "command_texts.h"
#include "frame_texts.h"
#include "lnk_view.h"
#include "pictures.h"
#include "stand_in_panes.h"
#include "status_texts.h"
#include "still_client_area.h"

namespace paperdesk {

namespace {

namespace ui = plat::ui;

// The tool bar of resource 128: 36 slots, the buttons by slot with their
// hint key and the standard name of their picture.
struct ToolSlot {
  int slot, command;
  const char* hint;
  const char* icon;
};
constexpr ToolSlot kToolButtons[] = {
    {0, cmd::DocumentOpen, "DocumentOpen", "image-x-generic"},
    {2, cmd::NewFolder, "NewFolder", "folder-new"},
    {3, cmd::Open, "Open", "document-open"},
    {4, cmd::SaveAs, "SaveAs", "document-save-as"},
    {6, cmd::Acquire, "Acquire", "scanner"},
    {7, cmd::Print, "Print", "document-print"},
    {9, cmd::Undo, "Undo", "edit-undo"},
    {10, cmd::Cut, "Cut", "edit-cut"},
    {11, cmd::Copy, "Copy", "edit-copy"},
    {12, cmd::Paste, "Paste", "edit-paste"},
    {14, cmd::Find, "Find", "edit-find"},
    {16, cmd::LineUp, "LineUp", "view-arrange"},
    {18, cmd::AllSelect, "AllSelect", "edit-select-all"},
    {20, cmd::Delete, "Delete", "edit-delete"},
    {22, cmd::Duplicate, "Duplicate", "edit-duplicate"},
    {24, cmd::Rotate90, "90Rotate", "object-rotate-right"},
    {25, cmd::Rotate180, "180Rotate", "object-flip-vertical"},
    {26, cmd::Rotate270, "270Rotate", "object-rotate-left"},
    {28, cmd::Group, "Group", "page-group"},
    {29, cmd::UnGroup, "UnGroup", "page-ungroup"},
    {30, cmd::UnGroupCurrentPage, "UnGroupCurrentPage", "page-ungroup-current"},
    {32, cmd::SlantCorrect, "SlantCorrect", "image-deskew"},
    {33, cmd::EdgeEnhance, "EdgeEnhance", "image-sharpen"},
    {34, cmd::NoizeEliminate, "NoizeEliminate", "image-denoise"},
    {35, cmd::Invert, "Invert", "image-invert"},
};
constexpr int kToolSlots = 36;

// Tells the frame when a tool-bar button's tool-tip shows and goes.
class ToolTipHints : public QObject {
 public:
  ToolTipHints(CMainFrame* frame, int command, QObject* parent) : QObject(parent), frame_(frame), command_(command) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::ToolTip) frame_->OnToolTipShow(command_);
    else if (e->type() == QEvent::Leave || e->type() == QEvent::Hide) frame_->OnToolTipPop();
    return false;
  }

 private:
  CMainFrame* frame_;
  int command_;
};

ui::MenuItem item(int command) { return {command, "-"}; }
ui::MenuItem sep() { return {}; }
ui::MenuItem popup(std::vector<ui::MenuItem> items) {
  ui::MenuItem m{0, "-"};
  m.items = std::move(items);
  return m;
}

// Menu resource 128; every text is set by UpdateMenuStatus.
std::vector<ui::MenuItem> baseMenu() {
  using namespace cmd;
  return {
      popup({item(NewFolder), sep(), item(ShareFolder), item(ReleaseShareFolder), sep(), item(Open), item(SaveAs),
             item(Rename), item(Property), item(Backup), sep(), item(Acquire), item(SelectSource), sep(), item(Print),
             item(PrintSetup), sep(), popup({item(SendingPlaceSetup)}), sep(),
             popup({item(OpenDustBox), item(EmptyDustBox)}), sep(), item(Exit)}),
      popup({item(Undo), sep(), item(Cut), item(Copy), item(Paste), item(Delete), sep(), item(AllSelect),
             item(Find)}),
      popup({item(ToolBar), item(StatusBar), item(ViewForm), sep(),
             popup({item(ArrangeFolderByName), item(ArrangeFolderByDate)}),
             popup({item(ArrangeDocumentByName), item(ArrangeDocumentByType), item(ArrangeDocumentBySize),
                    item(ArrangeDocumentByDate)}),
             item(LineUp), sep(), item(Refresh)}),
      popup({item(DocumentOpen), sep(), popup({item(Duplicate), item(DuplicateCurrentPage)}),
             popup({popup({item(Rotate90), item(Rotate90CurrentPage)}),
                    popup({item(Rotate180), item(Rotate180CurrentPage)}),
                    popup({item(Rotate270), item(Rotate270CurrentPage)})}),
             sep(), popup({item(Group), item(GroupTrumping), item(GroupReverseTrumping)}),
             popup({item(UnGroup), item(UnGroupCurrentPage)}), sep(),
             popup({popup({item(SlantCorrect), item(SlantCorrectCurrentPage)}),
                    popup({item(EdgeEnhance), item(EdgeEnhanceCurrentPage)}),
                    popup({item(NoizeEliminate), item(NoizeEliminateCurrentPage)}),
                    popup({item(Invert), item(InvertCurrentPage)})}),
             sep(),
             popup({item(PrePage), item(NextPage), item(FirstPage), item(EndPage), item(GoToPage), sep(),
                    item(PageRearrangement)}),
             sep(), item(AttachedFile), item(CreateImage)}),
      popup({item(HelpContents), item(About)}),
  };
}


}  // namespace

CMainFrame::CMainFrame(PaneFactory* panes) {
  CPaperdeskApp& app = CPaperdeskApp::current();
  app.SetSplashMessage(3);
  if (!panes) {
    ownPanes_ = std::make_unique<StandInPanes>();
    panes = ownPanes_.get();
  }
  panes_ = panes;
  app.SetSplashMessage(1);
  readTexts();
  menus_ = std::make_unique<FrameMenus>(*this);
  plugins_ = std::make_unique<PluginMenu>(*this);
  status_ = std::make_unique<FrameStatus>(*this);
  twain_ = std::make_unique<FrameTwain>(*this);
  clipboard_ = std::make_unique<FrameClipboard>(*this);
  setMinimumWidth(kMinimumFrameWidth);
  // The Send items of the menu bar and the pop-ups are the frame's to measure and draw.
  plat::ui::setOwnerDraw(this, {[this](int64_t data, QSize* size) { return OnMeasureItem(data, size); },
                                [this](QPainter& p, const QRect& r, int64_t data, bool selected) {
                                  return OnDrawItem(p, r, data, selected);
                                }});
  setWindowTitle(QString::fromStdString(app.settings().caption));
  tree_ = panes->makeTree(nullptr);
  area_ = panes->makeArea(nullptr);
  app.SetSplashMessage(3);
}

CMainFrame::~CMainFrame() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  if (app.mainFrame() == this) app.SetMainFrame(nullptr);
  // The tool-tip hints call into the frame when their buttons hide: they
  // go before the frame is taken apart.
  for (QObject* o : findChildren<QObject*>())
    if (auto* hints = dynamic_cast<ToolTipHints*>(o)) delete hints;
  // The panes' widgets belong to the splitters; the panes go first.
  delete linkSplit_;
  tree_.reset();
  area_.reset();
  endFileLibrary();
  // Lines taken and not carried out (the window closed while a box of an
  // earlier one waited) stay on disk for the next start.
  size_t kept = 0;
  for (const HandedLine& line : handedLines_) kept += line.file.empty() ? 0 : 1;
  if (!handedLines_.empty())
    std::fprintf(stderr, "Paperdesk: %zu later start line(s) not carried out; %zu kept for the next start.\n",
                 handedLines_.size(), kept);
}

void CMainFrame::readTexts() {
  const CPaperdeskApp::ConfigBatch batch;  // some three hundred lookups
  const std::string& path = CPaperdeskApp::current().GetConfigFilePath();
  const auto read = [&](const char* section, const char* key, const char* def, const char* into) {
    CPaperdeskApp::GetConfigString(section, key, def, texts_[std::string(into) + "/" + key], path);
  };
  for (const FrameText& t : kFrameTexts) read(t.section, t.key, t.def, t.section);
  for (const FrameText& t : kCommandTexts) read(t.section, t.key, t.def, t.section);
  // The pop-up's keys that default to the main menu's default of the same key.
  for (const SharedPopupText& p : kSharedPopupTexts) {
    for (const FrameText& t : kFrameTexts) {
      if (std::string_view(t.section) == p.menuSection && std::string_view(t.key) == p.key) {
        read("Popup Menu", t.key, t.def, "Popup Menu");
        break;
      }
    }
  }
}

const char* ToolBarHintKey(int command) {
  for (const ToolSlot& b : kToolButtons)
    if (b.command == command) return b.hint;
  return nullptr;
}

const std::string& CMainFrame::text(const std::string& key) const {
  static const std::string none;
  const auto it = texts_.find(key);
  return it == texts_.end() ? none : it->second;
}

void CMainFrame::buildBars() {
  std::vector<ui::ToolButton> buttons(kToolSlots);
  for (int i = 0; i < 25; ++i) {
    const ToolSlot& b = kToolButtons[i];
    buttons[size_t(b.slot)] = {b.command, i, false, text(std::string("Toolbar Hint/") + b.hint), b.icon};
  }
  ui::ToolBar* bar = addCommandBar(buttons, toolBarStrip().toImage(), QSize(16, 15));
  bar->setObjectName("ToolBar");
  // A button's tool-tip shows its command's hint in the status bar while it is up.
  for (const ToolSlot& b : kToolButtons) {
    QAction* action = bar->buttonAction(b.command);
    QWidget* button = action ? bar->widgetForAction(action) : nullptr;
    if (button) button->installEventFilter(new ToolTipHints(this, b.command, button));
  }
  CPaperdeskApp::current().SetSplashMessage(3);
  if (!CPaperdeskApp::current().windowSettings().toolBar) bar->hide();
  ui::StatusBar* status = setStatusPanes({{0, 0, true}, {111, 120}, {112, 120}, {113, 120}});
  if (!CPaperdeskApp::current().windowSettings().statusBar) status->hide();
}

bool CMainFrame::OnCreate() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  const WindowSettings& w = app.windowSettings();
  if (w.right - w.left > 0 && w.bottom - w.top > 0) {
    setPlacement({QRect(w.left, w.top, w.right - w.left, w.bottom - w.top), false});
  } else {
    // The first size, but no taller than the screen leaves below a title
    // bar, nor wider than the screen, so that the status bar and the
    // plug-in row at the bottom are in view.
    const plat::ui::ScreenSize screen = plat::ui::primaryScreenSize();
    resize(std::min(plat::ui::kSmallestScreen.width, screen.width),
           std::min(plat::ui::kSmallestScreen.height, screen.height - plat::ui::kTitleBarRoom));
  }
  setMenu(baseMenu());
  buildBars();
  SetProgressStatus(0, 0);
  if (!createClient()) return false;
  handle_ = windowHandle("Paperdesk Main Frame");
  onMessage(kPluginBase, [this](uint64_t, int64_t) -> int64_t {
    OnPluginDustBox();
    return 0;
  });
  onMessage(kPluginBase + 1, [this](uint64_t, int64_t) -> int64_t {
    OnPluginPrint();
    return 0;
  });
  onMessage(kPluginBase + 2, [this](uint64_t wp, int64_t) -> int64_t {
    OnPluginApplication(uint32_t(wp));
    return 0;
  });
  for (uint32_t m = kTwainBase; m <= kTwainBase + 10; ++m)
    onMessage(m, [this, m](uint64_t wp, int64_t lp) -> int64_t { return OnTwainNotice(m, wp, lp); });
  onMenuSelect([this](int id) {
    CPaperdeskApp& a = CPaperdeskApp::current();
    a.RefreshFolderAndDocument();
    a.lastRefreshTick() = a.TickCount();
    OnMenuSelect(id);
  });
  onClose([this] { return OnClose(); });
  addCommands();
  status_->Register();
  twain_->BindLibrary();
  app.SetMainFrame(this);
  if (!UpdateMenuStatus()) return false;
  if (!CreateAcceleratorTable()) return false;
  if (!startFileLibrary()) return false;
  SetViewMode(w.viewMode);
  RecalcPaneLayout();
  return true;
}

// The image file library starts once, with the frame as its owner window,
// and ends with the frame (the document store reads and writes through it).
bool CMainFrame::startFileLibrary() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  auto& scribe = app.scribe;
  scribe.initialised = false;
  if (!scribe.module) return true;
  using InitFn = uint32_t (*)(void*, const char*);
  const uint32_t start = app.TickCount();
  const uint64_t owner = windowHandle("Paperdesk Main Frame");
  if (scribe.entry<InitFn>(ScribeEntry::ScribeInit)(reinterpret_cast<void*>(uintptr_t(owner)),
                                                    scribe.configPath.c_str()) == 0)
    return false;
  if (app.settings().debugMode == 1)
    app.WriteLog("File I/O Library Initialize\t\t\t: ", "", start, app.TickCount(), true);
  scribe.initialised = true;
  return true;
}

void CMainFrame::endFileLibrary() {
  auto& scribe = CPaperdeskApp::current().scribe;
  if (!scribe.module || !scribe.initialised) return;
  scribe.entry<uint32_t (*)()>(ScribeEntry::ScribeExit)();
  scribe.initialised = false;
}

bool CMainFrame::createClient() {
  CPaperdeskApp& app = CPaperdeskApp::current();
  const QSize size = this->size();
  const auto [treeWidth, areaWidth] = paneWidths(size.width(), app.windowSettings().documentViewArea);
  linkSplit_ = new ui::Splitter(Qt::Vertical);
  linkSplit_->setObjectName("LinkSplitter");
  placeWithoutAnimation(*linkSplit_);
  linkSplit_->setFixed(true);
  linkSplit_->setChildrenCollapsible(true);
  mainSplit_ = new ui::Splitter(Qt::Horizontal, linkSplit_);
  mainSplit_->setObjectName("MainSplitter");
  mainSplit_->setChildrenCollapsible(true);
  mainSplit_->setBorderCursor(QCursor(Qt::SplitHCursor));
  if (!tree_ || !area_ || !tree_->widget() || !area_->widget()) return false;
  mainSplit_->addWidget(tree_->widget());
  mainSplit_->addWidget(area_->widget());
  tree_->widget()->setMinimumWidth(0);
  // The tree keeps its width and the area takes the rest (the border and
  // whatever the window's frame leaves): the tree stands at exactly W - D
  // from the first layout on, and a resized window changes only the area.
  mainSplit_->setStretchFactor(0, 0);
  mainSplit_->setStretchFactor(1, 1);
  mainSplit_->setPaneSizes({treeWidth, areaWidth});
  bar_ = new CPaperdeskLnkView(linkSplit_);
  if (!bar_->create()) {
    delete linkSplit_;
    linkSplit_ = mainSplit_ = nullptr;
    bar_ = nullptr;
    return false;
  }
  linkSplit_->addWidget(bar_);
  linkSplit_->setStretchFactor(0, 1);
  linkSplit_->setStretchFactor(1, 0);
  setCentralWidget(linkSplit_);
  return true;
}

int CMainFrame::RecalcPaneLayout() {
  if (!linkSplit_ || !mainSplit_) return 0;
  const int h = linkSplit_->height();
  const int handle = linkSplit_->handleWidth();
  if (h - kPluginRowHeight - handle >= 0) linkSplit_->setPaneSizes({h - kPluginRowHeight - handle, kPluginRowHeight});
  return 1;
}

void CMainFrame::resizeEvent(QResizeEvent* e) {
  ui::Frame::resizeEvent(e);
  if (isMinimized()) return;
  status_->layoutStatusPanes();
  RecalcPaneLayout();
}

bool CMainFrame::PreTranslateMessage(QObject* target, QEvent* event) {
  // The panes first, as a window's own PreTranslateMessage runs before its frame's.
  if (tree_ && tree_->PreTranslateMessage(target, event)) return true;
  if (area_ && area_->PreTranslateMessage(target, event)) return true;
  if (ui::Frame::PreTranslateMessage(target, event)) return true;
  CPaperdeskApp& app = CPaperdeskApp::current();
  const auto refresh = [&] {
    app.RefreshFolderAndDocument();
    app.lastRefreshTick() = app.TickCount();
  };
  switch (event->type()) {
    case QEvent::Wheel: refresh(); break;
    case QEvent::MouseButtonPress: {
      const auto b = static_cast<QMouseEvent*>(event)->button();
      if (b == Qt::LeftButton || b == Qt::RightButton) refresh();
      break;
    }
    case QEvent::MouseMove:
      // Modulo 2^32: a tick count that wrapped still counts its time.
      if (uint32_t(app.TickCount() - app.lastRefreshTick()) > 2000) refresh();
      break;
    default: break;
  }
  return false;
}

int CMainFrame::OnCopyData(const std::string& text) {
  CPaperdeskApp& app = CPaperdeskApp::current();
  app.ResetStartRequest();
  app.ParseStartRequest(text);
  app.ExecuteStartRequest(false, true);
  return 1;
}

void CMainFrame::TakeHandedCommandLine(const std::string& text) { carryOutHandedLines({keptLines_.keep(text)}); }

void CMainFrame::TakeLeftHandedLines() {
  std::vector<HandedLine> left = keptLines_.left();
  if (!left.empty()) carryOutHandedLines(std::move(left));
}

// A line an earlier run began and did not finish may be what ended it (a
// damaged file, no memory left): the user hears of it, and it is not
// carried out again, which would end every start the same way.
void CMainFrame::TellUnfinishedHandedLine(const HandedLine& line) {
  // A damaged file could hold megabytes: the box shows the line's start.
  constexpr size_t kShown = 500;
  std::string shown = line.text;
  if (shown.size() > kShown) {
    size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    shown = shown.substr(0, cut) + "...";
  }
  const std::string text = "A command handed over to Paperdesk may not have finished when Paperdesk last ended:\n\n" +
                           shown + "\n\nIt was not carried out again.";
  std::fprintf(stderr, "Paperdesk: %s\n", text.c_str());
  plat::ui::messageBox(this, text, CPaperdeskApp::current().settings().caption,
                       plat::ui::mb::Ok | plat::ui::mb::IconWarning);
}

void CMainFrame::carryOutHandedLines(std::vector<HandedLine> lines) {
  for (HandedLine& line : lines) handedLines_.push_back(std::move(line));
  QTimer::singleShot(0, this, [this] {
    // A line that arrives while another's box waits runs after it: the
    // start request is one record, which a nested run would overwrite.
    if (handing_) return;
    handing_ = true;
    while (!handedLines_.empty()) {
      HandedLine line = std::move(handedLines_.front());
      handedLines_.pop_front();
      if (line.unfinished) {
        TellUnfinishedHandedLine(line);
        HandedLines::done(line);
        continue;
      }
      // Carrying a line out changes the store: a test may end the process
      // at any of its steps.
      plat::crashCountFromHere();
      HandedLines::take(line);
      OnCopyData(line.text);
      HandedLines::done(line);
    }
    handing_ = false;
  });
}

}  // namespace paperdesk
