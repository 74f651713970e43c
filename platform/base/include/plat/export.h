#pragma once
// Marks a function, class or variable for export from its shared library.
// Everything else is hidden (-fvisibility=hidden).
#define PLAT_EXPORT __attribute__((visibility("default")))

// Exported entry points of the suite's libraries are plain C functions.
#define NV_ENTRY extern "C" PLAT_EXPORT

#ifdef __cplusplus
namespace plat {

// The body of an exported entry.  No exception ever leaves an entry: one
// that escapes the body (a failed allocation is the only kind the suite's
// code lets through) gives `onFailure`, the entry's documented failure
// result, instead of ending the caller's process.
template <class R, class Body>
R guardedEntry(R onFailure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return onFailure;
  }
}

// The same for an entry without a result: a failure leaves it early.
template <class Body>
void guardedEntry(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

}  // namespace plat
#endif
