// Controls that ask for the room their text needs in their current font, so that the
// layouts around them give every text its whole width at any display font.
#pragma once
#include <QLineEdit>
#include <QPushButton>
#include <QString>

namespace lark::desk {

// The width a line edit needs to show `text` whole in its font, frame included.
int LineEditWidthFor(const QLineEdit* edit, const QString& text);

// A single-line edit that is never narrower than its text (or a sample of the widest
// text it will hold, for fixed-format values such as dates).
class FittedLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit FittedLineEdit(QWidget* parent = nullptr);
  // The text whose width the edit keeps at the least, besides its own.
  void setSample(const QString& sample);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  int fittedWidth() const;
  QString sample_;
};

// A push button as narrow as its text allows ("...", "X", "+", "B"), where the style's
// usual least width would waste room; it grows with its font.
class CompactButton : public QPushButton {
  Q_OBJECT
 public:
  explicit CompactButton(const QString& text, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
};

}  // namespace lark::desk
