// The Find sheet: its making and layout, the buttons, the search's start
// and end, and closing.  The request protocol is in find_requests.cpp, the
// result list in find_results.cpp.
#include "doc_find_dlg.h"

#include <paperdesk/app.h>
#include <paperdesk/folder_tree.h>
#include <plat/ui/beep.h>
#include <plat/ui/cursors.h>
#include <plat/ui/message_box.h>
#include <plat/ui/metrics.h>
#include <plat/ui/page_activation.h>
#include <plat/ui/window_handle.h>

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <system_error>

#include "find_pages.h"
#include "find_result_list.h"
#include "find_sheet_texts.h"
#include "record_files.h"
#include "pictures.h"

namespace paperdesk {

namespace m = plat::ui::metrics;
namespace mb = plat::ui::mb;

namespace {

// The order here is shared by buttons_, the labels in OnCreate and FindSheetLayout::buttons: index
// i means the same button in all four, so a change of order has to be made in each of them.
constexpr int kButtonIds[6] = {CDocFindDlg::IdFind,          CDocFindDlg::IdAbort,    CDocFindDlg::IdExit,
                               CDocFindDlg::IdNewConditions, CDocFindDlg::IdIconView, CDocFindDlg::IdOpen};

}  // namespace

// Accelerator table 170 over the sheet's window, before its controls see a key.
class CDocFindDlg::Accelerators : public QObject {
 public:
  // Installed on the application, not on the sheet, because a filter on the sheet alone would not
  // see keys sent to its child controls.
  explicit Accelerators(CDocFindDlg& sheet) : QObject(&sheet), sheet_(sheet) { qApp->installEventFilter(this); }
  ~Accelerators() override { qApp->removeEventFilter(this); }
  // Returning true swallows the key, so the focused control gets none that became a command. Keys
  // for another top-level window, such as a message box over the sheet, pass through untouched.
  bool eventFilter(QObject* target, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || !target->isWidgetType()) return false;
    if (static_cast<QWidget*>(target)->window() != &sheet_) return false;
    const int command = plat::ui::translateAccelerator(sheet_.accelerators_, *static_cast<QKeyEvent*>(e));
    if (command == 0) return false;
    sheet_.OnCommand(command, plat::ui::bn::Clicked);
    return true;
  }

 private:
  CDocFindDlg& sheet_;
};

// Works from the tab control outwards. Take a cell of 8x16, tabs at (7,7), a largest page of
// 300x150, a frame of 4x30 and a widest text of 80: the tab control becomes 304x180, the buttons
// are 104 wide at x = 327, the client is 446 wide, and the list starts at y = 195 with a width of
// 430.
FindSheetLayout findSheetLayout(CharCell c, QRect tabs, QSize frame, const QSize (&pages)[3], int widest) {
  const int cw = c.width, ch = c.height;
  FindSheetLayout l;
  int pageW = 0, pageH = 0;
  for (const QSize& p : pages) {
    pageW = std::max(pageW, p.width());
    pageH = std::max(pageH, p.height());
  }
  const int t = tabs.top();
  const int tabW = std::max(tabs.width(), pageW + frame.width());
  // Ten cells is where the last button ends, measured from t, so the tab control reaches at least
  // as far down as the button column even with small pages.
  const int tabH = std::max({tabs.height(), pageH + frame.height(), t + 10 * ch});
  l.tabs = QRect(tabs.left(), t, tabW, tabH);
  const int buttonWidth = widest + 3 * cw;
  // The tab control keeps the margins it had around it on every side.
  const int width = tabW + 2 * tabs.left() + 3 * cw + buttonWidth;
  int height = std::max(tabH + 2 * t, m::systemMetric(m::SM_CYMINTRACK) + 18 * ch - captionedFrame().height());
  const int left = tabs.left() + tabW + 2 * cw;
  // Each button is one cell high with half a cell between them, except for a full cell before the
  // fifth, which sets the two buttons for results apart from the four above.
  const int tops[6] = {t + ch, t + 2 * ch + ch / 2, t + 4 * ch, t + 5 * ch + ch / 2, t + 7 * ch + ch / 2, t + 9 * ch};
  for (int i = 0; i < 6; ++i) l.buttons[i] = QRect(left, tops[i], buttonWidth, ch);
  const int listTop = std::max(tops[5] + ch, t + tabH) + ch / 2;
  l.list = QRect(cw, listTop, width - 2 * cw, 6 * ch);
  // The status line takes a cell at least below the list.
  height = std::max(height, listTop + 6 * ch + 2 + ch + 2);
  l.status = QRect(2 * cw, listTop + 6 * ch + 2, width - 4 * cw, height - 2 - (listTop + 6 * ch + 2));
  l.client = QSize(width, height);
  const int w = l.list.width() - 4;  // inside the list's frame
  l.columns[0] = l.columns[1] = w / 3;
  // The last column takes what the division by three leaves over: a width of 428 gives 142, 142
  // and 144, so the columns fill the list exactly.
  l.columns[2] = w - 2 * (w / 3);
  return l;
}

// The property sheet gets no Qt parent; the frame is only remembered in parent_, a QPointer that
// turns null if the frame goes first. The sheet's lifetime thus rests with whoever holds the
// object.
CDocFindDlg::CDocFindDlg(const std::string& caption, QWidget* parent)
    : PropertySheet(QString::fromStdString(caption), nullptr, plat::ui::SheetButtons::None),
      DialogForm(this),
      parent_(parent),
      cursor_(plat::ui::idc::Arrow),
      caption_(caption),
      texts_(std::make_unique<Texts>()) {
  fillTexts(*texts_, Texts::kTable, tree::app().GetConfigFilePath());
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setModal(false);
}

CDocFindDlg::~CDocFindDlg() {
  // A sheet deleted during a search (the program ending): the thread is
  // asked to stop and answered until it has ended.
  info_.abortRequested.store(1);
  while (info_.running.load() != 0) plat::message::waitMessage(100);
  // running may drop to zero shortly before the thread function returns, and destroying a
  // std::thread that is still joinable ends the program, so the join is needed after the wait.
  joinThread();
  if (hwnd_) plat::ui::detachWindowHandle(this);
  // The pages go while the sheet they belong to is whole.
  QObject::disconnect(tabControl(), nullptr, this, nullptr);
  releasePages();
}

uint32_t CDocFindDlg::majorVer() const { return tree::app().settings().majorVer; }

// Does nothing when no thread was started or it was joined before, so each path that ends a search
// or the sheet can call it without checking. It blocks the user-interface thread; callers first
// make sure that running is zero.
void CDocFindDlg::joinThread() {
  if (thread_.joinable()) thread_.join();
}

// Needs the pages to be added already. False means that a control or the window handle could not
// be made, and CreateSheet then releases the pages.
bool CDocFindDlg::OnCreate() {
  accelerators_ = {{plat::ui::accel::VirtKey, plat::ui::vk::Escape, CmdEscape},
                   {plat::ui::accel::VirtKey, plat::ui::vk::Return, CmdEnter}};
  acceleratorFilter_ = new Accelerators(*this);
  setWindowIcon(programIcon());
  const QFont font = qtFont(guiFont());
  setFont(font);
  const std::string* labels[6] = {&texts_->find,          &texts_->abort,    &texts_->exit,
                                  &texts_->newConditions, &texts_->iconView, &texts_->open};
  for (int i = 0; i < 6; ++i) {
    const plat::ui::Ctl kind = i == 0 ? plat::ui::Ctl::DefPushButton : plat::ui::Ctl::PushButton;
    const uint32_t style = plat::ui::ws::TabStop | (i == 0 ? plat::ui::ws::Group : 0);
    buttons_[i] = addItem<QPushButton>({kind, kButtonIds[i], labels[i]->c_str(), {}, style});
    if (!buttons_[i]) return false;
    // With auto-default on, Qt would let Enter press whichever button has the focus; here Enter
    // has to reach the accelerator and mean Find.
    buttons_[i]->setAutoDefault(false);
  }
  status_ = addItem<QLabel>({plat::ui::Ctl::LText, IdStatus, "", {}, plat::ui::ss::NoPrefix | plat::ui::ss::NoWrap});
  list_ = addItem({plat::ui::Ctl::Custom, IdResultList}, new CFindResultList);
  if (!status_ || !list_) return false;
  status_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  list_->setHeaderLabels({QString::fromStdString(texts_->nameColumn), QString::fromStdString(texts_->folderColumn),
                          QString::fromStdString(texts_->dateColumn)});
  list_->setIconSize(QSize(16, 16));
  list_->setRowPainter([this](QPainter& p, const QRect& r, int row, bool selected) { drawRow(p, r, row, selected); });
  QObject::connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { onSelectionChanged(); });
  QObject::connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) { onColumnClick(column); });
  QObject::connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OnOpen(); });
  QObject::connect(tabControl(), &QTabWidget::currentChanged, this, [this] { setSheetCursor(cursor_); });
  // The handle is the address to which the search thread's messages go (OnFind copies it into
  // info_.sheetWindow), so a sheet without one counts as not made.
  hwnd_ = plat::ui::attachWindowHandle(this, "CDocFindDlg", [this](plat::message::HWND, uint32_t message,
                                                                   uint64_t wParam, int64_t) {
    return OnMessage(message, wParam);
  });
  return hwnd_ != 0;
}

// Returns 1 once the sheet is shown. A sheet that has been through OnDestroy is refused, so a new
// search window needs a new object.
int CDocFindDlg::CreateSheet() {
  if (!parent_ || made_ || destroyed_) return 0;
  const TextMeasure gui(guiFont());
  cell_ = gui.cell();
  // The sheet owns its pages through this callback: releasePages leads to the delete, which is why
  // name_, date_ and text_ are cleared after it and never deleted directly.
  const auto release = [](plat::ui::PageNotice notice, plat::ui::PropertyPage* page) {
    if (notice == plat::ui::PageNotice::Release) delete page;
    return 1;
  };
  name_ = new CNameFindPg(*this);
  date_ = new CDateFindPg(*this);
  text_ = new CTextFindPg(*this);
  CFindPage* pages[3] = {name_, date_, text_};
  for (CFindPage* p : pages) {
    p->SetCharCell(cell_);
    addPage(plat::ui::createPropertySheetPage(p, release));
  }
  if (!OnCreate()) {
    releasePages();
    name_ = nullptr;
    date_ = nullptr;
    text_ = nullptr;
    return 0;
  }
  tabControl()->setFont(font());
  plat::ui::setControlId(tabControl()->tabBar(), IdTabs);
  QSize sizes[3];
  for (int i = 0; i < 3; ++i) {
    pages[i]->CalcPageSize(sizes[i], gui);
    pages[i]->setMinimumSize(sizes[i]);
  }
  QSize largest;
  for (const QSize& s : sizes) largest = largest.expandedTo(s);
  // The minimum sizes set just above are part of the tab control's size hint, so taking the
  // largest page away leaves the tab bar and borders. Measured before the loop, the difference
  // would be wrong.
  const QSize frame = tabControl()->minimumSizeHint() - largest;
  int widest = 0;
  for (QPushButton* b : buttons_) widest = std::max(widest, gui.width(b->text().toStdString()));
  const int margin = 7;
  layout_ = findSheetLayout(cell_, QRect(margin, margin, 0, 0), frame.expandedTo(QSize(0, 0)), sizes, widest);
  placeControls();
  // Below major version 2 Find starts disabled and waits for a call of EnableFindButton; from
  // version 2 on, the conditions are checked only when Find is pressed.
  EnableDlgItem(IdFind, majorVer() >= 2);
  for (int id : {IdAbort, IdIconView, IdOpen}) EnableDlgItem(id, false);
  plat::ui::trackPageActivation(*this);
  if (QWidget* owner = parent_->window()) {
    // Centred on the frame's window. This has to follow placeControls, which fixes the size that
    // width() and height() report.
    move(owner->geometry().center() - QPoint(width() / 2, height() / 2));
  }
  // Set before show() and setCurrentPage(), because EnableFindButton ignores calls while made_ is
  // false, and a page may make one as it comes up.
  made_ = true;
  show();
  setCurrentPage(0);
  setSheetCursor(cursor_);
  return 1;
}

void CDocFindDlg::placeControls() {
  const FindSheetLayout& l = layout_;
  tabControl()->setGeometry(l.tabs);
  for (int i = 0; i < 6; ++i) placeItem(buttons_[i], l.buttons[i]);
  placeItem(list_, l.list);
  placeItem(status_, l.status);
  for (int c = 0; c < 3; ++c) list_->setColumnWidth(c, l.columns[c]);
  setFixedSize(l.client);
}

// The result tells whether the call was taken, not whether Find is now enabled: during a search, a
// request to enable still returns 1 and leaves the button disabled.
int CDocFindDlg::EnableFindButton(bool enable) {
  if (!made_ || !buttons_[0]) return 0;
  buttons_[0]->setEnabled(enable && !searching());
  return 1;
}

bool CDocFindDlg::OnCommand(int id, int code) {
  if (code != plat::ui::bn::Clicked) return DialogForm::OnCommand(id, code);
  switch (id) {
    case CmdEscape:
    case IdExit: OnExit(); return true;
    case CmdEnter:
      // The accelerator works whatever the button's state, so Enter has to look at it here; a
      // disabled Find gives a beep instead of a search.
      if (IsDlgItemEnabled(IdFind)) OnFind();
      else plat::ui::messageBeep();
      return true;
    case IdFind: OnFind(); return true;
    case IdAbort: OnAbort(); return true;
    case IdNewConditions: OnNewConditions(); return true;
    case IdIconView: OnIconView(); return true;
    case IdOpen: OnOpen(); return true;
    default: return DialogForm::OnCommand(id, code);
  }
}

// The event is refused because OnExit decides when the window goes: at once by hiding it, or later
// when a running search has ended.
void CDocFindDlg::closeEvent(QCloseEvent* e) {
  e->ignore();
  OnExit();
}

// Without this override QDialog would just hide the sheet, and neither the teardown nor the
// message to the parent would follow.
void CDocFindDlg::reject() { OnExit(); }

int CDocFindDlg::messageBox(const std::string& text, unsigned style) {
  return plat::ui::messageBox(this, text, caption_, style);
}

void CDocFindDlg::setStatus(const std::string& text) {
  if (status_) status_->setText(QString::fromStdString(text));
}

void CDocFindDlg::setSheetCursor(int idc) {
  cursor_ = idc;
  const QCursor shape = plat::ui::systemCursor(idc);
  setCursor(shape);
  // A child with a cursor of its own does not take over its parent's, so each one is set. cursor_
  // keeps the choice for the next change of page.
  for (QWidget* w : findChildren<QWidget*>()) w->setCursor(shape);
}

// Below major version 2 only the page on top supplies the condition, and the Name page still
// supplies the start folder for a date or text search. From version 2 on, all three pages are
// asked and their conditions combined. False makes OnFind show the condition error and start
// nothing.
bool CDocFindDlg::collectConditions() {
  FindThreadInfo& in = info_;
  if (majorVer() < 2) {
    switch (currentPage()) {
      case 0:
        in.kinds = kFindByName;
        return name_->GetNameCondition(in.name, in.startFolder, in.includeSubFolders) != 0;
      case 1:
        in.kinds = kFindByDate;
        return date_->GetDateCondition(in.fromDate, in.toDate) &&
               name_->GetPlaceCondition(in.startFolder, in.includeSubFolders);
      case 2:
        in.kinds = kFindByText;
        return text_->GetTextCondition(in.sequence, in.inTextAnnotations, in.inTagAnnotations) &&
               name_->GetPlaceCondition(in.startFolder, in.includeSubFolders);
      default: return false;
    }
  }
  // The second condition found sets severalConditions. With a name and a text, the first call
  // finds kinds at 0 and only adds its bit; the second finds it non-zero and sets the flag too.
  // This relies on kinds being zero on entry, hence the reset in OnFind.
  const auto add = [&in](uint32_t kind) {
    if (in.kinds != 0) in.severalConditions = 1;
    in.kinds |= kind;
  };
  if (name_->GetNameCondition(in.name, in.startFolder, in.includeSubFolders)) add(kFindByName);
  if (date_->GetDateCondition(in.fromDate, in.toDate)) add(kFindByDate);
  if (text_->GetTextCondition(in.sequence, in.inTextAnnotations, in.inTagAnnotations)) add(kFindByText);
  if (in.kinds == 0) return false;
  uint8_t kind = 0;
  int readOnly = 0, usable = 1;
  // A folder whose kind cannot be read does not stop the search; only one reported as unusable
  // does.
  if (!tree::app().GetFolderKind(in.startFolder, &kind, &readOnly, &usable)) usable = 1;
  return usable != 0;
}

void CDocFindDlg::OnFind() {
  // A search runs: Find, Enter and New conditions wait for its end.
  if (!made_ || searching()) return;
  // The previous thread must be joined before startSearchThread assigns a new one, since assigning
  // over a joinable std::thread ends the program.
  joinThread();
  clearResults();
  info_.reset();
  sortColumn_ = 0;
  sortAscending_ = 1;
  // The old results are cleared by now, so a failed check leaves an empty list as well as the
  // error box.
  if (!collectConditions()) {
    messageBox(texts_->conditionError, mb::Ok | mb::IconWarning);
    return;
  }
  info_.resultCode = 0;
  EnableDlgItem(IdFind, false);
  EnableDlgItem(IdNewConditions, false);
  EnableDlgItem(IdAbort, true);
  setStatus(texts_->searching);
  info_.sheetWindow = hwnd_;
  // The eleven message numbers run on from UM_FIND_FINISHED: messages[0] is the end of the search
  // and messages[10] is UM_FIND_FINISHED + 10. The enumeration has to stay gapless.
  for (uint32_t i = 0; i < 11; ++i) info_.messages[i] = UM_FIND_FINISHED + i;
  info_.cursorMessage = UM_FIND_SET_CURSOR;
  // Set after the block is filled and before the thread exists. Set after the start, it could
  // overwrite the zero of a search that had already ended, and the sheet would count as searching
  // for good.
  info_.running.store(1, std::memory_order_release);
  if (startSearchThread()) return;
  // No thread: back to the state before Find, and the user is told.
  info_.running.store(0);
  info_.resultCode = -2;
  EnableDlgItem(IdAbort, false);
  EnableDlgItem(IdFind, true);
  EnableDlgItem(IdNewConditions, true);
  setStatus("");
  messageBox(texts_->threadError, mb::Ok | mb::IconError);
}

bool CDocFindDlg::startSearchThread() {
  try {
    // The thread works on info_ inside this object, so the object must not go before the thread
    // has ended; the destructor waits for that.
    thread_ = std::thread([this] { FindThreadProc(&info_); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

// Only asks. The search counts as running until the thread notices the flag, and OnFindFinished
// then sets the buttons again.
void CDocFindDlg::OnAbort() {
  if (!searching()) return;
  info_.abortRequested.store(1, std::memory_order_release);
  EnableDlgItem(IdAbort, false);
}

void CDocFindDlg::OnExit() {
  if (!made_) return;
  if (searching()) {
    // OnFindFinished sees this flag and calls OnExit once more, which then takes the closing
    // branch below. Esc can still come here a second time and only sets the same values again.
    closeRequested_ = 1;
    info_.abortRequested.store(1, std::memory_order_release);
    EnableDlgItem(IdAbort, false);
    EnableDlgItem(IdExit, false);
    return;
  }
  // The window goes once the event that closed it is done with its controls.
  made_ = false;
  hide();
  // The call is bound to this object, so Qt drops it if the sheet is deleted before the event loop
  // gets to it.
  QMetaObject::invokeMethod(this, [this] { OnDestroy(); }, Qt::QueuedConnection);
}

// Takes the window's contents apart while the object itself lives on until its owner deletes it.
// The pointers are therefore cleared, and hwnd_ is zeroed so that the destructor does not detach a
// second time.
void CDocFindDlg::OnDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  joinThread();
  // The key filter goes first, so that no key can start a command on a half-dismantled sheet.
  delete acceleratorFilter_;
  acceleratorFilter_ = nullptr;
  for (QPushButton*& b : buttons_) {
    delete b;
    b = nullptr;
  }
  delete status_;
  status_ = nullptr;
  delete list_;
  list_ = nullptr;
  releasePages();
  name_ = nullptr;
  date_ = nullptr;
  text_ = nullptr;
  info_.freeResults();
  resultSelected_ = 0;
  if (hwnd_) plat::ui::detachWindowHandle(this);
  hwnd_ = 0;
  // Posted, not called directly: the parent deletes the sheet on this message, which must not
  // happen while this function is still running on it.
  if (parent_) plat::message::postMessage(plat::ui::handleOf(parent_), UM_FINDDLG_DESTROYED, 0, 0);
}

// Ends a search on the user-interface thread. Nothing happens while running is still set, so the
// results are read only after the thread has let go of them and been joined.
void CDocFindDlg::OnFindFinished() {
  if (searching()) return;
  joinThread();
  if (closeRequested_) {
    OnExit();
    return;
  }
  {
    // The wait cursor lasts to the end of this block, so it is gone before Find is enabled again.
    const plat::ui::CursorOverride wait(plat::ui::systemCursor(plat::ui::idc::Wait));
    EnableDlgItem(IdAbort, false);
    setStatus(" " + std::to_string(info_.numberOfResults) + " " + texts_->result);
    fillResults();
  }
  EnableDlgItem(IdFind, true);
  EnableDlgItem(IdNewConditions, true);
  buttons_[0]->setFocus();
}

void CDocFindDlg::OnNewConditions() {
  if (!made_ || searching()) return;
  // Any answer but OK leaves conditions, results and status as they were.
  if (messageBox(texts_->clearCheck, mb::OkCancel | mb::IconQuestion) != plat::ui::id::Ok) return;
  name_->ResetConditions();
  date_->ResetConditions();
  text_->ResetConditions();
  if (info_.numberOfResults > 0) clearResults();
  setStatus("");
}

}  // namespace paperdesk

namespace paperdesk {

namespace {

// The main frame's hold on its one sheet.
class FindSheetOfFrame : public FindSheet {
 public:
  // Since the sheet has no Qt parent, this unique_ptr is its one owner, and Qt will not delete it
  // a second time. The window is made only by Create().
  FindSheetOfFrame(const std::string& caption, QWidget* parent)
      : sheet_(std::make_unique<CDocFindDlg>(caption, parent)) {}
  int Create() override { return sheet_->Create(); }

 private:
  std::unique_ptr<CDocFindDlg> sheet_;
};

}  // namespace

std::unique_ptr<FindSheet> makeFindSheet(const std::string& caption, QWidget* parent) {
  return std::make_unique<FindSheetOfFrame>(caption, parent);
}

}  // namespace paperdesk
