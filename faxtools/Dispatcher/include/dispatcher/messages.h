#pragma once
// Message boxes of the fax sender: the text and the caption are labels
// (several text labels are joined by line breaks), the style a Win32 box
// style of <plat/ui/message_box.h>.
#include <dispatcher/labels.h>
#include <faxtools/phone_book.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace dispatcher {

class Messages {
 public:
  explicit Messages(const Labels& labels) : labels_(labels) {}
  // Shows the box and returns the button chosen.
  int show(std::initializer_list<std::string_view> textKeys, std::string_view captionKey, unsigned style) const;
  // The same with a caption that is not a label ("Error").
  int showPlainCaption(std::string_view textKey, std::string_view caption, unsigned style) const;
  const Labels& labels() const { return labels_; }

 private:
  const Labels& labels_;
};

// The database message (Message11 and Message13) or the message of an
// unexpected error (Message11 and the database's own text) of a phone-book
// read; nothing for Ok.
void reportBookRead(const Messages& messages, BookRead read, const std::string& why);

// Recipients as a box lists them, one a line: the first ten, then
// Message79 with the count of all when there are more.
std::string recipientLines(const Labels& labels, const std::vector<std::string>& names);

}  // namespace dispatcher
