// The date format dialog: the list, the sample and the answer.
#include <coverlet/designer/date_format_dialog.h>
#include <coverlet/fax_database.h>

#include "twips_layout.h"

#include <faxtools/form_helpers.h>

#include <QTreeWidget>

namespace coverlet::designer {

namespace pu = plat::ui;

namespace {

constexpr int kListWidthTwips = 3615;
constexpr int kEraRun = 10;  // an era group's members follow its first one

}  // namespace

DateFormatDialog::DateFormatDialog(const Labels& labels, std::string databasePath, int16_t countryCode,
                                   std::function<std::string(int)> formatDate, QWidget* parent)
    : Dialog({{"", clientDluX(5445), clientDluY(2550), 0},
              {{pu::Ctl::EditText, IdSample, "", twipsRect(120, 120, 3612, 288), pu::es::ReadOnly | pu::ws::TabStop},
               {pu::Ctl::ListView, IdList, "", twipsRect(120, 480, kListWidthTwips, 1935),
                pu::lvs::SingleSel | pu::lvs::ShowSelAlways | pu::ws::TabStop | pu::ws::Border},
               {pu::Ctl::DefPushButton, pu::IDOK, "", twipsRect(3840, 360, 1455, 375), pu::ws::TabStop},
               {pu::Ctl::PushButton, pu::IDCANCEL, "", twipsRect(3840, 960, 1455, 375), pu::ws::TabStop}}},
             parent),
      labels_(labels),
      databasePath_(std::move(databasePath)),
      countryCode_(countryCode),
      formatDate_(std::move(formatDate)) {
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
  onCommand(IdSample, pu::en::SetFocus, [this] { dispatcher::selectActiveText(this); });
}

bool DateFormatDialog::choose(int& dateFormatNo) {
  initialNo_ = dateFormatNo;
  if (DoModal() != pu::IDOK) return false;
  dateFormatNo = fmtno_;
  return true;
}

bool DateFormatDialog::OnInitDialog() {
  setWindowTitle(QString::fromStdString(labels_.get(70)));
  SetDlgItemText(pu::IDOK, labels_.get(51));
  SetDlgItemText(pu::IDCANCEL, labels_.get(52));
  auto* list = GetDlgItem<QTreeWidget>(IdList);
  list->setColumnCount(1);
  list->setHeaderLabels({QString()});
  list->setHeaderHidden(true);  // its only title is empty: no empty bar over the formats
  list->setColumnWidth(0, MapDialogRect({0, 0, dluX(kListWidthTwips - 300), 0}).width());
  fillFormatList(initialNo_);
  // Every change of the selected row, by a click or a key, shows its
  // sample, so that the sample and the answer always belong to the row
  // the list shows selected.
  QObject::connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { showSample(); });
  showSample();
  return true;
}

void DateFormatDialog::fillFormatList(int dateFormatNo) {
  auto* list = GetDlgItem<QTreeWidget>(IdList);
  numbers_.clear();
  for (ListedDateFormat& f : listedDateFormats(databasePath_, countryCode_)) {
    numbers_.push_back(f.dateNo);
    list->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromStdString(f.text)}));
  }
  for (size_t i = 0; i < numbers_.size(); ++i)
    if (numbers_[i] == dateFormatNo) {
      list->setCurrentItem(list->topLevelItem(int(i)));
      break;
    }
}

void DateFormatDialog::showSample() {
  const auto* list = GetDlgItem<QTreeWidget>(IdList);
  int row = -1;
  for (int i = 0; i < list->topLevelItemCount() && row < 0; ++i)
    if (list->topLevelItem(i)->isSelected()) row = i;
  // No row chosen: nothing to show and nothing to hand back.
  EnableDlgItem(pu::IDOK, row >= 0);
  if (row < 0) {
    SetDlgItemText(IdSample, "");
    return;
  }
  const int n = numbers_[size_t(row)];
  const int last = n >= 20 ? n : n + kEraRun;
  std::string sample;
  for (int c = n; c <= last; ++c) {
    sample = formatDate_(c);
    fmtno_ = c;
    if (sample != "False") break;
  }
  SetDlgItemText(IdSample, sample);
}

void DateFormatDialog::OnOK() {
  if (!IsDlgItemEnabled(pu::IDOK)) return;
  EndDialog(pu::IDOK);
}

}  // namespace coverlet::designer
