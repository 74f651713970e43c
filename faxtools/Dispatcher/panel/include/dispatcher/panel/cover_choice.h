#pragma once
// The send panel's cover sheet: the choice in Combo1 kept in step with the
// other views of the choice (the preview's list, the option panel), the
// work copy of the chosen sheet, the subject and comment boxes offered by
// the sheet's frames, their fonts, and the comment refused when it
// outgrows the sheet's COMMENT frame.
#include <dispatcher/cover_prep.h>

#include <functional>
#include <memory>
#include <string>

namespace dispatcher {

class SendPanel;
struct SendPanelControls;
class Startup;

class CoverChoice : public CoverPanel {
 public:
  CoverChoice(Startup& startup, SendPanel& panel);
  ~CoverChoice() override;

  CoverSheetWork& work() { return *work_; }
  bool syncBusy() const { return syncBusy_; }
  void setSyncBusy(bool busy) { syncBusy_ = busy; }

  // The controls' handlers and the font items.
  void connectControls();
  // The start-up's list with the sheet of the send options chosen, the
  // boxes' fonts taken as the defaults.
  void startUp();
  // The list read again, the chosen sheet selected; no new choice.
  void refillCoverSheetList();
  void selectChosenCoverSheet();
  void applyCoverChoice(bool checkComment = true, const std::function<void(bool sheet)>& showPage = {});
  void setFontData(int listIndex, const std::string& sheetName);
  bool textBoxUsable(int which) const;
  // The list's current entry as the chosen sheet (the preview's button).
  void takeListChoice();

  // The other views of the choice; unset while they are not open.
  std::function<void()> selectInPreview;       // SetSelectPsfNamePreview
  std::function<void()> showCoverSheetOption;  // ShowCoverSheetOption

  // CoverPanel
  std::string subjectText() const override;
  std::string commentText() const override;
  void showFont(int which, const TextFont& font) override;
  void disableTextBoxes() override;

 private:
  void coverChosen();
  void setTextBoxUsable(int which, bool usable);
  void chooseTextFont(int which);
  void commentChanged();

  Startup& startup_;
  SendPanel& panel_;
  SendPanelControls& c_;
  std::unique_ptr<CoverSheetWork> work_;
  bool syncBusy_ = false;
  bool fontItemOn_[2] = {};      // menu333(0) and (1)
  std::string lastCommentText_;  // the last comment accepted
  int commentCaret_ = 0;
};

}  // namespace dispatcher
