// The hand-off of finished pages to the Converter process through the
// shared block and its two events.
#include "capdrvcm.h"
#include "logs.h"
#include "mapfile.h"
#include "objects.h"

#include <plat/path.h>
#include <plat/process.h>

#include <cstring>

namespace capture {

namespace {

void putWord(uint8_t* block, uint32_t offset, uint32_t value) {
  __atomic_store_n(reinterpret_cast<uint32_t*>(block + offset), value, __ATOMIC_RELEASE);
}

// The base of the block's file name: the events are named after it.
std::string eventBase(const std::string& path) { return splitPath(path).name; }

enum class Answer { Given, Ended, Hung };

// Waits for the answer event in periods; after each empty period the
// process is asked whether it still runs.
Answer waitForAnswer(const plat::ipc::Event& answer, const plat::process::Process* converter, uint32_t periodMs,
                     uint32_t periods, uint32_t& exitCode) {
  for (uint32_t n = 1;; ++n) {
    // An ended process is seen at once, not only after the period.
    const plat::ipc::WaitResult w =
        converter ? plat::ipc::waitAny({&answer, converter}, periodMs) : plat::ipc::wait(answer, periodMs);
    if (w.signalled() && w.index == 0) return Answer::Given;
    if (plat::ipc::wait(answer, 0).signalled()) return Answer::Given;
    exitCode = converter ? converter->exitCode() : 0;
    if (!converter || exitCode != plat::process::STILL_ACTIVE) return Answer::Ended;
    if (n >= periods) return Answer::Hung;
  }
}

void setRequestEvent(const std::string& base) {
  plat::ipc::Event request;
  if (plat::ipc::Event::create(base + "_1", plat::ipc::Event::Reset::Auto, false, request) == plat::ipc::Result::Ok)
    request.set();
}

// The environment of Converter: the suite's program folder travels with
// it, since the program runs from the printer driver directory.
std::vector<std::string> converterEnvironment() {
  std::vector<std::string> env;
  const std::string program = plat::path::programFolder();
  std::string libraryPath = program;
  for (const std::string& line : plat::process::currentEnvironment()) {
    if (line.rfind("NORVALENT_PROGRAM_DIR=", 0) == 0) continue;
    if (line.rfind("LD_LIBRARY_PATH=", 0) == 0) {
      libraryPath += ":" + line.substr(16);
      continue;
    }
    env.push_back(line);
  }
  env.push_back("NORVALENT_PROGRAM_DIR=" + program);
  env.push_back("LD_LIBRARY_PATH=" + libraryPath);
  return env;
}

void dropBlock(CCDRVHANDLE* rec, const std::string& path) {
  unmapView(rec->hShmView);
  GenCloseMapFile(rec->hShmFile, rec->hShmMapping, path, true);
}

}  // namespace

uint32_t ccInitSpConvert(CCDRVHANDLE* rec) {
  TraceStep trace(2, "[Capdrvcmn]ccInitSpConvert", "別プロセス変換初期化");
  if (!rec) {
    errorLog("[Capdrvcmn]ccInitSpConvert():Error=%ld:Invalid Driver Handle.", 58L);
    return 58;
  }
  std::string path;
  uint32_t file = 0, mapping = 0;
  if (GenCreateMapFile(file, mapping, path, CONVERTER_SHM_SIZE) != 0) {
    errorLog("[Capdrvcmn]ccInitSpConvert():Error=%ld:GenCreateMapFile()", 54L);
    return 54;
  }
  rec->hShmFile = file;
  rec->hShmMapping = mapping;
  uint8_t* block = nullptr;
  rec->hShmView = mapWholeView(mapping, block);
  if (!rec->hShmView) {
    errorLog("[Capdrvcmn]ccInitSpConvert():Error=%ld:MapViewOfFile():System Last Error=%ld", 55L, 0L);
    dropBlock(rec, path);
    return 55;
  }
  plat::text::putTerminated(rec->szShmPath, path);
  putWord(block, SHM_SEQUENCE, 0);
  putWord(block, SHM_COMMAND, SHM_CMD_WRITE);
  putWord(block, SHM_VALID, 0);
  putWord(block, SHM_SIZE, CCDRVHANDLE_SIZE);
  std::memcpy(block + SHM_RECORD, rec, CCDRVHANDLE_SIZE);
  flushView(rec->hShmView);

  std::string driverDir;
  if (uint32_t err = ccGetPrinterDrvDir(driverDir)) {
    errorLog("[Capdrvcmn]ccInitSpConvert():Error=%ld:ccGetPrinterDrvDir()", static_cast<long>(err));
    dropBlock(rec, path);
    return err;
  }
  const std::string base = eventBase(path);
  plat::ipc::Event answer;
  if (plat::ipc::Event::create(base + "_2", plat::ipc::Event::Reset::Manual, false, answer) !=
      plat::ipc::Result::Ok) {
    errorLog("[Capdrvcmn]ccInitSpConvert():Error=%ld:CreateEvent(%s):System Last Error=%ld", 57L,
             (base + "_2").c_str(), static_cast<long>(plat::ipc::lastError()));
    dropBlock(rec, path);
    return 57;
  }
  const std::string program = plat::path::join(driverDir, "Converter");
  const std::string commandLine = program + " " + path;
  plat::process::StartOptions options;
  options.currentFolder = driverDir;
  options.environment = converterEnvironment();
  // A job whose process dies (killed, crashed) never ends its Converter,
  // which would poll the block for ever: it ends with this process.
  options.endsWithStarter = true;
  plat::process::Process converter;
  if (!plat::path::exists(program) ||
      plat::process::Process::start(std::vector<std::string>{program, path}, options, converter) !=
          plat::ipc::Result::Ok) {
    errorLog("[Capdrvcmn]ccInitSpConvert():Error=%ld:CreateProcess(%s):System Last Error=%ld", 38L,
             commandLine.c_str(), 2L);
    dropBlock(rec, path);
    return 38;
  }
  uint32_t exitCode = 0;
  switch (waitForAnswer(answer, &converter, jobOf(rec)->periodMs, kAnswerPeriods, exitCode)) {
    case Answer::Given: break;
    case Answer::Ended:
      errorLog("[Capdrvcmn]ccInitSpConvert():Error=%ld:Converter was disapeared.:Exe Error=%d", 107L,
               static_cast<int>(exitCode));
      dropBlock(rec, path);
      return 107;
    case Answer::Hung:
      errorLog("[Capdrvcmn]ccInitSpConvert():Error=%ld:Converter is non response.", 106L);
      converter.terminate(1);
      dropBlock(rec, path);
      return 106;
  }
  answer.close();
  rec->hConverter = hold(std::move(converter));
  return 0;
}

uint32_t ccWriteImageFileByExe(CCDRVHANDLE* rec) {
  TraceStep trace(2, "[Capdrvcmn]ccWriteImageFileByExe", "別プロセスイメージ出力");
  uint8_t* block = viewData(rec->hShmView);
  if (!rec->hShmFile || !rec->hShmMapping || !block) {
    errorLog("[Capdrvcmn]ccWriteImageFileByExe():Error=%ld:Not found Filemapping Object.", 56L);
    return 56;
  }
  const std::string base = eventBase(std::string(plat::text::terminatedText(rec->szShmPath)));
  putWord(block, SHM_SEQUENCE, rec->dwPageNo);
  putWord(block, SHM_SIZE, CCDRVHANDLE_SIZE);
  putWord(block, SHM_COMMAND, SHM_CMD_WRITE);
  std::memcpy(block + SHM_RECORD, rec, CCDRVHANDLE_SIZE);
  plat::ipc::Event answer;
  plat::ipc::Event::create(base + "_2", plat::ipc::Event::Reset::Auto, false, answer);
  // The name may still stand for an earlier answer that Converter has set
  // and not yet closed (its start answer is manual-reset): clear it, so that
  // only an answer to this request counts.
  if (answer) answer.reset();
  // From here on the request is valid: the copy above is complete.
  putWord(block, SHM_VALID, CCDRVHANDLE_SIZE);
  flushView(rec->hShmView);
  setRequestEvent(base);
  auto* converter = find<plat::process::Process>(rec->hConverter);
  uint32_t exitCode = 0;
  const Answer a = answer ? waitForAnswer(answer, converter, jobOf(rec)->periodMs, kAnswerPeriods, exitCode)
                          : Answer::Ended;
  answer.close();
  putWord(block, SHM_VALID, 0);
  flushView(rec->hShmView);
  if (a == Answer::Ended) {
    errorLog("[Capdrvcmn]ccWriteImageFileByExe():Error=%ld:Converter was disapeared.:Exe Error=%d", 107L,
             static_cast<int>(exitCode));
    // Converter ends after a page it could not write: one that found its
    // disk full makes the job's error say so.
    return exitCode == static_cast<uint32_t>(CC_ERROR_NO_SPACE) ? exitCode : 107;
  }
  if (a == Answer::Hung) {
    errorLog("[Capdrvcmn]ccWriteImageFileByExe():Error=%ld:Converter is non response.", 106L);
    return 106;
  }
  return 0;
}

uint32_t ccExitSpConvert(CCDRVHANDLE* rec) {
  TraceStep trace(2, "[Capdrvcmn]ccExitSpConvert", "別プロセス変換終了処理");
  const std::string path(plat::text::terminatedText(rec->szShmPath));
  uint8_t* block = viewData(rec->hShmView);
  if (rec->hShmFile && rec->hShmMapping && block) {
    putWord(block, SHM_SEQUENCE, 0xFFFFFFFFu);
    putWord(block, SHM_SIZE, SHM_END_SIZE);
    putWord(block, SHM_COMMAND, SHM_CMD_END);
    putWord(block, SHM_VALID, SHM_END_SIZE);
    flushView(rec->hShmView);
    setRequestEvent(eventBase(path));
  }
  uint32_t result = 0;
  if (auto* converter = find<plat::process::Process>(rec->hConverter)) {
    bool ended = false;
    if (rec->lErrorCode != 0 || rec->lStatus == CC_STATUS_ABORTED) {
      converter->terminate(1);
    } else {
      uint32_t n = 0;
      while (!(ended = converter->wait(jobOf(rec)->periodMs).signalled())) {
        if (++n >= kEndPeriods) {
          converter->terminate(1);
          break;
        }
      }
    }
    converter->wait();
    // Converter answered every page, but one it could not write (the last
    // one, which no later request finds it gone for) shows in its exit code.
    if (ended && converter->exitCode() != 0) {
      result = converter->exitCode();
      errorLog("[Capdrvcmn]ccExitSpConvert():Error=%ld:Converter failed a page.:Exe Error=%d", static_cast<long>(result),
               static_cast<int>(result));
    }
    dropObject(rec->hConverter);
  }
  rec->hConverter = 0;
  dropBlock(rec, path);
  return result;
}

}  // namespace capture
