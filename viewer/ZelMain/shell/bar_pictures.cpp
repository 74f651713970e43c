// The toolbar pictures: a sheet, a folder, a disk, a printer or a frame
// as the ground, with a sign over it (arrows, letters, shapes) that tells
// the commands apart.
#include "bar_pictures.h"

#include <QPainter>
#include <QPainterPath>

#include <map>
#include <string>

namespace zelmain {

namespace {

enum Ground { None, Sheet, Folder, Disk, Printer, Sheets, Frame };
enum Sign { Text, ArrowLeft, ArrowRight, ArrowUp, ArrowDown, TurnRight, TurnLeft, TurnOver, Plus, Minus, Cross,
            Hand, Scissors, Rect, Ellipse, Line, Stop, First, Last, Play, PlayBack, Nothing };

struct Picture {
  Ground ground;
  Sign sign;
  const char* text;
  QRgb colour;
};

const std::map<int, Picture>& pictures() {
  static const std::map<int, Picture> table = {
      {32864, {Folder, Nothing, "", 0}}, {32865, {Disk, Nothing, "", 0}}, {32867, {Printer, Nothing, "", 0}},
      {32844, {None, TurnLeft, "", 0xff000080}}, {32869, {None, Scissors, "", 0}}, {32870, {Sheets, Nothing, "", 0}},
      {32871, {Sheet, Text, "P", 0xff000080}}, {32788, {Sheet, Text, "C", 0xff008000}},
      {32790, {Sheet, Cross, "", 0xffc00000}}, {32789, {Sheets, Plus, "", 0xff008000}},
      {32804, {Sheet, TurnRight, "", 0xff000080}}, {32841, {Sheet, TurnOver, "", 0xff000080}},
      {32842, {Sheet, TurnLeft, "", 0xff000080}}, {32875, {None, Plus, "", 0xff000000}},
      {32876, {None, Minus, "", 0xff000000}}, {32810, {Frame, Text, "A", 0xff000080}},
      {32852, {Frame, Text, "W", 0xff000080}}, {32853, {Frame, Text, "H", 0xff000080}},
      {32901, {None, Hand, "", 0xff804000}}, {32905, {Printer, Text, "H", 0xff000080}},
      {32843, {Sheets, Nothing, "", 0}}, {32931, {Frame, Rect, "", 0xffc00000}},
      {32812, {Sheet, Text, "a", 0xffc00000}}, {32939, {None, ArrowUp, "", 0xff000080}},
      {32940, {None, ArrowDown, "", 0xff000080}}, {32847, {None, ArrowLeft, "", 0xff000080}},
      {32848, {None, ArrowRight, "", 0xff000080}}, {32817, {None, Text, "T", 0xff000000}},
      {32818, {None, Line, "", 0xff000000}}, {32819, {None, Rect, "", 0xff000000}},
      {32854, {None, Ellipse, "", 0xff000000}}, {32821, {Frame, Nothing, "", 0}},
      {32822, {None, Rect, "", 0xff000000}}, {32823, {None, Line, "", 0xffe0e000}},
      {32856, {None, Text, "t", 0xff806000}}, {32825, {None, Ellipse, "", 0xffc00000}},
      {32826, {None, Text, "12", 0xff000080}}, {32827, {None, Text, "#", 0xff000080}},
      {32909, {None, Text, "@", 0xff0000c0}}, {32828, {Sheet, ArrowUp, "", 0xff008000}},
      {32883, {Sheet, ArrowDown, "", 0xff008000}}, {32771, {None, First, "", 0xff000080}},
      {32855, {None, ArrowLeft, "", 0xff000080}}, {32857, {None, ArrowRight, "", 0xff000080}},
      {32774, {None, Last, "", 0xff000080}}, {32910, {None, PlayBack, "", 0xff008000}},
      {32881, {None, Stop, "", 0xffc00000}}, {32880, {None, Play, "", 0xff008000}},
      {32858, {Sheet, Text, "/", 0xff000080}}, {32859, {Sheet, Text, "M", 0xff000080}},
      {32860, {Sheet, Text, "E", 0xff000080}}, {32861, {Sheet, Text, "B", 0xff000080}},
      {32862, {Sheet, Text, "C", 0xffc00000}}, {32863, {Sheet, Text, "N", 0xff000000}},
      {32866, {Sheet, Text, "1", 0xff000000}}, {32873, {Sheet, Text, "G", 0xff606060}},
      {32874, {Sheet, Text, "F", 0xffc00000}},
  };
  return table;
}

void drawGround(QPainter& p, Ground g) {
  p.setPen(QColor(0, 0, 0));
  switch (g) {
    case Sheet:
      p.setBrush(Qt::white);
      p.drawRect(3, 1, 9, 12);
      break;
    case Sheets:
      p.setBrush(Qt::white);
      p.drawRect(5, 1, 8, 10);
      p.drawRect(2, 4, 8, 10);
      break;
    case Folder:
      p.setBrush(QColor(230, 200, 90));
      p.drawRect(1, 4, 13, 9);
      p.drawRect(1, 2, 5, 2);
      break;
    case Disk:
      p.setBrush(QColor(40, 40, 140));
      p.drawRect(1, 1, 13, 12);
      p.setBrush(Qt::white);
      p.drawRect(4, 1, 7, 5);
      break;
    case Printer:
      p.setBrush(QColor(200, 200, 200));
      p.drawRect(1, 6, 13, 6);
      p.setBrush(Qt::white);
      p.drawRect(4, 1, 7, 5);
      break;
    case Frame:
      p.setBrush(Qt::NoBrush);
      p.drawRect(1, 1, 13, 12);
      break;
    case None: break;
  }
}

void arrow(QPainter& p, QPointF from, QPointF to) {
  p.drawLine(from, to);
  const QPointF d = (to - from) / 3;
  const QPointF n(-d.y(), d.x());
  QPainterPath head;
  head.moveTo(to);
  head.lineTo(to - d + n);
  head.lineTo(to - d - n);
  head.closeSubpath();
  p.fillPath(head, p.pen().color());
}

void drawSign(QPainter& p, const Picture& pic) {
  QPen pen{QColor::fromRgba(pic.colour ? pic.colour : 0xff000000)};
  pen.setWidth(2);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (pic.sign) {
    case Text: {
      QFont f = p.font();
      f.setPixelSize(std::string(pic.text).size() > 1 ? 8 : 10);
      f.setBold(true);
      p.setFont(f);
      pen.setWidth(1);
      p.setPen(pen);
      p.drawText(QRect(0, 0, kButtonWidth, kButtonHeight), Qt::AlignCenter, QString::fromUtf8(pic.text));
      break;
    }
    case ArrowLeft: arrow(p, {13, 7}, {2, 7}); break;
    case ArrowRight: arrow(p, {2, 7}, {13, 7}); break;
    case ArrowUp: arrow(p, {7, 13}, {7, 2}); break;
    case ArrowDown: arrow(p, {7, 2}, {7, 13}); break;
    case TurnRight: p.drawArc(3, 3, 9, 9, 90 * 16, -270 * 16); break;
    case TurnLeft: p.drawArc(3, 3, 9, 9, 90 * 16, 270 * 16); break;
    case TurnOver: p.drawArc(3, 3, 9, 9, 0, 180 * 16); break;
    case Plus:
      p.drawLine(3, 7, 12, 7);
      p.drawLine(7, 3, 7, 12);
      break;
    case Minus: p.drawLine(3, 7, 12, 7); break;
    case Cross:
      p.drawLine(4, 3, 11, 11);
      p.drawLine(11, 3, 4, 11);
      break;
    case Hand:
      p.drawRect(4, 5, 7, 7);
      for (int x = 4; x <= 10; x += 2) p.drawLine(x, 2, x, 5);
      break;
    case Scissors:
      p.drawEllipse(2, 9, 4, 4);
      p.drawEllipse(9, 9, 4, 4);
      p.drawLine(5, 9, 11, 1);
      p.drawLine(10, 9, 4, 1);
      break;
    case Rect: p.drawRect(3, 3, 9, 8); break;
    case Ellipse: p.drawEllipse(2, 3, 11, 9); break;
    case Line: p.drawLine(2, 12, 13, 2); break;
    case Stop: p.fillRect(4, 4, 7, 7, pen.color()); break;
    case First:
      p.drawLine(3, 3, 3, 11);
      arrow(p, {12, 7}, {5, 7});
      break;
    case Last:
      p.drawLine(12, 3, 12, 11);
      arrow(p, {3, 7}, {10, 7});
      break;
    case Play:
    case PlayBack: {
      QPainterPath t;
      const bool back = pic.sign == PlayBack;
      t.moveTo(back ? 12 : 3, 2);
      t.lineTo(back ? 12 : 3, 12);
      t.lineTo(back ? 3 : 12, 7);
      t.closeSubpath();
      p.fillPath(t, pen.color());
      break;
    }
    case Nothing: break;
  }
}

}  // namespace

QImage barPictures(const std::vector<int>& commands) {
  QImage strip(kButtonWidth * std::max<int>(1, int(commands.size())), kButtonHeight, QImage::Format_ARGB32);
  strip.fill(Qt::transparent);
  QPainter p(&strip);
  p.setRenderHint(QPainter::Antialiasing, false);
  for (size_t i = 0; i < commands.size(); ++i) {
    const auto it = pictures().find(commands[i]);
    if (it == pictures().end()) continue;
    p.save();
    p.translate(int(i) * kButtonWidth, 0);
    p.setClipRect(0, 0, kButtonWidth, kButtonHeight);
    drawGround(p, it->second.ground);
    drawSign(p, it->second);
    p.restore();
  }
  return strip;
}

}  // namespace zelmain
