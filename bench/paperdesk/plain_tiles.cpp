// A plain Qt browser of a Desktop folder for the start-to-painted-tiles
// benchmark: `bench_plain_tiles <folder> <program folder> <width> <height>`
// lists the folder, reads every document's record file ("doc*.cfg", 460
// bytes: its number, place and name) with one open, read and close, reads
// the thumbnails of the documents whose tiles lie in the first screen
// through the image file library of the program folder (Scribe5), and
// paints them in a window of the given size: each tile a frame with its
// name above its thumbnail.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <scribe/scribe.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// What a record holds that the browser shows (offsets of the 460-byte record).
struct Tile {
  std::string document;  // the image file
  int left = 0, top = 0, width = 0, height = 0;
  std::string name;
  QImage thumbnail;
};

bool readRecord(const std::string& path, Tile& t) {
  uint8_t r[460];
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::read(fd, r, sizeof r) == ssize_t(sizeof r);
  ::close(fd);
  if (!ok) return false;
  const auto at = [&](size_t offset) {
    int32_t v;
    std::memcpy(&v, r + offset, 4);
    return v;
  };
  t.left = at(12);
  t.top = at(16);
  t.width = at(20);
  t.height = at(24);
  t.name.assign(reinterpret_cast<const char*>(r + 32), strnlen(reinterpret_cast<const char*>(r + 32), 256));
  return true;
}

struct Library {
  decltype(&ScribeInit) init = nullptr;
  decltype(&ScribeOpenFile) open = nullptr;
  decltype(&ScribeReadFile) read = nullptr;
  decltype(&ScribeCloseFile) close = nullptr;

  bool load(const std::string& programFolder) {
    void* lib = ::dlopen((programFolder + "/Scribe5.so").c_str(), RTLD_NOW);
    if (!lib) return false;
    init = reinterpret_cast<decltype(init)>(::dlsym(lib, "ScribeInit"));
    open = reinterpret_cast<decltype(open)>(::dlsym(lib, "ScribeOpenFile"));
    read = reinterpret_cast<decltype(read)>(::dlsym(lib, "ScribeReadFile"));
    close = reinterpret_cast<decltype(close)>(::dlsym(lib, "ScribeCloseFile"));
    return init && open && read && close && init(nullptr, (programFolder + "/Scribe.cfg").c_str());
  }

  // The document's first page's stored thumbnail as a picture.
  QImage thumbnail(const std::string& file) const {
    ScribeOpenParam p{};
    p.byAType = FIAT_READ;
    std::snprintf(p.szFileName, sizeof p.szFileName, "%s", file.c_str());
    p.byPgFileForm = CFILEFRM_RQTN;
    p.byQuality = 2;
    p.dwPgNo = 1;
    p.dwNumPgs = 1;
    p.PgImgInfo.dwSize = II_PGIMGINFO_SIZE;
    p.TmbInfo.dwSize = II_TMBINFO_SIZE;
    p.PgImgInfo.dwChannelOrder = p.PgImgInfo.dwBottomUp = 1;
    p.TmbInfo.dwChannelOrder = p.TmbInfo.dwBottomUp = 1;
    p.TmbInfo.dwNumHPxl = p.TmbInfo.dwNumVPxl = 120;
    p.byPgFileMode = p.byAnnoMode = 1;
    const int8_t entry = open(&p);
    if (entry < 0) return {};
    ScribeAccessParam a{};
    a.PgImg.dwSize = a.Tmb.dwSize = a.Anno.dwSize = II_MEMBLK_SIZE;
    a.Tmb.dwKind = II_MEMBLK_GLOBAL;
    // The request (the head alone), which the library replaces by the
    // thumbnail's whole block; global memory is the C heap's.
    auto* request = static_cast<II_TMBINFO*>(std::calloc(1, II_TMBINFO_SIZE));
    if (!request) return close(entry), QImage();
    std::memcpy(request, &p.TmbInfo, II_TMBINFO_SIZE);
    a.Tmb.hGlobal = a.Tmb.lpData = request;
    a.byAcsFlg = FIPA_TMBIMG;
    QImage image;
    if (read(entry, &a) != 0) image = picture(*static_cast<const II_TMBINFO*>(a.Tmb.hGlobal));
    close(entry);
    std::free(a.Tmb.hGlobal);
    return image;
  }

  // A thumbnail of 1, 4 or 8 bits a pixel with its palette, or of 24.
  static QImage picture(const II_TMBINFO& t) {
    const int w = int(t.dwNumHPxl), h = int(t.dwNumVPxl), bpp = int(t.dwBpp);
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096 || uint64_t(t.dwLineBytes) * uint64_t(h) > t.dwImgSize) return {};
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = t.byBits + size_t(t.dwBottomUp ? h - 1 - y : y) * t.dwLineBytes;
      auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < w; ++x) {
        if (bpp == 24) {
          const uint8_t* q = row + size_t(x) * 3;
          out[x] = t.dwChannelOrder ? qRgb(q[2], q[1], q[0]) : qRgb(q[0], q[1], q[2]);
        } else {
          const int perByte = 8 / bpp, shift = (perByte - 1 - x % perByte) * bpp;
          const int i = (row[x / perByte] >> shift) & ((1 << bpp) - 1);
          out[x] = qRgb(t.byPalette[3 * i], t.byPalette[3 * i + 1], t.byPalette[3 * i + 2]);
        }
      }
    }
    return image;
  }
};

class PlainTilesView : public QWidget {
 public:
  explicit PlainTilesView(std::vector<Tile> tiles) : tiles_(std::move(tiles)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QFontMetrics metrics(font());
    for (const Tile& t : tiles_) {
      const QRect frame(t.left, t.top, t.width, t.height);
      if (!frame.intersects(rect())) continue;
      p.setPen(Qt::black);
      p.drawRect(frame.adjusted(0, 0, -1, -1));
      const QRect band(frame.left(), frame.top(), frame.width(), metrics.height() + 2);
      p.drawText(band, Qt::AlignCenter, QString::fromLocal8Bit(t.name.c_str()));
      if (!t.thumbnail.isNull())
        p.drawImage(QPoint(frame.left() + (frame.width() - t.thumbnail.width()) / 2, band.bottom() + 2), t.thumbnail);
    }
  }

 private:
  std::vector<Tile> tiles_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: bench_plain_tiles <folder> <program folder> <width> <height>\n");
    return 2;
  }
  QApplication app(argc, argv);
  const std::string folder = argv[1];
  const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
  std::vector<Tile> tiles;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (!name.starts_with("doc") || name.starts_with("docopen") || e.path().extension() != ".cfg") continue;
    Tile t;
    if (!readRecord(e.path().string(), t)) continue;
    t.document = e.path().parent_path().string() + "/" + e.path().stem().string() + ".pdk";
    tiles.push_back(std::move(t));
  }
  Library scribe;
  if (!scribe.load(argv[2])) {
    std::fprintf(stderr, "%s: no image file library\n", argv[2]);
    return 1;
  }
  const QRect screen(0, 0, width, height);
  int shown = 0;
  for (Tile& t : tiles)
    if (QRect(t.left, t.top, t.width, t.height).intersects(screen) && !(t.thumbnail = scribe.thumbnail(t.document)).isNull())
      ++shown;
  if (shown == 0) {
    std::fprintf(stderr, "%s: no thumbnail in the first screen\n", folder.c_str());
    return 1;
  }
  PlainTilesView view(std::move(tiles));
  view.setWindowTitle("Plain tiles");
  view.resize(width, height);
  view.show();
  return app.exec();
}
