#pragma once
// The fax sender's import of the device's address list
// (<faxtools/device_phone_book.h>): the file copied into the program
// folder and every number the phone book lacks added as a new entry in the
// index folder of its name.
#include <faxtools/device_phone_book.h>
#include <plat/db.h>

#include <cstdint>
#include <string>

namespace dispatcher {

class Messages;
struct DispatcherSettings;

// ImportDevicePhoneBook: nothing unless GetDevPhone is 1 and the device
// folder holds the file; else the copy is made, read, imported entry by
// entry (a number held by any entry, compared by its dial characters, is
// not added again; the comparison, the numbering and the insert of an
// entry in one transaction, the book read once and again only after
// another program wrote) and deleted.  A database that refuses an entry
// ends the import with one message; the rest waits for the next import.
void importDevicePhoneBook(const DispatcherSettings& settings, int32_t getDevPhone, const Messages& messages);

}  // namespace dispatcher
