#pragma once
// Multi-page TIFF files made printable page by page.
#include <cstdint>
#include <string>

namespace plat::spool::detail {

// The pages of a TIFF file; 0 for a file that is none.
uint32_t tiffPageCount(const std::string& path);
// The first `pages` pages of `tiff` written as the pages of the PDF file
// `pdf`, each of its own size at its own resolution.
bool writeTiffPagesAsPdf(const std::string& tiff, uint32_t pages, const std::string& pdf);

}  // namespace plat::spool::detail
