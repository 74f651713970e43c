// The send panel's cover sheet: the choice in Combo1 kept in step with the
// other views of the choice, the subject and comment boxes offered by the
// sheet's frames, their fonts, and the comment refused when it outgrows
// the sheet's COMMENT frame.
#include "control_names.h"

#include <dispatcher/messages.h>
#include <dispatcher/panel/option_panel.h>
#include <dispatcher/panel/cover_choice.h>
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

CoverChoice::CoverChoice(Startup& startup, SendPanel& panel)
    : startup_(startup),
      panel_(panel),
      c_(panel.controls()),
      work_(std::make_unique<CoverSheetWork>(startup.settings, startup.sheetKit, startup.messages,
                                             panel.options().crossAddition, *this)) {}

CoverChoice::~CoverChoice() = default;

void CoverChoice::connectControls() {
  QObject::connect(c_.combo1, &QComboBox::currentIndexChanged, &panel_, [this] { coverChosen(); });
  QObject::connect(c_.text3, &QPlainTextEdit::textChanged, &panel_, [this] { commentChanged(); });
  for (int which = 0; which < 2; ++which) {
    panel_.onCommand(panel::kMenu333 + which, [this, which] { chooseTextFont(which); });
    panel_.onUpdate(panel::kMenu333 + which, [this, which](plat::ui::CommandUi& ui) { ui.enable(fontItemOn_[which]); });
  }
  showCoverSheetOption = [this] { panel_.optionPanel().showCoverSheetOption(); };
}

void CoverChoice::startUp() {
  DispatcherSettings& s = startup_.settings;
  const SendOptions& options = panel_.options();
  const CoverSheetList sheets = work_->coverSheetList(options.crossFile);
  for (const std::string& e : sheets.entries) c_.combo1->addItem(qtext(e));
  c_.combo1->setCurrentIndex(sheets.selected);
  s.coverSheetName = options.crossFile;
  setFontData(c_.combo1->currentIndex(), s.coverSheetName);
  if (!s.coverSheetName.empty()) work_->savePsfTextFonts();
}

void CoverChoice::takeListChoice() {
  startup_.settings.coverSheetName = c_.combo1->currentIndex() > 0 ? c_.combo1->currentText().toStdString() : "";
  syncBusy_ = false;
}

// --- CoverPanel --------------------------------------------------------------------

std::string CoverChoice::subjectText() const { return c_.text2->text().toStdString(); }
std::string CoverChoice::commentText() const { return c_.text3->toPlainText().toStdString(); }

void CoverChoice::showFont(int which, const TextFont& font) {
  QWidget* box = which == 0 ? static_cast<QWidget*>(c_.text2) : c_.text3;
  QFont f = box->font();
  f.setFamily(qtext(font.name));
  f.setItalic(font.italic);
  f.setBold(font.bold);
  f.setUnderline(font.underline);
  f.setStrikeOut(font.strikeout);
  box->setFont(f);
}

void CoverChoice::disableTextBoxes() {
  for (int which = 0; which < 2; ++which) setTextBoxUsable(which, false);
}

// --- the choice --------------------------------------------------------------------

void CoverChoice::refillCoverSheetList() {
  // The list shows the choice made; it is not a new choice.
  const QSignalBlocker quiet(c_.combo1);
  c_.combo1->clear();
  const CoverSheetList sheets = work_->coverSheetList(startup_.settings.coverSheetName);
  for (const std::string& e : sheets.entries) c_.combo1->addItem(QString::fromStdString(e));
  c_.combo1->setCurrentIndex(sheets.selected);
  selectChosenCoverSheet();
}

void CoverChoice::coverChosen() {
  if (panel_.loadingPanel()) return;
  // The option panel first shows the state as it was; the choice handling
  // below shows it again with the new one.
  if (showCoverSheetOption) showCoverSheetOption();
  DispatcherSettings& s = startup_.settings;
  const int index = c_.combo1->currentIndex();
  if (index <= 0) {
    panel_.options().crossAddition = kCoverNone;
    s.coverSheetName.clear();
    setFontData(0, {});
  } else {
    if (panel_.options().crossAddition == kCoverNone) panel_.options().crossAddition = panel_.options().crossAdditionSec;
    const std::string entry = c_.combo1->itemText(index).toStdString();
    if (s.coverSheetName != entry) setFontData(index, entry);  // the same sheet again: its fonts are not read again
    s.coverSheetName = entry;
  }
  if (syncBusy_) return;  // the choice came from another view, or the panel still starts
  if (selectInPreview) selectInPreview();
  else applyCoverChoice();
  panel_.options().crossAddition = c_.combo1->currentIndex() <= 0 ? int32_t{kCoverNone} : int32_t{panel_.options().crossAdditionSec};
  panel_.clearPhonebookSelection();
  panel_.clearRecipientSelection();
  panel_.clearMailListSelection();
  panel_.updateMoveButtons();
}

void CoverChoice::selectChosenCoverSheet() {
  const std::string& chosen = startup_.settings.coverSheetName;
  if (chosen.empty()) {
    c_.combo1->setCurrentIndex(0);
    return;
  }
  const int at = c_.combo1->findText(QString::fromStdString(chosen), Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (at >= 0) c_.combo1->setCurrentIndex(at);  // a name not in the list leaves the selection
}

void CoverChoice::applyCoverChoice(bool checkComment, const std::function<void(bool sheet)>& showPage) {
  DispatcherSettings& s = startup_.settings;
  syncBusy_ = true;
  selectChosenCoverSheet();
  if (showCoverSheetOption) showCoverSheetOption();
  // The options window names no sheet by the text of the no-sheet entry.
  bool sheet = !s.coverSheetName.empty() && s.coverSheetName != startup_.labels.get("CrossSelect2");
  if (!sheet) {
    panel_.options().crossAddition = kCoverNone;
  } else if (!work_->savePsfTextFonts()) {
    s.coverSheetName.clear();
    panel_.options().crossAddition = kCoverNone;
    c_.combo1->setCurrentIndex(0);
    sheet = false;
  } else {
    const std::string comment = commentText();
    if (checkComment && !comment.empty() && comment != startup_.labels.get("DefaultComment") &&
        work_->psfHasTextFrame(1, plat::path::fileNameOf(s.workCoverSheet)) && !work_->commentFits(comment)) {
      plat::ui::messageBeep();
      startup_.messages.show({"Message72"}, "MessageCaption9", plat::ui::mb::IconWarning);
    }
    // The mode comes back before the drawing, so that a sheet that cannot
    // be drawn leaves the send without one, as the drawing's box says.
    if (panel_.options().crossAddition == kCoverNone) panel_.options().crossAddition = panel_.options().crossAdditionSec;
    if (showPage) work_->makeCoverSheetTiff(nullptr, s.previewTif, 0);
    const std::string work = plat::path::fileNameOf(s.workCoverSheet);
    for (int which = 0; which < 2; ++which)
      if (work_->psfHasTextFrame(which, work)) work_->loadPsfTextFont(which, work);
  }
  if (showPage) showPage(sheet);
  syncBusy_ = false;
}

void CoverChoice::setFontData(int listIndex, const std::string& sheetName) {
  for (int which = 0; which < 2; ++which) {
    const bool frame = listIndex != 0 && work_->psfHasTextFrame(which, sheetName);
    setTextBoxUsable(which, frame);
    fontItemOn_[which] = frame;
    if (frame) work_->loadPsfTextFont(which, sheetName);
  }
}

void CoverChoice::setTextBoxUsable(int which, bool usable) {
  QWidget* box = which == 0 ? static_cast<QWidget*>(c_.text2) : c_.text3;
  box->setEnabled(usable);
  QPalette p = box->palette();
  p.setColor(QPalette::Base, QApplication::palette().color(usable ? QPalette::Base : QPalette::Button));
  box->setPalette(p);
}

bool CoverChoice::textBoxUsable(int which) const {
  // The box's own state, also while the whole panel waits for a document.
  return !(which == 0 ? static_cast<QWidget*>(c_.text2) : c_.text3)->testAttribute(Qt::WA_Disabled);
}

void CoverChoice::chooseTextFont(int which) {
  TextFont& font = which == 0 ? work_->subjectFont : work_->commentFont;
  plat::ui::FontChoice given;
  given.face = font.name;
  given.pointTenths = font.size * 10;
  given.weight = font.bold ? 700 : 400;
  given.italic = font.italic;
  given.underline = font.underline;
  given.strikeOut = font.strikeout;
  // Cancel gives back the values the dialog was given.
  const plat::ui::FontChoice chosen = plat::ui::chooseFont(&panel_, given).value_or(given);
  font.name = chosen.face;
  font.size = std::max(1, static_cast<int32_t>(std::nearbyint(chosen.pointTenths / 10.0)));  // ties to even
  font.bold = chosen.weight >= 600;
  font.italic = chosen.italic;
  font.underline = chosen.underline;
  font.strikeout = chosen.strikeOut;
  if (startup_.settings.fontSwitch == 1) showFont(which, font);  // the box keeps its own size
  work_->savePsfTextFonts();
  if (which != 1) return;
  const std::string comment = commentText();
  if (comment.empty() || comment == startup_.labels.get("DefaultComment") || work_->commentFits(comment)) return;
  plat::ui::messageBeep();
  startup_.messages.show({"Message72"}, "MessageCaption9", plat::ui::mb::IconWarning);
  c_.text3->setFocus();
}

void CoverChoice::commentChanged() {
  const QString text = c_.text3->toPlainText();
  if (panel_.loadingPanel() || text.isEmpty()) {
    lastCommentText_ = text.toStdString();
    return;
  }
  const std::string typed = text.toStdString();
  const std::string work = plat::path::fileNameOf(startup_.settings.workCoverSheet);
  if (typed != startup_.labels.get("DefaultComment") && work_->psfHasTextFrame(1, work) && !work_->commentFits(typed)) {
    plat::ui::messageBeep();
    // Only growth is refused: a change that keeps or shortens the text stands.
    const QString last = QString::fromStdString(lastCommentText_);
    if (text.size() > last.size()) {
      const int caret = c_.text3->textCursor().position();
      commentCaret_ = caret <= 0 ? 0 : static_cast<int>(caret + last.size() - text.size());  // the end of the replaced part
      c_.text3->setPlainText(last);  // runs this again, which accepts it
      QTextCursor cursor = c_.text3->textCursor();
      cursor.setPosition(std::clamp(commentCaret_, 0, static_cast<int>(last.size())));
      c_.text3->setTextCursor(cursor);
      return;
    }
  }
  lastCommentText_ = typed;
}

}  // namespace dispatcher
