/*
 * Puts a modal dialog under a test's control from outside: the test calls whenShown() first, then
 * the blocking library call, and the queued drive runs inside the dialog's own event loop. click()
 * reaches a button by its number, and expectNoDialog() catches what stays open. DialogTest
 * connects the real back-ends in the shared scribe::frame(), which restart() resets along with
 * cfg_ before connecting them again.
 */
#include "dialog_support.h"

#include "backend.h"
#include <scribe/frame.h>
#include "kit_backend.h"
#include "pdf_writer.h"
#include "tiff_backend.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <testkit/qt_app.h>

namespace scribetest {

Settings joined(Settings a, const Settings& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Settings only(const std::string& section, std::initializer_list<const char*> all,
              std::initializer_list<const char*> on) {
  // A key in both lists appears twice, first with "0" and then with "1", so the lines must be
  // applied in order for the switch to end up on.
  Settings s;
  for (const char* key : all) s.emplace_back(section, key, "0");
  for (const char* key : on) s.emplace_back(section, key, "1");
  return s;
}

const std::initializer_list<const char*> kTiffSwitches = {
    "MHCompression",       "T4MHCompression",       "T4MRCompression",       "T6M2RCompression",
    "PackBitsCompression", "JpegYUV444Compression", "JpegYUV422Compression", "JpegYUV411Compression"};

std::vector<ScribeOpenParam> pagesOf(uint32_t count, uint32_t bpp) {
  std::vector<ScribeOpenParam> pages(count);
  for (auto& p : pages) {
    std::memset(&p, 0, sizeof p);
    p.PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
    p.PgImgInfo.dwBpp = bpp;
    // Depths 1, 4 and 8 give the image types 0, 1 and 2; any other depth counts as colour and gets
    // 6.
    p.PgImgInfo.dwImgType = bpp == 1 ? 0 : bpp == 4 ? 1 : bpp == 8 ? 2 : 6;
  }
  return pages;
}

void whenShown(std::function<void(QDialog&)> drive, int* shown) {
  QTimer::singleShot(0, [drive = std::move(drive), shown] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d) {
      ADD_FAILURE() << "no dialog shown";
      return;
    }
    if (shown) ++*shown;
    drive(*d);
    // A drive that returned early, for example through a failed ASSERT, leaves the dialog open;
    // without this reject() the caller's blocking call would not return.
    if (d->isVisible()) {
      ADD_FAILURE() << "the dialog " << d->windowTitle().toStdString() << " was left open";
      d->reject();
    }
  });
}

void expectNoDialog() {
  QCoreApplication::processEvents();
  if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
    ADD_FAILURE() << "a dialog is open";
    d->reject();
  }
}

void click(QDialog& d, int id) {
  auto* b = control<QAbstractButton>(d, id);
  if (!b) return;
  // Radio buttons and check boxes take clicks on their mark and text only.
  QPoint at = qobject_cast<QPushButton*>(b) ? b->rect().center() : QPoint(std::min(6, b->width() / 2), b->height() / 2);
  QTest::mouseClick(b, Qt::LeftButton, {}, at);
}

void DialogTest::SetUp() {
  ScribeTest::SetUp();
  testkit::qtApp();
  realBackends();
}

void DialogTest::restart() {
  resetFrame();
  // Settings made before this point are lost, so tests add theirs after restart().
  cfg_ = CfgText::shipped();
  cfg_.set("Common sub-routine library", "Name", "AdjunctDouble.dll");
  realBackends();
}

void DialogTest::realBackends() {
  scribe::Frame& f = scribe::frame();
  f.backends[scribe::kFamilyOriginal] = &scribe::originalBackend();
  f.backends[scribe::kFamilyTiff] = &scribe::tiffBackend();
  f.backends[scribe::kFamilyKit] = &scribe::kitBackend();
  f.backends[scribe::kFamilyPdf] = &scribe::pdfWriterBackend();
}

}  // namespace scribetest
