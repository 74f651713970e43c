// The exported entries: COMPRESS and DECOMPRESS dispatch on the mode to the
// coder of each coding; RAW2ROTATE turns one band.
#include <faxcodec/band_rotation.h>

#include <pack32c/coders.h>
#include <pack32c/record.h>

using pack32c::T4Coding;

// Each call picks the coder afresh from the record, so the mode must stay the same across the
// calls that continue one image. Both bit orders of a coding share a case; the order is not passed
// on, and the coder has to take it from `rec`.
NV_ENTRY uint32_t COMPRESS(PACK32CSTR* rec) {
  return plat::guardedEntry<uint32_t>(uint32_t(CODEC_END), [&]() -> uint32_t {
    switch (pack32c::codecMode(rec)) {
      case CODEC_JBIG_LSB:
      case CODEC_JBIG_MSB: return pack32c::encodeJbig(rec);
      case CODEC_MH_LSB:
      case CODEC_MH_MSB: return pack32c::encodeT4(rec, T4Coding::kMH);
      case CODEC_MR_LSB:
      case CODEC_MR_MSB: return pack32c::encodeT4(rec, T4Coding::kMR);
      case CODEC_MMR_LSB:
      case CODEC_MMR_MSB: return pack32c::encodeT4(rec, T4Coding::kMMR);
      case CODEC_MH_NOEOL_LSB:
      case CODEC_MH_NOEOL_MSB: return pack32c::encodeT4(rec, T4Coding::kMHNoEol);
      case CODEC_PACKBITS: return pack32c::encodePackBits(rec);
      default: return CODEC_BAD_COMMAND;  // `Command` stays as it was
    }
  });
}

// Mirrors COMPRESS except for MMR, which has a decoder of its own instead of a T4Coding value.
NV_ENTRY uint32_t DECOMPRESS(PACK32CSTR* rec) {
  return plat::guardedEntry<uint32_t>(uint32_t(CODEC_END), [&]() -> uint32_t {
    switch (pack32c::codecMode(rec)) {
      case CODEC_JBIG_LSB:
      case CODEC_JBIG_MSB: return pack32c::decodeJbig(rec);
      case CODEC_MH_LSB:
      case CODEC_MH_MSB: return pack32c::decodeT4(rec, T4Coding::kMH);
      case CODEC_MR_LSB:
      case CODEC_MR_MSB: return pack32c::decodeT4(rec, T4Coding::kMR);
      case CODEC_MMR_LSB:
      case CODEC_MMR_MSB: return pack32c::decodeMMR(rec);
      case CODEC_MH_NOEOL_LSB:
      case CODEC_MH_NOEOL_MSB: return pack32c::decodeT4(rec, T4Coding::kMHNoEol);
      case CODEC_PACKBITS: return pack32c::decodePackBits(rec);
      // No coder has run here, so `LineIBuff`, which decodeJbig() zeroes first, is not reset.
      default: return CODEC_BAD_COMMAND;
    }
  });
}

NV_ENTRY uint32_t RAW2ROTATE(RAW2ROTATESTR* rec) {
  return plat::guardedEntry<uint32_t>(uint32_t(CODEC_END), [&]() -> uint32_t {
    // Zero needs its own test because 0 % 8 is 0. A width of 20 is refused (remainder 4), 24
    // passes; other angles skip this check.
    if (rec->Angle == 90 && (rec->RotateWidth == 0 || rec->RotateWidth % 8)) return CODEC_BAD_COMMAND;
    // Pitches come in bits and are passed in whole bytes, rounded down: 1732 gives 216.
    const bool turned = faxcodec::rotateBand(rec->Angle, rec->lpSrcBuff, rec->PitchSrcBuff / 8u, rec->lpDstBuff,
                                             rec->PitchDstBuff / 8u, rec->RotateWidth);
    return turned ? CODEC_DONE : CODEC_BAD_COMMAND;
  });
}
