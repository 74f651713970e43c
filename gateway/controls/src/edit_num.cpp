/*
 * Filters a line edit through a validator that refers back to the edit and asks IsAllowed about
 * each character, so changed rules apply from the next input.
 */
#include <vornmfcx/EditNum.h>

#include <QValidator>

namespace {

// Refuses any text holding a character outside the edit's set, so that
// keys and pastes alike are checked.
class EditNumValidator : public QValidator {
 public:
  explicit EditNumValidator(const CEditNum& edit) : QValidator(const_cast<CEditNum*>(&edit)), edit_(edit) {}
  State validate(QString& input, int&) const override {
    for (QChar c : input) {
      if (!edit_.IsAllowed(c)) return Invalid;
    }
    return Acceptable;
  }

 private:
  const CEditNum& edit_;
};

}  // namespace

CEditNum::CEditNum(int length, QWidget* parent) : QLineEdit(parent) {
  // A length of zero or less gives Qt's default limit.
  setMaxLength(length > 0 ? length : 32767);
  setValidator(new EditNumValidator(*this));
}

CEditNum::~CEditNum() = default;

void CEditNum::SetMask(const std::string& mask) { mask_ = mask; }
void CEditNum::AllowAlphabet(bool allow) { alphabet_ = allow; }
void CEditNum::AllowDigitOnly(bool only) { digitsOnly_ = only; }

bool CEditNum::IsAllowed(QChar c) const {
  if (c >= u'0' && c <= u'9') return true;
  if (digitsOnly_) return false;
  if (alphabet_ && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) return true;
  // The ASCII test precedes the narrowing to char; otherwise U+0141 could pass as 'A', its low
  // byte 0x41.
  return c.unicode() < 0x80 && mask_.find(char(c.unicode())) != std::string::npos;
}
