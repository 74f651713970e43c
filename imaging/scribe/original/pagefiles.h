#pragma once
// Pages of an Original document kept in page files beside it, and files
// attached to its pages.  A page file is named in its record by a plain
// file name and always lies in the document's folder.
#include <scribe/frame.h>

#include <string>

namespace scribe {

// The working values of page `page`'s page file when it has one the
// library reads; false for a page kept inline.
bool originalPageRecord(Frame& f, int entry, uint32_t page, WorkingValues& out);
// The page file of the entry's page (dwPgNo), also made the entry's working values.
bool originalPageFile(Frame& f, int entry, std::string& path);
// Records the entry's working file as the page's page file.
bool originalEnterPageFile(Frame& f, int entry);
// Records `path` (page 1 of a one-page file) as the page's page file.
bool originalSetPageFile(Frame& f, int entry, const std::string& path);
// After page dwPgNo was deleted: the page files of the pages behind it
// move to the names of their new numbers.  A move never replaces a file.
bool originalRenumberPages(Frame& f, int entry);

uint32_t originalAttachFile(Frame& f, int entry, const std::string& name, const std::string& path);
uint32_t originalAttachCount(Frame& f, int entry);
bool originalAttachName(Frame& f, int entry, uint32_t index, std::string& name);
// Writes the attachment with its times and attribute byte; on failure no
// file is left.
uint32_t originalAttachGet(Frame& f, int entry, uint32_t index, const std::string& destination);
uint32_t originalAttachDelete(Frame& f, int entry, uint32_t index);

}  // namespace scribe
