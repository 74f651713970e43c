// The execute string, the page items and the temporary document of the
// viewer command protocol.
#include "command_protocol.h"

#include <plat/text.h>
#include <zelcmn/document.h>
#include <zelcmn/errors.h>

#include <cctype>

namespace zelmain {

// "[open(1)][shut()]" gives open with "1" and shut with an empty argument. A missing bracket or
// parenthesis ends the loop but keeps the commands read so far, so an empty text gives an empty
// list, not nullopt.
std::optional<std::vector<ExecuteCommand>> ParseExecuteString(std::string_view text) {
  std::vector<ExecuteCommand> out;
  size_t at = 0;
  for (;;) {
    const size_t open = text.find('[', at);
    if (open == std::string_view::npos) break;
    const size_t close = text.find(']', open + 1);
    if (close == std::string_view::npos) break;
    at = close + 1;
    const size_t paren = text.find('(', open + 1);
    if (paren == std::string_view::npos) break;
    const size_t end = text.find(')', paren + 1);
    if (end == std::string_view::npos) break;
    ExecuteCommand c{std::string(text.substr(open + 1, paren - open - 1)),
                     std::string(text.substr(paren + 1, end - paren - 1))};
    // One command over a limit drops those already collected too, so the caller gets no part of
    // such a string.
    if (c.name.size() > kExecuteNameLimit || c.argument.size() > kExecuteArgumentLimit) return std::nullopt;
    out.push_back(std::move(c));
  }
  return out;
}

std::optional<std::string> QuotedText(std::string_view argument) {
  const size_t first = argument.find('"');
  if (first == std::string_view::npos) return std::nullopt;
  const size_t second = argument.find('"', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  return std::string(argument.substr(first + 1, second - first - 1));
}

int64_t DecimalOf(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  bool negative = false;
  // At most one sign is taken: "-12x" gives -12, while "-+5" stops at the plus and gives 0.
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  int64_t v = 0;
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
    v = v * 10 + (text[at] - '0');
    // Checked after each digit, so v cannot overflow however long the text is; 2147483647 passes
    // and 2147483648 gives 0.
    if (v > INT32_MAX) return 0;  // a number beyond any page
  }
  return negative ? -v : v;
}

std::optional<PageItem> ParsePageItem(std::string_view item) {
  static const char* const kNames[] = {"GetPageDib", "GetThumbDib", "GetPageDibTmp", "GetThumbDibTmp"};
  const size_t bar = item.find('_');
  // Without "_" bar is npos and substr takes the whole item. "getpagedib_12" gives the name
  // "GetPageDib" and page 12; the page is not checked against a document here and may be 0 or
  // negative.
  const std::string_view name = item.substr(0, bar);
  for (const char* known : kNames) {
    if (!plat::text::iequals(name, known)) continue;
    PageItem p{known, 0};
    if (bar != std::string_view::npos) p.page = DecimalOf(item.substr(bar + 1));
    return p;
  }
  return std::nullopt;
}

TmpDocument::~TmpDocument() { Close(); }

void TmpDocument::Close() {
  if (image) ZelILDeleteImgHandle(image);
  image = nullptr;
  // With the text gone, Open no longer takes the same text for a document already held.
  text.reset();
  parsed = ZelViewerCommandLine{};
}

uint32_t TmpDocument::PageCount() const {
  uint32_t n = 0;
  return image && ZelILGetPageCount(image, &n) == 0 ? n : 0;
}

int32_t TmpDocument::Open(const std::string& newText, int32_t access) {
  if (text && plat::text::iequals(*text, newText)) return 0;
  // The old document goes before the new text is checked, so a refusal or a failed open leaves
  // nothing held and the same text can be tried again.
  Close();
  ZelViewerCommandLine cmd = ParseTemporaryCommandLine(newText);
  // Fields over their limits are refused rather than cut to another name.
  if (cmd.document.size() > kTmpDocumentLimit || cmd.argA.size() > kTmpArgALimit ||
      cmd.keyword.size() > kTmpKeywordLimit || cmd.title.size() > kTmpTitleLimit)
    return ZEL_DOC_NO_INFO;
  // Plain files open by themselves: the document access library takes
  // only the documents it knows (specifications, mvpf and vpf files).
  if (cmd.documentKind == kDocPlain) access = 0;
  ZelImgHandle* opened = nullptr;
  const int32_t r = ZelILCreateImgHandleEx(&opened, cmd.document.c_str(), access, cmd.title.c_str(),
                                           cmd.keyword.c_str(), cmd.argA.empty() ? nullptr : cmd.argA.data());
  if (r != 0) {
    // A handle set by a failed call is deleted here, since no member has taken it yet.
    if (opened) ZelILDeleteImgHandle(opened);
    return r;
  }
  // The members are set only after success, so a held text belongs to the handle in image.
  image = opened;
  text = newText;
  parsed = std::move(cmd);
  return 0;
}

}  // namespace zelmain
