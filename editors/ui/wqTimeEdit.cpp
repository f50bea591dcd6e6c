/*
 * Keeps a time of day as editable text and turns it back into a QTime on demand. Keys go first to
 * the stepping and overwrite helpers shared with the date edit, then to QLineEdit. The parts are
 * read at the fixed offsets 0, 3 and 6, so the text must keep two digits per part and
 * one-character separators.
 */
#include "editors/ui/wqTimeEdit.h"

#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

#include "editors/ui/wqDateEdit.h"

namespace lark::desk {

namespace {
constexpr int kTimeLength = 8;

bool Between(QChar c, char lo, char hi) { return c >= QLatin1Char(lo) && c <= QLatin1Char(hi); }
}  // namespace

// Takes the first character after the hour letters that is neither one of them nor a space: "h:mm
// AP" gives ':'. Looked up once, then kept.
QChar TwqTimeEdit::TimeSeparator() {
  static const QChar separator = [] {
    const QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    int h = format.indexOf(QRegularExpression("[hH]"));
    for (int i = h < 0 ? 0 : h; i < format.size(); ++i) {
      QChar c = format.at(i);
      if (c != 'h' && c != 'H' && !c.isSpace()) return c;
    }
    return QChar(':');
  }();
  return separator;
}

TwqTimeEdit::TwqTimeEdit(QWidget* parent) : FittedLineEdit(parent) {
  const QChar s = TimeSeparator();
  setText(QString("00") + s + "00" + s + "00");
  setMaxLength(kTimeLength);
  // Never narrower than a whole time, whatever the font.
  setSample(text());
}

QChar TwqTimeEdit::FitTyped(int p, QChar c) {
  switch (p) {
    // Lets 20 to 29 be typed; Hours() brings 27 down to 23 on reading.
    case 0: return Between(c, '0', '2') ? c : QChar('0');
    case 1:
    case 4:
    case 7: return Between(c, '0', '9') ? c : QChar('0');
    case 2:
    case 5: return TimeSeparator();
    case 3:
    case 6: return Between(c, '0', '5') ? c : QChar('0');
    default: return QChar();
  }
}

void TwqTimeEdit::stepPart(int steps) {
  const int caret = cursorPosition();
  // Caret 0 to 2 means hours, 3 to 5 minutes, beyond that seconds. addSecs wraps at midnight:
  // 23:59:10 plus a minute is 00:00:10.
  const int unit = caret <= 2 ? 3600 : caret <= 5 ? 60 : 1;
  setTime(Time().addSecs(steps * unit));
  // setText moved the caret to the end.
  setCursorPosition(caret);
}

void TwqTimeEdit::keyPressEvent(QKeyEvent* event) {
  if (StepKey(event, [this](int steps) { stepPart(steps); })) {
    event->accept();
    return;
  }
  if (OverwriteTyped(this, event, kTimeLength, &TwqTimeEdit::FitTyped)) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

int TwqTimeEdit::Hours() const { return std::clamp(ReadPart(text(), 0, 2, 0), 0, 23); }
int TwqTimeEdit::Minutes() const { return std::clamp(ReadPart(text(), 3, 2, 0), 0, 59); }
int TwqTimeEdit::Seconds() const { return std::clamp(ReadPart(text(), 6, 2, 0), 0, 59); }

QTime TwqTimeEdit::Time() {
  QTime t(Hours(), Minutes(), Seconds(), 0);
  if (t.isValid()) stored_ = t;
  return stored_;
}

void TwqTimeEdit::setTime(const QTime& time) {
  stored_ = time;
  const QChar s = TimeSeparator();
  setText(time.toString("hh") + s + time.toString("mm") + s + time.toString("ss"));
}

}  // namespace lark::desk
