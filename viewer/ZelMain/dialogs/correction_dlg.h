#pragma once
// The correction dialogs with live preview: hue and chroma (template 2108,
// with the two hue strips), brightness and contrast (2115), edge
// enhancement (2113) and noise removal (2118).  Each sets its sliders from
// the caller's quadruples, shows each slider's value in its tooltip and
// sends the values to the owner window for the page view's preview while
// its preview box is ticked; the image itself is left to the caller.
#include <zelmain/correction_dialogs.h>

#include <memory>
#include <vector>

#include "correction_preview.h"
#include "zel_dialog.h"

namespace zelmain {

class CZelHueBar;

class CZelCorrectionDlg : public CZelDialog {
 public:
  // One slider: its control, its label and the label's key, its "-" and "+" marks.
  struct Row {
    int slider, label;
    const char* key;
    int minus, plus;
    bool shown = true;
  };
  ~CZelCorrectionDlg() override;

  int32_t Value(size_t row) const { return specs_[row].value; }
  bool PreviewOn() const { return previewOn_; }
  CZelValueSlider& Slider(size_t row) { return *sliders_[row]; }
  int PreviewId() const { return previewId_; }

 protected:
  CZelCorrectionDlg(int section, plat::message::HWND owner, uint64_t kind, std::vector<Row> rows, int previewId,
                    std::vector<ZelSliderSpec> specs, int32_t preview);
  bool OnInitDialog() override;
  void OnOK() override;
  // The preview block of the current values.
  virtual std::vector<uint8_t> PreviewValues() const = 0;
  virtual void LayOut() = 0;
  // A slider's position as it moves (the hue strip follows it).
  virtual void Moving(size_t, int32_t) {}

  // The measures every layout starts from: L the widest label, Lh the
  // first label's height, M the "XX" extent, S the slider width, B the
  // button column width, Oh the OK text height, Ch the check box height.
  struct Measures {
    int L, Lh, Mw, Mh, S, B, Oh, Ch;
  };
  Measures Measure(int sliderChars) const;
  // The OK, Cancel and preview column at x; the check box's bottom.
  int PlaceButtons(const Measures& m, int x);
  void PlaceRow(const Row& r, const Measures& m, int markX, int markY, int labelY, int sliderY);

  plat::message::HWND owner_;
  std::vector<Row> rows_;
  std::vector<ZelSliderSpec> specs_;
  std::vector<std::unique_ptr<CZelValueSlider>> sliders_;
  int previewId_;
  bool previewOn_;
  CZelPreviewSwitch preview_;
};

class CZelColorDlg : public CZelCorrectionDlg {
 public:
  enum : int {
    IdPreview = 2138, IdHueLabel = 2139, IdChromaLabel = 2140, IdBrightnessLabel = 2141, IdHue = 2142,
    IdChroma = 2143, IdBrightness = 2144, IdUpperBar = 2147, IdLowerBar = 2149
  };
  explicit CZelColorDlg(const ZelColorInfo& info);
  CZelHueBar* UpperBar() const;
  CZelHueBar* LowerBar() const;

 protected:
  bool OnInitDialog() override;
  std::vector<uint8_t> PreviewValues() const override;
  void LayOut() override;
  void Moving(size_t row, int32_t position) override;
};

class CZelContrastDlg : public CZelCorrectionDlg {
 public:
  enum : int { IdPreview = 2155, IdBrightness = 2157, IdBrightnessLabel = 2159, IdContrastLabel = 2161, IdContrast = 2164 };
  explicit CZelContrastDlg(const ZelContrastInfo& info);

 protected:
  std::vector<uint8_t> PreviewValues() const override;
  void LayOut() override;
};

class CZelEdgeDlg : public CZelCorrectionDlg {
 public:
  enum : int { IdLabel = 2150, IdEdge = 2151, IdPreview = 2153 };
  explicit CZelEdgeDlg(const ZelEdgeInfo& info);
  int32_t Kind() const { return kind_; }

 protected:
  std::vector<uint8_t> PreviewValues() const override;
  void LayOut() override;

 private:
  int32_t kind_;
};

class CZelNoiseDlg : public CZelCorrectionDlg {
 public:
  enum : int { IdPreview = 2162, IdNoise = 2165, IdLabel = 2167 };
  explicit CZelNoiseDlg(const ZelNoiseInfo& info);

 protected:
  std::vector<uint8_t> PreviewValues() const override;
  void LayOut() override;
};

// The values as 32-bit little-endian words of a preview block.
std::vector<uint8_t> PreviewWords(std::initializer_list<int32_t> words);

}  // namespace zelmain
