// The send panel's cover sheet: the choice in Combo1 kept in step with the
// other views of the choice, the subject and comment boxes offered by the
// sheet's frames, their fonts, and the comment refused when it outgrows
// the sheet's COMMENT frame.
#include <dispatcher/messages.h>
#include <dispatcher/panel/option_panel.h>
#include <dispatcher/panel/send_panel.h>
#include <dispatcher/startup.h>

#include <plat/path.h>
#include <plat/ui/beep.h>
#include <plat/ui/dialogs.h>
#include <plat/ui/message_box.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>
#include <cmath>

namespace dispatcher {

void SendPanel::connectCoverControls() {
  QObject::connect(combo1_, &QComboBox::currentIndexChanged, this, [this] { coverChosen(); });
  QObject::connect(text3_, &QPlainTextEdit::textChanged, this, [this] { commentChanged(); });
  for (int which = 0; which < 2; ++which) {
    onCommand(panel::kMenu333 + which, [this, which] { chooseTextFont(which); });
    onUpdate(panel::kMenu333 + which, [this, which](plat::ui::CommandUi& ui) { ui.enable(fontItemOn_[which]); });
  }
  showCoverSheetOption = [this] { optionPanel().showCoverSheetOption(); };
}

OptionPanel& SendPanel::optionPanel() {
  if (!optionPanel_) {
    optionPanel_ = new OptionPanel(startup_, *this);
    optionPanel_->setAttribute(Qt::WA_DeleteOnClose);
  }
  return *optionPanel_;
}

bool SendPanel::optionPanelLoaded() const { return !optionPanel_.isNull(); }

void SendPanel::showOptionPanel() {
  OptionPanel& options = optionPanel();
  options.move(geometry().center() - options.rect().center());
  options.Create();
  options.raise();
  options.activateWindow();
}

void SendPanel::refillCoverSheetList() {
  // The list shows the choice made; it is not a new choice.
  const QSignalBlocker quiet(combo1_);
  combo1_->clear();
  const CoverSheetList sheets = cover_->coverSheetList(startup_.settings.coverSheetName);
  for (const std::string& e : sheets.entries) combo1_->addItem(QString::fromStdString(e));
  combo1_->setCurrentIndex(sheets.selected);
  selectChosenCoverSheet();
}

void SendPanel::takeAppliedOptions() {
  const std::string& chosen = startup_.settings.coverSheetName;
  refillCoverSheetList();
  // The preview (or the panel itself) takes the choice: the work copy, the drawn sheet.
  if (selectInPreview) selectInPreview();
  else applyCoverChoice();
  setFontData(options_.crossAddition == kCoverNone ? 0 : 1, chosen);
  label5_[0]->setText(QString::fromStdString(options_.paperSizeText));
  label5_[1]->setText(QString::fromStdString(options_.resolutionText));
}

void SendPanel::coverChosen() {
  if (loadingPanel_) return;
  // The option panel first shows the state as it was; the choice handling
  // below shows it again with the new one.
  if (showCoverSheetOption) showCoverSheetOption();
  DispatcherSettings& s = startup_.settings;
  const int index = combo1_->currentIndex();
  if (index <= 0) {
    options_.crossAddition = kCoverNone;
    s.coverSheetName.clear();
    setFontData(0, {});
  } else {
    if (options_.crossAddition == kCoverNone) options_.crossAddition = options_.crossAdditionSec;
    const std::string entry = combo1_->itemText(index).toStdString();
    if (s.coverSheetName != entry) setFontData(index, entry);  // the same sheet again: its fonts are not read again
    s.coverSheetName = entry;
  }
  if (coverSyncBusy_) return;  // the choice came from another view, or the panel still starts
  if (selectInPreview) selectInPreview();
  else applyCoverChoice();
  options_.crossAddition = combo1_->currentIndex() <= 0 ? int32_t{kCoverNone} : int32_t{options_.crossAdditionSec};
  clearPhonebookSelection();
  clearRecipientSelection();
  clearMailListSelection();
  updateMoveButtons();
}

void SendPanel::selectChosenCoverSheet() {
  const std::string& chosen = startup_.settings.coverSheetName;
  if (chosen.empty()) {
    combo1_->setCurrentIndex(0);
    return;
  }
  const int at = combo1_->findText(QString::fromStdString(chosen), Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (at >= 0) combo1_->setCurrentIndex(at);  // a name not in the list leaves the selection
}

void SendPanel::applyCoverChoice(bool checkComment, const std::function<void(bool sheet)>& showPage) {
  DispatcherSettings& s = startup_.settings;
  coverSyncBusy_ = true;
  selectChosenCoverSheet();
  if (showCoverSheetOption) showCoverSheetOption();
  // The options window names no sheet by the text of the no-sheet entry.
  bool sheet = !s.coverSheetName.empty() && s.coverSheetName != startup_.labels.get("CrossSelect2");
  if (!sheet) {
    options_.crossAddition = kCoverNone;
  } else if (!cover_->savePsfTextFonts()) {
    s.coverSheetName.clear();
    options_.crossAddition = kCoverNone;
    combo1_->setCurrentIndex(0);
    sheet = false;
  } else {
    const std::string comment = commentText();
    if (checkComment && !comment.empty() && comment != startup_.labels.get("DefaultComment") &&
        cover_->psfHasTextFrame(1, plat::path::fileNameOf(s.workCoverSheet)) && !cover_->commentFits(comment)) {
      plat::ui::messageBeep();
      startup_.messages.show({"Message72"}, "MessageCaption9", plat::ui::mb::IconWarning);
    }
    // The mode comes back before the drawing, so that a sheet that cannot
    // be drawn leaves the send without one, as the drawing's box says.
    if (options_.crossAddition == kCoverNone) options_.crossAddition = options_.crossAdditionSec;
    if (showPage) cover_->makeCoverSheetTiff(nullptr, s.previewTif, 0);
    const std::string work = plat::path::fileNameOf(s.workCoverSheet);
    for (int which = 0; which < 2; ++which)
      if (cover_->psfHasTextFrame(which, work)) cover_->loadPsfTextFont(which, work);
  }
  if (showPage) showPage(sheet);
  coverSyncBusy_ = false;
}

void SendPanel::setFontData(int listIndex, const std::string& sheetName) {
  for (int which = 0; which < 2; ++which) {
    const bool frame = listIndex != 0 && cover_->psfHasTextFrame(which, sheetName);
    setTextBoxUsable(which, frame);
    fontItemOn_[which] = frame;
    if (frame) cover_->loadPsfTextFont(which, sheetName);
  }
}

void SendPanel::setTextBoxUsable(int which, bool usable) {
  QWidget* box = which == 0 ? static_cast<QWidget*>(text2_) : text3_;
  box->setEnabled(usable);
  QPalette p = box->palette();
  p.setColor(QPalette::Base, QApplication::palette().color(usable ? QPalette::Base : QPalette::Button));
  box->setPalette(p);
}

bool SendPanel::textBoxUsable(int which) const {
  // The box's own state, also while the whole panel waits for a document.
  return !(which == 0 ? static_cast<QWidget*>(text2_) : text3_)->testAttribute(Qt::WA_Disabled);
}

void SendPanel::chooseTextFont(int which) {
  TextFont& font = which == 0 ? cover_->subjectFont : cover_->commentFont;
  plat::ui::FontChoice given;
  given.face = font.name;
  given.pointTenths = font.size * 10;
  given.weight = font.bold ? 700 : 400;
  given.italic = font.italic;
  given.underline = font.underline;
  given.strikeOut = font.strikeout;
  // Cancel gives back the values the dialog was given.
  const plat::ui::FontChoice chosen = plat::ui::chooseFont(this, given).value_or(given);
  font.name = chosen.face;
  font.size = std::max(1, static_cast<int32_t>(std::nearbyint(chosen.pointTenths / 10.0)));  // ties to even
  font.bold = chosen.weight >= 600;
  font.italic = chosen.italic;
  font.underline = chosen.underline;
  font.strikeout = chosen.strikeOut;
  if (startup_.settings.fontSwitch == 1) showFont(which, font);  // the box keeps its own size
  cover_->savePsfTextFonts();
  if (which != 1) return;
  const std::string comment = commentText();
  if (comment.empty() || comment == startup_.labels.get("DefaultComment") || cover_->commentFits(comment)) return;
  plat::ui::messageBeep();
  startup_.messages.show({"Message72"}, "MessageCaption9", plat::ui::mb::IconWarning);
  text3_->setFocus();
}

void SendPanel::commentChanged() {
  const QString text = text3_->toPlainText();
  if (loadingPanel_ || text.isEmpty()) {
    lastCommentText_ = text.toStdString();
    return;
  }
  const std::string typed = text.toStdString();
  const std::string work = plat::path::fileNameOf(startup_.settings.workCoverSheet);
  if (typed != startup_.labels.get("DefaultComment") && cover_->psfHasTextFrame(1, work) && !cover_->commentFits(typed)) {
    plat::ui::messageBeep();
    // Only growth is refused: a change that keeps or shortens the text stands.
    const QString last = QString::fromStdString(lastCommentText_);
    if (text.size() > last.size()) {
      const int caret = text3_->textCursor().position();
      commentCaret_ = caret <= 0 ? 0 : static_cast<int>(caret + last.size() - text.size());  // the end of the replaced part
      text3_->setPlainText(last);  // runs this again, which accepts it
      QTextCursor cursor = text3_->textCursor();
      cursor.setPosition(std::clamp(commentCaret_, 0, static_cast<int>(last.size())));
      text3_->setTextCursor(cursor);
      return;
    }
  }
  lastCommentText_ = typed;
}

}  // namespace dispatcher
