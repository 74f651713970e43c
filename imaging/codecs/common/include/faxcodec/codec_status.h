#pragma once
// Commands (caller to coder) and statuses (coder to caller) of the stepwise
// fax coders of both codec libraries: the first byte of their records and
// the result of every coding entry.
#include <cstdint>

enum : uint8_t {
  CODEC_START = 0,          // begin a new image
  CODEC_MORE_INPUT = 130,   // encoder: next block of lines; decoder call-back: more coded bytes
  CODEC_OUTPUT_FULL = 132,  // decoder: next block of room; encoder call-back: output buffer full
  CODEC_DONE = 192,         // the image is finished
  CODEC_BAD_COMMAND = 193,  // unknown mode, a command the coder does not take, an unusable option
  CODEC_BAD_DATA = 201,     // coded data that cannot be decoded further
  CODEC_END = 255,          // end the image now; from a call-back: no further buffer
};
