// The typed address checks.
#include <telvora/AddressChecks.h>
#include <telvora/Settings.h>

#include <storeclient/StoreClient.h>

#include <vector>

namespace telvora {

// Checks an address typed field by field and turns it into a CVornAddr, or reports the first thing
// wrong as a code, the field at fault and a select flag. AddressErrorText gives the wording for
// such a code. Missing country and area codes are filled in from the client's stored settings, and
// the same readers serve the separate check that a server and database are chosen for online use.
const char* AddressErrorText(int code) {
  switch (code) {
    case 0: return "No Error.";
    case 1: return "Out Of Memory.";
    case 2: return "Array reference out of bounds.";
    case 3: return "Bad dialog control ID was encountered.";
    case 4: return "An empty string was encountered.";
    case 5: return "No Domain Name was entered.";
    case 6: return "No Alias was entered.";
    case 7: return "No Area Code was entered.";
    case 8: return "No Local Phone Number was entered.";
    case 9: return "No Fax Name was entered.";
    case 10: return "No Country Code was entered.";
    case 11: return "Invalid Entry.";
    case 12: return "Invalid Domain Name was entered.";
    default: return "Unknown Error.";
  }
}

bool ReadClientText(const char* name, int bufferSize, std::string& out) {
  // The extra zero byte ends a text that fills all bufferSize bytes, so the assignment below stops
  // inside the buffer.
  std::vector<char> buffer(static_cast<size_t>(bufferSize) + 1, '\0');
  if (!ReadGatewaySetting(name, 1, bufferSize, buffer.data())) return false;
  out = buffer.data();
  return true;
}

bool ReadClientNumber(const char* name, uint32_t& out) { return ReadGatewaySetting(name, 4, 4, &out) != 0; }

// The order of the checks decides which error is reported, and `out` is set only once all of them
// pass. Stored codes are written into `f` itself, so the caller sees them afterwards, even when a
// later check refuses.
AddressCheck BuildTypedAddress(TypedAddress& f, CVornAddr& out) {
  // `select` is true only where the field holds text that was refused, not where it is empty.
  auto refuse = [](int code, AddressField field, bool select = false) { return AddressCheck{code, field, select}; };
  if (f.alias.empty()) return refuse(kAddrNoAlias, AddressField::Alias);
  if (f.g3) {
    // A failed read leaves the code empty, so the next line refuses it.
    if (f.countryCode.empty()) ReadClientText(value::kCountryCode, 20, f.countryCode);
    if (f.countryCode.empty()) return refuse(kAddrNoCountryCode, AddressField::Country);
    if (f.areaCode.empty()) ReadClientText(value::kAreaCode, 20, f.areaCode);
    if (f.areaCode.empty()) return refuse(kAddrNoAreaCode, AddressField::Area);
    if (f.localNumber.empty()) return refuse(kAddrNoLocalNumber, AddressField::Local);
    out.SetG3Addr(f.countryCode.c_str(), f.areaCode.c_str(), f.localNumber.c_str(), f.alias.c_str(), "");
    return {};
  }
  if (f.name.empty()) return refuse(kAddrNoFaxName, AddressField::Name);
  if (f.name.find(' ') != std::string::npos) return refuse(kAddrInvalidEntry, AddressField::Name, true);
  if (f.domain.empty()) return refuse(kAddrNoDomain, AddressField::Domain);
  if (f.domain.find(' ') != std::string::npos) return refuse(kAddrInvalidEntry, AddressField::Domain, true);
  const size_t lastDot = f.domain.rfind('.');
  // "mail.example" passes with its dot at 4 of 12 characters; "mail", "mail." and ".mail.example"
  // are refused.
  if (lastDot != std::string::npos && lastDot != 0 && lastDot != f.domain.size() - 1 && f.domain.find('.') != 0) {
    const std::string email = f.name + "@" + f.domain;
    out.SetIFaxAddr(email.c_str(), f.alias.c_str());
    return {};
  }
  return refuse(kAddrInvalidDomain, AddressField::Domain, true);
}

// An empty result means nothing to report, which includes a missing mode value or any mode but
// online.
std::string DatabaseSelectionProblem() {
  uint32_t use = 0;
  if (!ReadClientNumber(value::kUseDatabase, use) || use != kUseDatabaseOnline) return {};
  std::string server, database;
  ReadClientText(value::kServer, 260, server);
  ReadClientText(value::kDatabase, 260, database);
  if (server.empty() && database.empty()) return "Please select a database server and gateway database.";
  if (server.empty()) return "Please select a database server.";
  if (database.empty()) return "Please select a gateway database.";
  return {};
}

}  // namespace telvora
