#pragma once
// The checks of a typed destination, in their fixed order, with their
// error codes and texts, and the database selection check made before a
// telephone-fax number is looked up.  No windows: the typed address
// dialog feeds them its fields and puts the focus where they say.
#include <vornaddrbook/VornAddr.h>

#include <string>

namespace telvora {

// The codes of a typed address.
enum AddressError : int {
  kAddrNoError = 0,
  kAddrOutOfMemory = 1,
  kAddrBadIndex = 2,
  kAddrBadControl = 3,
  kAddrEmptyString = 4,
  kAddrNoDomain = 5,
  kAddrNoAlias = 6,
  kAddrNoAreaCode = 7,
  kAddrNoLocalNumber = 8,
  kAddrNoFaxName = 9,
  kAddrNoCountryCode = 10,
  kAddrInvalidEntry = 11,
  kAddrInvalidDomain = 12,
  kAddrLookupFailed = 14,
};

inline constexpr const char* kAddressErrorCaption = "Telvora Address Error";
const char* AddressErrorText(int code);

struct TypedAddress {
  std::string alias;
  bool g3 = true;
  std::string countryCode, areaCode, localNumber;  // G3
  std::string name, domain;                        // Internet fax
};

// Which field a refusal points at, and whether its text is selected.
enum class AddressField { None, Alias, Country, Area, Local, Name, Domain };
struct AddressCheck {
  int code = kAddrNoError;
  AddressField focus = AddressField::None;
  bool selectAll = false;
};

// Checks the fields in order and builds the address.  Empty country and
// area codes take the client settings "CountryCode" and "AreaCode"; the
// fields then hold the values used.
AddressCheck BuildTypedAddress(TypedAddress& fields, CVornAddr& out);

// The refusal text of the database selection, empty when it passes: only
// "UseGatewayDatabase" 51 asks for a server and a database.
std::string DatabaseSelectionProblem();

// A client setting through the database client's settings reader.
bool ReadClientText(const char* name, int bufferSize, std::string& out);
bool ReadClientNumber(const char* name, uint32_t& out);

}  // namespace telvora
