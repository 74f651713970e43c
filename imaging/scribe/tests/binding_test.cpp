// Binding of the sibling libraries through the platform's loader, and the
// library's two names.
#include <scribe/bindings.h>
#include <testkit/scribe_support.h>
#include <testkit/tools.h>

#include <plat/library.h>
#include <plat/path.h>
#include <scribe/scribe.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace scribetest {
namespace {

// Looks straight into the library's global frame, so the tests can check handles and entry
// pointers as well as return values.
class ScribeBinding : public ScribeTest {
 protected:
  const scribe::ScribeBindings& bind() const { return scribe::frame().bind; }
  // True only when all four handles are empty. After a failed start this shows that libraries
  // loaded before the failing one were released again.
  bool noneLoaded() const {
    return !bind().tiffLib.loaded() && !bind().codecLib.loaded() && !bind().retouchLib.loaded() &&
           !bind().adjunctLib.loaded();
  }
  // Binary mode keeps CR LF as written, which the searches for "\r\n" rely on. A missing log reads
  // as an empty text.
  std::string readLog() const {
    std::ifstream in(rootPath("Scribe5.log"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(ScribeBinding, InitBindsFourLibrariesOncePerStart) {
  ASSERT_EQ(init(), 1u);
  EXPECT_EQ(init(), 0u);  // already started
  ASSERT_NE(bind().TIFStripSeek, nullptr);
  ASSERT_NE(bind().raw2Rotate, nullptr);
  ASSERT_NE(bind().icCalculateBytesOf1Line, nullptr);
  ASSERT_NE(bind().AnnotationDraw, nullptr);
  // Kept to compare after the restart: the TIFF library is not unloaded in between, so its entry
  // must have the same address.
  auto tiffOpen = bind().TIFOpen;
  EXPECT_EQ(ScribeExit(), 1u);
  EXPECT_EQ(ScribeExit(), 0u);
  // The TIFF and codec libraries stay for the process; the other two go.
  EXPECT_TRUE(bind().tiffLib.loaded());
  EXPECT_TRUE(bind().codecLib.loaded());
  EXPECT_FALSE(bind().retouchLib.loaded());
  EXPECT_FALSE(bind().adjunctLib.loaded());
  // The pointer has to be cleared along with its library, or it would point into unloaded code.
  EXPECT_EQ(bind().AnnotationDraw, nullptr);
  ASSERT_EQ(init(), 1u);
  EXPECT_EQ(bind().TIFOpen, tiffOpen);
  EXPECT_TRUE(bind().retouchLib.loaded());
}

TEST_F(ScribeBinding, AMissingEntryOrLibraryBindsNothing) {
  struct Case {
    const char* section;
    const char* registryValue;
    const char* name;
  } cases[] = {{"Common sub-routine library", nullptr, "AdjunctNoInit.dll"},
               {"Common sub-routine library", nullptr, "AdjunctNoExit.dll"},
               {"Common sub-routine library", nullptr, "AdjunctNoDraw.dll"},
               {"Codec library", "Codec library path", "Pack32CNoRotate.dll"},
               {"Codec library", nullptr, "NoSuchCodec.dll"}};
  for (const auto& c : cases) {
    // Each case starts from a fresh frame, so nothing bound by an earlier one can hide a failure.
    resetFrame();
    // The codec double lies in the doubles folder, so the registry must point there. The common
    // library's rows need no value, because the fixture already directs that library to the
    // doubles.
    if (c.registryValue) setLibraryFolder(c.registryValue, SCRIBE_DOUBLES_DIR);
    // A copy, so that one case's library name does not carry over into the next.
    CfgText cfg = cfg_;
    cfg.set(c.section, "Name", c.name);
    EXPECT_EQ(init(cfg), 0u) << c.name;
    EXPECT_FALSE(scribe::frame().initialised);
    EXPECT_TRUE(noneLoaded()) << c.name;
    // Cleared again, so the next codec row is looked up by its bare name.
    if (c.registryValue) setLibraryFolder(c.registryValue, "");
  }
  // A configuration that does not load binds nothing either.
  resetFrame();
  CfgText cfg = cfg_;
  cfg.remove("Tiff library", "Name");
  EXPECT_EQ(init(cfg), 0u);
  EXPECT_TRUE(noneLoaded());
}

TEST_F(ScribeBinding, BareNamesComeFromTheProgramFolderOnly) {
  // A name without a folder is joined to the program folder; the two names below already carry a
  // folder, one in each path style, and come back unchanged.
  EXPECT_EQ(scribe::libraryLoadPath("FxPages.dll"), plat::path::join(plat::path::programFolder(), "FxPages.dll"));
  EXPECT_EQ(scribe::libraryLoadPath("C:\\x\\FxPages.dll"), "C:\\x\\FxPages.dll");
  EXPECT_EQ(scribe::libraryLoadPath("/opt/FxPages.dll"), "/opt/FxPages.dll");
  // A system library's bare name is not searched for.
  CfgText cfg = cfg_;
  // The system loader would find this name by itself, so the failed start shows that no such
  // search takes place.
  cfg.set("Codec library", "Name", "libc.so.6");
  EXPECT_EQ(init(cfg), 0u);
}

TEST_F(ScribeBinding, BothNamesGiveOneLibrary) {
  // The entries are called directly here, not through the fixture's init, so the configuration has
  // to be on disk first.
  cfg_.write(cfgPath());
  plat::Library scribe5 = plat::Library::load("Scribe5.dll");
  plat::Library scribe = plat::Library::load("Scribe.dll");
  ASSERT_TRUE(scribe5) << scribe5.error();
  ASSERT_TRUE(scribe) << scribe.error();
  auto init5 = scribe5.function<decltype(&ScribeInit)>("ScribeInit");
  auto init1 = scribe.function<decltype(&ScribeInit)>("ScribeInit");
  auto exit1 = scribe.function<decltype(&ScribeExit)>("ScribeExit");
  ASSERT_NE(init5, nullptr);
  EXPECT_EQ(init5(nullptr, cfgPath().c_str()), 1u);
  // A result of 0 means already started: the second name reaches the state set through the first.
  // The exit through the second name then ends that same start.
  EXPECT_EQ(init1(nullptr, cfgPath().c_str()), 0u);
  EXPECT_EQ(exit1(), 1u);
  // Every entry the callers bind is there, and nothing of the inside.
  for (const char* name : {"ScribeInit",
                           "ScribeExit",
                           "ScribeOpenFile",
                           "ScribeReadFile",
                           "ScribeReadFileByStrip",
                           "ScribeWriteFile",
                           "ScribeWriteFileByStrip",
                           "ScribeCloseFile",
                           "ScribeDeleteFile",
                           "ScribeExWriteFile",
                           "ScribeGetInformation",
                           "ScribeGetFormatVersion",
                           "ScribeGetPageFile",
                           "ScribeSetPageFile",
                           "ScribeFileAttach",
                           "ScribeGetNumberOfAttachFiles",
                           "ScribeGetNameOfAttachFile",
                           "ScribeGetAttachFile",
                           "ScribeDeleteAttachFile",
                           "ScribeSelectOpenName",
                           "ScribeSelectSaveName",
                           "ScribeGetSupportFormat",
                           "ScribeGetSupportOperation",
                           "ScribeGetSupportCompression",
                           "ScribeGetSupportPaperSize",
                           "ScribeCheckQualityFactor",
                           "ScribeCheckImageType",
                           "ScribeCheckResolution"})
    EXPECT_NE(scribe5.symbol(name), nullptr) << name;
  // An internal helper that this test file's siblings use in their trees; it must not be visible
  // as an export.
  EXPECT_EQ(scribe5.symbol("fioGetMemBlkData"), nullptr);
}

TEST_F(ScribeBinding, UnloadAndProcessExitEndTheLibrary) {
  // Debug mode makes the library write the log in which both halves of this test look for the end
  // line.
  cfg_.set("File I/O library", "DebugMode", "1");
  cfg_.write(cfgPath());
  {
    // The handle lives only in this block. Leaving it unloads the library without any call to
    // ScribeExit, so the end line must come from the unloading itself.
    plat::Library lib = plat::Library::load("Scribe5.dll");
    ASSERT_TRUE(lib);
    ASSERT_EQ(lib.function<decltype(&ScribeInit)>("ScribeInit")(nullptr, cfgPath().c_str()), 1u);
  }
  EXPECT_NE(readLog().find("]ScribeExit()\tEnd\r\n"), std::string::npos) << readLog();
  // Removed so that the second search cannot match the line left by the first half.
  std::remove(rootPath("Scribe5.log").c_str());
  // A process that ends without ScribeExit ends the library on its way out.
  EXPECT_TRUE(testkit::runTool({SCRIBE_EXIT_PROBE, cfgPath()}).ok());
  EXPECT_NE(readLog().find("]ScribeExit()\tEnd\r\n"), std::string::npos);
}

// Reading and writing documents needs no window system: the dialogs and the
// common library's windows load only with the calls that show them.
TEST_F(ScribeBinding, AStartOverTheRealLibrariesLoadsNoQt) {
  // An empty folder value undoes the fixture's redirection to the doubles, so the common library
  // is taken from the program folder.
  setLibraryFolder("Common sub-routines library path", "");
  const testkit::ToolRun run =
      testkit::runTool({SCRIBE_EXIT_PROBE, plat::path::join(plat::path::programFolder(), "Scribe.cfg")});
  ASSERT_TRUE(run.ok()) << run.err;
  // A successful run is not enough: the probe must also have printed nothing.
  EXPECT_EQ(run.out, "");
}

TEST_F(ScribeBinding, ShippedConfigurationBindsTheRealCommonLibrary) {
  std::string folder = plat::path::programFolder();
  setLibraryFolder("Common sub-routines library path", "");
  // Uses the configuration file in the program folder instead of the fixture's text, so the
  // library names tested are those in that file.
  EXPECT_EQ(ScribeInit(nullptr, plat::path::join(folder, "Scribe.cfg").c_str()), 1u);
  // Returns 1 only if the start above took effect, and leaves the library ended for the next test.
  EXPECT_EQ(ScribeExit(), 1u);
}

}  // namespace
}  // namespace scribetest
