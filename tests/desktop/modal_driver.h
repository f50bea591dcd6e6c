// Answers modal dialogs in widget tests: the code under test calls exec(), and the
// test acts on the dialog from the event loop, so nothing waits for a person.
#pragma once
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>

namespace lark::test {

// Runs `act` on the next modal dialog once it shows. If `act` leaves the dialog open,
// or no dialog shows within about two seconds, the test fails and every dialog is
// rejected, so the test never hangs.
inline void WhenModalShows(std::function<void(QWidget*)> act, int triesLeft = 200) {
  QTimer::singleShot(10, [act = std::move(act), triesLeft]() mutable {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal) {
      act(modal);
      if (auto* d = qobject_cast<QDialog*>(modal); d && d->isVisible()) {
        ADD_FAILURE() << "the dialog was left open";
        d->reject();
      }
    } else if (triesLeft > 0) {
      WhenModalShows(std::move(act), triesLeft - 1);
    } else {
      ADD_FAILURE() << "no modal dialog appeared";
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    }
  });
}

inline void Click(QAbstractButton* button) {
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
}

}  // namespace lark::test
