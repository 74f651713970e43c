/*
 * Holds the string, string list and address types that carry fax data as C strings. TelvoraString
 * owns one malloc'ed text or null, and the list, send and address types store their texts through
 * its SetText. Copies are deep, and failures come back as a TelvoraStatus, except from
 * constructors and assignments, which have no way to report one.
 */
#include <vornmapi/TelvoraTypes.h>

#include <plat/ui/window_handle.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The text must not be null; callers test that first. The result belongs to the caller, who
// releases it with std::free, and is null when memory runs out.
char* copyText(const char* text) {
  const size_t n = std::strlen(text);
  char* out = static_cast<char*>(std::malloc(n + 1));
  if (out) std::memcpy(out, text, n + 1);
  return out;
}

}  // namespace

// SetText frees the old pointer, so text_ must already be null when this body runs.
TelvoraString::TelvoraString(const TelvoraString& other) { SetText(other.text_); }

TelvoraString& TelvoraString::operator=(const TelvoraString& other) {
  if (this != &other) SetText(other.text_);
  return *this;
}

TelvoraString::~TelvoraString() { std::free(text_); }

// Null clears the string and counts as success. When the copy cannot be made the old text is gone
// too, and TelvoraNoMemory is returned.
TelvoraStatus TelvoraString::SetText(const char* text) {
  // The argument may be this string's own text: copy before freeing.
  char* copy = text ? copyText(text) : nullptr;
  std::free(text_);
  text_ = copy;
  return text && !copy ? TelvoraNoMemory : TelvoraSuccess;
}

// n counts characters without the terminator, so the buffer needs n + 1 bytes: with n = 3, "12345"
// fills four bytes as "123" and a zero. Shorter texts are padded with zeros up to n.
TelvoraStatus TelvoraString::GetText(int n, char* buffer) const {
  if (!buffer) return TelvoraNoText;
  if (!text_) {
    buffer[0] = 0;
    return TelvoraNoText;
  }
  if (n < 0) n = 0;
  std::strncpy(buffer, text_, static_cast<size_t>(n));
  buffer[n] = 0;
  return TelvoraSuccess;
}

// The old text is freed only after the join, so a failed allocation leaves it intact and the
// argument may be this string's own text. Joining null to null gives an empty string, not null.
TelvoraStatus TelvoraString::Concatenate(const char* text) {
  const char* old = text_ ? text_ : "";
  const char* add = text ? text : "";
  const size_t a = std::strlen(old), b = std::strlen(add);
  char* joined = static_cast<char*>(std::malloc(a + b + 1));
  if (!joined) return TelvoraNoMemory;
  std::memcpy(joined, old, a);
  std::memcpy(joined + a, add, b + 1);
  std::free(text_);
  text_ = joined;
  return TelvoraSuccess;
}

TelvoraStatus TelvoraString::SetTextFromWindow(plat::message::HWND window) {
  // The old text goes first, so after a failed allocation the string is null. A handle without a
  // widget gives an empty text and success.
  std::free(text_);
  text_ = nullptr;
  // The window's text: an edit field's or button's text, else its title.
  QByteArray text;
  if (QWidget* w = plat::ui::widgetOf(window)) {
    if (auto* edit = qobject_cast<QLineEdit*>(w)) text = edit->text().toUtf8();
    else if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text().toUtf8();
    else text = w->windowTitle().toUtf8();
  }
  // The zeroed extra byte is the terminator, as the copy below brings none.
  char* buffer = static_cast<char*>(std::calloc(static_cast<size_t>(text.size()) + 1, 1));
  if (!buffer) return TelvoraNoMemory;
  std::memcpy(buffer, text.constData(), static_cast<size_t>(text.size()));
  text_ = buffer;
  return TelvoraSuccess;
}

TelvoraStringArray::TelvoraStringArray(const TelvoraStringArray& other) { SetArray(other); }

TelvoraStringArray& TelvoraStringArray::operator=(const TelvoraStringArray& other) {
  if (this != &other) SetArray(other);
  return *this;
}

TelvoraStringArray::~TelvoraStringArray() { freeAll(); }

void TelvoraStringArray::freeAll() {
  delete[] block_;
  block_ = nullptr;
  count_ = 0;
  capacity_ = 0;
}

// Slots from count_ up to capacity_ hold no text, because shrinking clears them; growing within
// the block can therefore just raise count_. Growing from empty to 3 sets capacity_ to 4, and
// after a shrink to 1 a new request for 3 reuses that block.
TelvoraStatus TelvoraStringArray::SetListSize(int n) {
  if (n < 0) n = 0;
  if (n > count_) {
    if (n < capacity_) {
      count_ = n;
      return TelvoraSuccess;
    }
    // Room for one more string than asked for.
    TelvoraString* grown = new (std::nothrow) TelvoraString[static_cast<size_t>(n) + 1];
    if (!grown) return TelvoraNoMemory;
    for (int i = 0; i < count_; ++i) {
      // The strings are copied while the old block is still in place, so running out of memory
      // leaves the list unchanged.
      if (grown[i].SetText(block_[i].GetBuffer()) != TelvoraSuccess) {
        delete[] grown;
        return TelvoraNoMemory;
      }
    }
    delete[] block_;
    block_ = grown;
    capacity_ = n + 1;
    count_ = n;
  } else if (n < count_) {
    // Shrinking keeps the block.
    for (int i = n; i < count_; ++i) block_[i].SetText(nullptr);
    count_ = n;
  }
  return TelvoraSuccess;
}

TelvoraStatus TelvoraStringArray::SetText(int i, const char* text) {
  if (i < 0) return TelvoraBadIndex;
  if (i >= count_) {
    // Writing past the end grows the list: index 5 in an empty list makes six entries, the first
    // five without text.
    if (const TelvoraStatus grown = SetListSize(i + 1)) return grown;
  }
  return block_[i].SetText(text);
}

TelvoraStatus TelvoraStringArray::SetArray(const TelvoraStringArray& source) {
  if (this == &source) return TelvoraSuccess;
  freeAll();
  if (source.count_ == 0) return TelvoraSuccess;
  block_ = new (std::nothrow) TelvoraString[static_cast<size_t>(source.count_)];
  if (!block_) return TelvoraNoMemory;
  capacity_ = count_ = source.count_;
  TelvoraStatus first = TelvoraSuccess;
  for (int i = 0; i < count_; ++i) {
    const TelvoraStatus s = block_[i].SetText(source.block_[i].GetBuffer());
    // A failed copy does not stop the loop: the remaining entries are still copied, the failed one
    // stays null, and the first error is returned.
    if (s != TelvoraSuccess && first == TelvoraSuccess) first = s;
  }
  return first;
}

TelvoraStatus TelvoraStringArray::GetText(int i, TelvoraString& out) const {
  // An index out of range leaves out untouched.
  if (i < 0 || i >= count_) return TelvoraBadIndex;
  return out.SetText(block_[i].GetBuffer());
}

TelvoraStatus TelvoraSend::SetSubjectString(const TelvoraString& s) { return subject.SetText(s.GetBuffer()); }
TelvoraStatus TelvoraSend::SetCommentString(const TelvoraString& s) { return comment.SetText(s.GetBuffer()); }
TelvoraStatus TelvoraSend::SetAttachmentsArray(const TelvoraStringArray& a) { return attachments.SetArray(a); }

// With flag 0 a code is digits, optionally followed by hyphens up to the end: "44" and "44--"
// pass, while "4-4" and "-44" fail. Any other flag accepts every text. An empty text is valid,
// null is not.
int TelvoraAddress::IsValidCode(const char* text, int flag) {
  if (!text) return 0;
  if (!*text) return 1;
  const char* p = text;
  bool accepted = false;
  while (*p && (flag || std::isdigit(static_cast<unsigned char>(*p)))) {
    accepted = true;
    ++p;
  }
  if (!*p) return 1;
  if (!accepted) return 0;
  for (; *p; ++p) {
    if (*p != '-') return 0;
  }
  return 1;
}

// A rejected code leaves the stored one as it was; the area code and phone number setters work the
// same way.
TelvoraStatus TelvoraAddress::SetCountryCodeString(const char* text) {
  return IsValidCode(text, 0) ? countryCode.SetText(text) : TelvoraBadCode;
}
TelvoraStatus TelvoraAddress::SetAreaCodeString(const char* text) {
  return IsValidCode(text, 0) ? areaCode.SetText(text) : TelvoraBadCode;
}
TelvoraStatus TelvoraAddress::SetLocalPhoneNumString(const char* text) {
  return IsValidCode(text, 1) ? localPhoneNum.SetText(text) : TelvoraBadCode;
}
TelvoraStatus TelvoraAddress::SetFaxNameAliasString(const char* text) { return faxNameAlias.SetText(text); }
