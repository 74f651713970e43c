// Opening a file with the desktop's program, and the running programs.
#include <plat/export.h>
#include <plat/process.h>
#include <plat/shell.h>
#include <plat/text.h>
#include <zelcmn/gen.h>

#include <string>
#include <string_view>

#include "base/handles.h"

namespace zel::gen {
namespace {

constexpr int32_t kErrorInvalidFunction = 1;
constexpr int32_t kErrorFileNotFound = 2;
constexpr int32_t kErrorNoAssociation = 1155;

std::string_view withoutExe(std::string_view name) {
  if (name.size() > 4 && plat::text::iequals(name.substr(name.size() - 4), ".exe")) name.remove_suffix(4);
  return name;
}

}  // namespace
}  // namespace zel::gen

NV_ENTRY int32_t ShellExec_Local(HWND, const char* verb, const char* file, const char* folder, HANDLE* process) {
  return plat::guardedEntry(zel::gen::kErrorInvalidFunction, [&]() -> int32_t {
    if (process) *process = 0;
    if (verb && *verb && !plat::text::iequals(verb, "open")) return zel::gen::kErrorNoAssociation;
    if (!file || !*file) return zel::gen::kErrorFileNotFound;
    plat::shell::OpenedFile opened = plat::shell::openFile(file, folder ? folder : "");
    switch (opened.status) {
      case plat::shell::OpenStatus::Started:
        if (process) *process = zel::handles::hold(std::move(opened.process));
        return 0;
      case plat::shell::OpenStatus::HandedOver: return 0;
      case plat::shell::OpenStatus::FileMissing: return zel::gen::kErrorFileNotFound;
      case plat::shell::OpenStatus::NoApplication: return zel::gen::kErrorNoAssociation;
      default: return zel::gen::kErrorInvalidFunction;
    }
  });
}

NV_ENTRY int32_t GenIsProcLoaded(const char* name) {
  return plat::guardedEntry(int32_t(0), [&]() -> int32_t {
    if (!name || !*name) return 0;
    std::string_view wanted = zel::gen::withoutExe(name);
    for (const plat::process::ProcessEntry& p : plat::process::enumerate()) {
      if (plat::text::iequals(zel::gen::withoutExe(p.programName), wanted)) return 1;
    }
    return 0;
  });
}
