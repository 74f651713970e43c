#pragma once
// Temporary mapped files: the page data files and the shared block.  Every
// handle is an id of the process's object table.
#include <cstdint>
#include <string>
#include <vector>

namespace capture {

// Makes the file (with an empty path: a new temporary name with the prefix
// "~Zel" in the temporary folder), sets its length to `size` with real
// allocation and makes a read-write mapping of it.  0, -1 (no temporary
// name), -2 (file not created) or -3 (no room or no mapping; the file is
// closed and deleted).  `path` gets the file's native path.
int32_t GenCreateMapFile(uint32_t& file, uint32_t& mapping, std::string& path, uint64_t size);
// Opens an existing file (created if missing) and maps all of it
// read-only: 0, -2 (file) or -3 (mapping).
int32_t GenOpenMapFile(uint32_t& file, uint32_t& mapping, const std::string& path);
// Closes the mapping, then the file; deletes the file when asked.
void GenCloseMapFile(uint32_t& file, uint32_t& mapping, const std::string& path, bool remove);

// The "~Zel" files this process made and has not yet deleted are listed in
// a note of its own in the temporary folder's "capdrv" folder, which it
// holds open sharing nothing while it runs.  Removes the files listed in
// the notes of processes that have ended (a backend killed mid-page), and
// those notes; the viewer's files of the same prefix, which no note lists,
// and the files of running jobs stay.  The names of the files removed.
std::vector<std::string> removeLeftPageFiles();

// Maps the whole mapping; the view's id (0 on failure) and its bytes.
uint32_t mapWholeView(uint32_t mapping, uint8_t*& data, size_t* size = nullptr);
uint8_t* viewData(uint32_t view);
bool flushView(uint32_t view);
void unmapView(uint32_t& view);

}  // namespace capture
