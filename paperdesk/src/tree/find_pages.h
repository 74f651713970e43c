#pragma once
// The three condition pages of the Find sheet: Name (a part of a document
// name, and the place every search starts from), Date (a range of update
// dates) and Text (a character sequence in text or tag annotations).  Each
// lays itself out from the character cell of the GUI font, so that longer
// translated texts widen it, and tells the sheet whether Find can run.
// A page that was never shown has no window and gives no condition.
#include <paperdesk/pane_operations.h>
#include <paperdesk/types.h>
#include <plat/ui/page_activation.h>

#include <QSize>

#include <memory>
#include <string>

#include "mnemonic_button.h"
#include "window_layout.h"

namespace paperdesk {

class CDocFindDlg;

class CFindPage : public plat::ui::ActivePropertyPage {
 public:
  explicit CFindPage(CDocFindDlg& sheet);
  // Keeps the cell only while the page has none.
  int SetCharCell(const CharCell& cell);
  int GetCharCell(CharCell& out) const;
  // The size the page needs, its texts measured with `dc`; 0 without a cell.
  virtual int CalcPageSize(QSize& out, const TextMeasure& dc) const = 0;
  // Back to the state the page opened in; 0 without the page's window.
  virtual int ResetConditions() = 0;
  bool windowExists() const { return initialised(); }

 protected:
  // The cell measured again in the GUI font, replacing the sheet's.
  void measureCell();
  QWidget* add(const plat::ui::DialogItem& item, const QRect& pixels);
  // The button of `id` posts its click to this page on Alt+its mnemonic.
  void attachMnemonic(CMnemonicButton& button, int id);
  void enableFind(bool enable);
  uint32_t majorVer() const;
  // A box with the sheet's caption and the information icon.
  void inform(const std::string& text);
  bool empty(int id) const { return GetDlgItemText(id).empty(); }

  CDocFindDlg& sheet_;
  CharCell cell_;
};

class CNameFindPg : public CFindPage {
 public:
  static constexpr int kTemplateId = 148;
  enum { IdNameLabel = 1005, IdName = 1006, IdPlaceLabel = 1018, IdPlaceFirst = 1019, IdPlace = 1085, IdRefer = 1009,
         IdSubFolders = 1020 };
  static constexpr int kNameLimit = 255;

  explicit CNameFindPg(CDocFindDlg& sheet);
  ~CNameFindPg() override;
  // The name (not empty), the start folder and the sub-folder flag.  With
  // an empty name: below MajorVer 2 a message and the focus on the name;
  // from 2 the place is still given.  0 without a name.
  int GetNameCondition(std::string& name, FolderNo& start, int& includeBelow);
  int GetPlaceCondition(FolderNo& start, int& includeBelow);
  int ResetConditions() override;
  int CalcPageSize(QSize& out, const TextMeasure& dc) const override;
  FolderNo place() const { return place_; }

 protected:
  void onInitDialog() override;
  void onSetActive() override;

 private:
  struct Texts;
  void OnRefer();
  void nameChanged();
  // " " and the path (from 2) or the path, shortened to its field.
  std::string placeText(FolderNo folder) const;

  std::unique_ptr<Texts> t_;
  CMnemonicButton subFolders_;
  FolderNo place_ = 0, initialPlace_ = 0;
};

class CDateFindPg : public CFindPage {
 public:
  static constexpr int kTemplateId = 149;
  enum {
    IdAll = 1086, IdPeriod = 1087, IdSpecification = 1021, IdPastMonths = 1022, IdPastDays = 1023,
    IdFromBefore = 1024, IdFromPicker = 1088, IdDays = 1035, IdFromAfter = 1026, IdToBefore = 1027,
    IdToPicker = 1089, IdTo = 1028, IdToAfter = 1029, IdMonthsBefore = 1030, IdMonths = 1031, IdMonthsSpin = 1032,
    IdMonthsAfter = 1033, IdDaysBefore = 1034, IdFrom = 1025, IdDaysSpin = 1036, IdDaysAfter = 1037,
  };

  explicit CDateFindPg(CDocFindDlg& sheet);
  ~CDateFindPg() override;
  // The two dates of the chosen condition; 0 for none (All Documents, no
  // choice) and, after its message, for a missing or invalid input.
  int GetDateCondition(DocumentDate& from, DocumentDate& to);
  int ResetConditions() override;
  int CalcPageSize(QSize& out, const TextMeasure& dc) const override;
  // The date typed in the order `dateFormat` gives (see find_dates.h).
  static int ParseDateText(const std::string& text, const std::string& dateFormat, DocumentDate& out);
  const std::string& dateFormat() const;
  // Today's local date, the time 00:00:00.
  static DocumentDate today();

 protected:
  void onInitDialog() override;
  void onSetActive() override;

 private:
  struct Texts;
  void OnAll();
  void OnPeriod();
  void OnSpecification();
  void OnPastMonths();
  void OnPastDays();
  void datesChanged();
  void countChanged(int id, int spin);
  void setDates(const DocumentDate& day);
  void setChoices();
  void enableStates();
  void enable(std::initializer_list<int> ids, bool on);
  bool datesTyped() const { return !empty(IdFrom) && !empty(IdTo); }
  // The count of 1031 or 1035 from 1 to 999; a message and false otherwise.
  bool count(int id, int& n);

  std::unique_ptr<Texts> t_;
  CMnemonicButton choices_[5];
  std::string todayText_;
};

class CTextFindPg : public CFindPage {
 public:
  static constexpr int kTemplateId = 150;
  enum { IdLabel = 1038, IdSequence = 1039, IdInText = 1040, IdInTag = 1041, IdInBoth = 1042 };

  explicit CTextFindPg(CDocFindDlg& sheet);
  ~CTextFindPg() override;
  // The sequence (not empty) and the two flags of the chosen annotations.
  int GetTextCondition(std::string& sequence, int& inText, int& inTag);
  int ResetConditions() override;
  int CalcPageSize(QSize& out, const TextMeasure& dc) const override;

 protected:
  void onInitDialog() override;
  void onSetActive() override;

 private:
  struct Texts;
  std::unique_ptr<Texts> t_;
  CMnemonicButton kinds_[3];
};

}  // namespace paperdesk
