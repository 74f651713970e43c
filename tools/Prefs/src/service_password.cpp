// The service password's stored forms (see service_password.h).
#include <prefs/service_password.h>

#include <crypt.h>

#include <memory>

namespace prefs {

namespace {

constexpr std::string_view kHashMark = "$y$";

int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Equal texts, in a time that depends on their lengths only.
bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

int CMfpBase64::Decode(std::string_view text, std::string& out) {
  out.clear();
  if (text.size() % 4 != 0) return -1;
  std::string bytes;
  for (size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    const int pad = last ? (text[at + 3] == '=') + (text[at + 2] == '=' && text[at + 3] == '=') : 0;
    uint32_t group = 0;
    for (int i = 0; i < 4; ++i) {
      const int v = i >= 4 - pad ? 0 : base64Value(text[at + i]);
      if (v < 0) return -1;
      group = group << 6 | static_cast<uint32_t>(v);
    }
    bytes += static_cast<char>(group >> 16);
    if (pad < 2) bytes += static_cast<char>(group >> 8 & 0xFF);
    if (pad < 1) bytes += static_cast<char>(group & 0xFF);
  }
  out = std::move(bytes);
  return static_cast<int>(out.size());
}

CServicePassword CServicePassword::Stored(std::string value) {
  if (value.starts_with(kHashMark)) return {Form::Hashed, std::move(value)};
  std::string decoded;
  if (CMfpBase64::Decode(value, decoded) >= 0) return {Form::Plain, std::move(decoded)};
  return {Form::Unreadable, {}};
}

CServicePassword CServicePassword::Default(std::string password) {
  // An installation without a default opens nothing.
  if (password.empty()) return {Form::Unreadable, {}};
  return {Form::Plain, std::move(password)};
}

bool CServicePassword::Verify(std::string_view typed) const {
  switch (form_) {
    case Form::Plain: return sameText(typed, value_);
    case Form::Hashed: {
      if (typed.find('\0') != std::string_view::npos) return false;
      auto data = std::make_unique<crypt_data>();
      const char* result = crypt_rn(std::string(typed).c_str(), value_.c_str(), data.get(), sizeof *data);
      return result && result[0] != '*' && sameText(result, value_);
    }
    case Form::Unreadable: break;
  }
  return false;
}

std::string CServicePassword::Hash(std::string_view password) {
  if (password.find('\0') != std::string_view::npos) return {};
  char setting[CRYPT_GENSALT_OUTPUT_SIZE];
  if (!crypt_gensalt_rn(kHashMark.data(), 0, nullptr, 0, setting, sizeof setting)) return {};
  auto data = std::make_unique<crypt_data>();
  const char* result = crypt_rn(std::string(password).c_str(), setting, data.get(), sizeof *data);
  if (!result || result[0] == '*') return {};
  return result;
}

}  // namespace prefs
