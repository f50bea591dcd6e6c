// A single-line edit for a date typed in fixed places ("yyyy-mm-dd"), with a calendar
// that drops down on request (Alt+Down, F4, or a button beside it). Typing overwrites one character at a time and each place takes only what
// can stand there; reading clamps every part, so the control always yields a valid date.
#pragma once
#include <QDate>
#include <QLineEdit>
#include <functional>

class QCalendarWidget;

#include "widgets/text_fit.h"

namespace lark::desk {

class TwqDateEdit : public FittedLineEdit {
  Q_OBJECT
 public:
  explicit TwqDateEdit(QWidget* parent = nullptr);

  // Reading builds the date from the clamped parts and keeps it as the stored value.
  QDate Date();
  void setDate(const QDate& date);
  // The last date set or read.
  QDate storedDate() const { return stored_; }

  int Year() const;   // 1899 to 2999; 2000 when unreadable
  int Month() const;  // 1 to 12; 1 when unreadable
  int Day() const;    // 1 to the days of that month; 1 when unreadable

  // The character that ends up at place p when c is typed there; a null character
  // when nothing may be typed there.
  static QChar FitTyped(int p, QChar c);

  // Up and Down step the part under the caret (year, month or day) by one; the caret
  // stays where it was.
  void stepPart(int steps);
  // The calendar that drops down under `anchor` (the edit when null), on the date
  // shown; a date clicked or chosen with Return is taken and the calendar closes.
  QCalendarWidget* showCalendar(QWidget* anchor = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QDate stored_;
};

// Shared by the date and the time edit: Up and Down (true when the key was one of
// them and `step` ran).
bool StepKey(QKeyEvent* event, const std::function<void(int)>& step);

// Shared by the date and the time edit: overwrite typing at the caret. Returns true
// when the key was a typed character (handled here), false for keys the edit's own
// handling should see.
bool OverwriteTyped(QLineEdit* edit, QKeyEvent* event, int layoutLength,
                    QChar (*fit)(int, QChar));

// The integer in text[from, from + count), or fallback when blank or not a number.
int ReadPart(const QString& text, int from, int count, int fallback);

}  // namespace lark::desk
