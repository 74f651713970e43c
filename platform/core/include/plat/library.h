#pragma once
// Run-time binding of the suite's shared libraries, by name and by ordinal.
#include <plat/export.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// One row of the ordinal table that a library with numbered entries exports
// under the name "NvOrdinalTable"; the table ends with ordinal 0.
struct OrdinalEntry {
  uint32_t ordinal;
  const char* name;
};

// How a library defines its table: every library exports it under the same
// name, so a process that loads several holds several, which the address
// sanitizer would report as one global defined twice.
#if defined(__clang__)
#define PLAT_ORDINAL_TABLE extern "C" PLAT_EXPORT __attribute__((no_sanitize("address"))) const plat::OrdinalEntry NvOrdinalTable[]
#else
#define PLAT_ORDINAL_TABLE extern "C" PLAT_EXPORT const plat::OrdinalEntry NvOrdinalTable[]
#endif

// A library may export "NvLibraryAttach" (int (void)): the first load of
// the library in a process calls it, and a result of 0 refuses the load (the
// library is unloaded again and load() fails), as a library's attach could
// on Win32.  Its detach work belongs in static destructors.
inline constexpr const char* kAttachEntryName = "NvLibraryAttach";

class PLAT_EXPORT Library {
 public:
  Library() = default;
  ~Library();
  Library(Library&& other) noexcept;
  Library& operator=(Library&& other) noexcept;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // Loads a library by a Windows-style name ("Pack32C.dll"), a plain name
  // ("Pack32C") or a path (native or Windows).  A name without a folder is
  // looked up in the program folder first (ignoring case), then by the
  // system's own search.  A ".ds" name (a TWAIN data source) is the file of
  // that name when there is one, else the ".so" of it.  Returns an unloaded Library on failure; error()
  // tells why.
  static Library load(std::string_view name);

  // The file that load() would open for `name`, or "" when none exists.
  static std::string resolve(std::string_view name);

  bool loaded() const { return handle_ != nullptr; }
  explicit operator bool() const { return loaded(); }

  // The address of an exported entry, or null (error() tells why).
  void* symbol(const char* name) const;
  void* symbol(uint32_t ordinal) const;

  template <class F>
  F function(const char* name) const {
    return reinterpret_cast<F>(symbol(name));
  }
  template <class F>
  F function(uint32_t ordinal) const {
    return reinterpret_cast<F>(symbol(ordinal));
  }

  // The file that was loaded.
  const std::string& file() const { return file_; }
  // The last failure of load() or symbol() on this object, as text.
  const std::string& error() const { return error_; }

  void unload();

 private:
  void* handle_ = nullptr;
  std::string file_;
  mutable std::string error_;
};

}  // namespace plat
