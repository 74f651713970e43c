// Qt's own settings of a program (the file dialog's history and its last
// folder, among others) go to the suite root, beside the registry, and not
// to the user's configuration folder: a program's data stays inside its
// suite root, and the folders of one root never show in another's dialogs.
#include <plat/path.h>

#include <QCoreApplication>
#include <QSettings>

static void placeQtSettings() {
  // Without a suite root they go nowhere: below a file, where no folder can
  // be made (never a "config" folder wherever the program was started).
  const std::string config = plat::path::suiteFolder("config");
  const QString folder = QString::fromStdString(config.empty() ? "/dev/null" : config);
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}
// Every program with a Qt application, before its first settings are read.
Q_COREAPP_STARTUP_FUNCTION(placeQtSettings)
