#pragma once
// A system library bound at its first use instead of at the program's
// start.  A library that only some windows or some commands need, and that
// brings many others with it (pango brings GIO, GIO its mount and SELinux
// libraries), costs every program's start a few milliseconds of loading
// and binding when linked; bound here it costs only the programs that use
// it, and only when they do.
//
// A user keeps a table of the functions it calls, typed as the library's
// own header declares them, and a function that returns it filled:
//
//   #define MY_FUNCTIONS(X) X(pango_layout_new) X(pango_layout_set_text)
//   struct MyLibrary { MY_FUNCTIONS(PLAT_SYSTEM_FUNCTION) };
//   PLAT_SYSTEM_LIBRARY(MyLibrary, myLibrary, "libpangocairo-1.0.so.0", "libpangocairo-1.0-0", MY_FUNCTIONS)
//
// and calls myLibrary().pango_layout_new(...), or, with a #define of each
// name to that, pango_layout_new(...) as before.
#include <plat/export.h>

#include <initializer_list>
#include <string>

namespace plat {

// One function of a table: its name and where its address goes.
struct SystemFunction {
  const char* name;
  void** slot;
};

// A library whose absence would end the process at its first use: one made
// at namespace scope registers it (while its program loads, nothing else
// done) until it is destroyed (its library unloaded), and a window program
// looks for every one registered at its start (missingSystemLibraries), so
// that its user is told before any work rather than losing the program
// mid-work.
class PLAT_EXPORT NeededSystemLibrary {
 public:
  NeededSystemLibrary(const char* soname, const char* package);
  ~NeededSystemLibrary();
  NeededSystemLibrary(const NeededSystemLibrary&) = delete;
  NeededSystemLibrary& operator=(const NeededSystemLibrary&) = delete;

 private:
  const char* soname_;
};

#define PLAT_SYSTEM_FUNCTION(f) decltype(&::f) f = nullptr;
#define PLAT_SYSTEM_SLOT(f) ::plat::SystemFunction{#f, reinterpret_cast<void**>(&table.f)},

// Defines `const Table& function()`: the table, filled from `soname` at the
// first call (from any thread), and registers the library as needed.
// `package` is the system package that provides it.
#define PLAT_SYSTEM_LIBRARY(Table, function, soname, package, FUNCTIONS) \
  const Table& function() {                                              \
    static const Table bound = [] {                                      \
      Table table;                                                       \
      ::plat::bindSystemLibrary(soname, {FUNCTIONS(PLAT_SYSTEM_SLOT)});   \
      return table;                                                      \
    }();                                                                 \
    return bound;                                                        \
  }                                                                      \
  static const ::plat::NeededSystemLibrary function##Needed{soname, package};

// A table for a library whose user reports its absence itself: defines
// `const Table& function()` as above (without the library it still ends
// the process) and `bool functionPresent()`, true when the library and
// every function are there, which the user asks first.  Such a library is
// not registered as needed.
template <class Table>
struct ReportedBinding {
  Table table;
  bool bound = false;
  std::string why;
};
#define PLAT_REPORTED_SYSTEM_LIBRARY(Table, function, soname, FUNCTIONS)                                   \
  static const ::plat::ReportedBinding<Table>& function##Binding() {                                      \
    static const ::plat::ReportedBinding<Table> binding = [] {                                            \
      ::plat::ReportedBinding<Table> b;                                                                   \
      Table& table = b.table;                                                                             \
      b.bound = ::plat::tryBindSystemLibrary(soname, {FUNCTIONS(PLAT_SYSTEM_SLOT)}, &b.why);              \
      return b;                                                                                           \
    }();                                                                                                  \
    return binding;                                                                                       \
  }                                                                                                       \
  const Table& function() {                                                                               \
    const ::plat::ReportedBinding<Table>& b = function##Binding();                                        \
    if (!b.bound) ::plat::endForMissingLibrary(b.why);                                                    \
    return b.table;                                                                                       \
  }                                                                                                       \
  bool function##Present() { return function##Binding().bound; }

// Ends the process as bindSystemLibrary does, with `why`.
[[noreturn]] PLAT_EXPORT void endForMissingLibrary(const std::string& why);

// Opens `soname` for the rest of the process (the libraries it needs with
// it) and fills every slot from it or from those libraries.  A library or
// a function that is not there ends the process with a message that names
// it, as the dynamic linker does for a library linked in: the package that
// provides it is one the suite depends on.
PLAT_EXPORT void bindSystemLibrary(const char* soname, std::initializer_list<SystemFunction> functions);

// The same for a library whose user reports its absence itself: false,
// with every slot empty and why in `why` (if given), when the library or
// one of its functions is not there.
PLAT_EXPORT bool tryBindSystemLibrary(const char* soname, std::initializer_list<SystemFunction> functions,
                                      std::string* why = nullptr);

// The needed libraries registered so far that cannot be found where the
// dynamic linker looks, one line each ("libcairo.so.2 (package
// libcairo2)"), or nothing.  It looks up file names in the linker's
// folders and loads nothing unless a name is in none of them (a library
// found only through the linker's cache is then loaded to be sure).
PLAT_EXPORT std::string missingSystemLibraries();

}  // namespace plat
