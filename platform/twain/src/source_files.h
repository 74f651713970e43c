#pragma once
// Finding data sources: the shared libraries (".so" or ".ds") in the sources
// folders that export DS_Entry.  A library is recognised from its dynamic symbol table,
// without loading it, so that the other libraries of a folder (the program
// folder is one) never run their start-up code for a look-up.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::twain {

// Reads exactly `n` bytes at `offset`; false when they are not there.
using ByteReader = std::function<bool(uint64_t offset, void* data, size_t n)>;

// True when the 64-bit little-endian ELF object of `size` bytes that `read`
// gives defines the global function `name` in its dynamic symbol table.
// Anything malformed answers false.
bool elfExportsFunction(const ByteReader& read, uint64_t size, std::string_view name);

// The same for a file.
bool fileExportsFunction(const std::string& path, std::string_view name);

// The folders the manager looks in: the registry value "Source Folders"
// (folders separated by ';') of HKEY_LOCAL_MACHINE
// "SOFTWARE\Norvalent\Platform\TWAIN" when set, else the manager's own folder.
std::vector<std::string> sourceFolders();

// The data source libraries of the folders, sorted by path within each folder.
std::vector<std::string> sourceLibraries(const std::vector<std::string>& folders);

// The default source's product name kept in that key ("Default Source"),
// and storing a new one.
std::string defaultSourceName();
void storeDefaultSourceName(std::string_view productName);

inline constexpr const char* kSettingsKey = "SOFTWARE\\Norvalent\\Platform\\TWAIN";

}  // namespace plat::twain
