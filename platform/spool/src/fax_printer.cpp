// The fax printer's queue.
#include "internal.h"

#include <plat/file.h>
#include <plat/path.h>
#include <plat/spool.h>
#include <plat/spool_backend.h>
#include <plat/spool_fax.h>

#include "cups_library.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace plat::spool {

std::string faxPrinterUri(std::string_view faxKey) {
  std::string path = "/";
  for (char c : faxKey) path += c == '\\' ? '/' : c;
  char uri[1024];
  if (httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, kFaxBackendScheme, nullptr, "", 0, path.c_str()) !=
      HTTP_URI_STATUS_OK)
    return {};
  return uri;
}

std::string faxKeyOfUri(std::string_view uri) {
  char scheme[32], user[256], host[256], resource[1024];
  int port = 0;
  const std::string text(backend::withoutSuiteRoot(uri));
  if (httpSeparateURI(HTTP_URI_CODING_ALL, text.c_str(), scheme, sizeof scheme, user, sizeof user, host, sizeof host,
                      &port, resource, sizeof resource) < HTTP_URI_STATUS_OK ||
      std::string_view(scheme) != kFaxBackendScheme)
    return {};
  std::string key = resource[0] == '/' ? resource + 1 : resource;
  for (char& c : key)
    if (c == '/') c = '\\';
  return key;
}

std::string faxPrinterPpdText() {
  // A job that came as text is set from the paper's very edge; the suite's
  // pre-filter draws its pages in from the sides, as on the other queues.
  const std::string prefilterLine = detail::pdfPrefilterLine();
  return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
         "*LanguageEncoding: ISOLatin1\n*PCFileName: \"NVFAX.PPD\"\n*Manufacturer: \"Norvalent\"\n"
         "*Product: \"(Fax Printer)\"\n*ModelName: \"Norvalent Fax Printer\"\n"
         "*ShortNickName: \"Norvalent Fax Printer\"\n*NickName: \"Norvalent Fax Printer\"\n"
         "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n*DefaultColorSpace: Gray\n"
         "*FileSystem: False\n*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
         "*cupsVersion: 2.4\n*cupsFilter2: \"application/vnd.cups-raster application/vnd.cups-raster 0 -\"\n"
         "*OpenUI *Resolution/Resolution: PickOne\n*DefaultResolution: 200dpi\n"
         "*Resolution 200dpi/200 dpi: \"<</HWResolution[200 200]/cupsBitsPerColor 1/cupsColorOrder 0"
         "/cupsColorSpace 3>>setpagedevice\"\n*CloseUI: *Resolution\n"
         "*OpenUI *PageSize/Paper: PickOne\n*DefaultPageSize: A4\n"
         "*PageSize A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n"
         "*PageSize Letter/Letter: \"<</PageSize[612 792]/ImagingBBox null>>setpagedevice\"\n*CloseUI: *PageSize\n"
         "*OpenUI *PageRegion: PickOne\n*DefaultPageRegion: A4\n"
         "*PageRegion A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n"
         "*PageRegion Letter/Letter: \"<</PageSize[612 792]/ImagingBBox null>>setpagedevice\"\n"
         "*CloseUI: *PageRegion\n*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"0 0 595 842\"\n"
         "*ImageableArea Letter/Letter: \"0 0 612 792\"\n*DefaultPaperDimension: A4\n"
         "*PaperDimension A4/A4: \"595 842\"\n*PaperDimension Letter/Letter: \"612 792\"\n" +
         prefilterLine;
}

std::string faxPrinterQueue(std::string_view name) { return detail::queueNameFor(name); }

uint32_t addFaxPrinter(std::string_view name, std::string_view faxKey) {
  detail::lastAnswered = false;
  char ppdPath[] = "/tmp/nvfax-ppd-XXXXXX";
  const int fd = ::mkstemp(ppdPath);
  if (fd < 0) return error::ServerUnavailable;
  const std::string ppd = faxPrinterPpdText();
  const bool written = ::write(fd, ppd.data(), ppd.size()) == static_cast<ssize_t>(ppd.size());
  ::close(fd);
  detail::Http http = detail::connect();
  if (!written || !http) {
    std::remove(ppdPath);
    return error::ServerUnavailable;
  }
  const std::string uri = detail::printerUri(faxPrinterQueue(name));
  const std::string device = backend::withSuiteRoot(faxPrinterUri(faxKey), plat::path::suiteRoot());
  const std::string info(name);
  ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, device.c_str());
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, info.c_str());
  ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
  ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
  // A document that cannot be printed loses its own job only: the queue
  // goes on taking the next.
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "printer-error-policy", nullptr, "abort-job");
  // Each page is scaled to fit the paper whole.  Left to CUPS's own choice,
  // a page of another shape than this borderless paper is scaled to fill
  // it, and whatever then lies beyond the paper (a Legal page's head and
  // foot, a landscape page's sides) is cut off without a word.
  ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "print-scaling-default", nullptr, "fit");
  const bool added = detail::requestEnded(http.get(), cupsDoFileRequest(http.get(), request, "/admin/", ppdPath));
  std::remove(ppdPath);
  if (!added) return error::ServerUnavailable;
  detail::acceptAndResume(http.get(), uri);
  return error::Ok;
}

}  // namespace plat::spool
