// The small questions of the fax sender: free space, the journal folder, the
// install folder, the device's capabilities and the device's address list.
#include <sheetkit/sheetkit.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <plat/file.h>

#include "bytes.h"
#include "free_space.h"
#include "paths.h"
#include "process_state.h"

using sheetkit::currentFolder;
using sheetkit::fileExists;
using sheetkit::freeSpaceError;
using sheetkit::nativePath;
using sheetkit::roomFor;
using sheetkit::setInstallFolder;

NV_ENTRY int32_t GetDevicePhoneBook() {
  return plat::guardedEntry<int32_t>(IMG_ERR_MEMORY, [&]() -> int32_t {
    // The device's list is not fetched here: the file is left with a header
    // line only.  Its folder is not created.
    static constexpr char kText[] = "NO,NAME,NUMBER\r\n";
    static_assert(sizeof kText - 1 == 16);
    plat::file::File file;
    if (file.open(nativePath("F:\\Telvora\\DATA\\DevPhone.csv"), plat::file::kReadWrite, plat::file::kShareAll,
                  plat::file::Create::Always) == plat::file::Status::Ok)
      file.writeAt(0, kText, sizeof kText - 1);
    return 0;
  });
}

NV_ENTRY int32_t GetSystemFreeSpace(const char* rootPath, int32_t* limit, int32_t* unit) {
  return plat::guardedEntry<int32_t>(IMG_ERR_MEMORY, [&]() -> int32_t {
    struct statvfs st;
    std::string root = nativePath(rootPath);
    if (root.empty() || ::statvfs(root.c_str(), &st) != 0) return freeSpaceError(root.empty() ? ENOENT : errno);
    uint64_t freeBytes = uint64_t(st.f_bfree) * st.f_frsize;
    return roomFor(freeBytes, limit ? uint32_t(*limit) : 0, unit ? *unit : 0);
  });
}

NV_ENTRY int32_t System_IsDirectory(const char* folder) {
  return plat::guardedEntry<int32_t>(IMG_ERR_MEMORY, [&]() -> int32_t {
    if (!folder) return 0;
    return fileExists(nativePath((std::string(folder) + "SndLogbook.mdb").c_str())) ? 1 : 0;
  });
}

NV_ENTRY int32_t ImgGetInstallDirectory() {
  return plat::guardedEntry<int32_t>(IMG_ERR_MEMORY, [&]() -> int32_t {
    std::string folder = currentFolder();
    setInstallFolder(folder);
    return int32_t(folder.size());
  });
}

NV_ENTRY int32_t ImgGetDevcStatus(const char* tablePath, int16_t* flags) {
  return plat::guardedEntry<int32_t>(IMG_ERR_MEMORY, [&]() -> int32_t {
    if (flags) std::memset(flags, 0, 7 * sizeof *flags);
    plat::file::File table;
    if (table.openRead(nativePath(tablePath)) != plat::file::Status::Ok) return IMG_ERR_FILE;
    uint8_t resolutions = 0, papers = 0;
    table.readAt(22, &resolutions, 1);  // a shorter table leaves its flags at 0
    table.readAt(26, &papers, 1);
    if (flags) {
      for (int i = 0; i < 4; ++i) flags[i] = (resolutions >> (4 + i)) & 1;
      for (int i = 0; i < 3; ++i) flags[4 + i] = (papers >> i) & 1;
    }
    return 1;
  });
}
