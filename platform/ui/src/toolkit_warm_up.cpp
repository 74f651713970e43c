// The first paint's shared toolkit work on a thread of its own.
#include <plat/ui/toolkit_warm_up.h>

#include <plat/gfx/fonts.h>

#include <QDBusConnection>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImageReader>
#include <QString>
#include <QStringList>

namespace plat::ui {

ToolkitWarmUp::ToolkitWarmUp(std::vector<QFont> fonts)
    : fonts_([fonts = std::move(fonts)] {
        // The toolkit reads fontconfig's default set-up, which the drawing
        // library reads meanwhile.
        plat::gfx::fonts::waitForDefaultSetUp();
        QFontDatabase::families();
        // A Latin text finds a face for its script and the family's
        // fallbacks; a size of its own is a face of the thread's own.
        for (const QFont& f : fonts) QFontMetrics(f).horizontalAdvance(QStringLiteral("Aa0"));
      }),
      services_([] {
        // The session bus, which the accessibility bridge and the menu bar
        // ask for while the frame is made: the toolkit connects (or finds
        // that none runs) on its own bus thread, and the frame then finds
        // the answer ready instead of waiting for it.
        QDBusConnection::sessionBus();
        // Listing the formats loads every image format plug-in.
        QImageReader::supportedImageFormats();
      }) {}

ToolkitWarmUp::~ToolkitWarmUp() {
  if (fonts_.joinable()) fonts_.join();
  if (services_.joinable()) services_.join();
}

}  // namespace plat::ui
