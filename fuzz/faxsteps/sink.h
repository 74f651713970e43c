#pragma once
// An upload that goes nowhere: every set-up and block is accepted, and each
// block is checked to lie inside the input.
#include <upload.h>

#include <cstdlib>

struct NullSink : faxsteps::UploadSink {
  const uint8_t* begin;
  const uint8_t* end;
  uint32_t blockSize;
  NullSink(const uint8_t* b, size_t n, uint32_t block) : begin(b), end(b + n), blockSize(block) {}
  int pageSetup(uint16_t, uint16_t, uint16_t) override { return 0; }
  int pageTransfer(std::span<const uint8_t> data, uint16_t flags) override {
    if (data.size() > blockSize || (!data.empty() && (data.data() < begin || data.data() + data.size() > end)) ||
        (flags != 0 && flags != 4 && flags != 12))
      std::abort();
    return 0;
  }
  void log(int32_t, std::string_view) override {}
  void dump(const uint8_t* data, size_t n) override {
    if (n > 0 && (data < begin || data + n > end)) std::abort();
  }
};
