#pragma once
// The viewer command protocol's parts that both transports share: the
// execute string of the DDE service, the page items of its requests, and
// the temporary document that is kept open beside the shown one only to
// read its pages.
#include <zelmain/app.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ZelImgHandle;

namespace zelmain {

// The longest name and argument of one executed command.
inline constexpr size_t kExecuteNameLimit = 63, kExecuteArgumentLimit = 1023;

struct ExecuteCommand {
  std::string name, argument;
};
// "[name(argument)]" one after the other; parsing stops where a bracket or
// parenthesis is missing.  Nothing when a name or an argument is longer
// than its limit: the string is refused whole.
std::optional<std::vector<ExecuteCommand>> ParseExecuteString(std::string_view text);
// The text between the first two double quotes; nothing without both.
std::optional<std::string> QuotedText(std::string_view argument);
// A decimal number at the start of the text (0 for none), as atoi reads it.
int64_t DecimalOf(std::string_view text);

// A request item of a page: "GetPageDib", "GetThumbDib", "GetPageDibTmp" or
// "GetThumbDibTmp" (letter case ignored), alone or with "_" and a page
// number.  The name is given back as the protocol spells it.
struct PageItem {
  std::string name;
  int64_t page = 0;
};
std::optional<PageItem> ParsePageItem(std::string_view item);

// The limits of a temporary document's fields.
inline constexpr size_t kTmpDocumentLimit = 259, kTmpArgALimit = 127, kTmpKeywordLimit = 511,
                        kTmpTitleLimit = 1023;

// A temporary document and the text that opened it.
struct TmpDocument {
  TmpDocument() = default;
  ~TmpDocument();
  TmpDocument(const TmpDocument&) = delete;
  TmpDocument& operator=(const TmpDocument&) = delete;

  // Opens the document of the command text (access 1: through the
  // document access library, for the documents it knows); the same text as the one held (letter case
  // ignored) opens nothing.  0 or the library's error code; a field over
  // its limit is refused.
  int32_t Open(const std::string& text, int32_t access);
  uint32_t PageCount() const;
  void Close();

  ZelImgHandle* image = nullptr;
  std::optional<std::string> text;
  ZelViewerCommandLine parsed;
};

}  // namespace zelmain
