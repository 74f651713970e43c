#include <dialbook/address_data.h>
#include <toollib/busy_close.h>
#include <dialbook/book_cfg.h>
#include <dialbook/cell_rules.h>
#include <dialbook/common_cfg.h>
#include <plat/ui/message_box.h>
#include <toollib/cfg_text.h>
#include <toollib/tool_dialogs.h>
#include <toollib/value_check.h>

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

#include "decimal.h"

namespace dialbook {

namespace {

std::vector<std::string> itemFields(std::string_view line) {
  std::vector<std::string> f;
  toollib::MfpSplitEscaped(line, f, true);
  return f;
}

bool contains(const std::vector<std::string>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

std::string FormatListNumber(std::string_view format, int number) {
  // prefix % [0] [width] d suffix, the suffix without a further "%".
  const size_t pct = format.find('%');
  size_t i = pct == std::string_view::npos ? format.size() : pct + 1;
  const bool zero = i < format.size() && format[i] == '0';
  if (zero) ++i;
  int width = 0;
  while (i < format.size() && format[i] >= '0' && format[i] <= '9' && width < 100) width = width * 10 + (format[i++] - '0');
  const bool sound = pct != std::string_view::npos && i < format.size() && format[i] == 'd' && width < 100 &&
                     format.find('%', i) == std::string_view::npos;
  if (!sound) return FormatListNumber("%03d", number);
  std::string digits = std::to_string(number < 0 ? -static_cast<long long>(number) : number);
  const std::string sign = number < 0 ? "-" : "";
  const size_t w = static_cast<size_t>(width);
  if (zero && sign.size() + digits.size() < w) digits.insert(0, w - sign.size() - digits.size(), '0');
  std::string body = sign + digits;
  if (body.size() < w) body.insert(0, w - body.size(), ' ');
  return std::string(format.substr(0, pct)) + body + std::string(format.substr(i + 1));
}

bool CCellEditRules::IsEditable(std::string_view itemLine) {
  const std::vector<std::string> f = itemFields(itemLine);
  if (f.size() < 3 || (f[2] != "EDIT" && f[2] != "COMBOBOX")) return false;
  return !(f.size() >= 8 && f[7] == "FALSE");
}

int CCellEditRules::SetUpEditor(QLineEdit* edit, QComboBox* list, std::string_view itemLine,
                                const std::vector<std::string>& inUse) const {
  const std::vector<std::string> f = itemFields(itemLine);
  if (f.size() < 3) return EDITOR_NONE;
  const bool disabled = f.size() >= 8 && f[7] == "FALSE";
  if (f[2] == "EDIT") {
    edit->setReadOnly(disabled);
    const int limit = f.size() >= 9 ? std::max(0, LeadingDecimal(f[8])) : 10;
    // The limit counts bytes of the device's code page, as the device does;
    // the validator holds it (and beeps), the edit's own length never cuts.
    edit->setMaxLength(limit > 0 ? 32767 : 0);
    const bool digits = f.size() >= 10 && f[9] == "NUMBER";
    toollib::MfpCodePageCheck(edit, limit, digits ? QStringLiteral("[0-9]*") : QString());
    return EDITOR_EDIT;
  }
  if (f[2] != "COMBOBOX") return EDITOR_NONE;
  list->setEnabled(!disabled);
  list->clear();
  if (f.size() < 9) return EDITOR_LIST;
  QStringList items;
  const std::string& type = f[8];
  if (type == "ABBRNO" || type == "ONETOUCH") {
    for (size_t t = 9; t < f.size(); t += 3) {
      int first = f[t].empty() ? 0 : LeadingDecimal(f[t]);
      int last = t + 1 < f.size() && !f[t + 1].empty() ? LeadingDecimal(f[t + 1]) : 999;
      const std::string format = t + 2 < f.size() && !f[t + 2].empty() ? f[t + 2] : "%03d";
      if (last < first) std::swap(first, last);
      for (long long n = first; n <= last; ++n) {
        const std::string text = FormatListNumber(format, static_cast<int>(n));
        if (!contains(inUse, text)) items.append(QString::fromStdString(text));
      }
    }
  } else if (type == "ABBRNO_USED") {
    std::vector<std::string> relation;
    if (toollib::MfpSplitComma(book_.OnetouchRelation, relation, false) < 2) return EDITOR_NONE;
    std::vector<std::string> values;
    data_.GetColumnValues(relation[0], relation[1], values);
    for (const std::string& v : values)
      if (!contains(inUse, v)) items.append(QString::fromStdString(v));
  }
  list->addItems(items);
  return EDITOR_LIST;
}

int CCellEditRules::GetCellChecks(std::string_view itemLine, std::vector<std::string>& checks, int& length) {
  checks.clear();
  const std::vector<std::string> f = itemFields(itemLine);
  if (f.size() >= 9 && f[2] == "EDIT") {
    length = LeadingDecimal(f[8]);
    if (f.size() >= 11) {
      const size_t count = static_cast<size_t>(std::max(0, LeadingDecimal(f[10])));
      for (size_t i = 11; i < f.size() && checks.size() < count; ++i) checks.push_back(f[i]);
    }
    return static_cast<int>(checks.size());
  }
  if (f.size() >= 9 && f[2] == "COMBOBOX") {
    checks.push_back("NEED");
    return 1;
  }
  return -1;
}

std::string CCellEditRules::CheckMessage(std::string_view check, std::string_view itemLine) const {
  std::string message;
  if (book_.FindCheckMessage(check, message) < 0) return {};
  if (check == "NEED") {
    const std::vector<std::string> f = itemFields(itemLine);
    toollib::MfpReplaceAll(message, "%s", f.size() >= 4 ? f[3] : std::string());
  }
  return message;
}

bool CCellEditRules::CheckCell(std::string_view text, std::string_view itemLine, bool quiet, bool required,
                               QWidget* parent) const {
  std::vector<std::string> checks;
  int length = 0;
  if (GetCellChecks(itemLine, checks, length) <= 0) return true;
  for (const std::string& check : checks) {
    if (toollib::CMfpValueCheck::Check(text, check, length, required ? 1 : 0)) continue;
    const std::string message = quiet ? std::string() : CheckMessage(check, itemLine);
    if (!message.empty()) plat::ui::messageBox(parent, message, common_.AppName(), plat::ui::mb::Ok);
    return false;
  }
  return true;
}

}  // namespace dialbook
