#include <herald/notice_box.h>

#include <plat/ui/message_box.h>
#include <plat/ui/twips.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace herald {
namespace {

using plat::ui::Ctl;

// The box's outer size in twips, less a fixed dialog border and caption.
constexpr int kOuterWidth = 5160, kOuterHeight = 1440;
constexpr int kBorderWidth = 90, kCaptionAndBorderHeight = 405;

}  // namespace

NoticeBox::NoticeBox(const Start& start, const std::string& cfgPath)
    : Dialog({{"", 0, 0, 0},
              {{Ctl::LText, IDC_MESSAGE, "", {4, 4, 100, 28}},
               {Ctl::PushButton, IDC_OK, "", {110, 4, 50, 14}, plat::ui::ws::TabStop},
               {Ctl::PushButton, IDC_CLOSE, "", {110, 22, 50, 14}, plat::ui::ws::TabStop}}}),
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
  SetDlgItemText(IDC_MESSAGE, texts.message);
  SetDlgItemText(IDC_OK, texts.ok);
  SetDlgItemText(IDC_CLOSE, texts.close);
  GetDlgItem<QLabel>(IDC_MESSAGE)->setWordWrap(true);
  placeItem(IDC_MESSAGE, plat::ui::twipsToPixels(*this, 300, 225, 2865, 840));
  placeItem(IDC_OK, plat::ui::twipsToPixels(*this, 3300, 150, 1590, 390));
  placeItem(IDC_CLOSE, plat::ui::twipsToPixels(*this, 3300, 675, 1590, 390));
  const QSize client(plat::ui::twipsToPixelsX(*this, kOuterWidth - kBorderWidth),
                     plat::ui::twipsToPixelsY(*this, kOuterHeight - kCaptionAndBorderHeight));
  setFixedSize(client);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(client.width() / 2, client.height() / 2));
  }
  return true;
}

void NoticeBox::okClicked() {
  if (start_.mode == Mode::Scan) {
    PostAnswer(start_.answerWindow, kHandScansOver);
  } else if (!StartProgram(ProgramCommand(cfgPath_))) {
    plat::ui::messageBox(this, "The program to open the received fax cannot be started.", windowTitle().toStdString(),
                         plat::ui::mb::Ok | plat::ui::mb::IconWarning);
  }
  EndDialog(IDC_OK);
}

void NoticeBox::closeClicked() {
  if (start_.mode == Mode::Scan) PostAnswer(start_.answerWindow, kLeaveScansWaiting);
  EndDialog(IDC_CLOSE);
}

}  // namespace herald
