#pragma once
// What the setting editors' windows share: at start-up the start-up
// message window (a picture from the program folder over a text, on
// white, shown while the editor connects) and the question asked when the
// device does not answer (retry, work offline or exit); in the main dialog
// its caption, its icons and the file dialogs of FILE READ and FILE SAVE.
#include <plat/ui/dialog.h>
#include <plat/ui/dialogs.h>

#include <QIcon>
#include <QPointer>
#include <QRegularExpression>
#include <QValidator>

#include <string>
#include <vector>

class QLabel;
class QLineEdit;

namespace toollib {

class CStaticBitmap;

class CSplashMessageDlg : public plat::ui::Dialog {
 public:
  static constexpr int kTextId = 1007, kBitmapId = 1050;
  // `bitmap`: the picture file ("SplSetng.bmp" in the program folder); a
  // missing file leaves the picture out.  Shown at once, painted.  While
  // the start shows a modal box (a question, an error, a folder chooser)
  // the window is hidden: the box is centred on the screen as the window
  // is and would leave only its white margins in sight.  It is shown
  // again, painted, once the last box has gone.
  CSplashMessageDlg(const std::string& text, const std::string& bitmap, QWidget* parent = nullptr);
  ~CSplashMessageDlg() override;

 protected:
  bool OnInitDialog() override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Shows the window and paints it before returning, as soon as the
  // window system has put it on the screen (waiting for that a bounded time).
  void ShowPainted();
  std::string text_, bitmap_;
  QSize size_;
  QRect place_;  // where the window was when a box hid it
  CStaticBitmap* picture_ = nullptr;
  std::vector<QPointer<QWidget>> boxes_;  // the modal windows shown over the start
};

struct NoReplyTexts {
  std::string caption, message, retry, offline, exit, ok;
};

class CNoReplyDlg : public plat::ui::Dialog {
 public:
  static constexpr int kMessageId = 1017, kRetryId = 1033, kOfflineId = 1034, kExitId = 1035;
  enum Choice { Retry = 0, Offline = 1, Exit = 2 };
  explicit CNoReplyDlg(NoReplyTexts texts, QWidget* parent = nullptr, int choice = Retry);
  int GetChoice() const { return choice_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  // The layout is fitted to the texts once the form has laid itself out.
  void showEvent(QShowEvent* e) override;

 private:
  void fitLayout();
  bool fitted_ = false;
  NoReplyTexts texts_;
  int choice_;
};

// Typing into an edit whose text goes to the device in its code page: a
// character that code page has no code for, and text past `limitBytes`
// bytes of it (a double-byte character counts two; 0: no limit), are
// refused as they are typed or pasted, as is text that does not match
// `pattern` (when given) in whole.  A text the program showed that breaks
// the rules may still be shortened.  A refused key or paste beeps; the
// edit's own maximum length should stay above the limit, so that this
// check, and its beep, refuse the text rather than a silent cut.
class CCodePageValidator : public QValidator {
 public:
  CCodePageValidator(QLineEdit* edit, int limitBytes, const QString& pattern = {});
  State validate(QString& input, int& pos) const override;
  void SetLimit(int limitBytes) { limit_ = limitBytes; }
  void SetPattern(const QString& pattern);
  int Limit() const { return limit_; }
  const QString& Pattern() const { return given_; }

 private:
  bool refused(const QString& input) const;
  void accepted(const QString& text);
  // The edit's text before the change checked: whether the code page holds
  // it, and its length there.
  bool beforeHasCodes_ = true;
  size_t beforeBytes_ = 0;
  int limit_;
  QString given_;
  QRegularExpression pattern_;
};

// Gives `edit` the check above with `limitBytes` and `pattern`: the one it
// has, set anew, or a new one.  An edit keeps one check, since each follows
// the edit's changes.
CCodePageValidator* MfpCodePageCheck(QLineEdit* edit, int limitBytes, const QString& pattern = {});

// Runs the no-reply question: 0 retry, 1 offline mode, 2 exit (also when a
// forced end closed it).
int MfpAskNoReply(const NoReplyTexts& texts);

// The main dialog's caption: `title`, or "%s - %s" of the device name and
// `title`; without a name, when online, the device identifier stands in.
std::string MfpWindowCaption(const std::string& deviceName, bool online, const std::string& deviceId,
                             const std::string& title);
// The window icons from an .ICO file: the 32 x 32 and 16 x 16 images of
// 4 bits, else the file's first image; without any, the program's icon.
QIcon MfpLoadWindowIcon(const std::string& path);
// The model's 32 x 32 4-bit icon from an .ICO file into `label`; false
// when the file has none.
bool MfpLoadModelIcon(QLabel* label, const std::string& path);

// The editors' window menu: Restore as command 1500 and Minimize as 1501
// in place of the window manager's own, Move and Close, each with its
// [SystemMenu] text when that is not empty (Size and Maximize go: the
// dialogs keep their size).  1500 restores the window, 1501 minimises it.
inline constexpr int kMfpRestoreCommand = 1500, kMfpMinimizeCommand = 1501;
struct SystemMenuTexts {
  std::string restore, move, minimize, close;
};
void MfpSetUpSystemMenu(QWidget* window, const SystemMenuTexts& texts);

// The open and save dialogs of the settings and address files: the
// filter "%s(*.%s)|*.%s||" of the description and the extension, the
// extension as default; they start with the last chosen file's name and
// folder (at first "*.<extension>" in `firstFolder`).
class CMfpFileChooser {
 public:
  struct Texts {
    std::string title, filter, extension;
  };
  // 1 with the chosen `path`, which either dialog takes next; 0 when cancelled.
  int Choose(QWidget* parent, bool open, const Texts& texts, const std::string& firstFolder, std::string& path);
  // What the next dialog is asked, and a chosen file taken.
  plat::ui::FileDialog Request(const Texts& texts, const std::string& firstFolder) const;
  void Remember(const std::string& path);

 private:
  std::string lastFileName_, lastFolder_;
};

}  // namespace toollib
