// The phone-book editor's texts from the label file.
#include <phonebook/labels.h>

namespace phonebook {

std::string labelKey(int n) { return "name" + std::to_string(1000 + n); }

std::string Labels::titled(int n, std::string_view value) const { return get(n) + get(100) + std::string(value); }

std::string Labels::databaseText(int outcome) const {
  std::string text = get(110) + "\r\n" + get(111);
  return outcome ? text + "\r\n" + get(outcome) : text;
}

}  // namespace phonebook
