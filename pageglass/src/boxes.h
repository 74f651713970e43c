#pragma once
// The viewer's message boxes: boxes owned by the view, and the formatted
// diagnostic boxes with no owner.
#include <plat/ui/message_box.h>

#include <string_view>

class QWidget;

namespace pageglass {

class Boxes {
 public:
  void setOwner(QWidget* owner) { owner_ = owner; }
  QWidget* owner() const { return owner_; }

  // A box owned by the view; the warning icon (these boxes tell of what
  // failed, they ask nothing) and OK unless told otherwise.
  int show(std::string_view text, std::string_view caption,
           unsigned style = plat::ui::mb::Ok | plat::ui::mb::IconWarning) const;
  // At most 255 characters of the formatted text in a box
  // with no owner, the caption and an OK button.
  void formatted(const char* caption, const char* format, ...) const __attribute__((format(printf, 3, 4)));

 private:
  QWidget* owner_ = nullptr;
};

}  // namespace pageglass
