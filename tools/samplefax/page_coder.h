#pragma once
// Codes one bilevel page (1 = black, leftmost pixel in the most significant
// bit) in one call of the codec library, least significant bit first, as
// fax TIFF files carry it.
#include <cstdint>
#include <string>

#include "fax_libraries.h"
#include "sample_pages.h"

enum class FaxCoding { MH, MR, MMR };

const char* codingName(FaxCoding coding);

// The page's coded bytes; false when the codec refuses or fails.
bool codePage(const FaxLibraries& libs, const FaxPage& page, FaxCoding coding, std::string& coded);
