#pragma once
// The mailed answers of gateway machines, saved as text files, turned into
// ".gwa" and ".gwp" files beside them.
//
// A reply is outside input: tokens that the machine's grammar keeps short
// (keywords, program tokens, type words, names, entry fields) are read with
// bounds, and a longer one refuses the reply.
#include <gatecommon/AutoDialList.h>
#include <gatedesk/ParametersList.h>

#include <string>
#include <string_view>

namespace gatedesk {

// The outcome of an import; `message` is the text to show to the user when
// the import failed with one (empty: the calling command reports).
struct ImportResult {
  bool ok = false;
  std::string message;
  explicit operator bool() const { return ok; }
};

inline constexpr const char* kNoModelMessage = "Failed to find FAX Model number in the file.";
inline constexpr const char* kNoEmailMessage = "Failed to find Email Address of FAX machine in the file.";

// Longest tokens a reply may hold.
inline constexpr size_t kReplyKeywordMax = 35;
inline constexpr size_t kReplyTokenMax = 11;  // program token and type word
inline constexpr size_t kReplyNameMax = 59;
inline constexpr size_t kReplyFieldMax = 127;

// The model of a reply: the first information line ("#...") that holds one
// of "TW-330", "KV-5100", "KV-5200", "RZ-1100", "RZ-1600", "RZ-2100"
// (tested in this order) and that line's index; false when none does.
bool FindReplyModel(const std::vector<std::string>& lines, std::string& model, size_t& line);
// The model and the machine's e-mail address (from the "EMAIL" line three
// lines below the model's); true when both were found and the address holds "@".
bool FindReplyModelAndAddress(std::string_view reply, std::string& model, std::string& email);

// The auto-dial list of a reply, written as a 2.2 ".gwa" file beside it.
ImportResult ImportAutoDialReply(GatewayAutoDialList& list, const std::string& textFile);
// The same from the reply's bytes (8-bit text read through the legacy code
// page); `textFile` names the file for the path.
ImportResult ImportAutoDialReplyText(GatewayAutoDialList& list, std::string_view reply, const std::string& textFile,
                                     bool write = true);
// Appends the group and POP entries of the reply's program blocks; false
// when a block's header holds a token longer than its bound.
bool ImportProgramBlocks(GatewayAutoDialList& list, std::string_view reply, const std::string& model);

// The parameters list of a reply, written as a V22 ".gwp" file beside it.
ImportResult ImportParametersReply(GatewayParametersList& list, const std::string& textFile);
ImportResult ImportParametersReplyText(GatewayParametersList& list, std::string_view reply,
                                       const std::string& textFile, bool write = true);

}  // namespace gatedesk
