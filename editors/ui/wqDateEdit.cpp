/*
 * Edits a date as fixed text of the form yyyy-MM-dd in which typing overwrites places and never
 * shifts them. keyPressEvent() tries the calendar keys, then stepping, then overwriting, and
 * leaves the rest to QLineEdit. The text may hold an impossible date in between; Year(), Month()
 * and Day() bring each part into range when read. Date() combines them and keeps the result in
 * stored_.
 */
#include "editors/ui/wqDateEdit.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <algorithm>

namespace lark::desk {

namespace {
constexpr int kDateLength = 10;

bool Between(QChar c, char lo, char hi) { return c >= QLatin1Char(lo) && c <= QLatin1Char(hi); }
}  // namespace

// A part beyond the end of a short text is empty and gives the fallback, as do letters.
int ReadPart(const QString& text, int from, int count, int fallback) {
  bool ok = false;
  int value = text.mid(from, count).trimmed().toInt(&ok);
  return ok ? value : fallback;
}

// True means the key was used. The keypad flag is ignored so that keypad arrows step too; with
// Shift, Ctrl or Alt the key is left to the caller.
bool StepKey(QKeyEvent* event, const std::function<void(int)>& step) {
  if (event->modifiers() & ~Qt::KeypadModifier) return false;
  if (event->key() == Qt::Key_Up) step(1);
  else if (event->key() == Qt::Key_Down) step(-1);
  else return false;
  return true;
}

bool OverwriteTyped(QLineEdit* edit, QKeyEvent* event, int layoutLength,
                    QChar (*fit)(int, QChar)) {
  // Delete would pull the later places one to the left; the layout never moves.
  if (event->key() == Qt::Key_Delete) return true;
  // Backspace counts as a typed character: it does not fit any place, so it writes
  // the place's default character.
  QChar typed;
  if (event->key() == Qt::Key_Backspace) {
    typed = QChar(8);
  } else {
    const QString text = event->text();
    if (text.size() != 1 || !text.at(0).isPrint()) return false;
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    typed = text.at(0);
  }
  // Of a selection only the first place is overwritten; the others keep their characters.
  int p = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
  if (p >= layoutLength) return true;  // beyond the layout nothing is added
  QString text = edit->text();
  const QChar c = fit(p, typed);
  if (p < text.size())
    text[p] = c;
  else
    text.append(c);
  edit->setText(text);
  // setText() puts the caret at the end, so it has to be set again to the next place.
  edit->setCursorPosition(p + 1);
  return true;
}

TwqDateEdit::TwqDateEdit(QWidget* parent) : FittedLineEdit(parent) {
  setText("0000-00-00");
  setMaxLength(kDateLength);
  // Never narrower than a whole date, whatever the font.
  setSample(text());
}

// Checks each place by itself: a "5" typed at place 0 becomes "2". "2026-19-39" can therefore be
// typed, and Date() reads it as 2026-12-31.
QChar TwqDateEdit::FitTyped(int p, QChar c) {
  switch (p) {
    case 0: return Between(c, '0', '2') ? c : QChar('2');
    case 1:
    case 2:
    case 3:
    case 6:
    case 9: return Between(c, '0', '9') ? c : QChar('0');
    case 4:
    case 7: return QChar('-');
    case 5: return Between(c, '0', '1') ? c : QChar('0');
    case 8: return Between(c, '0', '3') ? c : QChar('0');
    default: return QChar();
  }
}

// The caret picks the part: up to 4 the year, 5 to 7 the month, after that the day. Qt shortens
// the day where needed, so a month after 2024-01-31 comes 2024-02-29.
void TwqDateEdit::stepPart(int steps) {
  const int caret = cursorPosition();
  QDate d = Date();
  if (caret <= 4)
    d = d.addYears(steps);
  else if (caret <= 7)
    d = d.addMonths(steps);
  else
    d = d.addDays(steps);
  // The years the edit reads; a step past them stays at the edge.
  if (d.year() >= 1899 && d.year() <= 2999) setDate(d);
  // Put back because setDate() moves the caret, and the next step should change the same part.
  setCursorPosition(caret);
}

QCalendarWidget* TwqDateEdit::showCalendar(QWidget* anchor) {
  auto* calendar = new QCalendarWidget(this);
  calendar->setObjectName("calDate");
  calendar->setWindowFlags(Qt::Popup);
  // The calendar deletes itself on closing, so the returned pointer must not be kept beyond that.
  calendar->setAttribute(Qt::WA_DeleteOnClose);
  calendar->setDateRange(QDate(1899, 1, 1), QDate(2999, 12, 31));
  calendar->setSelectedDate(Date());
  auto take = [this, calendar](const QDate& d) {
    setDate(d);
    calendar->close();
    setFocus();
  };
  connect(calendar, &QCalendarWidget::clicked, this, take);
  connect(calendar, &QCalendarWidget::activated, this, take);
  QWidget* under = anchor ? anchor : this;
  calendar->move(under->mapToGlobal(QPoint(0, under->height())));
  calendar->show();
  calendar->setFocus();
  return calendar;
}

void TwqDateEdit::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier) || event->key() == Qt::Key_F4) {
    showCalendar();
    event->accept();
    return;
  }
  if (StepKey(event, [this](int steps) { stepPart(steps); })) {
    event->accept();
    return;
  }
  if (OverwriteTyped(this, event, kDateLength, &TwqDateEdit::FitTyped)) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

// The initial "0000" is a number and is raised to 1899; only unreadable text gives 2000.
int TwqDateEdit::Year() const { return std::clamp(ReadPart(text(), 0, 4, 2000), 1899, 2999); }

int TwqDateEdit::Month() const { return std::clamp(ReadPart(text(), 5, 2, 1), 1, 12); }

int TwqDateEdit::Day() const {
  int day = std::clamp(ReadPart(text(), 8, 2, 1), 1, 31);
  // Depends on year and month: day 31 in February 2023 reads as 28.
  return std::min(day, QDate(Year(), Month(), 1).daysInMonth());
}

QDate TwqDateEdit::Date() {
  QDate d(Year(), Month(), Day());
  if (d.isValid()) stored_ = d;
  return stored_;
}

// An invalid date leaves the text empty, which Date() then reads as 2000-01-01.
void TwqDateEdit::setDate(const QDate& date) {
  stored_ = date;
  setText(date.toString("yyyy-MM-dd"));
}

}  // namespace lark::desk
