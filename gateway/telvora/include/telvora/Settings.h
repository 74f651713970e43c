#pragma once
// The send client's registry key and its values: texts are written without
// a terminating zero and read into buffers of a fixed size (a longer value
// is not read), numbers are 32-bit.
#include <plat/registry.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace telvora {

inline constexpr const char* kClientKey = "Software\\Telvora\\Telvora Fax Gateway\\2.00.000";

namespace value {
inline constexpr const char* kServer = "Server";
inline constexpr const char* kDatabase = "Gateway Database";
inline constexpr const char* kDatabaseBak = "Gateway Database Bak";
inline constexpr const char* kUseDatabase = "UseGatewayDatabase";
inline constexpr const char* kDefName = "Default Gateway Name";
inline constexpr const char* kDefPassword = "Default Gateway Password";
inline constexpr const char* kDefDomain = "Default Gateway Domain";
inline constexpr const char* kDefCountry = "Default Gateway Country Code";
inline constexpr const char* kDefArea = "Default Gateway Area Code";
inline constexpr const char* kDefNumber = "Default Gateway Number";
inline constexpr const char* kDefLocalDial = "Default Gateway Local Dial";
inline constexpr const char* kDefDistanceDial = "Default Gateway Distance Dial";
inline constexpr const char* kPin = "PIN";
inline constexpr const char* kPinLocation = "PINLocation";
inline constexpr const char* kInternatCode = "InternatCode";
inline constexpr const char* kLongDistCode = "LongDistCode";
inline constexpr const char* kCountryCode = "CountryCode";
inline constexpr const char* kAreaCode = "AreaCode";
inline constexpr const char* kShowEmailClient = "ShowEmailClient";
inline constexpr const char* kSendResolved = "SendResolvedEmailAddress";
inline constexpr const char* kMasterSession = "MASTERSESSION";
inline constexpr const char* kPreviousSession = "PREVIOUSSESSION";
inline constexpr const char* kAttachment = "Attachment";
}  // namespace value

// The ways a telephone-fax recipient reaches its gateway.
inline constexpr uint32_t kUseDatabaseOnline = 51;
inline constexpr uint32_t kUseDatabaseOffline = 102;
inline constexpr uint32_t kUseDefaultGateway = 153;

// The key, opened or created; an invalid key when neither works (every
// read then finds nothing and every write is lost).
plat::registry::Key OpenClientKey();

// A text read as into a buffer of `bufferSize` bytes: false when missing,
// not a text, or too long for the buffer (the text up to a zero byte).
bool ReadText(const plat::registry::Key& key, std::string_view name, size_t bufferSize, std::string& out);
// Written without a terminating zero.
bool WriteText(const plat::registry::Key& key, std::string_view name, std::string_view text);
// A text value of exactly these bytes (an empty text of one zero byte, a
// padded buffer).
bool WriteTextBytes(const plat::registry::Key& key, std::string_view name, std::string_view bytes);
bool ReadNumber(const plat::registry::Key& key, std::string_view name, uint32_t& out);
bool WriteNumber(const plat::registry::Key& key, std::string_view name, uint32_t v);

// Two leading backslashes.
bool IsUncPath(std::string_view path);

// Both outputs start at 0; "ShowEmailClient" is read when present; false
// when the key is missing or "SendResolvedEmailAddress" cannot be read.
bool ReadSendOptions(int& showClient, int& resolvedAddress);

// The eight default-gateway values as empty texts (one zero byte each),
// "PIN" empty and "PINLocation" 0.
void ClearDefaultGatewayValues(const plat::registry::Key& key);

}  // namespace telvora
