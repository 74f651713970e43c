#pragma once
// Marks a function, class or variable for export from its shared library.
// Everything else is hidden (-fvisibility=hidden).
#define PLAT_EXPORT __attribute__((visibility("default")))

// Exported entry points of the suite's libraries are plain C functions.
#define NV_ENTRY extern "C" PLAT_EXPORT
