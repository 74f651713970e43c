// The designer's editing commands: the Edit menu's dispatcher with its
// shortcuts and item states, the line-or-rectangle submenu, the image frame
// with its picture choice, the field toggles and the text alignment.
#include <coverlet/designer/designer_window.h>
#include <coverlet/preview_helpers.h>

#include "frame_controls.h"

#include <plat/ui/accelerators.h>
#include <plat/ui/beep.h>
#include <plat/ui/dialog_items.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>

#include <QCoreApplication>
#include <QFontMetrics>

#include <algorithm>

namespace coverlet::designer {

namespace {

bool isDateOrFreeText(const std::optional<ControlRef>& c) {
  return c && (c->kind == Kind::Text3 || c->kind == Kind::Text4);
}

}  // namespace

std::string DesignerWindow::formatDate(int dateNo) const {
  const std::chrono::year_month_day today =
      program_.today
          ? program_.today()
          : std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
  return formatCoverDate(program_.databasePath, today, int16_t(dateNo));
}

void DesignerWindow::bindEditCommands() {
  using plat::ui::CommandUi;
  namespace accel = plat::ui::accel;
  for (int i = 0; i <= 14; ++i) onCommand(IdEdit + i, [this, i] { editCommand(i); });
  onUpdate(IdEdit + 0, [this](CommandUi& ui) { ui.enable(!model_.bufferKind[2].empty()); });
  for (int i : {1, 2})
    onUpdate(IdEdit + i, [this](CommandUi& ui) {
      ui.enable(isDateOrFreeText(model_.activeControl) || model_.selectedGraphic != -1);
    });
  onUpdate(IdEdit + 3, [this](CommandUi& ui) { ui.enable(!model_.bufferKind[1].empty()); });
  onUpdate(IdEdit + 4, [this](CommandUi& ui) {
    const bool textFocused = model_.activeControl && isTextBox(model_.activeControl->kind);
    ui.enable(textFocused || model_.selectedGraphic != -1);
  });
  onUpdate(IdEdit + 7, [this](CommandUi& ui) { ui.enable(model_.dateItemEnabled); });
  onUpdate(IdEdit + 8, [this](CommandUi& ui) { ui.enable(model_.textItemEnabled); });
  onUpdate(IdEdit + 13, [this](CommandUi& ui) { ui.setCheck(model_.commentChecked); });
  onUpdate(IdEdit + 14, [this](CommandUi& ui) { ui.setCheck(model_.subjectChecked); });
  for (int i = 0; i < 2; ++i) onCommand(IdRuled + i, [this, i] { ruledCommand(i); });
  for (int i = 0; i < kRecipientFields; ++i) {
    onCommand(IdRecipient + i, [this, i] {
      model_.toggleRecipientField(i);
      refresh();
    });
    onUpdate(IdRecipient + i, [this, i](CommandUi& ui) { ui.setCheck(model_.recipientChecked[size_t(i)]); });
  }
  for (int i = 0; i < kSenderFields; ++i) {
    onCommand(IdSender + i, [this, i] {
      model_.toggleSenderField(i);
      refresh();
    });
    onUpdate(IdSender + i, [this, i](CommandUi& ui) { ui.setCheck(model_.senderChecked[size_t(i)]); });
  }
  for (int i = 0; i < 3; ++i) {
    onCommand(IdAlign + i, [this, i] {
      model_.alignActive(i);
      refresh();
    });
    onUpdate(IdAlign + i, [this, i](CommandUi& ui) { ui.setCheck(model_.alignChecked == i); });
  }
  for (int i = 0; i < 4; ++i) onCommand(IdOptions + i, [this, i] { optionCommand(i); });
  for (int i = 0; i < 2; ++i) onCommand(IdBackground + i, [this, i] { backgroundCommand(i); });
  setAccelerators({{accel::VirtKey | accel::Control, 'Z', uint16_t(IdEdit + 0)},
                   {accel::VirtKey | accel::Control, 'X', uint16_t(IdEdit + 1)},
                   {accel::VirtKey | accel::Control, 'C', uint16_t(IdEdit + 2)},
                   {accel::VirtKey | accel::Control, 'V', uint16_t(IdEdit + 3)},
                   {accel::VirtKey | accel::Shift, plat::ui::vk::Delete, uint16_t(IdEdit + 4)}});
}

std::string DesignerWindow::bitmapFilter() const { return program_.labels.get(72) + "(*.bmp)|*.bmp|"; }

void DesignerWindow::kindFull() {
  plat::ui::messageBeep();
  status_ = program_.labels.get(159);
  updateCommands();
}

void DesignerWindow::editCommand(int item) {
  SheetModel& m = model_;
  switch (item) {
    case 0:
    case 3:
      m.sheetSaved = false;
      if (!m.restoreFrameFromBuffer(item == 0 ? 2 : 1)) kindFull();
      break;
    case 1:
    case 2:
    case 4:
      if (item != 2) m.sheetSaved = false;
      m.saveFrameToBuffer(item == 1 ? 1 : item == 2 ? 0 : 2);
      break;
    case 7:
      m.sheetSaved = false;
      if (Item* date = m.addDateFrame([this](int n) { return formatDate(n); })) {
        // A new date frame is as wide as its date in its font, with room to
        // spare for the sent page's own text drawing: a long month name
        // never wraps its year out of the frame.
        const int needed = QFontMetrics(frameFont(date->font)).horizontalAdvance(QString::fromStdString(date->text));
        date->width = std::max(date->width, float(needed * 5 / 4 + 8));
        // The selection marks around it follow.
        if (m.activeControl && m.activeControl->kind == Kind::Text3) m.shape1.width = date->width;
      }
      break;
    case 8:
      m.sheetSaved = false;
      m.addFreeTextFrame();
      break;
    case 10:
      m.sheetSaved = false;
      imageFrameCommand();
      break;
    case 13:
    case 14: {
      m.sheetSaved = false;
      const bool comment = item == 13;
      if (comment ? m.commentChecked : m.subjectChecked) {
        // The field is taken off as the focused frame.
        m.focus({comment ? Kind::Text5 : Kind::Text6, 0});
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m.saveFrameToBuffer(2);
      } else if (comment) {
        m.showComment();
      } else {
        m.showSubject();
      }
      break;
    }
    default: break;
  }
  refresh();
}

void DesignerWindow::ruledCommand(int item) {
  if (item != 0 && item != 1) return;
  model_.sheetSaved = false;
  if (!(item == 0 ? model_.addLine() : model_.addRectangle())) kindFull();
  refresh();
}

std::string DesignerWindow::chooseImageFile() {
  const Labels& l = program_.labels;
  plat::ui::FileDialog d;
  d.caption = l.get(71);
  d.filter = bitmapFilter();
  const std::optional<std::string> chosen = plat::ui::openFileName(this, d);
  model_.sheetSaved = false;
  if (!chosen) return {};
  if (chosen->size() >= kPicturePathLimit) {
    plat::ui::messageBeep();
    plat::ui::messageBox(this, l.get(156), l.get(1), plat::ui::mb::Ok | plat::ui::mb::IconWarning);
    return {};
  }
  return *chosen;
}

Picture DesignerWindow::pictureOrWarn(const std::string& path) {
  if (Picture p = loadPictureFile(path)) return p;
  const Labels& l = program_.labels;
  plat::ui::messageBeep();
  plat::ui::messageBox(this, l.get(179) + "\r" + path, l.get(1), plat::ui::mb::Ok | plat::ui::mb::IconWarning);
  return nullptr;
}

void DesignerWindow::imageFrameCommand() {
  model_.clearFrameBuffers();
  const std::string chosen = chooseImageFile();
  if (chosen.empty()) return;
  if (model_.imageFrameCount >= int(kMaxItems)) return kindFull();
  // A file that is no picture makes no frame.
  const std::string path = imagePath(chosen, program_.programFolder);
  Picture picture = pictureOrWarn(path);
  if (!picture) return;
  const Labels& l = program_.labels;
  // The fax page draws plain bitmaps only: any other picture would show
  // here and be missing from every fax sent with the sheet.
  if (!faxPageDraws(path)) {
    plat::ui::messageBeep();
    plat::ui::messageBox(this, l.get(189) + "\r" + path, l.get(1), plat::ui::mb::Ok | plat::ui::mb::IconWarning);
    return;
  }
  plat::ui::messageBox(this, l.get(172), l.get(173), plat::ui::mb::Ok | plat::ui::mb::IconInformation);
  model_.addImageFrame(path, std::move(picture));
}

}  // namespace coverlet::designer
