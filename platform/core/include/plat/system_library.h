#pragma once
// A system library bound at its first use instead of at the program's
// start.  A library that only some windows or some commands need, and that
// brings many others with it (pango brings GIO, GIO its mount and SELinux
// libraries), costs every program's start a few milliseconds of loading
// and binding when linked; bound here it costs only the programs that use
// it, and only when they do.
//
// A user keeps a table of the functions it calls, typed as the library's
// own header declares them, and fills it once (the table being filled is
// named `table`):
//
//   #define MY_FUNCTIONS(X) X(pango_layout_new) X(pango_layout_set_text)
//   struct MyLibrary { MY_FUNCTIONS(PLAT_SYSTEM_FUNCTION) };
//   const MyLibrary& myLibrary() {
//     static const MyLibrary bound = [] {
//       MyLibrary table;
//       plat::bindSystemLibrary("libpangocairo-1.0.so.0", {MY_FUNCTIONS(PLAT_SYSTEM_SLOT)});
//       return table;
//     }();
//     return bound;
//   }
#include <plat/export.h>

#include <initializer_list>

namespace plat {

// One function of a table: its name and where its address goes.
struct SystemFunction {
  const char* name;
  void** slot;
};

#define PLAT_SYSTEM_FUNCTION(f) decltype(&::f) f = nullptr;
#define PLAT_SYSTEM_SLOT(f) ::plat::SystemFunction{#f, reinterpret_cast<void**>(&table.f)},

// Opens `soname` for the rest of the process (the libraries it needs with
// it) and fills every slot from it or from those libraries.  A library or
// a function that is not there ends the process with a message that names
// it, as the dynamic linker does for a library linked in: the package that
// provides it is one the suite depends on.
PLAT_EXPORT void bindSystemLibrary(const char* soname, std::initializer_list<SystemFunction> functions);

}  // namespace plat
