#pragma once
// BPD images: flattening a parsed PPD, checking and fixing up a loaded one,
// and the load-or-compile step that keeps a fresh BPD beside each PPD.
#include <ppd/bpd_layout.h>
#include <ppd/ppd_model.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace ppd {

// The BPD path of a PPD path: everything after the last "." becomes "BPD";
// a path without a dot gains ".BPD".
std::string bpdPathFor(const std::string& ppdPath);

std::u16string toUtf16(std::string_view utf8);
std::string fromUtf16(std::u16string_view utf16);

// Flattens the model (the model is adjusted as the image needs: InputSlot
// page-region flags, feature order, FreeVM floor).  Empty on no memory.
std::vector<uint8_t> buildBpdImage(PpdModel& model, std::u16string_view ppdPath, PpdVariant variant);

// A loaded image.  After `fixUp` every offset field holds 0 or the offset of
// a record wholly inside the image (a string: NUL-terminated inside it), so
// the accessors never read outside the bytes.
class BpdImage {
 public:
  BpdImage(std::vector<uint8_t> bytes, const BpdHeaderLayout& layout) : bytes_(std::move(bytes)), layout_(&layout) {}

  // Checks the header and turns every bad offset into 0; false when the
  // image cannot be used at all (short, wrong size, wrong version, records
  // whose option size does not fit their feature).
  bool fixUp();
  // Keeps one font of each run of equal ids (only when some font is RKSJ);
  // modes other than 0 and 1 keep the list as parsed.
  void reduceFonts(unsigned mode);

  const BpdHeaderLayout& layout() const { return *layout_; }
  const uint8_t* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  // Offsets near 4 GiB must not wrap past the check: it is done in size_t.
  uint16_t u16(uint32_t at) const { return size_t(at) + 2 <= bytes_.size() ? plat::bytes::le16(&bytes_[at]) : 0; }
  uint32_t u32(uint32_t at) const { return size_t(at) + 4 <= bytes_.size() ? plat::bytes::le32(&bytes_[at]) : 0; }
  int32_t fixed(uint32_t at) const { return int32_t(u32(at)); }
  // The string an offset field names, or nullptr.
  const char* string(uint32_t field) const;
  std::u16string ppdPath() const;

  // Offsets of the records of each list, in list order.
  std::vector<uint32_t> features() const { return walk(u32(uint32_t(layout_->firstFeature))); }
  std::vector<uint32_t> options(uint32_t feature) const { return walk(u32(feature + feat::kFirstOption)); }
  std::vector<uint32_t> fonts() const { return walk(u32(uint32_t(layout_->firstFont))); }
  std::vector<uint32_t> jobPatches() const { return walk(u32(uint32_t(layout_->firstJobPatch))); }
  // The feature of a predefined index, or 0.
  uint32_t predefined(unsigned index) const { return index < kPredefinedCount ? predefined_[index] : 0; }
  // The feature or option named, or 0 (hash first, then the name).
  uint32_t findFeature(std::string_view name) const;
  uint32_t findOption(uint32_t feature, std::string_view name) const;

 private:
  std::vector<uint32_t> walk(uint32_t first) const;
  bool fits(uint32_t off, uint32_t need) const { return off && off <= bytes_.size() && need <= bytes_.size() - off; }
  void fixString(uint32_t field);
  void fixRecord(uint32_t field, uint32_t need);
  void fixList(uint32_t field, uint32_t recordSize, uint32_t after);

  std::vector<uint8_t> bytes_;
  const BpdHeaderLayout* layout_;
  std::array<uint32_t, kPredefinedCount> predefined_{};
};

// The image of a PPD: a fresh, matching BPD beside it, or the PPD compiled
// again (and the BPD rewritten).  nullptr when the PPD does not parse.
std::unique_ptr<BpdImage> loadOrCompileBpd(const std::string& ppdPath, const FontNames* names, unsigned fontOrderMode,
                                           PpdVariant variant);
// Checks and fixes up bytes read from a BPD; nullptr when unusable.
std::unique_ptr<BpdImage> loadBpdBytes(std::vector<uint8_t> bytes, PpdVariant variant);

}  // namespace ppd
