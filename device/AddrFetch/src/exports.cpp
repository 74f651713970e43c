// The library's one entry.
#include "address_lists.h"

#include <addrfetch/addrfetch.h>

#include <plat/export.h>

// Passes the caller's folder to FetchAddressNote inside plat::guardedEntry, handing it
// kProtoMissing too.
NV_ENTRY int32_t MfpGetAddressNote(const char* folder) {
  return plat::guardedEntry(addrfetch::kProtoMissing, [&] { return addrfetch::FetchAddressNote(folder); });
}
