#pragma once
// The windows' controls carry their numbers as object names, by which
// tests and scripts reach them; texts come from UTF-8 labels.
#include <QString>
#include <QWidget>

#include <string>

namespace dispatcher {

template <class W>
W* numbered(W* w, int id) {
  w->setObjectName(QString::number(id));
  return w;
}

inline QString qtext(const std::string& s) { return QString::fromStdString(s); }

}  // namespace dispatcher
