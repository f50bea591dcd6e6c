// The date and time edits: overwrite typing by place, Delete ignored, clamped reading.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <functional>

#include "tests/desktop/desktop_fixture.h"

#include <QTest>

#include "editors/ui/wqDateEdit.h"
#include "editors/ui/wqTimeEdit.h"

namespace lark::desk {
namespace {

// Sends key presses to the date and time edits and checks the text, the caret and the value read
// back. The typing tests go through a table of rows with one edit for them all, so each row sets
// its own text and caret before its single key. The reading tests set the text directly, past the
// typing rules, to show what the getters make of text that is no valid date or time. The stepping
// and calendar tests use the same edits through Up, Down, Alt+Down and F4.
struct Typing {
  const char* start;
  int caret;
  int key;  // a Qt key; for characters, the character
  const char* expected;
  int caretAfter;
};

// The text goes in before the caret, because setText moves the caret to the end. Delete and
// Backspace are sent as Qt keys: their codes do not fit in a char and would be cut by the cast.
void Type(QLineEdit& edit, const Typing& t) {
  edit.setText(t.start);
  edit.setCursorPosition(t.caret);
  if (t.key == Qt::Key_Delete || t.key == Qt::Key_Backspace)
    QTest::keyClick(&edit, static_cast<Qt::Key>(t.key));
  else
    QTest::keyClick(&edit, static_cast<char>(t.key));
}

TEST(DateEditTyping, EachPlaceTakesOnlyWhatFits) {
  // A character that does not fit is replaced by a filler, not refused: 2 at the first place, 0 at
  // the other digits. So '4' on the tens of the day leaves 00, while '3' gives 30. Backspace types
  // the filler too and moves the caret forward: at 3 it turns 2008 into 2000 with the caret at 4.
  // Delete changes neither text nor caret.
  const Typing cases[] = {
      {"0000-00-00", 0, 'x', "2000-00-00", 1},   // a letter at the first place becomes 2
      {"0000-00-00", 0, '3', "2000-00-00", 1},
      {"0000-00-00", 0, '1', "1000-00-00", 1},
      {"2008-00-00", 1, '9', "2908-00-00", 2},
      {"2018-00-00", 2, 'a', "2008-00-00", 3},
      {"2008-00-00", 3, '7', "2007-00-00", 4},
      {"2008-00-00", 4, '5', "2008-00-00", 5},   // the hyphens stay whatever is typed
      {"2008-00-00", 5, '2', "2008-00-00", 6},
      {"2008-00-00", 5, '1', "2008-10-00", 6},
      {"2008-10-00", 6, 'q', "2008-10-00", 7},
      {"2008-12-00", 7, '/', "2008-12-00", 8},
      {"2008-12-00", 8, '4', "2008-12-00", 9},
      {"2008-12-00", 8, '3', "2008-12-30", 9},
      {"2008-12-30", 9, '1', "2008-12-31", 10},
      {"2008-12-31", 9, '!', "2008-12-30", 10},
      {"2008-12-31", 10, '5', "2008-12-31", 10},  // after the day nothing is added
      {"2008-12-31", 3, Qt::Key_Backspace, "2000-12-31", 4},
      {"2008-12-31", 0, Qt::Key_Backspace, "2008-12-31", 1},
      {"2008-12-31", 0, Qt::Key_Delete, "2008-12-31", 0},
      {"2008-12-31", 5, Qt::Key_Delete, "2008-12-31", 5},
  };
  TwqDateEdit edit;
  for (const Typing& t : cases) {
    SCOPED_TRACE(testing::Message() << t.start << " at " << t.caret << " key " << t.key);
    Type(edit, t);
    EXPECT_EQ(edit.text().toStdString(), t.expected);
    EXPECT_EQ(edit.cursorPosition(), t.caretAfter);
  }
}

TEST(DateEditTyping, ASelectionIsOverwrittenFromItsStart) {
  TwqDateEdit edit;
  edit.setText("2008-12-31");
  // Five characters from place 5 select "12-31". Only the 1 at place 5 is replaced, so the text
  // keeps its ten places and the month becomes 02.
  edit.setSelection(5, 5);
  QTest::keyClick(&edit, '0');
  EXPECT_EQ(edit.text(), "2008-02-31");
  EXPECT_EQ(edit.cursorPosition(), 6);
}

TEST(DateEditTyping, ADateTypedFromTheStart) {
  TwqDateEdit edit;
  EXPECT_EQ(edit.text(), "0000-00-00");
  edit.setCursorPosition(0);
  // The typed hyphens land on the fixed ones and only move the caret on, so ten keys fill exactly
  // ten places.
  QTest::keyClicks(&edit, "2008-02-29");
  EXPECT_EQ(edit.text(), "2008-02-29");
  EXPECT_EQ(edit.Date(), QDate(2008, 2, 29));
}

TEST(TimeEditTyping, EachPlaceTakesOnlyWhatFits) {
  // Each place is checked alone, so 29 can be typed as an hour; it is reading that brings it down
  // to 23. The filler is 0 at the first place too, unlike in the date edit.
  const Typing cases[] = {
      {"00:00:00", 0, 'x', "00:00:00", 1},   // a letter at the first place becomes 0
      {"10:00:00", 0, '3', "00:00:00", 1},
      {"00:00:00", 0, '2', "20:00:00", 1},
      {"20:00:00", 1, '9', "29:00:00", 2},
      {"20:00:00", 2, '5', "20:00:00", 3},
      {"20:00:00", 3, '7', "20:00:00", 4},
      {"20:00:00", 3, '5', "20:50:00", 4},
      {"20:50:00", 4, '9', "20:59:00", 5},
      {"20:59:00", 5, 'x', "20:59:00", 6},
      {"20:59:00", 6, '6', "20:59:00", 7},
      {"20:59:00", 6, '4', "20:59:40", 7},
      {"20:59:40", 7, '8', "20:59:48", 8},
      {"20:59:48", 8, '1', "20:59:48", 8},
      {"20:59:48", 1, Qt::Key_Backspace, "20:59:48", 2},
      {"23:59:48", 1, Qt::Key_Backspace, "20:59:48", 2},
      {"23:59:48", 0, Qt::Key_Delete, "23:59:48", 0},
  };
  // The rows below spell their times with a colon, so with another separator each comparison of
  // text would fail for the wrong reason.
  ASSERT_EQ(TwqTimeEdit::TimeSeparator(), QChar(':'));  // the tests run in the C locale
  TwqTimeEdit edit;
  for (const Typing& t : cases) {
    SCOPED_TRACE(testing::Message() << t.start << " at " << t.caret << " key " << t.key);
    Type(edit, t);
    EXPECT_EQ(edit.text().toStdString(), t.expected);
    EXPECT_EQ(edit.cursorPosition(), t.caretAfter);
  }
}

TEST(DateEditReading, EveryPartIsClamped) {
  struct Case {
    const char* text;
    int year, month, day;
  };
  // The year is held to 1899 to 2999, the month to 1 to 12, and then the day to the length of that
  // month in that year: 2008-02-31 gives the 29th, 1900-02-29 the 28th. Digits out of range go to
  // the nearest limit, but letters or an empty text give 2000-01-01.
  const Case cases[] = {
      {"2008-02-31", 2008, 2, 29}, {"2007-02-31", 2007, 2, 28}, {"2008-19-05", 2008, 12, 5},
      {"0000-00-00", 1899, 1, 1},  {"3500-01-01", 2999, 1, 1},  {"2008-04-31", 2008, 4, 30},
      {"2008-04-00", 2008, 4, 1},  {"abcd-ef-gh", 2000, 1, 1},  {"", 2000, 1, 1},
      {"1900-02-29", 1900, 2, 28}, {"2000-02-29", 2000, 2, 29}, {"2008-12-99", 2008, 12, 31},
  };
  TwqDateEdit edit;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    edit.setText(c.text);
    EXPECT_EQ(edit.Year(), c.year);
    EXPECT_EQ(edit.Month(), c.month);
    EXPECT_EQ(edit.Day(), c.day);
    EXPECT_EQ(edit.Date(), QDate(c.year, c.month, c.day));
    EXPECT_EQ(edit.storedDate(), QDate(c.year, c.month, c.day));
  }
  edit.setDate(QDate(2008, 1, 5));
  EXPECT_EQ(edit.text(), "2008-01-05");
}

TEST(TimeEditReading, EveryPartIsClamped) {
  struct Case {
    const char* text;
    int h, m, s;
  };
  // Parts too large stop at 23, 59 and 59, and unreadable ones become 0. A last part of one digit
  // still counts, so "23:59:5" has 5 seconds.
  const Case cases[] = {
      {"29:75:99", 23, 59, 59}, {"ab:cd:ef", 0, 0, 0}, {"07:08:09", 7, 8, 9},
      {"", 0, 0, 0},            {"23:59:5", 23, 59, 5},
  };
  TwqTimeEdit edit;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    edit.setText(c.text);
    EXPECT_EQ(edit.Hours(), c.h);
    EXPECT_EQ(edit.Minutes(), c.m);
    EXPECT_EQ(edit.Seconds(), c.s);
    EXPECT_EQ(edit.Time(), QTime(c.h, c.m, c.s));
  }
  edit.setTime(QTime(9, 5, 7));
  EXPECT_EQ(edit.text(), "09:05:07");
}

TEST(DateTimeEditKeys, UpAndDownStepThePartUnderTheCaret) {
  struct Case {
    const char* start;
    int caret;
    Qt::Key key;
    const char* expected;
  };
  // Steps carry into the larger parts: December 15 and a month gives January 15 of 2009. The text
  // is clamped before the step, so 2008-19-45 is first 2008-12-31 and a day later 2009-01-01. A
  // caret on the hyphen at 4 still steps the year.
  const Case dates[] = {
      {"2008-01-31", 2, Qt::Key_Up, "2009-01-31"},   {"2008-01-31", 4, Qt::Key_Down, "2007-01-31"},
      {"2008-01-31", 6, Qt::Key_Up, "2008-02-29"},   // a month on, the day clamped
      {"2008-12-15", 5, Qt::Key_Up, "2009-01-15"},   {"2008-03-01", 9, Qt::Key_Down, "2008-02-29"},
      {"2008-19-45", 9, Qt::Key_Up, "2009-01-01"},   // read as it would be saved, then stepped
      {"2999-06-01", 0, Qt::Key_Up, "2999-06-01"},   // no year past what the edit reads
      {"1899-06-01", 0, Qt::Key_Down, "1899-06-01"},
  };
  TwqDateEdit date;
  for (const Case& c : dates) {
    SCOPED_TRACE(testing::Message() << c.start << " at " << c.caret);
    date.setText(c.start);
    date.setCursorPosition(c.caret);
    QTest::keyClick(&date, c.key);
    EXPECT_EQ(date.text(), c.expected);
    EXPECT_EQ(date.cursorPosition(), c.caret);
  }
  // Hours wrap within the day, 23 to 00, and minutes and seconds carry: 10:00:30 less a minute is
  // 09:59:30.
  const Case times[] = {
      {"10:20:30", 1, Qt::Key_Up, "11:20:30"}, {"23:20:30", 0, Qt::Key_Up, "00:20:30"},
      {"10:20:30", 4, Qt::Key_Down, "10:19:30"}, {"10:00:30", 3, Qt::Key_Down, "09:59:30"},
      {"10:20:59", 7, Qt::Key_Up, "10:21:00"},
  };
  TwqTimeEdit time;
  for (const Case& c : times) {
    SCOPED_TRACE(testing::Message() << c.start << " at " << c.caret);
    time.setTime(QTime::fromString(c.start, "hh:mm:ss"));
    time.setCursorPosition(c.caret);
    QTest::keyClick(&time, c.key);
    EXPECT_EQ(time.Time(), QTime::fromString(c.expected, "hh:mm:ss"));
    EXPECT_EQ(time.cursorPosition(), c.caret);
  }
  // Typing still overwrites in place after a step.
  date.setText("2008-01-31");
  date.setCursorPosition(0);
  // The step gives 2009 and leaves the caret at 0, so the typed 1 replaces the 2 and makes 1009.
  QTest::keyClick(&date, Qt::Key_Up);
  QTest::keyClicks(&date, "1");
  EXPECT_EQ(date.text(), "1009-01-31");
}

TEST(DateTimeEditKeys, TheCalendarDropsDownAndGivesItsDate) {
  TwqDateEdit date;
  date.setDate(QDate(2008, 1, 31));
  date.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&date));
  // Both keys must open the calendar, and each round moves one day on from the date the last one
  // left: January 31, February 1, February 2.
  for (auto open : {std::function<void()>([&] { QTest::keyClick(&date, Qt::Key_Down, Qt::AltModifier); }),
                    std::function<void()>([&] { QTest::keyClick(&date, Qt::Key_F4); })}) {
    open();
    auto* calendar = date.findChild<QCalendarWidget*>("calDate");
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(calendar));
    EXPECT_EQ(calendar->selectedDate(), date.Date());
    // A day on, chosen with the keyboard.
    QWidget* grid = calendar->findChild<QAbstractItemView*>();
    ASSERT_NE(grid, nullptr);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Return);
    // The calendar has to be gone before the next round, or findChild could return the old one and
    // hide a key that opens nothing.
    EXPECT_TRUE(test::WaitFor([&] { return date.findChild<QCalendarWidget*>("calDate") == nullptr; }));
  }
  EXPECT_EQ(date.text(), "2008-02-02");
}

}  // namespace
}  // namespace lark::desk
