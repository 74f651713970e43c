/*
 * Gathers the suite's dialogs in one list: constructing a Listed object appends its entry, and
 * catalog() gives read access to the same list. Each constructor fills just one of the entry's
 * three callables and leaves the others empty, which tells a reader how to open the dialog.
 */
#include "catalog.h"

namespace suite {

namespace {
std::vector<CatalogEntry>& entries() {
  // Made at the first call, because Listed constants of other source files register during static
  // initialization, whose order across files is unspecified.
  static std::vector<CatalogEntry> all;
  return all;
}
}  // namespace

const std::vector<CatalogEntry>& catalog() { return entries(); }

const std::vector<std::string>& mostUsed() {
  static const std::vector<std::string> names{
      "Dispatcher/Send panel",         "Dispatcher/Send options/Paper size", "Dispatcher/Preview/Pages",
      "Platform/Print",                "Scribe/Save As",                     "Operface/Scan panel",
      "Prefs/Fax",                     "Dialbook/Addresses",                 "Phonebook/Main window",
      "Phonebook/Entry",               "Coverlet/Save As",                   "Logbook/Journal window/send",
      "Paperdesk/Document properties", "Paperdesk/Find/Name",                "Paperdesk/New folder",
      "Herald/Fax received",           "Habitat/Environment Settings/Connection",
      "Sentinel/Status",               "ZelMain/Annotation/Text",            "Telvora/Sheet/Send Fax"};
  return names;
}

Listed::Listed(std::string name, DialogMaker make) { entries().push_back({std::move(name), std::move(make), {}, {}}); }

Listed::Listed(std::string name, Opens opens) { entries().push_back({std::move(name), {}, std::move(opens.open), {}}); }

Listed::Listed(std::string name, Walks walks) { entries().push_back({std::move(name), {}, {}, std::move(walks.walk)}); }

}  // namespace suite
