// The recipient entries and the rules between a field's text and its list.
#include <telvora/Recipients.h>

#include <plat/text.h>

namespace telvora {

RecipientEntry::RecipientEntry(const RecipientEntry& other)
    : kind(other.kind), first(other.first), last(other.last), resolved(other.resolved) {
  if (other.addr) addr = std::make_unique<CVornAddr>(*other.addr);
  if (other.autoDial) autoDial = std::make_unique<AutoDialRecipient>(*other.autoDial);
}

RecipientEntry& RecipientEntry::operator=(const RecipientEntry& other) {
  if (this != &other) {
    RecipientEntry copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void RecipientEntry::Free() { *this = RecipientEntry(); }

RecipientEntry RecipientEntry::FromAddress(const CVornAddr& address, bool isResolved) {
  RecipientEntry e;
  e.kind = address.GetAddrType();
  e.addr = std::make_unique<CVornAddr>(address);
  e.resolved = isResolved ? 1 : 0;
  return e;
}

RecipientEntry RecipientEntry::FromAutoDial(const AutoDialRecipient& record) {
  RecipientEntry e;
  e.kind = kKindAutoDial;
  e.autoDial = std::make_unique<AutoDialRecipient>(record);
  e.resolved = 1;
  return e;
}

std::string GetRecipientDisplayText(const RecipientEntry& entry) {
  if (entry.kind == kKindAutoDial) return entry.autoDial ? entry.autoDial->name : std::string();
  return entry.addr ? entry.addr->GetVornAddrAlias() : std::string();
}

bool LooksLikeEmailAddress(std::string_view text) {
  if (text.find('@') == std::string_view::npos) return false;
  const size_t lastDot = text.rfind('.');
  if (lastDot == std::string_view::npos || lastDot == 0 || lastDot == text.size() - 1) return false;
  return text.find('.') != 0;
}

namespace {
bool recipientBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::vector<std::string> TokeniseRecipients(std::string_view text) {
  std::vector<std::string> tokens;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(start, end - start);
    while (!piece.empty() && recipientBlank(piece.front())) piece.remove_prefix(1);
    while (!piece.empty() && recipientBlank(piece.back())) piece.remove_suffix(1);
    if (!piece.empty()) tokens.emplace_back(piece);
    start = end + 1;
  }
  return tokens;
}

int32_t FieldLength(std::string_view text) {
  // UTF-16 units, as the edit control counts characters.
  int32_t n = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;
    n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

void ReconcileRecipients(RecipientList& list, std::string_view fieldText) {
  const std::vector<std::string> tokens = TokeniseRecipients(fieldText);
  const size_t n = tokens.size();
  if (n == 0) {
    list.clear();
    return;
  }
  // Fewer names than entries: the entries from n - 1 on go, except the
  // last one, which stays at the end.
  if (n < list.size()) {
    const size_t drop = list.size() - n;
    list.erase(list.begin() + static_cast<long>(n - 1), list.begin() + static_cast<long>(n - 1 + drop));
  }
  int32_t start = 0;
  for (size_t i = 0; i < n; ++i) {
    const std::string& token = tokens[i];
    int32_t length = 0;
    if (i < list.size() && plat::text::iequals(GetRecipientDisplayText(list[i]), token)) {
      length = FieldLength(GetRecipientDisplayText(list[i]));
    } else {
      RecipientEntry fresh;
      fresh.kind = ADDRTYPE_IFAX;
      fresh.addr = std::make_unique<CVornAddr>();
      fresh.addr->SetIFaxAddr(token.c_str(), token.c_str());
      if (i < list.size()) list[i] = std::move(fresh);
      else list.push_back(std::move(fresh));
      length = FieldLength(token);
    }
    list[i].first = start;
    list[i].last = start + length - 1;
    start = list[i].last + 3;
  }
}

void PlaceRecipients(RecipientList& list) {
  int32_t start = 0;
  bool any = false;
  for (RecipientEntry& e : list) {
    const std::string text = GetRecipientDisplayText(e);
    if (text.empty()) {
      e.first = e.last = -1;
      continue;
    }
    if (any) start += 2;
    e.first = start;
    e.last = start + FieldLength(text) - 1;
    start = e.last + 1;
    any = true;
  }
}

int FindEntryAt(const RecipientList& list, int32_t position) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].first <= position && position <= list[i].last) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace telvora
