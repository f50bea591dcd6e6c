#include "widgets/font_description.h"

#include <QPalette>
#include <QStringList>
#include <QWidget>
#include <cmath>

namespace lark::desk {

namespace {

bool ReadInt(const QString& part, qint64& out) {
  QString t = part.trimmed();
  if (t.isEmpty()) return false;
  bool ok = false;
  qint64 v = t.toLongLong(&ok);
  if (!ok) return false;
  out = v;
  return true;
}

void ApplyStyleBits(QFont& font, qint64 bits) {
  font.setBold(bits & 1);
  font.setItalic(bits & 2);
  font.setUnderline(bits & 4);
  font.setStrikeOut(bits & 8);
}

int StyleBits(const QFont& font) {
  return (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
         (font.strikeOut() ? 8 : 0);
}

}  // namespace

void setOptionFont(const QString& description, DisplayFont& target) {
  QString rest = description;
  // Name: only a description with at least one comma is taken at all.
  int comma = rest.indexOf(',');
  if (comma < 0) return;
  if (QString name = rest.left(comma).trimmed(); !name.isEmpty()) target.font.setFamily(name);
  rest = rest.mid(comma + 1);

  qint64 value = 0;
  comma = rest.indexOf(',');
  if (comma < 0) return;
  if (ReadInt(rest.left(comma), value) && value >= 0 && value <= 255)
    target.charset = static_cast<int>(value);
  rest = rest.mid(comma + 1);

  comma = rest.indexOf(',');
  if (comma < 0) return;
  if (ReadInt(rest.left(comma), value) && value >= INT32_MIN && value <= INT32_MAX)
    target.color = value;
  rest = rest.mid(comma + 1);

  comma = rest.indexOf(',');
  if (comma < 0) return;
  // A size of 0 or less would make Qt warn and keep the old size anyway.
  if (ReadInt(rest.left(comma), value) && value > 0 && value <= 500)
    target.font.setPointSize(static_cast<int>(value));
  rest = rest.mid(comma + 1);

  if (ReadInt(rest, value)) ApplyStyleBits(target.font, value);
}

QString FontDescription(const DisplayFont& f) {
  int size = f.font.pointSize();
  if (size <= 0) size = static_cast<int>(std::lround(f.font.pointSizeF()));
  return QStringList{f.font.family(), QString::number(f.charset), QString::number(f.color),
                     QString::number(size), QString::number(StyleBits(f.font))}
      .join(',');
}

QColor ColorFromNumber(qint64 number, const QPalette& palette) {
  if (number < 0) {
    // Windows system colour indexes; the ones the program's texts use.
    switch (static_cast<quint32>(number) & 0xFF) {
      case 5: return palette.color(QPalette::Base);
      case 13: return palette.color(QPalette::Highlight);
      case 14: return palette.color(QPalette::HighlightedText);
      case 15: return palette.color(QPalette::Button);
      case 17: return palette.color(QPalette::Disabled, QPalette::WindowText);
      case 18: return palette.color(QPalette::ButtonText);
      default: return palette.color(QPalette::WindowText);
    }
  }
  // A plain colour is stored as 0x00BBGGRR.
  return QColor(number & 0xFF, (number >> 8) & 0xFF, (number >> 16) & 0xFF);
}

qint64 NumberFromColor(const QColor& c) {
  return static_cast<qint64>(c.red()) | (static_cast<qint64>(c.green()) << 8) |
         (static_cast<qint64>(c.blue()) << 16);
}

DisplayFont DisplayFontOf(const QWidget* widget) {
  DisplayFont f;
  f.font = widget->font();
  return f;
}

void ApplyDisplayFont(QWidget* widget, const DisplayFont& f) {
  widget->setFont(f.font);
  QPalette pal = widget->palette();
  QColor c = ColorFromNumber(f.color, QPalette());
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    pal.setColor(QPalette::Active, role, c), pal.setColor(QPalette::Inactive, role, c);
  widget->setPalette(pal);
}

}  // namespace lark::desk
