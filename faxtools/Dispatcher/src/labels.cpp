// Label lookup and the boxes made of labels.
#include <faxtools/ansi_text.h>
#include <dispatcher/labels.h>
#include <dispatcher/messages.h>

#include <plat/ui/message_box.h>

namespace dispatcher {

std::string Labels::get(std::string_view key) const {
  return leftAnsiBytes(Texts::get(key), kLabelBytes, codePage_);
}

int Messages::show(std::initializer_list<std::string_view> textKeys, std::string_view captionKey,
                   unsigned style) const {
  std::string text;
  for (std::string_view key : textKeys) {
    if (!text.empty()) text += '\n';
    text += labels_.get(key);
  }
  return plat::ui::messageBox(nullptr, text, labels_.get(captionKey), style);
}

int Messages::showPlainCaption(std::string_view textKey, std::string_view caption, unsigned style) const {
  return plat::ui::messageBox(nullptr, labels_.get(textKey), caption, style);
}

}  // namespace dispatcher
