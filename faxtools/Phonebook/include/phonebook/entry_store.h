#pragma once
// One phone-book entry as the entry editor reads and stores it: its
// fields, the kana reading's check in code page 932, the index folder,
// and the store of a new entry (the lowest free number, and the open
// group's membership) or of a changed one, in one transaction.  The
// entry's mail address, which the editor does not show, is kept.
#include <plat/db.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace phonebook {

struct EntryFields {
  std::string name, kana, fax, extensionFax;
  std::string company, department, title, address, telephone, extension;
  std::string honorific;
  std::optional<int> faxcheck;  // 0 to 3; none for a stored Null
  bool operator==(const EntryFields&) const = default;
};

enum class EntryRead { Ok, Gone, Missing };
// LoadEntry: Null columns give empty texts; a faxcheck above 2 chooses 3.
EntryRead loadEntry(const std::string& database, int32_t id, EntryFields& out);
// The honorifics of mstKeisyou in table order; false when unreadable.
bool readHonorifics(const std::string& database, std::vector<std::string>& out);

// The kana reading's check (country code 81), on the trimmed text.
enum class KanaCheck { Ok, Empty, BadFirst, BadLater };
KanaCheck checkKana(const std::string& kana);

// GetEntryFolderId: by the first character of the name (1) or of the kana
// reading (81); 0 for any other country code.
int16_t entryFolderId(const EntryFields& f, int32_t countryCode);

enum class EntryStore { Stored, Gone, Full, Missing, Refused };
// SaveEntry: a new entry (editId 0) numbered and inserted, and made a
// member of `openGroupId` when that is not 0; or entry `editId` updated
// (Gone when another program removed it: nothing is inserted instead).
// Under country code 1 the stored reading and honorific stay as they are.
EntryStore storeEntry(const std::string& database, int32_t countryCode, int32_t editId, const EntryFields& f,
                      int32_t openGroupId, int32_t* id = nullptr);

}  // namespace phonebook
