#pragma once
// The status bar's texts as pure functions: the folder text, a document's
// image-type name, the size of the selection, the key of a command's menu
// hint, and a tool-tip cut to its buffer.
#include <cstdint>
#include <functional>
#include <string>

namespace paperdesk {

// "<name>[ <read only>], <count> <documents>".
std::string FolderText(const std::string& name, bool readOnly, uint32_t documents, const std::string& readOnlyText,
                       const std::string& documentsText);

// One image-type bit alone gives its type's name, any other set the
// mixture name; `text` gives the "Document Information" text of a key.
std::string ImageTypeText(uint32_t types, const std::function<std::string(const char* key)>& text);

// Up to 1024 bytes in bytes, above in kilobytes (rounded up only when the
// remainder exceeds 512), the number grouped by commas.
std::string SizeText(uint64_t bytes, const std::string& byteUnit, const std::string& kiloUnit);
std::string GroupedNumber(uint64_t n);

// What the hint of a command depends on.
struct HintFacts {
  uint8_t kind = 0;  // the selection: 0 nothing, 1 a folder, 2 documents
  uint32_t documents = 0, pages = 0;
  uint32_t majorVer = 0;
  bool listForm = false;
};
// "Section/Key" of the command's hint; empty for a command without one.
std::string MenuHintKey(int command, const HintFacts& facts);

// The "Toolbar Hint" key of a tool-bar command; null for other commands.
const char* ToolBarHintKey(int command);

// `text` cut to fit `room` bytes with the terminating zero, never inside a
// UTF-8 character.
std::string CutToFit(const std::string& text, size_t room);

}  // namespace paperdesk
