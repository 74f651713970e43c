#pragma once
// The binding of the outside document-access library: 22 entries by name
// in one process-wide table, null while unbound, and the one interface the
// process keeps open.
#include <cstdint>
#include <string>

namespace zel::fleacs {

struct Entries {
  int32_t (*openInterface)(void* context, const char* path, void** iface);
  int32_t (*closeInterface)(void* iface);
  int32_t (*mvpfOpen)(const char* path, void** list);
  int32_t (*mvpfClose)(void* list);
  int32_t (*mvpfGetRecCount)(void* list, uint32_t* count);
  int32_t (*mvpfGetRecStr)(void* list, uint32_t record, char* out);
  int32_t (*mvpfGetKeywordStr)(void* list, uint32_t record, char* out);
  int32_t (*mvpfGetTitleStr)(void* list, uint32_t record, char* out);
  int32_t (*mvpfGetJampPage)(void* list, uint32_t record, char* out);
  int32_t (*mvpfGetVpfPath)(void* list, uint32_t record, char* out);
  int32_t (*vpfOpen)(const char* path, void** document);
  int32_t (*vpfNewOpen)(const char* path, void** document);
  int32_t (*vpfClose)(void* document);
  int32_t (*vpfGetPageCount)(void* document, uint32_t* count);
  int32_t (*vpfGetFleCommandStr)(void* document, int32_t first, char* out);
  int32_t (*vpfSetFleCommandStr)(void* document, int32_t first, const char* text);
  int32_t (*loadImageFile)(const char* command, const char* target);
  int32_t (*getPageData)(void* document, uint32_t page, char* out);
  int32_t (*loadImageFileEx)(const char* command, const char* target, int32_t mode, int32_t* highRes);
  int32_t (*loadRqtnFile)(const char* document, const char* target);
  int32_t (*updateRqtnFile)(const char* document, const char* original);
  int32_t (*updateVpfFile)(const char* document);
};

// Text buffers handed to the library's getters.
inline constexpr size_t kTextSize = 1024;

const Entries* bound();
int32_t init(const std::string& libraryPath);
void exit();

}  // namespace zel::fleacs
