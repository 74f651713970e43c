// QTXJBIG as the renderer drives it, against jbigkit both ways, and the
// answers of its mode and option checks.
#include <faxcodec/bit_reverse.h>
#include <gtest/gtest.h>
#include <jbigkit.h>
#include <qtxjbig/qtxjbig.h>
#include <testkit/suite_root.h>
#include <testkit/tools.h>

#include <cstring>

namespace {

struct Sink {
  std::vector<uint8_t> out;
  std::vector<std::vector<uint8_t>> blocks;
};

Sink* sinkOf(PACK32CSTR* rec) {
  Sink* s;
  std::memcpy(&s, rec->UserData, sizeof s);
  return s;
}

void takeBlock(PACK32CSTR* rec) {
  Sink* s = sinkOf(rec);
  s->blocks.emplace_back(rec->lpCBuff, rec->lpCBuff + rec->lenCBuff);
  s->out.insert(s->out.end(), rec->lpCBuff, rec->lpCBuff + rec->lenCBuff);
}

struct Buffers {
  std::vector<uint8_t> coded = std::vector<uint8_t>(2048), a = std::vector<uint8_t>(2048),
                       b = std::vector<uint8_t>(2048), stats = std::vector<uint8_t>(2048);
};

// The record the renderer fills for a page: the whole page in one call.
PACK32CSTR rendererRecord(const testkit::Page& page, uint8_t mode, Buffers& buf, Sink& sink) {
  PACK32CSTR rec{};
  rec.Command = CODEC_START;
  rec.CodingMethod = mode;
  rec.EolCount = 6;
  rec.KFactor = 4;
  rec.lpCBuff = buf.coded.data();
  rec.szCBuff = 2048;
  rec.lpIBuff = const_cast<uint8_t*>(page.bits.data());
  rec.PitchIBuff = uint16_t(page.stride * 8);
  rec.HeightIBuff = uint16_t(page.height);
  rec.ImageWidth = uint16_t(page.width);
  rec.ImageHeight = uint32_t(page.height);
  rec.lpWork1 = buf.a.data();
  rec.lpWork2 = buf.b.data();
  rec.lpContext = buf.stats.data();
  rec.TemplateLines = 3;
  rec.TypicalPred = 1;
  rec.StripeLines = 128;
  rec.CallBack = takeBlock;
  Sink* self = &sink;
  std::memcpy(rec.UserData, &self, sizeof self);
  return rec;
}

std::vector<uint8_t> encodeAsRenderer(const testkit::Page& page, uint8_t mode, Sink& sink) {
  Buffers buf;
  PACK32CSTR rec = rendererRecord(page, mode, buf, sink);
  // The call whose lines complete the image finishes it at once.
  uint32_t r = CMPJDLL(&rec);
  EXPECT_EQ(r, CODEC_DONE);
  EXPECT_EQ(rec.Command, CODEC_DONE);
  sink.out.insert(sink.out.end(), rec.lpCBuff, rec.lpCBuff + rec.lenCBuff);
  return sink.out;
}

void moreInput(PACK32CSTR* rec) {
  Sink* s = sinkOf(rec);
  if (s->blocks.empty()) {
    rec->Command = CODEC_END;
    return;
  }
  s->out = std::move(s->blocks.front());
  s->blocks.erase(s->blocks.begin());
  rec->lpCBuff = s->out.data();
  rec->szCBuff = uint32_t(s->out.size());
}

// Decodes in 700-byte pieces into blocks of 50 lines.
uint32_t decodeHere(const std::vector<uint8_t>& stream, uint8_t mode, testkit::Page& out) {
  Sink feed;
  for (size_t at = 0; at < stream.size(); at += 700)
    feed.blocks.emplace_back(stream.begin() + long(at), stream.begin() + long(std::min(stream.size(), at + 700)));
  Buffers buf;
  feed.out = std::move(feed.blocks.front());
  feed.blocks.erase(feed.blocks.begin());
  std::vector<uint8_t> lines(50 * 1024);
  PACK32CSTR rec{};
  rec.CodingMethod = mode;
  rec.lpCBuff = feed.out.data();
  rec.szCBuff = uint32_t(feed.out.size());
  rec.lpIBuff = lines.data();
  rec.PitchIBuff = 1024 * 8;
  rec.HeightIBuff = 50;
  rec.lpWork1 = buf.a.data();
  rec.lpWork2 = buf.b.data();
  rec.lpContext = buf.stats.data();
  rec.CallBack = moreInput;
  Sink* self = &feed;
  std::memcpy(rec.UserData, &self, sizeof self);
  out = {};
  for (uint32_t r = DECJDLL(&rec);; r = DECJDLL(&rec)) {
    if (out.width == 0) {
      out = testkit::blankPage(rec.ImageWidth, int(rec.ImageHeight));
      out.height = 0;
      out.bits.clear();
    }
    for (uint16_t i = 0; i < rec.LineIBuff; ++i) {
      out.bits.insert(out.bits.end(), lines.data() + i * 1024, lines.data() + i * 1024 + out.stride);
      ++out.height;
    }
    if (r != CODEC_OUTPUT_FULL) return r;
    rec.Command = CODEC_OUTPUT_FULL;
  }
}

std::vector<testkit::Page> pages() {
  return {testkit::textPage({1728, 300}, 3), testkit::noisePage({203, 129}, 4, 0.2), testkit::blankPage(64, 300)};
}

TEST(Qtxjbig, RendererPagesDecodeWithJbigkitInBothBitOrders) {
  for (const auto& page : pages()) {
    for (uint8_t mode : {CODEC_JBIG_MSB, CODEC_JBIG_LSB}) {
      Sink sink;
      auto stream = encodeAsRenderer(page, mode, sink);
      ASSERT_GE(stream.size(), 20u);
      if (!sink.blocks.empty()) {
        EXPECT_EQ(sink.blocks[0].size(), 2048u);
        EXPECT_EQ(stream[2], mode == CODEC_JBIG_MSB ? 0x01 : 0x80);  // P = 1 starts the first block
      }
      if (mode == CODEC_JBIG_LSB)
        for (auto& b : stream) b = faxcodec::reverseBits(b);
      testkit::Page back;
      ASSERT_TRUE(reference::jbigkitDecode(stream, back)) << page.width;
      EXPECT_TRUE(back.samePixels(page)) << page.width;
    }
  }
}

// The same sources as Pack32C's JBIG coder: the same bytes.
TEST(Qtxjbig, SameStreamAsPack32c) {
  const auto page = testkit::textPage({1728, 400}, 21);
  Sink ours;
  const auto stream = encodeAsRenderer(page, CODEC_JBIG_LSB, ours);
  Buffers buf;
  Sink theirs;
  PACK32CSTR rec = rendererRecord(page, CODEC_JBIG_LSB, buf, theirs);
  ASSERT_EQ(COMPRESS(&rec), CODEC_DONE);
  theirs.out.insert(theirs.out.end(), rec.lpCBuff, rec.lpCBuff + rec.lenCBuff);
  EXPECT_EQ(theirs.out, stream);
}

TEST(Qtxjbig, JbgtopbmReadsOurFile) {
  const auto page = testkit::textPage({1728, 200}, 9);
  Sink sink;
  const auto stream = encodeAsRenderer(page, CODEC_JBIG_MSB, sink);
  testkit::TempFolder dir;
  const std::string jbg = dir.at("page.jbg");
  ASSERT_TRUE(testkit::writeFile(jbg, std::string(stream.begin(), stream.end())));
  ASSERT_TRUE(testkit::runTool({"jbgtopbm", jbg, dir.at("page.pbm")}).ok());
  testkit::Page back;
  ASSERT_TRUE(testkit::readPnm(dir.at("page.pbm"), back));
  EXPECT_TRUE(back.samePixels(page));
}

TEST(Qtxjbig, JbigkitFilesDecodeHere) {
  using reference::JbigOptions;
  const JbigOptions options[] = {{}, {.twoLineTemplate = true}, {.typicalPrediction = false, .stripeLines = 35},
                                 {.stripeLines = 64, .stripeResets = true}};
  for (const auto& page : pages()) {
    for (const auto& o : options) {
      const auto bie = reference::jbigkitEncode(page, o);
      for (uint8_t mode : {CODEC_JBIG_MSB, CODEC_JBIG_LSB}) {
        auto stream = bie;
        if (mode == CODEC_JBIG_LSB)
          for (auto& b : stream) b = faxcodec::reverseBits(b);
        testkit::Page back;
        EXPECT_EQ(decodeHere(stream, mode, back), CODEC_DONE);
        EXPECT_TRUE(back.samePixels(page)) << page.width << " two " << o.twoLineTemplate;
      }
    }
  }
}

TEST(Qtxjbig, ModeAndOptionChecks) {
  Buffers buf;
  PACK32CSTR base{};
  base.lpCBuff = buf.coded.data();
  base.szCBuff = 2048;
  base.lpWork1 = buf.a.data();
  base.lpWork2 = buf.b.data();
  base.lpContext = buf.stats.data();
  std::vector<uint8_t> line(16);
  base.lpIBuff = line.data();
  base.PitchIBuff = 128;
  base.HeightIBuff = 1;
  base.ImageWidth = 100;
  base.ImageHeight = 1;
  base.TemplateLines = 3;
  base.StripeLines = 128;

  PACK32CSTR rec = base;
  rec.CodingMethod = 3;  // an MH mode: not ours, nothing touched
  const PACK32CSTR before = rec;
  EXPECT_EQ(CMPJDLL(&rec), 0u);
  EXPECT_EQ(DECJDLL(&rec), 0u);
  EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);
  rec.CodingMethod = 11;
  EXPECT_EQ(CMPJDLL(&rec), CODEC_BAD_COMMAND);
  EXPECT_EQ(rec.Command, CODEC_BAD_COMMAND);
  rec = base;
  rec.CodingMethod = 0x81;  // bit 7 ignored
  EXPECT_EQ(CMPJDLL(&rec), CODEC_DONE);
  rec = base;
  rec.CodingMethod = 1;
  rec.TemplateLines = 4;
  EXPECT_EQ(CMPJDLL(&rec), CODEC_BAD_COMMAND);
  rec = base;
  rec.CodingMethod = 1;
  rec.szCBuff = 19;
  EXPECT_EQ(CMPJDLL(&rec), CODEC_BAD_COMMAND);
  rec.Command = CODEC_START;
  EXPECT_EQ(DECJDLL(&rec), CODEC_BAD_DATA);
  rec = base;
  rec.CodingMethod = 1;
  rec.Command = 77;
  EXPECT_EQ(CMPJDLL(&rec), CODEC_BAD_COMMAND);
  // A header with TPDON or DPON is refused.
  for (uint8_t bad : {0x10, 0x04}) {
    uint8_t header[20] = {0, 0, 1, 0, 0, 0, 0, 100, 0, 0, 0, 1, 0, 0, 0, 128, 16, 0, 0, uint8_t(0x20 | bad)};
    rec = base;
    rec.CodingMethod = 1;
    rec.lpCBuff = header;
    rec.szCBuff = 20;
    EXPECT_EQ(DECJDLL(&rec), CODEC_BAD_DATA) << int(bad);
  }
  rec = base;
  rec.CodingMethod = 1;
  rec.Command = CODEC_END;
  EXPECT_EQ(DECJDLL(&rec), CODEC_DONE);
  EXPECT_EQ(rec.LineIBuff, 0);
  EXPECT_EQ(CMPJDLL(nullptr), CODEC_BAD_COMMAND);
}

}  // namespace
