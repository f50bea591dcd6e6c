// A single-line edit for a time of day typed in fixed places ("hh:nn:ss", with the
// system's time separator). It types and clamps like the date edit.
#pragma once
#include <QLineEdit>

#include "widgets/text_fit.h"
#include <QTime>

namespace lark::desk {

class TwqTimeEdit : public FittedLineEdit {
  Q_OBJECT
 public:
  explicit TwqTimeEdit(QWidget* parent = nullptr);

  QTime Time();
  void setTime(const QTime& time);
  QTime storedTime() const { return stored_; }

  int Hours() const;    // 0 to 23
  int Minutes() const;  // 0 to 59
  int Seconds() const;  // 0 to 59

  static QChar FitTyped(int p, QChar c);
  // The separator between hours, minutes and seconds in the system's time format.
  static QChar TimeSeparator();
  // Up and Down step the part under the caret (hours, minutes or seconds) by one,
  // round the clock; the caret stays where it was.
  void stepPart(int steps);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QTime stored_;
};

}  // namespace lark::desk
