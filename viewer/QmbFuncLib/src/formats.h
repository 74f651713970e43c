#pragma once
// The texts of ".vpf" documents and ".mvpf" lists (README.md) and the
// command texts that name a page's files.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qmb {

inline constexpr size_t kMostFileBytes = 16u << 20;
inline constexpr size_t kMostLineBytes = 1023;
inline constexpr uint32_t kMostPages = 100000;
inline constexpr uint32_t kMostRecords = 100000;

struct Vpf {
  std::string annotations;         // a plain name, or empty
  std::vector<std::string> pages;  // command texts
};
// False for a text that is no document of ours (wrong head, a line too
// long, more pages than kMostPages, an unknown key).
bool parseVpf(std::string_view text, Vpf& out);
std::string formatVpf(const Vpf& vpf);

struct MvpfRecord {
  std::string line;
  std::string keyword, title, jump, path;
  bool sound = false;  // four fields, each within its size and without control characters
};
bool parseMvpf(std::string_view text, std::vector<MvpfRecord>& out);

// "L,<full>[,<display>]", the letter in either case.
struct PageFiles {
  std::string full;
  std::string display;
};
bool parseCommand(std::string_view text, PageFiles& out);

// A name a document may use for a file of its own: a plain name (no
// folder, not "." or ".."), or a path directly inside a viewer image's
// temporary folder ("~Zel" folders of the user's temporary folder).
bool acceptableName(const std::string& name);

}  // namespace qmb
