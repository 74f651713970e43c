// Link frames, command blocks, the busy answer, the resolution code and the
// log masks.
#include <mfp/command_block.h>
#include <mfp/frame_assembler.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(LinkFrame, SealAndCheck) {
  std::vector<uint8_t> frame(8 + 5);
  const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 0xF0};
  std::memcpy(frame.data() + 4, data, 8);
  mfp::SealFrame(frame.data(), 0, 8);
  EXPECT_EQ(frame[0], 0x02);
  EXPECT_EQ(frame[1], 0x00);
  EXPECT_EQ(frame[2], 0x08);
  EXPECT_EQ(frame[3], 0x00);
  uint8_t sum = 0;
  for (size_t i = 1; i <= 12; ++i) sum = static_cast<uint8_t>(sum + frame[i]);
  EXPECT_EQ(sum, 0);
  EXPECT_TRUE(mfp::FrameIsSound(frame.data(), frame.size()));
  EXPECT_FALSE(mfp::FrameIsSound(frame.data(), frame.size() - 1));
  frame[12] ^= 1;
  EXPECT_FALSE(mfp::FrameIsSound(frame.data(), frame.size()));
}

TEST(LinkFrame, AnAnswerIsReadInTheStepsItsBytesAnnounce) {
  // An answer frame of 8 data bytes, then what the assembler asks the next
  // read for after each count of its bytes has come.
  std::vector<uint8_t> frame(8 + 5);
  mfp::SealFrame(frame.data(), 3, 8);
  std::vector<uint8_t> buffer(64);
  mfp::FrameAssembler answer(buffer.data(), buffer.size());
  EXPECT_EQ(answer.wanted(), 1u);  // the first byte tells what comes
  const std::pair<size_t, size_t> steps[] = {{1, 3}, {3, 1}, {4, 9}, {12, 1}, {13, 0}};
  for (const auto& [have, wanted] : steps) {
    answer.reset();
    std::memcpy(answer.writePointer(), frame.data(), have);
    answer.appended(have);
    EXPECT_EQ(answer.wanted(), wanted) << have << " bytes";
  }
  struct Case {
    std::vector<uint8_t> bytes;
    size_t wanted;
  } cases[] = {
      {{mfp::ACK}, 0},
      {{mfp::NAK}, 0},
      {{mfp::CAN}, 2},
      {{mfp::CAN, mfp::CAN}, 1},
      {{mfp::CAN, mfp::CAN, mfp::CAN}, 0},
      {{'x'}, 63},  // no answer: the whole room, as one read
      {{mfp::CAN, 'x'}, 62},
  };
  for (const Case& c : cases) {
    answer.reset();
    std::memcpy(answer.writePointer(), c.bytes.data(), c.bytes.size());
    answer.appended(c.bytes.size());
    EXPECT_EQ(answer.wanted(), c.wanted) << int(c.bytes[0]) << " and " << c.bytes.size() - 1 << " more";
  }
}

TEST(CommandBlock, StartSessionBlock) {
  std::vector<uint8_t> buffer(64, 0xEE);
  const std::vector<uint8_t> params = mfp::StartSessionParameters();
  const uint16_t len =
      mfp::PutCommandBlock(buffer.data(), mfp::StartSession, 0, 0, params.data(), static_cast<uint16_t>(params.size()));
  EXPECT_EQ(len, 24);
  const uint8_t expected[] = {2,   0,   0,   0,   0,   0,   16,  0,   0,   0,   'C', 'F',
                              'P', '1', '.', '5', '4', '-', 'R', 'Q', 'T', 'N', 2,   0};
  EXPECT_EQ(std::memcmp(buffer.data() + 4, expected, sizeof expected), 0);
}

TEST(CommandBlock, ResponseErrorConvention) {
  std::vector<uint8_t> frame(32, 0);
  const uint8_t code[2] = {0x87, 0x00};
  mfp::PutCommandBlock(frame.data(), mfp::MemoryDownload, mfp::kCfpErrorFlag, 3, code, 2);
  mfp::CommandView v;
  ASSERT_TRUE(mfp::ReadCommandBlock(frame.data(), 4 + 10, v));
  bool bit = false;
  uint16_t err = 0;
  EXPECT_TRUE(mfp::ResponseError(v, bit, err));
  EXPECT_TRUE(bit);
  EXPECT_EQ(err, 0x87);
  mfp::PutCommandBlock(frame.data(), mfp::MemoryDownload, mfp::kCfpErrorFlag, 3, nullptr, 0);
  ASSERT_TRUE(mfp::ReadCommandBlock(frame.data(), 12, v));
  EXPECT_FALSE(mfp::ResponseError(v, bit, err));
  EXPECT_TRUE(bit);
  // A parameter length beyond the frame is clipped to its bytes.
  mfp::PutCommandBlock(frame.data(), 1, 0, 0, nullptr, 500);
  ASSERT_TRUE(mfp::ReadCommandBlock(frame.data(), 20, v));
  EXPECT_EQ(v.paramLength, 8);
  EXPECT_FALSE(mfp::ReadCommandBlock(frame.data(), 11, v));
}

TEST(CommandBlock, BusyAnswer) {
  std::vector<uint8_t> buffer(32, 0);
  buffer[0] = 0x41;
  mfp::PutCommandBlock(buffer.data(), mfp::DirectScan, 0, 0x1234, nullptr, 0);
  uint8_t answer[mfp::kBusyAnswerSize];
  mfp::BuildBusyAnswer(buffer.data(), mfp::kJobKindBusyBase + 6, answer);
  const uint8_t expected[] = {1, 0x42, 10, 0, 14, 0, 3, 0, 0x34, 0x12, 2, 0, 135, 0, 0};
  EXPECT_EQ(std::memcmp(answer, expected, sizeof expected), 0);
}

TEST(CommandBlock, ResolutionCodes) {
  struct Row {
    int x, y;
    mfp::ResolutionSide side;
    uint16_t code;
  };
  const Row rows[] = {
      {300, 300, mfp::ResolutionSide::Fax, 0x0004},  {150, 150, mfp::ResolutionSide::Fax, 0x8020},
      {600, 600, mfp::ResolutionSide::Fax, 0xC002},  {203, 196, mfp::ResolutionSide::Fax, 0x0020},
      {203, 196, mfp::ResolutionSide::Scan, 0},      {100, 200, mfp::ResolutionSide::Fax, 0},
      {200, 100, mfp::ResolutionSide::Scan, 0x0001}, {480, 480, mfp::ResolutionSide::Fax, 0xA000},
      {150, 150, mfp::ResolutionSide::Scan, 0x8020}, {600, 600, mfp::ResolutionSide::Scan, 0xC002},
      {200, 400, mfp::ResolutionSide::Scan, 0x8080},
  };
  for (const Row& r : rows) EXPECT_EQ(mfp::CfpResolutionCode(r.x, r.y, r.side), r.code) << r.x << "x" << r.y;
}

TEST(CommandBlock, SecretsMaskedForLog) {
  // MemorySend: password at 22, length at 42, number at 43.
  std::vector<uint8_t> params(49 + 5, 0);
  std::memcpy(params.data() + 2, "SUB", 3);
  std::memcpy(params.data() + 22, "secret", 6);
  params[42] = 5;
  std::memcpy(params.data() + 43, "P12N3", 5);
  std::vector<uint8_t> frame(4 + 8 + params.size() + 1);
  const uint16_t len = mfp::PutCommandBlock(frame.data(), mfp::MemorySend, 0x8020, 1, params.data(),
                                            static_cast<uint16_t>(params.size()));
  mfp::SealFrame(frame.data(), 9, len);
  const std::vector<uint8_t> masked = mfp::MaskFrameForLog(frame.data(), frame.size());
  const size_t p = 12;
  EXPECT_EQ(std::memcmp(masked.data() + p + 2, "SUB", 3), 0);
  EXPECT_EQ(std::string(masked.begin() + p + 22, masked.begin() + p + 42), std::string(20, '*'));
  EXPECT_EQ(masked[p + 42], 5);
  EXPECT_EQ(std::string(masked.begin() + p + 43, masked.begin() + p + 48), "*****");
  EXPECT_EQ(masked[p + 48], 0);
  // JobStatus answer with both flags; a short answer masks only its bytes.
  std::vector<uint8_t> answer(4 + 8 + 100 + 1, 0);
  std::vector<uint8_t> ap(100, 'x');
  ap[94] = 3;
  mfp::SealFrame(answer.data(), 0, mfp::PutCommandBlock(answer.data(), mfp::JobStatus, 0x8020, 1, ap.data(), 100));
  const std::vector<uint8_t> m2 = mfp::MaskFrameForLog(answer.data(), answer.size());
  EXPECT_EQ(m2[p + 53], 'x');
  EXPECT_EQ(m2[p + 54], '*');
  EXPECT_EQ(m2[p + 73], '*');
  EXPECT_EQ(m2[p + 74], 'x');
  EXPECT_EQ(m2[p + 95], '*');
  EXPECT_EQ(m2[p + 97], '*');
  EXPECT_EQ(m2[p + 98], 'x');
  const std::vector<uint8_t> shortOne = mfp::MaskFrameForLog(answer.data(), 20);
  EXPECT_EQ(shortOne.size(), 20u);
}

}  // namespace
