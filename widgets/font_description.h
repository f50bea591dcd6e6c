// Display fonts kept as text in the settings file: "name,charset,colour,size,style".
// An empty or unreadable part leaves that attribute as it was, so ",,,," changes
// nothing and a half-broken description still applies what it can.
#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QWidget;

namespace lark::desk {

// A font as the settings file sees it. Qt has no character sets, so the number is
// carried through unchanged for files shared with other installations; the colour is
// kept in the Windows colour numbering (system colours negative) for the same reason.
struct DisplayFont {
  QFont font;
  int charset = 1;
  qint64 color = kWindowTextColor;

  // The system window-text colour in that numbering.
  static constexpr qint64 kWindowTextColor = -16777208;
};

// A display font as the settings file holds it. The parts are kept as they were read,
// so a description written by hand or by another installation goes back into the file
// byte for byte; they are read as numbers only when the font is applied.
class FontDescription {
 public:
  // ",,,,": every part empty, which changes nothing.
  FontDescription();
  // Any text: the name and the first three numbers end at a comma, the style is the rest.
  static FontDescription Parse(const QString& text);
  // The description of a font: five parts joined by commas, no spaces.
  static FontDescription Of(const DisplayFont& font);

  QString text() const { return parts_.join(','); }
  // Applies as much of the description as can be read.
  void applyTo(DisplayFont& font) const;
  // Font names are not case-sensitive, so neither is this.
  bool sameAs(const FontDescription& other) const;
  bool operator==(const FontDescription& other) const = default;

 private:
  QStringList parts_;
};

// The colour a stored colour number stands for; system colours map to the palette.
QColor ColorFromNumber(qint64 number, const QPalette& palette);
// The number of a colour chosen by a person (always an RGB value).
qint64 NumberFromColor(const QColor& color);

// The display font a widget starts with: its font and the window-text colour.
DisplayFont DisplayFontOf(const QWidget* widget);
// Gives the widget the font and the colour for its text roles.
void ApplyDisplayFont(QWidget* widget, const DisplayFont& font);

}  // namespace lark::desk
