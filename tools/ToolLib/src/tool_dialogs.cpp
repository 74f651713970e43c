/*
 * Builds dialogs and window helpers: a splash message, the question put when a device does not
 * reply, a check for edit fields, a file chooser, and the captions, icons and system menu of
 * windows. The splash watches the Show and Hide events of the whole application and steps aside
 * while a modal window is open. The edit check measures each new text against the last one the
 * edit took. The file chooser carries its last folder and file name from one request to the next.
 */
#include <toollib/cfg_text.h>
#include <toollib/pictures.h>
#include <toollib/tool_dialogs.h>

#include <plat/ui/application.h>
#include <plat/ui/beep.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/menu.h>
#include <plat/ui/script.h>
#include <plat/ui/screen.h>
#include <plat/ui/system_menu.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QRadioButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace toollib {

using plat::ui::Ctl;

// Returns after the window has been painted, so that work which blocks the event loop can follow.
// The filter sits on the application to see the events of other windows, and the destructor takes
// it off again.
CSplashMessageDlg::CSplashMessageDlg(const std::string& text, const std::string& bitmap, QWidget* parent)
    : Dialog(parent), text_(text), bitmap_(bitmap) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setWindowTitle(QString::fromStdString(text));
  Create();
  ShowPainted();
  qApp->installEventFilter(this);
}

CSplashMessageDlg::~CSplashMessageDlg() { qApp->removeEventFilter(this); }

void CSplashMessageDlg::ShowPainted() {
  // Back where it was: the window manager would place a window shown again anew.
  if (place_.isValid()) setGeometry(place_);
  show();
  QElapsedTimer waited;
  waited.start();
  QTimer tick;  // wakes the wait below when no event comes
  tick.start(50);
  // Waits until the window system has exposed the window, but for about two seconds at most. User
  // input is held back, so no key or click is handled from inside this loop.
  while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 2000)
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
  // Paints at once, where update() would wait for the event loop.
  repaint();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Only watches: it returns false on every path, so no event is held back. The splash itself is
// left out because its own hide() and show() send these events too.
bool CSplashMessageDlg::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::Show && type != QEvent::Hide) return false;
  auto* window = qobject_cast<QWidget*>(watched);
  if (!window || window == this || !window->isWindow()) return false;
  const auto before = boxes_.size();
  // Taken out on Show as well, so a window shown twice is listed once. Boxes already destroyed go
  // at the same time.
  std::erase_if(boxes_, [window](const QPointer<QWidget>& box) { return box.isNull() || box == window; });
  if (type == QEvent::Show && window->isModal()) {
    boxes_.emplace_back(window);
    // The place is noted only while the splash is visible. When a second box opens over the first,
    // the splash is hidden already and the place noted before is kept.
    if (isVisible()) place_ = geometry();
    hide();
  } else if (type == QEvent::Hide && boxes_.size() < before && boxes_.empty()) {
    // Shown again once the box's own loop has ended, unless another box came first.
    QTimer::singleShot(0, this, [this] {
      if (boxes_.empty() && !isVisible()) ShowPainted();
    });
  }
  return false;
}

bool CSplashMessageDlg::OnInitDialog() {
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);
  picture_ = addPlacedItem(kBitmapId, new CStaticBitmap, QRect());
  picture_->LoadBitmapFile(bitmap_);
  // Without a picture the size is 0 x 0, and the window is laid out for the text alone.
  const QSize size = picture_->HasPicture() ? picture_->PictureSize() : QSize(0, 0);
  // As wide as the picture with its margins, or as the text with the same margins.
  const QString text = QString::fromStdString(text_);
  const QFontMetrics fm(font());
  const int w = std::max(size.width(), fm.boundingRect(QRect(), 0, text).width()) + 128;
  // For a picture of 200 x 100, a font height of 16 and one short line, h = 100 + max(96, 33 + 16
  // + 32) = 196 and w = 200 + 128 = 328. Three lines need 33 + 48 + 32 = 113, so h becomes 213.
  const int h = size.height() + std::max(96, 33 + fm.height() * int(text.count(QLatin1Char('\n')) + 1) + 32);
  placeItem(picture_, QRect((w - size.width()) / 2, 32, size.width(), size.height()));
  auto* label = addPlacedItem(kTextId, new QLabel(text), QRect(0, size.height() + 33, w, h - size.height() - 33));
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  size_ = QSize(w, h);
  return true;
}

void CSplashMessageDlg::showEvent(QShowEvent* e) {
  Dialog::showEvent(e);
  setFixedSize(size_);
}

namespace {

// The no-reply dialog's size and its message's place, in dialog units.
constexpr int kNoReplyWidth = 200, kNoReplyHeight = 104;
constexpr plat::ui::DlgRect kNoReplyMessage{10, 7, 180, 20};

}  // namespace

// The items start without text; OnInitDialog fills them in. The Group style stands on the first
// radio button, so the three form one group.
CNoReplyDlg::CNoReplyDlg(NoReplyTexts texts, QWidget* parent, int choice)
    : Dialog({{"", kNoReplyWidth, kNoReplyHeight, 8},
              {{Ctl::LText, kMessageId, "", kNoReplyMessage},
               {Ctl::AutoRadioButton, kRetryId, "", {37, 35, 119, 10}, plat::ui::ws::Group},
               {Ctl::AutoRadioButton, kOfflineId, "", {37, 49, 119, 10}},
               {Ctl::AutoRadioButton, kExitId, "", {37, 63, 119, 10}},
               {Ctl::DefPushButton, plat::ui::IDOK, "", {74, 83, 50, 14}}}},
             parent),
      texts_(std::move(texts)),
      choice_(choice) {}

bool CNoReplyDlg::OnInitDialog() {
  setWindowTitle(QString::fromStdString(texts_.caption));
  SetDlgItemText(kMessageId, texts_.message);
  SetDlgItemText(kRetryId, texts_.retry);
  SetDlgItemText(kOfflineId, texts_.offline);
  SetDlgItemText(kExitId, texts_.exit);
  SetDlgItemText(plat::ui::IDOK, texts_.ok);
  // A preset choice other than Offline or Exit selects the retry button.
  CheckRadioButton(kRetryId, kExitId, choice_ == Offline ? kOfflineId : choice_ == Exit ? kExitId : kRetryId);
  return true;
}

void CNoReplyDlg::showEvent(QShowEvent* e) {
  Dialog::showEvent(e);
  // Fitted once only: fitLayout moves the buttons by an offset from where they stand, so a second
  // run would start from places already moved.
  if (fitted_) return;
  fitted_ = true;
  fitLayout();
}

void CNoReplyDlg::fitLayout() {
  const QFontMetrics fm(font());
  const int fontHeight = fm.height();
  int radioWidth = 0;
  for (const std::string* t : {&texts_.retry, &texts_.offline, &texts_.exit})
    radioWidth = std::max(radioWidth, fm.horizontalAdvance(QString::fromStdString(*t)));
  // Two font heights leave room beside the text for the button's mark.
  radioWidth += 2 * fontHeight;
  // The message's lines, split at CR LF, CR or LF.
  std::vector<QString> lines;
  QString line;
  const QString message = QString::fromStdString(texts_.message);
  for (qsizetype i = 0; i < message.size(); ++i) {
    if (message[i] == '\r' || message[i] == '\n') {
      // CR LF is one break, so "a\r\nb" gives two lines and not three.
      if (message[i] == '\r' && i + 1 < message.size() && message[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line += message[i];
    }
  }
  // The last line has no break after it and is added here. An empty message thus still counts as
  // one line.
  lines.push_back(line);
  int widest = 0;
  for (const QString& l : lines) widest = std::max(widest, fm.horizontalAdvance(l));
  const int count = static_cast<int>(lines.size());
  // Three lines with a font height of 16 and a leading of 3 take 48 + 6 + 4 = 58 pixels.
  const int blockHeight = count * fontHeight + (count - 1) * fm.leading() + 4;
  QWidget* text = GetDlgItem(kMessageId);
  QWidget* ok = GetDlgItem(plat::ui::IDOK);
  const int newWidth = std::max({widest + 4, ok->width(), radioWidth});
  // The fit is made in the pixels of the form as laid out: a long title has
  // widened it already and moved the controls right to stay centred.  The
  // form is laid out again at the width that holds the texts, then widened
  // for its title once more, which centres the fitted controls across it.
  const QRect laidText = MapDialogRect(kNoReplyMessage);
  // Both differences can be negative, and then the form shrinks and the buttons move up.
  const int dw = newWidth - laidText.width(), dh = blockHeight - laidText.height();
  // Turns pixels back into dialog units, rounded up so the form does not come out too narrow. With
  // units().x = 6, dw = 30 adds 20 units.
  const int cx = kNoReplyWidth + static_cast<int>(std::ceil(dw * 4.0 / units().x));
  const int width = MapDialogRect(plat::ui::DlgRect{0, 0, cx, kNoReplyHeight}).width();
  static_cast<QLabel*>(text)->setText(QStringList(lines.begin(), lines.end()).join('\n'));
  placeItem(text, QRect(laidText.x(), laidText.y(), newWidth, blockHeight));
  for (int id : {kRetryId, kOfflineId, kExitId}) {
    QWidget* r = GetDlgItem(id);
    placeItem(r, QRect((width - radioWidth) / 2, r->y() + dh, radioWidth, r->height()));
  }
  placeItem(ok, QRect((width - ok->width()) / 2, ok->y() + dh, ok->width(), ok->height()));
  setDialogSize(cx, kNoReplyHeight);
  // The form was laid out at the template's height, so the change in the message's height is added
  // here in pixels.
  setFixedSize(this->width(), height() + dh);
  plat::ui::keepTitleWhole(*this);
}

// The choice is stored here alone; a dialog closed in another way keeps the preset one.
void CNoReplyDlg::OnOK() {
  choice_ = IsDlgButtonChecked(kOfflineId) ? Offline : IsDlgButtonChecked(kExitId) ? Exit : Retry;
  EndDialog(plat::ui::IDOK);
}

// The text already in the edit is measured at once, so the first change has something to be
// compared with.
CCodePageValidator::CCodePageValidator(QLineEdit* edit, int limitBytes, const QString& pattern)
    : QValidator(edit), limit_(limitBytes) {
  SetPattern(pattern);
  accepted(edit->text());
  // The edit tells of its new text once a change is taken (or shown).
  connect(edit, &QLineEdit::textChanged, this, &CCodePageValidator::accepted);
}

// An empty pattern turns the pattern check off. Any other is anchored and has to match the whole
// text, not a part of it.
void CCodePageValidator::SetPattern(const QString& pattern) {
  given_ = pattern;
  if (!pattern.isEmpty()) pattern_.setPattern(QRegularExpression::anchoredPattern(pattern));
}

CCodePageValidator* MfpCodePageCheck(QLineEdit* edit, int limitBytes, const QString& pattern) {
  // A check already on the edit is changed in place, so repeated calls add no second one and what
  // it knows of the last text is kept.
  if (auto* check = dynamic_cast<CCodePageValidator*>(const_cast<QValidator*>(edit->validator()))) {
    check->SetLimit(limitBytes);
    check->SetPattern(pattern);
    return check;
  }
  auto* check = new CCodePageValidator(edit, limitBytes, pattern);
  edit->setValidator(check);
  return check;
}

void CCodePageValidator::accepted(const QString& text) {
  const std::string bytes = text.toStdString();
  beforeHasCodes_ = MfpHasCodePageCodes(bytes);
  beforeBytes_ = MfpCodePageLength(bytes);
}

QValidator::State CCodePageValidator::validate(QString& input, int&) const {
  if (refused(input)) {
    // A refused key or paste beeps, as a limited edit does; a text the
    // program shows (the edit without the focus) does not.
    if (const auto* edit = qobject_cast<const QLineEdit*>(parent()); edit != nullptr && edit->hasFocus())
      plat::ui::messageBeep();
    return Invalid;
  }
  return Acceptable;
}

// Compares with the last accepted text, so a text that broke a rule before can still be edited.
// With a limit of 10, a shown text of 14 bytes may shrink to 13 but not grow to 15. A limit of
// zero or less sets none.
bool CCodePageValidator::refused(const QString& input) const {
  if (!given_.isEmpty() && !pattern_.match(input).hasMatch()) return true;
  const std::string now = input.toStdString();
  if (beforeHasCodes_ && !MfpHasCodePageCodes(now)) return true;
  const size_t bytes = MfpCodePageLength(now);
  return limit_ > 0 && bytes > static_cast<size_t>(limit_) && bytes > beforeBytes_;
}

int MfpAskNoReply(const NoReplyTexts& texts) {
  // At a forced end (a logout) no one is there to choose, before the
  // question opens or while it is open: the editor ends at once instead of
  // trying the device again with the preset choice.
  if (plat::ui::script::noOneToAnswer(texts.caption, texts.message)) return CNoReplyDlg::Exit;
  CNoReplyDlg ask(texts);
  ask.DoModal();
  if (plat::ui::Application::endForced()) return CNoReplyDlg::Exit;
  return ask.GetChoice();
}

std::string MfpWindowCaption(const std::string& deviceName, bool online, const std::string& deviceId,
                             const std::string& title) {
  // The id stands in for a missing name only while online; offline without a name the caption is
  // the bare title.
  const std::string& name = deviceName.empty() && online ? deviceId : deviceName;
  return name.empty() ? title : name + " - " + title;
}

// Takes the 4-bit images of 32 and 16 pixels, or the file's first image for a size that is
// missing. If neither can be made, the application's own icon is returned.
QIcon MfpLoadWindowIcon(const std::string& path) {
  CIcon file;
  file.SetFileName(path);
  QImage big = file.GetIcon(32, 32, 4);
  if (big.isNull()) big = file.GetImageIcon(0);
  QImage small = file.GetIcon(16, 16, 4);
  if (small.isNull()) small = file.GetImageIcon(0);
  QIcon icon;
  if (!big.isNull()) icon.addPixmap(QPixmap::fromImage(big));
  if (!small.isNull()) icon.addPixmap(QPixmap::fromImage(small));
  return icon.isNull() ? QApplication::windowIcon() : icon;
}

// There is no substitute here: without a 4-bit image of 32 x 32 the label stays as it is.
bool MfpLoadModelIcon(QLabel* label, const std::string& path) {
  CIcon file;
  file.SetFileName(path);
  const QImage image = file.GetIcon(32, 32, 4);
  if (image.isNull()) return false;
  label->setPixmap(QPixmap::fromImage(image));
  return true;
}

plat::ui::FileDialog CMfpFileChooser::Request(const Texts& texts, const std::string& firstFolder) const {
  plat::ui::FileDialog d;
  d.caption = texts.title;
  d.folder = lastFolder_.empty() ? firstFolder : lastFolder_;
  d.fileName = lastFileName_.empty() ? "*." + texts.extension : lastFileName_;
  // For the extension "cfg" and the filter text "Files " this gives "Files (*.cfg)|*.cfg||".
  d.filter = texts.filter + "(*." + texts.extension + ")|*." + texts.extension + "||";
  d.defaultExtension = texts.extension;
  d.overwritePrompt = true;
  return d;
}

void CMfpFileChooser::Remember(const std::string& path) {
  const std::filesystem::path p(path);
  lastFileName_ = p.filename().string();
  lastFolder_ = p.parent_path().string() + "/";
}

int CMfpFileChooser::Choose(QWidget* parent, bool open, const Texts& texts, const std::string& firstFolder,
                            std::string& path) {
  const plat::ui::FileDialog d = Request(texts, firstFolder);
  const std::optional<std::string> chosen = open ? plat::ui::openFileName(parent, d) : plat::ui::saveFileName(parent, d);
  // A cancelled dialog changes neither path nor the remembered folder and name, which opening and
  // saving share.
  if (!chosen) return 0;
  path = *chosen;
  Remember(path);
  return 1;
}

void MfpSetUpSystemMenu(QWidget* window, const SystemMenuTexts& texts) {
  namespace sc = plat::ui::sc;
  using plat::ui::By;
  QMenu* menu = plat::ui::systemMenu(window);
  // Runs from the last item to the first, because removing one shifts the items behind it.
  for (int i = plat::ui::menuItemCount(menu) - 1; i >= 0; --i) {
    if (plat::ui::isSeparatorAt(menu, i)) continue;
    const int command = plat::ui::menuItemCommand(menu, i);
    const auto own = [&](int number, const std::string& text) {
      plat::ui::modifyMenuItem(menu, i, By::Position,
                               {number, text.empty() ? plat::ui::menuItemText(menu, i, By::Position) : text});
    };
    // Restore and Minimize get command numbers of their own, which the handler below acts on. Move
    // and Close keep theirs and change only their text; an empty text leaves the menu's wording.
    if (command == sc::Restore) {
      own(kMfpRestoreCommand, texts.restore);
    } else if (command == sc::Minimize) {
      own(kMfpMinimizeCommand, texts.minimize);
    } else if (command == sc::Move || command == sc::Close) {
      const std::string& text = command == sc::Move ? texts.move : texts.close;
      if (!text.empty()) plat::ui::setMenuItemText(menu, i, By::Position, text);
    } else {
      plat::ui::removeMenuItem(menu, i, By::Position);
    }
  }
  plat::ui::setSystemCommandHandler(window, [window](int command) {
    if (command == kMfpRestoreCommand) window->showNormal();
    else if (command == kMfpMinimizeCommand) window->showMinimized();
    else return false;
    return true;
  });
}

}  // namespace toollib
