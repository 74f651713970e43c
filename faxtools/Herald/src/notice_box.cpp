#include <herald/notice_box.h>

#include <plat/ui/message_box.h>
#include <plat/ui/twips.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace herald {
namespace {

using plat::ui::Ctl;

using plat::ui::twipsDlgRect;
using plat::ui::twipsToDluX;
using plat::ui::twipsToDluY;

// The box's client area in twips: the drawn window less its border, and
// as high as the buttons with the margin above them below them too.
constexpr int kClientWidth = 5160 - 90, kClientHeight = 675 + 390 + 150;

}  // namespace

NoticeBox::NoticeBox(const Start& start, const std::string& cfgPath)
    : Dialog({{"", twipsToDluX(kClientWidth), twipsToDluY(kClientHeight), 0},
              // The message shows an "&" as it stands (a recipient "Smith &
              // Co", a folder "Tom & Jerry"): it marks no mnemonic.
              {{Ctl::LText, IDC_MESSAGE, "", twipsDlgRect(300, 225, 2865, 840), plat::ui::ss::NoPrefix},
               {Ctl::PushButton, IDC_OK, "", twipsDlgRect(3300, 150, 1590, 390), plat::ui::ws::TabStop},
               {Ctl::PushButton, IDC_CLOSE, "", twipsDlgRect(3300, 675, 1590, 390), plat::ui::ws::TabStop}}}),
      start_(start),
      cfgPath_(cfgPath) {
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  onClicked(IDC_OK, [this] { okClicked(); });
  onClicked(IDC_CLOSE, [this] { closeClicked(); });
}

bool NoticeBox::OnInitDialog() {
  const Texts texts = ReadTexts(cfgPath_, start_.mode);
  setWindowTitle(QString::fromStdString(texts.caption));
  showReason(start_.reason);
  SetDlgItemText(IDC_OK, texts.ok);
  SetDlgItemText(IDC_CLOSE, texts.close);
  // The folder notice only tells: its one button ends it.
  if (start_.mode == Mode::FolderFault) ShowDlgItem(IDC_CLOSE, false);
  return true;
}

void NoticeBox::showReason(const std::string& code) {
  start_.reason = code;
  if (start_.mode == Mode::FolderFault) {
    SetDlgItemText(IDC_MESSAGE, FolderFaultMessage(cfgPath_, code, start_.folder));
    return;
  }
  if (start_.mode == Mode::JournalFull) {
    SetDlgItemText(IDC_MESSAGE, JournalFullMessage(cfgPath_, code));
    return;
  }
  std::string message = ReadTexts(cfgPath_, start_.mode).message;
  for (const std::string& line : {FailureReason(cfgPath_, code), SendFailedJob(cfgPath_, start_)})
    if (!line.empty()) message += "\n" + line;
  SetDlgItemText(IDC_MESSAGE, message);
}

void NoticeBox::showEvent(QShowEvent* e) {
  // Centred on the screen once its size follows the texts.
  Dialog::showEvent(e);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
}

void NoticeBox::okClicked() {
  if (start_.mode == Mode::FolderFault) {
    // Nothing to start: the box has told what the user has to mend.
  } else if (start_.mode == Mode::Scan) {
    // Only the port controller hands the scans over: without it they stay
    // where they are, and the user is told so.
    if (!PostAnswer(start_.answerWindow, kHandScansOver))
      plat::ui::messageBox(this,
                           "The port controller does not run, so the scans were not handed over. They stay in "
                           "the scan folder.",
                           windowTitle().toStdString(), plat::ui::mb::Ok | plat::ui::mb::IconWarning);
  } else if (!StartProgram(ProgramCommand(cfgPath_, start_.mode))) {
    plat::ui::messageBox(this,
                         start_.mode != Mode::Receive ? "The fax journal cannot be opened."
                                                         : "The program to open the received fax cannot be started.",
                         windowTitle().toStdString(),
                         plat::ui::mb::Ok | plat::ui::mb::IconWarning);
  }
  EndDialog(IDC_OK);
}

void NoticeBox::closeClicked() {
  if (start_.mode == Mode::Scan) PostAnswer(start_.answerWindow, kLeaveScansWaiting);
  EndDialog(IDC_CLOSE);
}

}  // namespace herald
