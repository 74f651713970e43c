// Converter's start: the whole text after the program name is the path of
// the job's shared block (blanks belong to the path).
#include <plat/export.h>
#include <plat/program_options.h>

#include <string>

// `pageError`: the code of a page that could not be written, else left 0.
uint32_t converterStartConvert(const std::string& blockPath, uint32_t* pageError);

int main(int argc, char** argv) {
  plat::options::answer(argc, argv,
                        {.program = "Converter",
                         .arguments = "SHARED-BLOCK",
                         .about = "Converts a printed job; the whole command line is the path of its shared block.",
                         .firstOnly = true,
                         .needsSuiteRoot = true});
  std::string path;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) path += ' ';
    path += argv[i];
  }
  if (path.empty()) return 1;
  uint32_t pageError = 0;
  plat::guardedEntry(uint32_t{0}, [&] { return converterStartConvert(path, &pageError); });
  // The answer to a request only says that it was handled: a page that
  // could not be written is told by the exit code, which the capture
  // printer reads at the job's end.
  return pageError == 0 ? 0 : pageError < 256 ? static_cast<int>(pageError) : 1;
}
