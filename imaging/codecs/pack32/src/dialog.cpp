// DLLDialogBox and DLLDlgProc: the calling program's dialog "DLLDlg" and a
// dialog procedure that ends a dialog on any command.
#include <pack32/pack32.h>
#include <plat/message.h>
#include <plat/profile.h>
#include <plat/ui/message_box.h>

#include <QApplication>
#include <QDialog>
#include <QFile>

#include <optional>
#include <string>

namespace {

struct DialogTemplate {
  std::string caption, text;
};

// The template `name` among the program's resources, if it has one.
std::optional<DialogTemplate> findTemplate(const std::string& name) {
  QFile file(QString::fromStdString(":/dialogs/" + name));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  for (const auto& section : plat::profile::parse(std::string_view(bytes.constData(), size_t(bytes.size())))) {
    if (QString::fromStdString(section.name).compare(QString::fromStdString(name), Qt::CaseInsensitive) != 0) continue;
    DialogTemplate t{name, ""};
    for (const auto& e : section.entries) {
      const QString key = QString::fromStdString(e.key);
      if (key.compare("Caption", Qt::CaseInsensitive) == 0) t.caption = plat::profile::unquote(e.value);
      if (key.compare("Text", Qt::CaseInsensitive) == 0) t.text = plat::profile::unquote(e.value);
    }
    return t;
  }
  return std::nullopt;
}

}  // namespace

// A dialog that cannot be shown answers -1, as a dialog box call does.
NV_ENTRY int32_t DLLDialogBox(QWidget* owner) {
  return plat::guardedEntry<int32_t>(-1, [&]() -> int32_t {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 1;
    if (auto t = findTemplate("DLLDlg")) {
      plat::ui::messageBox(owner, t->text, t->caption, plat::ui::mb::Ok | plat::ui::mb::IconInformation);
    }
    return 1;
  });
}

NV_ENTRY int32_t DLLDlgProc(QWidget* window, uint32_t message, uintptr_t, intptr_t) {
  return plat::guardedEntry<int32_t>(0, [&]() -> int32_t {
    if (message != plat::message::WM_COMMAND) return 0;
    if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->done(1);
    return 1;
  });
}
