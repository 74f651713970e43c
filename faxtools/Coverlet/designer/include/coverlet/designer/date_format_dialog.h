#pragma once
// The date format choice: the formats of the fax database for every
// country and for the installation's, today's date in the chosen one as a
// sample, and on OK the chosen number.  An era group is listed by its first
// member; the sample and the answer take the member whose era holds today.
#include <coverlet/designer/labels.h>

#include <plat/ui/dialog.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace coverlet::designer {

class DateFormatDialog : public plat::ui::Dialog {
 public:
  enum { IdSample = 1001, IdList = 1002 };

  // `formatDate` gives today's date in a format ("False" when the format
  // does not fit today).
  DateFormatDialog(const Labels& labels, std::string databasePath, int16_t countryCode,
                   std::function<std::string(int)> formatDate, QWidget* parent);

  // Shows the dialog modally with the row of `dateFormatNo` selected; on
  // OK `dateFormatNo` becomes the number of the sample shown.  True on OK.
  bool choose(int& dateFormatNo);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void fillFormatList(int dateFormatNo);
  void showSample();

  const Labels& labels_;
  std::string databasePath_;
  int16_t countryCode_;
  std::function<std::string(int)> formatDate_;
  std::vector<int16_t> numbers_;  // the format number of each list row
  int initialNo_ = 0;
  int fmtno_ = -1;  // the number of the sample shown last
};

}  // namespace coverlet::designer
