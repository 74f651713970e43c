/*
 * Builds the main window around the page view and routes its commands. They arrive by number in
 * CMainFrame::command, which handles dialogs, help and quitting itself and passes the rest to the
 * view. buildMenus files the actions in a map that buildToolBar and updateCommands read, so it has
 * to run before them. updateCommands derives the greying and the check marks from the viewer's
 * state, and runs after commands, drops and reported state changes. Closing the window goes
 * through shutDown, which stops paging and frees the picture.
 */
#include "frame.h"

#include <filesystem>

#include <QActionGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>
#include <QToolBar>

#include <plat/path.h>
#include <plat/ui/about_box.h>
#include <plat/ui/dialog.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>
#include <plat/ui/screen.h>
#include <plat/ui/theme_icons.h>

#include "commands.h"

namespace pageglass {

namespace {

// Pairs of a label and its pattern parted by bars, with a double bar at the end. Save As picks the
// written format by the name's extension, not by the pair chosen in the dialog.
constexpr char kFilter[] = "TIFFfile (*.tif)|*.tif|BITmap (*.bmp)|*.bmp|Test Image (*.img)|*.img||";

// Tooltips of the toolbar buttons by command (at most 63 characters).
const std::map<int, const char*> kToolTips = {
    {1, "Open"},
    {2, "Save As"},
    {3, "Print"},
    {5, "Copy"},
    {12, "ToneFit"},
    {20, "Next Pageﾞ"},
    {21, "Previous Page"},
    {24, "Automatic Page Up"},
    {25, "Automatic Page Back"},
    {26, "Stop Paging"},
    {30, "90/Right"},
    {31, "180"},
    {32, "90/Left"},
    {48, "Zoom In"},
    {49, "Zoom Out"},
    {101, "Help"},
};

// The 16 toolbar pictures by their standard icon names, in the order of
// the bitmap: open, save, print, copy, zoom in, zoom out, tone fit, 90/left,
// 180, 90/right, automatic back, previous, stop, next, automatic up, help.
QIcon buttonIcon(int image) {
  static constexpr const char* kNames[] = {
      "document-open",  "document-save",       "document-print",      "edit-copy",
      "zoom-in",        "zoom-out",            "image-grayscale",     "object-rotate-left",
      "object-flip-vertical", "object-rotate-right", "media-seek-backward", "go-previous",
      "media-playback-stop",  "go-next",       "media-seek-forward",  "help-contents",
  };
  return image >= 0 && image < int(std::size(kNames)) ? plat::ui::themeIcon(kNames[image]) : QIcon();
}

// Drawn in code rather than read from a file: a page with five text lines and a lens with its
// handle. The lens comes after the page so that it covers part of it.
QIcon programIcon() {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(4, 2, 18, 26);
  for (int y = 7; y < 25; y += 4) p.drawLine(7, y, 19, y);
  p.setBrush(QColor(200, 230, 255));
  p.drawEllipse(14, 12, 12, 12);
  p.setPen(QPen(Qt::black, 3));
  p.drawLine(24, 22, 30, 29);
  return QIcon(pm);
}

}  // namespace

namespace {

// The help window: the contents of the help file, its keyword search, and
// how to use help.  Enter in the Find box goes to the next place of the word.
constexpr int kHelpFind = 100;
constexpr int kHelpText = 101;

const plat::ui::DialogTemplate& helpTemplate() {
  using namespace plat::ui;
  // A little lower than it is wide, so that at a quarter larger font it is
  // still lower than a small screen.
  static const DialogTemplate t{{"PAGEGLASS Help", 300, 262, 0, ws::ThickFrame},
                                {
                                    {Ctl::EditText, kHelpFind, "", {4, 4, 292, 12}},
                                    {Ctl::Custom, kHelpText, "", {4, 20, 292, 238}, 0, makeControl<QTextBrowser>},
                                }};
  return t;
}

}  // namespace

// The help window, made by CMainFrame::showHelp at the first request and kept for later ones. load
// must succeed before showContents, which would otherwise show an empty text.
class HelpWindow : public plat::ui::Dialog {
 public:
  explicit HelpWindow(QWidget* parent) : Dialog(helpTemplate(), parent) {
    setObjectName("PageGlassHelp");
    find_ = GetDlgItem<QLineEdit>(kHelpFind);
    find_->setObjectName("find");
    find_->setPlaceholderText("Find");
    browser_ = GetDlgItem<QTextBrowser>(kHelpText);
  }
  bool load(const std::string& file) {
    QFile f(QString::fromStdString(file));
    if (!f.open(QIODevice::ReadOnly)) return false;
    contents_ = QString::fromUtf8(f.readAll());
    return true;
  }
  // The text is set anew each time because showHelpOnHelp may have replaced it; this also goes
  // back to the top. raise brings forward a window that is already open behind others.
  void showContents() {
    browser_->setHtml(contents_);
    show();
    raise();
  }
  void showSearch() {
    showContents();
    find_->clear();
    find_->setFocus();
  }
  void showHelpOnHelp() {
    browser_->setHtml(
        "<h2>How to Use Help</h2><p>The help window shows the contents of the help file. Type a word in "
        "the Find box and press Enter to go to its next place in the text; press Enter again for the "
        "place after it. Links lead to the topics they name. Close the window when you are done.</p>");
    show();
    raise();
  }
  QTextBrowser* browser() const { return browser_; }

 protected:
  // The base OnOK is not called, so Enter searches instead of ending the dialog. The search goes
  // on from the text cursor and does not start over at the end, so past the last match the text
  // stays where it is.
  void OnOK() override { browser_->find(find_->text()); }
  // Laid out in the units of its font, the window grows with it: on a
  // screen too small for it, it takes the screen's free area (its frame
  // allowed for) and the text scrolls.
  void showEvent(QShowEvent* e) override {
    Dialog::showEvent(e);
    const QSize free = plat::ui::screenRoom(*this);
    if (free.isEmpty()) return;
    // boundedTo shrinks only the side that is too long: 800 by 700 in a free area of 1024 by 600
    // becomes 800 by 600.
    if (width() > free.width() || height() > free.height()) resize(size().boundedTo(free));
  }
  // The text takes what the window gains.
  void resizeEvent(QResizeEvent* e) override {
    Dialog::resizeEvent(e);
    // The Find box's left edge serves as the margin at the right, between the two items and below.
    // With the box at (8, 8), 24 high, in a window of 600 by 500, its width becomes 584 and its
    // bottom() is 31; the text starts at 39 with a height of 500 - 31 - 16 = 453, which leaves 8
    // below.
    const QRect f = find_->geometry();
    find_->setGeometry(f.x(), f.y(), width() - 2 * f.x(), f.height());
    placeItem(browser_, QRect(f.x(), f.bottom() + f.x(), width() - 2 * f.x(), height() - f.bottom() - 2 * f.x()));
  }

 private:
  QLineEdit* find_;
  QTextBrowser* browser_;
  QString contents_;
};

// The order matters: the view comes before the first updateCommands, which reads its state; the
// menus come before the toolbar, which takes its actions from them; and the file of the command
// line comes last, when the hooks can already set the caption and refresh the commands.
CMainFrame::CMainFrame(const CodecEntries& codec, ToneFitFn toneFit, const std::string& commandLine) {
  setObjectName("PAGEGLASS");
  setWindowTitle("PAGEGLASS");
  setWindowIcon(programIcon());
  setAcceptDrops(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(192, 192, 192));
  setPalette(pal);
  // The viewer greys and checks its commands itself (updateCommands).
  commands().setAutoDisable(false);
  commands().onCommandRange(1, 0xFFFF, [this](int id) { command(id); });
  view_ = new CPageView(codec, toneFit, this);
  setCentralWidget(view_);
  view_->setFocus();
  buildMenus();
  buildToolBar();
  view_->viewer().hooks().setCaption = [this](const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
  };
  view_->viewer().hooks().stateChanged = [this] { updateCommands(); };
  helpFile_ = helpPath(plat::path::programFolder());
  // F1 opens the help's contents, as Help > Contents does.
  setAccelerators({{plat::ui::accel::VirtKey, plat::ui::vk::F1, cmd::HelpContents}});
  updateCommands();
  if (QScreen* screen = this->screen()) {
    resize(screen->availableGeometry().size() * 3 / 4);
  } else {
    resize(plat::ui::kSmallestScreen.width, plat::ui::kSmallestScreen.height);
  }
  if (!commandLine.empty()) {
    std::string path = plat::path::isWindowsPath(commandLine) ? plat::path::fromWindows(commandLine) : commandLine;
    view_->viewer().setFile(path);
    view_->viewer().state().commandLine = commandLine;
    // Sent to the view, not to this window's own command(), which would put up the Open dialog
    // instead of opening the file just set.
    view_->command(cmd::Open);
    updateCommands();
  }
}

CMainFrame::~CMainFrame() = default;

// Makes a menu entry and files its action under the command number. A number used a second time
// would replace the first action in the map, which would then no longer be greyed or checked.
QAction* CMainFrame::addCommand(QMenu* menu, int id, const char* text, bool checkable) {
  QAction* a = menu->addAction(QString::fromUtf8(text));
  a->setCheckable(checkable);
  a->setData(id);
  auto tip = kToolTips.find(id);
  if (tip != kToolTips.end()) a->setToolTip(QString::fromUtf8(tip->second));
  actions_[id] = a;
  return a;
}

void CMainFrame::buildMenus() {
  QMenuBar* bar = menuBar();
  QMenu* file = bar->addMenu("&File");
  addCommand(file, 1, "&Open");
  addCommand(file, 2, "&Save As");
  file->addSeparator();
  addCommand(file, 3, "&Print");
  file->addSeparator();
  addCommand(file, 4, "&Quit");
  QMenu* edit = bar->addMenu("&Edit");
  addCommand(edit, 5, "&Copy");
  QMenu* display = bar->addMenu("&Display");
  addCommand(display, 12, "&ToneFit", true);
  display->addSeparator();
  addCommand(display, 10, "&Light Grey", true);
  addCommand(display, 11, "&Dark Grey", true);
  QMenu* page = bar->addMenu("&Page");
  addCommand(page, 20, "&Next Page");
  addCommand(page, 21, "&Previous Page");
  addCommand(page, 22, "&First Page");
  addCommand(page, 23, "&Last Page");
  page->addSeparator();
  addCommand(page, 24, "&Automatic Page Up");
  addCommand(page, 25, "Automatic Page &Back");
  addCommand(page, 26, "&Stop Paging");
  QMenu* speed = page->addMenu("Paging Spee&d");
  addCommand(speed, 27, "Slow(&L)", true);
  addCommand(speed, 28, "Normal(&M)", true);
  addCommand(speed, 29, "Speed(&A)", true);
  QMenu* rotate = bar->addMenu("&Rotate");
  addCommand(rotate, 30, "90/&Right");
  addCommand(rotate, 31, "&180");
  addCommand(rotate, 32, "90/&Left");
  QMenu* zoom = bar->addMenu("&Zoom");
  addCommand(zoom, 48, "Zoom &In");
  addCommand(zoom, 49, "Zoom &Out");
  zoom->addSeparator();
  const char* zooms[] = {"1/&1", "1/&2", "1/&3", "1/&4", "1/&6", "1/&8", "1/16", "1/32"};
  // Numbers and scales do not run in step: 43 is 1/4, 44 is 1/6 and 47 is 1/32, so the array's
  // order is what ties a label to its command.
  for (int i = 0; i < 8; ++i) addCommand(zoom, 40 + i, zooms[i], true);

  // The coding settings of the writers and the codec test bench.
  QMenu* test = bar->addMenu("&Test");
  static const char* const kModes[11] = {"JBIG (LSB)",
                                         "JBIG (MSB)",
                                         "MH (LSB)",
                                         "MH (MSB)",
                                         "MR (LSB)",
                                         "MR (MSB)",
                                         "MMR (LSB)",
                                         "MMR (MSB)",
                                         "MH without EOL (LSB)",
                                         "MH without EOL (MSB)",
                                         "RLE"};
  QMenu* coding = test->addMenu("&Coding");
  for (int m = 0; m <= 10; ++m) addCommand(coding, 70 + m, kModes[m], true);
  QMenu* eol = test->addMenu("&EOL Alignment");
  addCommand(eol, 60, "O&ff", true);
  addCommand(eol, 61, "&On", true);
  QMenu* timing = test->addMenu("&Timing");
  const char* repeats[] = {"Off", "25 Times", "50 Times", "100 Times", "250 Times", "1000 Times"};
  // Six entries take 81 to 86. Number 87 gets no menu entry, and updateCommands sets the marks up
  // to 86 to match.
  for (int i = 0; i < 6; ++i) addCommand(timing, 81 + i, repeats[i], true);
  test->addSeparator();
  QMenu* bench = test->addMenu("Codec Test &Bench");
  for (int m = 0; m <= 10; ++m) addCommand(bench, 90 + m, kModes[m]);
  test->addSeparator();
  addCommand(test, cmd::SaveGreyBmp, "&Save Grey View As BMP...");

  QMenu* help = bar->addMenu("&Help");
  addCommand(help, 101, "&Menu");
  addCommand(help, 102, "&Find");
  addCommand(help, 103, "&How to Use");
  help->addSeparator();
  addCommand(help, 104, "&Page Information");
  addCommand(help, 105, "&Version Information");
  connect(bar, &QMenuBar::hovered, this, [this] { updateCommands(); });
}

void CMainFrame::buildToolBar() {
  toolBar_ = addToolBar("Toolbar");
  toolBar_->setObjectName("10002");
  toolBar_->setMovable(false);
  toolBar_->setIconSize(QSize(16, 17));
  // Buttons left to right: bitmap image and command; 0 is a separator.
  const std::pair<int, int> buttons[] = {{0, 1},   {1, 2},   {2, 3},   {-1, 0},  {3, 5},  {-1, 0},  {4, 48},
                                         {5, 49},  {6, 12},  {7, 32},  {8, 31},  {9, 30}, {-1, 0},  {10, 25},
                                         {11, 21}, {12, 26}, {13, 20}, {14, 24}, {-1, 0}, {15, 101}};
  for (auto [image, id] : buttons) {
    if (image < 0) {
      toolBar_->addSeparator();
      continue;
    }
    // The button shares the menu's action, so greying one greys the other. at() throws for a
    // command that has no menu entry.
    QAction* a = actions_.at(id);
    a->setIcon(buttonIcon(image));
    toolBar_->addAction(a);
  }
}

QWidget* CMainFrame::helpWindow() const { return help_; }

QAction* CMainFrame::action(int command) const {
  auto it = actions_.find(command);
  return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::updateCommands() {
  const Viewer& v = view_->viewer();
  const ViewerState& s = v.state();
  const bool page = v.hasPage(), pages = page && s.pageCount > 1;
  for (auto& [id, a] : actions_) {
    bool enabled = true;
    if ((id >= 20 && id <= 29)) {
      // Paging needs more than one page; on a single page these commands stay grey.
      enabled = pages;
    } else if (id == 2 || id == 3 || id == 5 || (id >= 10 && id <= 12) || (id >= 30 && id <= 32) ||
               (id >= 40 && id <= 49) || id == 60 || id == 61 || (id >= 70 && id <= 87) || id == 104 ||
               id == cmd::SaveGreyBmp) {
      // These commands need a page to work on. Numbers named in neither test, such as Open, Quit,
      // the bench and the help contents, stay enabled.
      enabled = page;
    }
    a->setEnabled(enabled);
  }
  // Ticks `on` and clears the rest of the range: check(40, 47, 44) leaves 1/6 as the one ticked
  // scale, and a value outside the range clears them all. It also puts right the mark that Qt
  // toggles itself when a checkable entry is clicked.
  auto check = [&](int first, int last, int on) {
    for (int id = first; id <= last; ++id) {
      if (QAction* a = action(id)) a->setChecked(id == on);
    }
  };
  check(10, 12, displayModeCommand(s.displayMode));
  check(27, 29, speedCommand(s.pagingInterval));
  check(40, 47, s.zoomCommand);
  check(60, 61, eolCommand(s.eolAligned));
  check(70, 80, codecModeCommand(s.codecMode));
  check(81, 86, timingCommand(s.timingRepeats));
}

void CMainFrame::command(int id) {
  switch (id) {
    case cmd::Open: openDialog(); break;
    case cmd::SaveAs: saveDialog(0); break;
    case cmd::SaveGreyBmp: saveDialog(4); break;
    case cmd::Quit: close(); break;
    case cmd::HelpContents:
    case cmd::HelpFind:
    case cmd::HelpOnHelp: showHelp(id); break;
    case cmd::VersionInformation: about(); break;
    default: view_->command(id); break;
  }
  updateCommands();
}

void CMainFrame::openDialog() {
  plat::ui::FileDialog d;
  d.caption = "Open";
  d.filter = kFilter;
  d.defaultExtension = "tif";
  d.rawNames = true;  // the path is opened as it is
  std::optional<std::string> path = plat::ui::openFileName(this, d);
  if (!path) return;
  // The kind is the dialog's: by the chosen name's extension, TIFF where it names none.
  FileKind kind = ClassifyExtension(extensionOf(*path));
  view_->openFile(*path, kind == FileKind::Unknown ? FileKind::Tiff : kind);
}

// `kind` 0 lets the extension decide and 4 asks for the grey BMP. After the dialog, 0 has become 1
// for TIFF, 2 for a 1-bit BMP or 3 for a test image: scan.bmp gives 2, and a name whose extension
// is not recognised gives 1.
void CMainFrame::saveDialog(int kind) {
  plat::ui::FileDialog d;
  d.caption = "Save As";
  // The dialog starts beside the file shown: a document opened from the
  // command line or by a drop has not been through the Open dialog.
  std::error_code ec;
  // Made absolute because a name from the command line may be relative and carry no folder of its
  // own. With no file shown the dialog's folder is left unset.
  if (const std::string& shown = view_->viewer().state().filePath; !shown.empty())
    d.folder = plat::path::folderOf(std::filesystem::absolute(shown, ec).string());
  d.filter = kind == 4 ? "BITmap (*.bmp)|*.bmp||" : kFilter;
  d.defaultExtension = kind == 4 ? "bmp" : "tif";
  std::optional<std::string> path = plat::ui::saveFileName(this, d);
  if (!path) return;
  if (kind == 0) {
    FileKind chosen = ClassifyExtension(extensionOf(*path));
    kind = chosen == FileKind::Bmp ? 2 : chosen == FileKind::TestImage ? 3 : 1;
  }
  view_->saveFile(kind, *path);
}

void CMainFrame::showHelp(int command) {
  if (!help_) {
    help_ = new HelpWindow(this);
    if (!help_->load(helpFile_)) {
      // Dropped again so that the next request makes a new window and tries the file once more,
      // and helpWindow() answers null meanwhile.
      delete help_;
      help_ = nullptr;
      plat::ui::messageBox(this, "Cannot open the help file " + helpFile_ + ".", "PAGEGLASS Help",
                           plat::ui::mb::Ok | plat::ui::mb::IconWarning);
      return;
    }
  }
  view_->viewer().state().helpUsed = true;
  if (command == cmd::HelpContents) help_->showContents();
  if (command == cmd::HelpFind) help_->showSearch();
  if (command == cmd::HelpOnHelp) help_->showHelpOnHelp();
}

void CMainFrame::about() {
  plat::ui::AboutBox box({"PAGEGLASS", "Version 3.02"}, windowIcon(), this);
  box.setCaption("About PAGEGLASS");
  box.setObjectName("AboutBox");
  box.DoModal();
}

void CMainFrame::shutDown() {
  if (shutDown_) return;
  shutDown_ = true;
  // Paging stops before the picture is freed, so that no timed page step falls due while it goes.
  view_->viewer().stopPaging();
  view_->viewer().freePicture();
  if (help_ && view_->viewer().state().helpUsed) help_->close();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  shutDown();
  Frame::closeEvent(event);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  // Qt sends the drop event only to a window that has accepted the drag, so a drag without URLs is
  // turned away here.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // The first URL decides: further files dropped with it are ignored, and one that is not a local
  // file is refused.
  if (urls.isEmpty() || !urls.front().isLocalFile()) return;
  view_->openFile(urls.front().toLocalFile().toStdString(), FileKind::Unknown);
  // A drop does not pass through command(), so the command states are refreshed here.
  updateCommands();
  event->acceptProposedAction();
}

}  // namespace pageglass
