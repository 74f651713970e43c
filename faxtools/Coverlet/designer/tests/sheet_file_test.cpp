// The sheet file in the designer: the label file's names, loading with the
// profile rules and every default, the missing-picture question, writing
// with its failure box, and round trips at every zoom and scroll.
#include "support.h"

#include <coverlet/cover_sheet.h>
#include <coverlet/psf_lookup.h>

#include <plat/path.h>
#include <plat/profile.h>
#include <plat/text.h>
#include <testkit/suite_root.h>

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>

namespace coverlet::designer::testing {
namespace {

namespace fs = std::filesystem;

class SheetFileTest : public DesignerTest {
 public:
  LoadEnd load(const std::string& text) { return loadSheetText(model(), text, services()); }
  Item* item(Kind k, int index) { return model().find(k, index); }
};

TEST_F(SheetFileTest, LabelFileHoldsTheFileNamesAndMissingKeysAreEmpty) {
  const Labels& l = program.labels;
  for (int n = 101; n <= 128; ++n) {
    if (n == 127) continue;
    EXPECT_EQ(l.get(n), psfName(300 + n)) << labelKey(n);
  }
  for (int n = 301; n <= 308; ++n) EXPECT_EQ(l.get(n), psfName(300 + n)) << labelKey(n);
  EXPECT_EQ(labelKey(1), "name301");
  EXPECT_EQ(labelKey(-196), "name104");
  EXPECT_EQ(labelKey(701), "name1001");
  EXPECT_FALSE(l.get(1).empty());
  EXPECT_EQ(l.get(9999), "");
  EXPECT_EQ(Labels(rootPath("none.ini")).get(1), "");
  // A label file copied before the picture warnings lacks them: their
  // built-in texts, the shipped ones, stand in; other labels stay empty.
  const Labels old(rootPath("old.ini"));
  plat::profile::writeString("CoverletLabelName", "name301", "Cover sheet", old.file());
  for (int n : {189, 190}) {
    EXPECT_NE(l.get(n), "") << labelKey(n);
    EXPECT_EQ(old.get(n), l.get(n)) << labelKey(n);
  }
  EXPECT_EQ(old.get(188), "");
  plat::profile::writeString("CoverletLabelName", "name302", "  padded  ", l.file());
  EXPECT_EQ(l.get(2), "padded");
}

TEST_F(SheetFileTest, ANoSheetIsRefusedAndLeavesTheDesignerEmpty) {
  const char* files[] = {
      "",                                                     // missing or empty
      "[FILEINFO]\r\nSIZE=@@@@@@@\r\n[S_SEL]\r\nTOP0=1\r\n",  // the probe itself
      "[FILEINFO]\r\nSize=0\r\n",                             // no height
      "[FILEINFO]\r\nSize=A2340\r\n",                         // no paper code
      "[FILEINFO]\r\nSize=0x\r\n",
  };
  for (const char* f : files) {
    boxes.clear();
    model().sheetName = "old.psf";
    model().backgroundPath = "x.bmp";
    EXPECT_EQ(load(f), LoadEnd::NotASheet) << f;
    ASSERT_EQ(boxes.size(), 1u) << f;
    EXPECT_EQ(boxes[0], program.labels.get(1) + ": " + program.labels.get(152));
    EXPECT_EQ(model().sheetName, "");
    EXPECT_EQ(model().backgroundPath, "");
    EXPECT_EQ(model().order().size(), size_t(kKindCount)) << f;
    EXPECT_FALSE(model().coverInFront);
  }
  EXPECT_EQ(readPsfFile(model(), plat::path::join(common, "missing.psf"), services()), LoadEnd::NotASheet);
}

TEST_F(SheetFileTest, PaperAndSheetEnd) {
  struct Case {
    const char* size;
    int paper, height;
    float bandTop;
  };
  const Case cases[] = {{"02340", 0, 2340, 1170},
                        {"12780", 1, 2780, 1390},
                        {"52340", 1, 2780, 1170},
                        {"02340.5", 0, 2340, 1170},
                        {"02341.5", 0, 2340, 1171}};
  for (const Case& c : cases) {
    ASSERT_EQ(load(std::string("[FILEINFO]\r\nSize=") + c.size + "\r\n"), LoadEnd::Complete) << c.size;
    EXPECT_EQ(model().paperChecked, c.paper) << c.size;
    EXPECT_EQ(model().paperHeight, c.height) << c.size;
    EXPECT_EQ(model().bandTop, c.bandTop) << c.size;
    EXPECT_GE(model().bandHeight, 1);
    EXPECT_TRUE(model().sheetSaved);
  }
  load("[FILEINFO]\r\nSize=02340\r\n");
  EXPECT_EQ(model().bandHeight, 1);
}

TEST_F(SheetFileTest, FieldFramesByFieldNumberWithTheSectionsDefaults) {
  ASSERT_EQ(load("[FILEINFO]\r\nSize=02340\r\n"
                 "[H_SEL]\r\nTOP3=206.5\r\nLEFT3=10\r\nFONTSIZE3=10.5\r\nFONTBOLD3=-1\r\nSTYLE3=2\r\n"
                 "[S_SEL]\r\nTOP0=@@@@@@\r\ntop5=\r\nFONTNAME5=Sans\r\nTOP7=12\r\n"
                 "[COMMENT]\r\nTOP0=40\r\n"),
            LoadEnd::Complete);
  for (int i = 0; i < kSenderFields; ++i) EXPECT_EQ(model().senderChecked[i], i == 3) << i;
  EXPECT_TRUE(model().recipientChecked[7]) << "a field whose menu item is hidden";
  const Item* f = item(Kind::Text2, 103);
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->visible);
  EXPECT_FLOAT_EQ(f->top, 103);  // 206 whole, at 1/2
  EXPECT_FLOAT_EQ(f->font.size, 5);
  EXPECT_TRUE(f->font.bold);
  EXPECT_EQ(f->tag, "2");
  EXPECT_EQ(f->text, program.labels.get(263));  // the placeholder
  EXPECT_FALSE(item(Kind::Text1, 100));         // "@@@@@@" is absent
  const Item* r = item(Kind::Text1, 105);       // an empty value is present
  ASSERT_TRUE(r);
  EXPECT_EQ(r->top, 0);
  EXPECT_EQ(r->font.size, 0);
  EXPECT_EQ(r->font.name, "Sans");
  const Item& comment = model().at(Kind::Text5, 0);
  EXPECT_TRUE(comment.visible);
  EXPECT_TRUE(model().commentChecked);
  EXPECT_EQ(comment.font.size, 0.5f);  // 1 x zoom
  EXPECT_EQ(comment.font.name, "@@@@@@");
  EXPECT_EQ(comment.top, 20);
}

TEST_F(SheetFileTest, DatesAndFreeTextsCappedAtTenAndLoadedByTheirOwnIndex) {
  std::string text = "[FILEINFO]\r\nSize=02340\r\n[OBJCOUNT]\r\nDateselct=12\r\nFreeselct=3\r\n[DATESEL]\r\n";
  for (int i = 0; i < 12; ++i) text += "TOP" + std::to_string(i) + "=" + std::to_string(10 * i) + "\r\n";
  text += "DATESTYLE0=999\r\nDATESTYLE1=23\r\n";
  // Free texts 0 and 2 only; 2 has three lines, 0 no count.
  text +=
      "[FREESEL]\r\nTOP0=4\r\nTEXT00=only\r\nTOP2=8\r\nTEXT_C2=3\r\nTEXT20=a\r\nTEXT21=b\r\nTEXT22=c\r\n"
      "FONTNAME2=" +
      std::string(300, 'x') + "\r\nSTYLE2=1\r\n";
  ASSERT_EQ(load(text), LoadEnd::Complete);
  EXPECT_EQ(model().dateFrameCount, 10);
  EXPECT_FALSE(item(Kind::Text3, 110));
  EXPECT_EQ(item(Kind::Text3, 100)->text, "False");
  EXPECT_EQ(item(Kind::Text3, 100)->linkItem, "999");
  EXPECT_EQ(item(Kind::Text3, 101)->text, services().formatDate(23));
  EXPECT_NE(item(Kind::Text3, 101)->text, "False");
  EXPECT_FLOAT_EQ(item(Kind::Text3, 109)->top, 45);

  EXPECT_EQ(model().textFrameCount, 2);
  EXPECT_EQ(item(Kind::Text4, 100)->text, "only\r\n");
  const Item* second = item(Kind::Text4, 101);  // the file's frame 2, in the next element
  ASSERT_TRUE(second);
  EXPECT_EQ(second->text, "a\r\nb\r\nc");
  EXPECT_FLOAT_EQ(second->top, 4);
  EXPECT_EQ(second->font.name.size(), 259u);
  EXPECT_EQ(second->alignment, kAlignCentre);
}

TEST_F(SheetFileTest, LinesAndRectanglesWithTheWidthRule) {
  ASSERT_EQ(load("[FILEINFO]\r\nSize=02340\r\n[OBJCOUNT]\r\nLinect=5\r\nShapect=1\r\n"
                 "[LINE]\r\nSX0=10\r\nEX0=110\r\nSY0=20\r\nEY0=20\r\nWIDTH0=3\r\nSTYLE0=2\r\n"
                 "SX2=0\r\nWIDTH2=5\r\nSTYLE2=1\r\n"
                 "[SHAPE]\r\nTOP0=100\r\nLeft0=50\r\nHeight0=40\r\nWidth0=60\r\nStyle0=2\r\nLwidth0=1\r\n"
                 "Lstyle0=1\r\n"),
            LoadEnd::Complete);
  EXPECT_EQ(model().lineCount, 2);
  const Item* dashed = item(Kind::Line1, 100);
  ASSERT_TRUE(dashed && item(Kind::Line1, 101));
  EXPECT_FALSE(item(Kind::Line1, 102));  // the file's line 2, in the next element
  EXPECT_EQ(dashed->borderWidth, 1);
  EXPECT_FLOAT_EQ(dashed->x2, 55);
  EXPECT_EQ(item(Kind::Line1, 101)->borderWidth, 2);  // 2.5 rounds to 2
  const Item* r = item(Kind::Shape3, 100);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->borderWidth, 1);  // 0.5 rounds to 0, raised to 1
  EXPECT_EQ(r->shape, kShapeEllipse);
  EXPECT_EQ(r->fillStyle, kFillNone);
  EXPECT_FLOAT_EQ(r->width, 30);
}

// A sheet made elsewhere with more lines and rectangles than the user adds
// by hand loads whole, and a save keeps every one.
TEST_F(SheetFileTest, MoreItemsThanAddedByHandLoadAndSaveWhole) {
  constexpr int kLines = 150, kShapes = 120;
  std::string text = "[FILEINFO]\r\nSize=02340\r\n[LINE]\r\n";
  for (int i = 0; i < kLines; ++i) {
    const std::string n = std::to_string(i);
    text += "SX" + n + "=" + n + "\r\nEX" + n + "=500\r\nSY" + n + "=10\r\nEY" + n + "=10\r\nWIDTH" + n +
            "=1\r\nSTYLE" + n + "=1\r\n";
  }
  text += "[SHAPE]\r\n";
  for (int i = 0; i < kShapes; ++i) {
    const std::string n = std::to_string(i);
    text += "Top" + n + "=" + n + "\r\nLeft" + n + "=5\r\nHeight" + n + "=20\r\nWidth" + n + "=30\r\nStyle" + n +
            "=0\r\nLwidth" + n + "=1\r\nLstyle" + n + "=1\r\nFstyle" + n + "=1\r\n";
  }
  text += "[OBJCOUNT]\r\nDateselct=0\r\nFreeselct=0\r\nImagect=0\r\nLinect=" + std::to_string(kLines) +
          "\r\nShapect=" + std::to_string(kShapes) + "\r\n";
  ASSERT_EQ(load(text), LoadEnd::Complete);
  EXPECT_EQ(model().lineCount, kLines);
  EXPECT_EQ(model().rectCount, kShapes);
  ASSERT_TRUE(item(Kind::Line1, 100 + kLines - 1));
  EXPECT_FLOAT_EQ(item(Kind::Line1, 100 + kLines - 1)->x1, float(kLines - 1) * model().zoomFactor);

  const std::string path = plat::path::join(common, "many.psf");
  ASSERT_TRUE(writePsfFile(model(), path, services()));
  const ReadResult back = readCoverSheet(path);
  ASSERT_EQ(back.sheet.lines.size(), size_t(kLines));
  EXPECT_EQ(back.sheet.lines.back().sx, kLines - 1);
  EXPECT_EQ(back.sheet.shapes.size(), size_t(kShapes));
  EXPECT_TRUE(back.renderable());
}

TEST_F(SheetFileTest, ImagePathsAndTheMissingPictureQuestion) {
  EXPECT_EQ(imagePath("\\logo.bmp", folder), plat::path::join(folder, "logo.bmp"));
  EXPECT_EQ(imagePath("logo.bmp", folder), plat::path::join(folder, "logo.bmp"));
  EXPECT_EQ(imagePath("C:\\pics\\logo.bmp", folder), plat::path::fromWindows("C:\\pics\\logo.bmp"));
  EXPECT_EQ(imagePath("/abs/logo.bmp", folder), "/abs/logo.bmp");
  EXPECT_EQ(imagePath("\\\\server\\share\\logo.bmp", folder), "\\\\server\\share\\logo.bmp");

  QImage logo(4, 4, QImage::Format_RGB32);
  logo.fill(Qt::black);
  ASSERT_TRUE(logo.save(QString::fromStdString(plat::path::join(folder, "logo.bmp")), "BMP"));
  ASSERT_TRUE(testkit::writeFile(plat::path::join(folder, "broken.bmp"), "garbage"));
  const std::string sheet =
      "[FILEINFO]\r\nSize=02340\r\n[OBJCOUNT]\r\nImagect=3\r\nShapect=1\r\n"
      "[IMAGE]\r\nTOP0=10\r\nBMFILE0=logo.bmp\r\nTOP1=20\r\nBMFILE1=broken.bmp\r\nTOP2=30\r\n"
      "[SHAPE]\r\ntop0=1\r\n";
  answers = {true, true};
  ASSERT_EQ(load(sheet), LoadEnd::Complete);
  EXPECT_EQ(model().imageFrameCount, 3);
  EXPECT_TRUE(item(Kind::Image1, 100)->picture);
  EXPECT_EQ(item(Kind::Image1, 101)->tag, "");  // a picture that cannot be read is asked about too
  EXPECT_EQ(item(Kind::Image1, 102)->tag, "");
  ASSERT_EQ(boxes.size(), 2u);
  const std::string question = program.labels.get(3) + ": " + program.labels.get(-196) + "\r" +
                               program.labels.get(160) + "\r" + plat::path::join(folder, "@@@@@@");
  EXPECT_EQ(boxes[1], question);

  boxes.clear();
  answers = {false};
  EXPECT_EQ(load(sheet), LoadEnd::PictureRefused);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(model().order().size(), size_t(kKindCount));
  EXPECT_FALSE(model().sheetSaved);
  EXPECT_EQ(model().rectCount, 0);
}

// Pictures the designer shows but the fax page leaves out (anything but a
// BMP its reader takes, whatever the name) are named in one warning after
// the load; the sheet loads whole.
TEST_F(SheetFileTest, PicturesTheFaxPageLeavesOutAreNamedOnLoad) {
  ASSERT_TRUE(writePicture(plat::path::join(folder, "logo.bmp"), "BMP"));
  const std::vector<std::string> undrawn = writeUndrawnPictures();
  std::string images = "[FILEINFO]\r\nSize=02340\r\n[OBJCOUNT]\r\nImagect=" + std::to_string(undrawn.size() + 1) +
                       "\r\n[IMAGE]\r\nTOP0=10\r\nBMFILE0=logo.bmp\r\n";
  std::string named = program.labels.get(1) + ": " + program.labels.get(190);
  for (size_t i = 0; i < undrawn.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    images += "TOP" + n + "=" + n + "0\r\nBMFILE" + n + "=" + undrawn[i] + "\r\n";
    named += "\r" + undrawn[i];
  }
  ASSERT_EQ(load(images), LoadEnd::Complete);
  EXPECT_EQ(model().imageFrameCount, int(undrawn.size() + 1));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], named);
  EXPECT_NE(program.labels.get(190), "");

  boxes.clear();
  ASSERT_EQ(load("[FILEINFO]\r\nSize=02340\r\n[OBJCOUNT]\r\nImagect=1\r\n[IMAGE]\r\nTOP0=10\r\nBMFILE0=logo.bmp\r\n"),
            LoadEnd::Complete);
  EXPECT_TRUE(boxes.empty()) << "a plain bitmap is drawn";
}

// A sheet with something of every kind, written by the designer.
std::string everyKind() {
  return "[FILEINFO]\r\ntifffile=\r\nSize=12000\r\n"
         "[H_SEL]\r\nTOP0=100\r\nLEFT0=120\r\nWIDTH0=300\r\nHEIGHT0=40\r\nSTYLE0=1\r\nFONTNAME0=Sans\r\n"
         "FONTSIZE0=12\r\n"
         "[S_SEL]\r\nTOP8=500\r\nLEFT8=60\r\nWIDTH8=200\r\nHEIGHT8=30\r\nFONTSIZE8=10\r\n"
         "[DATESEL]\r\nTOP0=40\r\nLEFT0=1400\r\nWIDTH0=280\r\nHEIGHT0=30\r\nDATESTYLE0=23\r\nFONTSIZE0=14\r\nFONTNAME0="
         "Sans\r\n"
         "[FREESEL]\r\nTOP0=700\r\nLEFT0=100\r\nWIDTH0=800\r\nHEIGHT0=120\r\nTEXT00=Dear reader,\r\n"
         "TEXT01=see below.\r\nTEXT_C0=2\r\nFONTSIZE0=11\r\nFONTNAME0=Sans\r\n"
         "[COMMENT]\r\nTOP0=900\r\nLEFT0=100\r\nWIDTH0=1500\r\nHEIGHT0=600\r\nFONTNAME0=Sans\r\nFONTSIZE0=12\r\n"
         "[SUBJECT]\r\nTOP0=820\r\nLEFT0=100\r\nWIDTH0=1500\r\nHEIGHT0=40\r\nFONTNAME0=Sans\r\nFONTSIZE0=12\r\n"
         "[LINE]\r\nSX0=80\r\nEX0=1640\r\nSY0=600\r\nEY0=600\r\nWIDTH0=4\r\nSTYLE0=1\r\n"
         "SX1=80\r\nEX1=1640\r\nSY1=800\r\nEY1=800\r\nWIDTH1=1\r\nSTYLE1=3\r\n"
         "[SHAPE]\r\nTop0=60\r\nLeft0=60\r\nHeight0=1900\r\nWidth0=1600\r\nStyle0=4\r\nLwidth0=8\r\nLstyle0=1\r\n"
         "Fstyle0=1\r\n"
         "[OBJCOUNT]\r\nDateselct=1\r\nFreeselct=1\r\nImagect=0\r\nLinect=2\r\nShapect=1\r\n";
}

// A file cut before or inside its frame counts (written last) loads what
// the counts give and says the sheet is damaged; a file whose missing
// counts leave nothing out says nothing.
TEST_F(SheetFileTest, AFileCutBeforeItsFrameCountsIsSaidToBeDamaged) {
  const std::string whole = everyKind();
  const size_t counts = whole.find("[OBJCOUNT]");
  const auto upTo = [&](const std::string& end) { return whole.substr(0, whole.find(end) + end.size()); };
  const struct {
    std::string text;
    bool damaged;
  } cases[] = {
      {whole, false},
      {whole.substr(0, counts), true},
      {whole.substr(0, whole.find("[LINE]")), true},      // the cut leaves dates and free texts
      {upTo("Dateselct=1\r\n"), true},                    // free texts without their count
      {upTo("Linect="), true},                            // a count cut after its key
      {upTo("Linect=2\r\n"), true},                       // the rectangle's count lost
      {whole.substr(0, whole.find("[DATESEL]")), false},  // only fields: nothing is counted
      {"[FILEINFO]\r\nSize=02340\r\n[LINE]\r\n", false},  // an empty section holds no frame
  };
  for (const auto& c : cases) {
    boxes.clear();
    ASSERT_EQ(load(c.text), LoadEnd::Complete) << c.text;
    if (!c.damaged) {
      EXPECT_TRUE(boxes.empty()) << c.text;
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u) << c.text;
    EXPECT_EQ(boxes[0], program.labels.get(1) + ": " + program.labels.get(188));
    EXPECT_NE(program.labels.get(188), "");
    EXPECT_TRUE(model().sheetSaved);
  }
}

TEST_F(SheetFileTest, RoundTripsAtEveryZoomAndScroll) {
  ASSERT_EQ(load(everyKind()), LoadEnd::Complete);
  const CoverSheet first = model().toCoverSheet();
  EXPECT_EQ(first.paper, Paper::B4);
  EXPECT_EQ(first.pageHeight, 2000);
  ASSERT_TRUE(first.sender[0]);
  EXPECT_EQ(first.sender[0]->top, 100);
  EXPECT_EQ(first.sender[0]->font.size, 12);
  EXPECT_EQ(first.freeTexts.at(0).lines, (std::vector<std::string>{"Dear reader,", "see below."}));
  EXPECT_EQ(first.lines.at(0).width, 4);
  EXPECT_EQ(first.lines.at(1).width, 1);

  model().setClientSize(500, 400, 0);
  model().layout();
  for (int zoom : {0, 2, 1}) {
    model().zoomCommand(zoom);
    model().setHScroll(37);
    model().setVScroll(250);
    const std::string path = plat::path::join(common, "round.psf");
    ASSERT_TRUE(writePsfFile(model(), path, services()));
    const ReadResult read = readCoverSheet(path);
    ASSERT_EQ(read.status, ReadStatus::Ok);
    EXPECT_TRUE(read.renderable()) << (read.missing.empty() ? "" : read.missing[0]);
    CoverSheet again = model().toCoverSheet();
    EXPECT_EQ(again, first) << "zoom item " << zoom;

    SheetModel other(program.labels);
    other.setClientSize(500, 400, 0);
    other.layout();
    ASSERT_EQ(readPsfFile(other, path, services()), LoadEnd::Complete);
    EXPECT_EQ(other.toCoverSheet(), first) << "zoom item " << zoom;
  }
}

// A free text keeps its words, breaks and blanks across any number of saves
// and reloads: the first save stores the box's lines (a wrap ends a line,
// its space kept at the line's end), a reload joins them with line breaks,
// and every later save stores the same lines again.  A line of more than
// 259 bytes reloads as its first 259, cut at a whole character, as the fax
// page draws it, and later saves store that.
TEST_F(SheetFileTest, AFreeTextKeepsItsLinesAcrossSavesAndReloads) {
  // A wide frame in a small font holds a line of more than 259 bytes, the
  // more so in a script of two bytes a character: 129 letters fill 258.
  std::string wide, cut;
  for (int n = 0; n < 200; ++n) wide += "Ж";
  wide += " конец";
  for (int n = 0; n < 129; ++n) cut += "Ж";
  const struct {
    std::string box;  // the text as the box reports it, CR CR LF at a wrap
    std::vector<std::string> lines;
    std::vector<std::string> reloaded = {};  // the lines after the first reload; empty: `lines`
  } cases[] = {
      {wide, {wide}, {cut}},
      {"Greetings from \r\r\nQuill 4", {"Greetings from ", "Quill 4"}},
      {"Dear reader,\r\n\r\nsee below.\r\n", {"Dear reader,", "", "see below.", ""}},
      {"two  spaces  \r\r\nthen\r\n  indented", {"two  spaces  ", "then", "  indented"}},
  };
  const std::string path = plat::path::join(common, "wrap.psf");
  for (const auto& c : cases) {
    ASSERT_EQ(load(everyKind()), LoadEnd::Complete);
    SheetServices first = services();
    first.boxText = [&](const Item&) { return c.box; };  // asked for free texts only
    ASSERT_TRUE(writePsfFile(model(), path, first));
    const std::vector<std::string>& kept = c.reloaded.empty() ? c.lines : c.reloaded;
    std::string joined;
    for (size_t n = 0; n < kept.size(); ++n) joined += (n ? "\r\n" : "") + kept[n];
    for (int round = 0; round < 3; ++round) {
      const ReadResult read = readCoverSheet(path);
      ASSERT_EQ(read.status, ReadStatus::Ok);
      EXPECT_EQ(read.sheet.freeTexts.at(0).lines, round ? kept : c.lines) << c.box << " save " << round;
      ASSERT_EQ(readPsfFile(model(), path, services()), LoadEnd::Complete);
      EXPECT_EQ(item(Kind::Text4, 100)->text, joined) << c.box << " reload " << round;
      ASSERT_TRUE(writePsfFile(model(), path, services()));
    }
  }
  // A sheet written unquoted reads trimmed, as before.
  ASSERT_EQ(load("[FILEINFO]\r\nSize=02340\r\n[OBJCOUNT]\r\nFreeselct=1\r\n"
                 "[FREESEL]\r\nTOP0=4\r\nTEXT_C0=2\r\nTEXT00=  from  \r\nTEXT01=Quill\r\n"),
            LoadEnd::Complete);
  EXPECT_EQ(item(Kind::Text4, 100)->text, "from\r\nQuill");
}

TEST_F(SheetFileTest, AFailedWriteNamesThePathWrittenAndKeepsTheOldFile) {
  ASSERT_EQ(load(everyKind()), LoadEnd::Complete);
  const std::string path = plat::path::join(common, "held.psf");
  ASSERT_TRUE(plat::path::ensureFolder(path));  // a folder of that name: it cannot be replaced
  EXPECT_FALSE(writePsfFile(model(), path, services()));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], program.labels.get(1) + ": " + program.labels.get(156) + "  " + path);
  EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(SheetFileTest, TheLookupReadsAsTheProfileFunctionsDo) {
  const std::string text =
      "[FileInfo]\r\nSIZE = 02340 \r\nsize=99\r\n[fileinfo]\r\nTifffile=late\r\n"
      "[S_SEL]\r\nTOP1=\"quoted\"\r\nTOP2=-12abc\r\nTOP3=\r\nLONG=" +
      std::string(400, 'y') + "z\r\n" +
      // A character across the buffer's end is left out whole.
      "WIDE=" + std::string(257, 'y') + "\xE6\x97\xA5\xE6\x9C\xAC\r\n";
  const std::string path = writeSheet("lookup.psf", text);
  const PsfLookup lookup(text);
  const std::pair<const char*, const char*> keys[] = {{"FILEINFO", "size"}, {"FILEINFO", "Tifffile"}, {"S_SEL", "TOP1"},
                                                      {"S_SEL", "TOP2"},    {"S_SEL", "TOP3"},        {"S_SEL", "long"},
                                                      {"S_SEL", "none"},    {"S_SEL", "wide"}};
  for (auto [section, key] : keys) {
    char buffer[260];
    plat::profile::getString(section, key, "@@@@@@", buffer, sizeof buffer, path);
    EXPECT_EQ(lookup.text(section, key, "@@@@@@"), plat::text::trim(buffer)) << key;
    EXPECT_EQ(lookup.number(section, key, 7), plat::profile::getInt(section, key, 7, path)) << key;
  }
  EXPECT_EQ(lookup.text("S_SEL", "WIDE", ""), std::string(257, 'y'));
}

}  // namespace
}  // namespace coverlet::designer::testing
