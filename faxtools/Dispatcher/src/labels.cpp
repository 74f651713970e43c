// Label lookup and the boxes made of labels, a phone-book read's among them.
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

void reportBookRead(const Messages& messages, BookRead read, const std::string& why) {
  namespace mb = plat::ui::mb;
  const Labels& l = messages.labels();
  if (read == BookRead::Missing)
    messages.show({"Message11", "Message13"}, "MessageCaption13", mb::Ok | mb::IconWarning);
  else if (read == BookRead::Failed)
    plat::ui::messageBox(nullptr, l.get("Message11") + "\n" + why, l.get("MessageCaption13"), mb::Ok | mb::IconWarning);
}

std::string recipientLines(const Labels& labels, const std::vector<std::string>& names) {
  constexpr size_t kNamed = 10;
  std::string text;
  for (size_t i = 0; i < names.size() && i < kNamed; ++i) text += "\n" + names[i];
  if (names.size() > kNamed) {
    std::string more = labels.get("Message79");
    if (const size_t at = more.find("%d"); at != std::string::npos) more.replace(at, 2, std::to_string(names.size()));
    text += "\n" + more;
  }
  return text;
}

}  // namespace dispatcher
