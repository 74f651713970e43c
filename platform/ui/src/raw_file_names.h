#pragma once
// Files whose names are not UTF-8 (a Latin-1 name that another program
// made): the toolkit's file list leaves them out, and a QString cannot carry
// their bytes back.  An open dialog lists them in a row of its own, each
// byte that is not UTF-8 shown as \xE9, and hands back the name's own
// bytes.
#include <QStringList>

#include <string>
#include <vector>

class QFileDialog;

namespace plat::ui::detail {

// The names (the bytes as the folder holds them) of the files of `folder`
// that are not UTF-8 and match one of `patterns` (wildcards, letter case
// ignored; "*" or none: every file), in byte order.
std::vector<std::string> namesNotInUtf8(const std::string& folder, const QStringList& patterns);

// The patterns of a file dialog's filter ("Tiff (*.tif *.tiff)").
QStringList filterPatterns(const QString& filter);

// Adds the row to an open dialog that shows the toolkit's own widgets (a
// desktop's own dialog is left as it is).  A file chosen there puts its
// whole path, bytes as they are, in `chosen` (after the files selected in
// the list, where several may be chosen) and accepts the dialog.
void offerNamesNotInUtf8(QFileDialog& dialog, std::vector<std::string>& chosen);

}  // namespace plat::ui::detail
