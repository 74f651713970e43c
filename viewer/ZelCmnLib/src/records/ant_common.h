#pragma once
// Small helpers the annotation and bookmark records share.
#include <plat/text.h>

#include <cstddef>
#include <string_view>

namespace zel {

// Clears the out values that were given.
template <class... T>
void clear(T*... outs) {
  ((outs ? void(*outs = T{}) : void()), ...);
}

// A C text, or "" for null.
inline std::string_view textOf(const char* s) { return s ? std::string_view(s) : std::string_view(); }

// Copies a text into a fixed field, cut at a character boundary.
template <size_t N>
void putText(char (&field)[N], const char* text) {
  plat::text::putTerminated(field, textOf(text));
}

}  // namespace zel
