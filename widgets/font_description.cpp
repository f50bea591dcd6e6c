/*
 * Turns fonts and colours into settings text and back. Parse cuts a text into at most five raw
 * parts and Of builds five from a DisplayFont; the parts stay text, so text() can join them again
 * unchanged. applyTo is where the numbers are read and checked, part by part, and a part that
 * fails leaves the target's attribute alone. ColorFromNumber and ApplyDisplayFont then bring the
 * result onto a widget.
 */
#include "widgets/font_description.h"

#include <QPalette>
#include <QStringList>
#include <QWidget>
#include <cmath>

namespace lark::desk {

namespace {

// On failure out keeps its old value, so the result must be tested first.
bool ReadInt(const QString& part, qint64& out) {
  QString t = part.trimmed();
  if (t.isEmpty()) return false;
  bool ok = false;
  qint64 v = t.toLongLong(&ok);
  if (!ok) return false;
  out = v;
  return true;
}

// Sets all four styles, turning off those whose bit is missing: 5 gives bold and underline and
// clears italic and strike-out.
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

FontDescription::FontDescription() : parts_(5, QString()) {}

FontDescription FontDescription::Parse(const QString& text) {
  FontDescription d;
  d.parts_.clear();
  QString rest = text;
  // At most four cuts are made, so a fifth comma stays in the last part: "Arial,1,0,10,1,2" ends
  // with the part "1,2". Fewer commas give fewer parts, and an empty text gives one empty part.
  for (int i = 0; i < 4; ++i) {
    const int comma = rest.indexOf(',');
    if (comma < 0) break;
    d.parts_ << rest.left(comma);
    rest = rest.mid(comma + 1);
  }
  d.parts_ << rest;
  return d;
}

FontDescription FontDescription::Of(const DisplayFont& f) {
  // A font sized in pixels answers -1 to both calls; that goes into the text and applyTo later
  // skips it.
  int size = f.font.pointSize();
  if (size <= 0) size = static_cast<int>(std::lround(f.font.pointSizeF()));
  FontDescription d;
  d.parts_ = {f.font.family(), QString::number(f.charset), QString::number(f.color),
              QString::number(size), QString::number(StyleBits(f.font))};
  return d;
}

bool FontDescription::sameAs(const FontDescription& other) const {
  return text().compare(other.text(), Qt::CaseInsensitive) == 0;
}

void FontDescription::applyTo(DisplayFont& target) const {
  // A part is taken only when a comma follows it, so a bare name changes nothing and
  // the reading stops at the first part that ends the text; the style is the rest.
  const qsizetype n = parts_.size();
  if (n < 2) return;
  if (QString name = parts_[0].trimmed(); !name.isEmpty()) target.font.setFamily(name);

  qint64 value = 0;
  if (n < 3) return;
  if (ReadInt(parts_[1], value) && value >= 0 && value <= 255) target.charset = static_cast<int>(value);

  if (n < 4) return;
  if (ReadInt(parts_[2], value) && value >= INT32_MIN && value <= INT32_MAX) target.color = value;

  if (n < 5) return;
  // A size of 0 or less would make Qt warn and keep the old size anyway.
  if (ReadInt(parts_[3], value) && value > 0 && value <= 500)
    target.font.setPointSize(static_cast<int>(value));

  if (ReadInt(parts_[4], value)) ApplyStyleBits(target.font, value);
}

QColor ColorFromNumber(qint64 number, const QPalette& palette) {
  // The low byte is the index: kWindowTextColor, -16777208, is 0xFF000008 in 32 bits, so index 8,
  // which falls to the default.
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
  // System colours come from the default palette, not from the widget's own, which an earlier call
  // may have recoloured.
  QColor c = ColorFromNumber(f.color, QPalette());
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    pal.setColor(QPalette::Active, role, c), pal.setColor(QPalette::Inactive, role, c);
  widget->setPalette(pal);
}

}  // namespace lark::desk
