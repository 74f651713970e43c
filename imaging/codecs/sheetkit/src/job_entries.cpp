// The device job file entries: the code texts of the next job, and the job
// file of a merged fax TIFF.
#include <sheetkit/sheetkit.h>

#include <new>

#include <plat/file.h>

#include "bytes.h"
#include "job_stream.h"
#include "paths.h"
#include "process_state.h"
#include "shell_user.h"

using sheetkit::buildDeviceJob;
using sheetkit::Bytes;
using sheetkit::jobFilePath;
using sheetkit::nativePath;
using sheetkit::queueFaxCode;
using sheetkit::ShellUserIdentity;
using sheetkit::takeFaxCodes;

NV_ENTRY int32_t SetFaxAndRqtncode(const char* code) {
  try {
    return queueFaxCode(code ? code : "") ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

NV_ENTRY int32_t ImgReadTiffTag(const char* tiffPath, int32_t /*unused*/) {
  ShellUserIdentity identity;
  if (!identity.taken() || !tiffPath) return 0;
  try {
    // A path without ".tif" would name the TIFF itself as the job file.
    const std::string jobPath = jobFilePath(tiffPath);
    if (jobPath.empty()) return 0;
    Bytes tiff, job;
    if (plat::file::readWhole(nativePath(tiffPath), tiff) != plat::file::Status::Ok) return 0;
    if (!buildDeviceJob(tiff, takeFaxCodes, job)) return 0;
    // The job replaces an older file of that name whole; a failure leaves
    // the older file as it was.
    return plat::file::replaceContent(nativePath(jobPath.c_str()), job) == plat::file::Status::Ok ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}
