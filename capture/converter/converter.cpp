// Converter: writes the pages that the capture printer hands it through
// the shared block of a job, with the image file library in this process.
// Single-threaded; a hidden message window is the library's owner window.
#include "common.h"
#include "logs.h"
#include "mapfile.h"
#include "objects.h"

#include <plat/message.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using capture::errorLog;

struct ConverterState {
  capture::FioTable fio;
  capture::IcTable ic;
  plat::message::Window window;
  CCDRVHANDLE* record = nullptr;  // the window's record while it exists
  bool scribeStarted = false;
};

ConverterState& state() {
  static ConverterState* s = new ConverterState;
  return *s;
}

uint32_t readWord(const uint8_t* block, uint32_t offset) {
  return __atomic_load_n(reinterpret_cast<const uint32_t*>(block + offset), __ATOMIC_ACQUIRE);
}

int64_t converterWindowProc(plat::message::HWND hwnd, uint32_t message, uint64_t wParam, int64_t lParam) {
  ConverterState& s = state();
  if (message == plat::message::WM_CLOSE) {
    capture::TraceStep trace(2, "[Converter]CConverter::OnClose", "OnClose");
    if (s.scribeStarted && !s.fio.ScribeExit()) errorLog("[Converter]CConverter::OnClose():Error=%ld:ScribeExit()", 102L);
    s.scribeStarted = false;
    s.record = nullptr;
  } else if (message == plat::message::WM_DESTROY) {
    capture::TraceStep trace(2, "[Converter]CConverter::OnDestroy", "OnDestroy");
  }
  return plat::message::defWindowProc(hwnd, message, wParam, lParam);
}

// Makes the hidden window; its creation starts the image file library with
// the window as owner.  0, 108, 110 or 101.
uint32_t createConverterWindow(CCDRVHANDLE* record, const std::string& config) {
  capture::TraceStep trace(2, "[Converter]CConverter::CreateConverter", "変換ウィンドウの作成");
  ConverterState& s = state();
  if (plat::message::Window::create("CONVERTER", "", converterWindowProc, s.window) != plat::ipc::Result::Ok) {
    errorLog("[Converter]CConverter::CreateConverter():Error=%ld:Create()", 108L);
    errorLog("[Converter]fioInitLibrary():Error=%ld:gpConverter->CreateConverter()", 110L);
    return 110;
  }
  s.record = record;
  capture::TraceStep create(2, "[Converter]CConverter::OnCreate", "OnCreate");
  const auto owner = reinterpret_cast<void*>(static_cast<uintptr_t>(s.window.handle()));
  if (!s.fio.ScribeInit(owner, config.c_str())) {
    errorLog("[Converter]CConverter::OnCreate():Error=%ld:ScribeInit(%xh,%s)", 101L, s.window.handle(),
             config.c_str());
    s.window.destroy();
    s.record = nullptr;
    return 101;
  }
  s.scribeStarted = true;
  return 0;
}

uint32_t fioInitLibrary(CCDRVHANDLE* record, bool window) {
  capture::TraceStep trace(1, "[Converter]fioInitLibrary", "ライブラリの初期化");
  ConverterState& s = state();
  if (plat::text::terminatedText(record->szFioName).empty() ||
      plat::text::terminatedText(record->szFioConfig).empty()) {
    errorLog("[Converter]fioInitLibrary():Error=%ld", 100L);
    return 100;
  }
  std::string driverDir;
  if (capture::driverDirectory(driverDir) != 0) {
    errorLog("[Converter]fioGetPrinterDrvDir():Error=%d:GetPrinterDriverDirectory():System Last Error=%d", 20, 2);
    errorLog("[Converter]fioInitLibrary():Error=%ld:GetRealPrinterDriverDirectory()", 20L);
    return 20;
  }
  if (uint32_t err = capture::bindFio(driverDir, plat::text::terminatedText(record->szFioName), s.fio)) {
    if (err == 33)
      errorLog("[Converter]fioInitLibrary():Error=%ld:LoadLibrary(%s):System Last Error=%ld", 33L, record->szFioName,
               126L);
    else
      errorLog("[Converter]fioInitLibrary():Error=%ld:GetProcAddress(File I/O)", 34L);
    return err;
  }
  if (window) {
    if (uint32_t err = createConverterWindow(
            record, capture::driverFile(driverDir, plat::text::terminatedText(record->szFioConfig)))) {
      capture::unbindFio(s.fio);
      return err;
    }
  }
  if (uint32_t err = capture::bindIc(driverDir, plat::text::terminatedText(record->szIcName), s.ic)) {
    if (err == 33)
      errorLog("[Converter]fioInitLibrary():Error=%ld:LoadLibrary(%s):System Last Error=%ld", 33L, record->szIcName,
               126L);
    else
      errorLog("[Converter]fioInitLibrary():Error=%ld:GetProcAddress(Retouch)", 34L);
    if (window && s.window) plat::message::sendMessage(s.window.handle(), plat::message::WM_CLOSE, 0, 0);
    s.window.destroy();
    capture::unbindFio(s.fio);
    return err;
  }
  capture::applyLibraryExtension(s.fio, *record);
  return 0;
}

void fioExitLibrary(bool window) {
  capture::TraceStep trace(1, "[Converter]fioExitLibrary", "ライブラリの終了");
  ConverterState& s = state();
  if (window && s.window) plat::message::sendMessage(s.window.handle(), plat::message::WM_CLOSE, 0, 0);
  s.window.destroy();
  capture::unbindFio(s.fio);
  capture::unbindIc(s.ic);
}

// Writes one of the page's files from its page data file.
uint32_t writeOne(const CCDRVHANDLE& rec, const CcMemBlk& block, const std::string& fileName, int32_t format,
                  int32_t colourCompress, int32_t monoCompress, int32_t quality) {
  ConverterState& s = state();
  const std::string path(plat::text::terminatedText(block.szPath));
  uint32_t file = 0, mapping = 0;
  if (capture::GenOpenMapFile(file, mapping, path) != 0) {
    errorLog("[Converter]fioWriteImageFile():Error=%ld:GenOpenMapFile(%s)", 54L, path.c_str());
    return 54;
  }
  uint8_t* view = nullptr;
  uint32_t viewId = capture::mapWholeView(mapping, view);
  uint32_t result = 0;
  if (!viewId) {
    errorLog("[Converter]fioWriteImageFile():Error=%ld:MapViewOfFile():System Last Error=%ld", 55L, 22L);
    result = 55;
  } else {
    const auto* head = reinterpret_cast<const II_PGIMGINFO*>(view);
    auto open = std::make_unique<ScribeOpenParam>();
    capture::fillOpenParam(*open, capture::nativePath(fileName), format,
                           head->dwImgType != 0 ? colourCompress : monoCompress, quality, rec.dwPageNo, *head);
    errno = 0;
    const int8_t entry = s.fio.ScribeOpenFile(open.get());
    if (entry < 0) {
      result = capture::writeFailure(50, errno);
      errorLog("[Converter]fioWriteImageFile():Error=%ld:ScribeOpenFile():Entry No=%d", static_cast<long>(result),
               static_cast<int>(entry));
    } else {
      if ((result = capture::writePageBlocks(s.fio, entry, view, path)) != 0) {
        errorLog("[Converter]fioWriteImageFile():Error=%ld:ScribeWriteFile(%d)", static_cast<long>(result),
                 static_cast<int>(entry));
      }
      s.fio.ScribeCloseFile(entry);
    }
  }
  capture::unmapView(viewId);
  capture::GenCloseMapFile(file, mapping, path, false);
  return result;
}

uint32_t fioWriteImageFile(const CCDRVHANDLE& rec) {
  capture::TraceStep trace(1, "[Converter]fioWriteImageFile", "イメージファイル出力");
  ConverterState& s = state();
  std::string ext;
  if (capture::libraryExtension(s.fio, rec.lFormat, ext)) {
    if (!ext.empty()) ext = "." + ext;
  } else {
    ext = capture::extensionOf(rec.lFormat);
  }
  const capture::PathParts p = capture::splitPath(plat::text::terminatedText(rec.szPagePath));
  const int32_t mode = rec.lOutputMode;
  if (mode == 1 || mode == 3) {
    if (uint32_t err = writeOne(rec, rec.PgImg, p.drive + p.folder + p.name + ext, rec.lFormat, rec.lCompress,
                                rec.lMonoCompress, rec.lJpegQuality))
      return err;
  }
  if (mode == 2 || mode == 3) {
    std::string lowExt;
    if (capture::libraryExtension(s.fio, rec.lLowFormat, lowExt)) {
      if (!lowExt.empty()) lowExt = "." + lowExt;
    } else {
      lowExt = capture::extensionOf(rec.lLowFormat);
    }
    if (uint32_t err = writeOne(rec, rec.LowImg, p.drive + p.folder + p.name + "_s" + lowExt, rec.lLowFormat,
                                rec.lLowCompress, rec.lLowMonoCompress, rec.lLowJpegQuality))
      return err;
  }
  return 0;
}

void answer(const std::string& base) {
  plat::ipc::Event e;
  if (plat::ipc::Event::create(base + "_2", plat::ipc::Event::Reset::Manual, true, e) == plat::ipc::Result::Ok) e.set();
}

}  // namespace

// The exchange with the capture printer for one job.
uint32_t converterStartConvert(const std::string& blockPath, uint32_t* pageError) {
  capture::setTraceFileName("Fiocapdrv.log");
  uint32_t file = 0, mapping = 0;
  if (capture::GenOpenMapFile(file, mapping, blockPath) != 0) {
    errorLog("[Converter]CConverterApp::StartConvert():Error=%ld:GenCreateMapFile(%s):System Last Error=%ld", 54L,
             blockPath.c_str(), 2L);
    return 54;
  }
  auto record = std::make_unique<CCDRVHANDLE>();
  {
    uint8_t* block = nullptr;
    size_t size = 0;
    uint32_t view = capture::mapWholeView(mapping, block, &size);
    if (!view || size < CONVERTER_SHM_SIZE) {
      errorLog("[Converter]CConverterApp::StartConvert():Error=%ld:MapViewOfFile():System Last Error=%ld", 55L, 22L);
      capture::unmapView(view);
      capture::GenCloseMapFile(file, mapping, blockPath, false);
      return 55;
    }
    std::memcpy(record.get(), block + SHM_RECORD, CCDRVHANDLE_SIZE);
    capture::unmapView(view);
  }
  if (uint32_t err = fioInitLibrary(record.get(), true)) {
    errorLog("[Converter]CConverterApp::StartConvert():Error=%ld:fioInitLibrary()", static_cast<long>(err));
    capture::GenCloseMapFile(file, mapping, blockPath, false);
    return err;
  }
  const std::string base = capture::splitPath(blockPath).name;
  plat::ipc::Event request;
  plat::ipc::Event::create(base + "_1", plat::ipc::Event::Reset::Auto, false, request);
  answer(base);
  capture::setTraceLevel(record->lLogSw);
  uint32_t result = 0;
  {
    capture::TraceStep trace(1, "[Converter]CConverterApp::StartConvert", "ｲﾒｰｼﾞ変換開始");
    // The validity word decides; the request event only wakes the poll.
    // Each request is taken once: a request whose sequence value was
    // already served waits until the capture printer makes a new one.
    int32_t served = 0;
    for (;;) {
      if (request) plat::ipc::wait(request, 100);
      uint8_t* block = nullptr;
      uint32_t view = capture::mapWholeView(mapping, block);
      if (!view) {
        errorLog("[Converter]CConverterApp::StartConvert():Error=%ld:MapViewOfFile():System Last Error=%ld", 55L, 22L);
        answer(base);
        result = 55;
        break;
      }
      const uint32_t valid = readWord(block, SHM_VALID);
      const auto sequence = static_cast<int32_t>(readWord(block, SHM_SEQUENCE));
      if (valid == 0 || readWord(block, SHM_SIZE) != valid || sequence == 0 || sequence == served) {
        capture::unmapView(view);
        continue;
      }
      served = sequence;
      const uint32_t command = readWord(block, SHM_COMMAND);
      if (command == SHM_CMD_WRITE) std::memcpy(record.get(), block + SHM_RECORD, CCDRVHANDLE_SIZE);
      capture::unmapView(view);
      if (command == SHM_CMD_WRITE) {
        result = fioWriteImageFile(*record);
        if (result) {
          errorLog("[Converter]CConverterApp::StartConvert():Error=%ld:fioWriteImageFile()", static_cast<long>(result));
          if (pageError) *pageError = result;
        }
      }
      answer(base);
      if (result != 0 || command != SHM_CMD_WRITE) break;
    }
  }
  request.close();
  capture::GenCloseMapFile(file, mapping, blockPath, false);
  fioExitLibrary(true);
  capture::closeTraceLog();
  return result;
}
