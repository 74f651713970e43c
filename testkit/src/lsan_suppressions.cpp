// Leak-checker suppressions for programs that draw text: fontconfig keeps
// the character sets and values of the fonts it loads beyond the life of
// their configuration (a program of three lines shows it too).  Its frames
// carry no frame pointers, so the library is named, not a function.
// ICU, which Qt's text layout uses, keeps its caches until the process
// ends (nothing calls its clean-up), likewise without frame pointers.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libicuuc.so\n";
}
