// The publish log box: lines from a job's thread arrive in order and in their colours,
// however many come at once, and a clear takes its place among them.
#include "app/ui/publish_log.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextEdit>
#include <string>
#include <thread>

#include "tests/desktop/desktop_fixture.h"

namespace lark::desk {
namespace {

using test::WaitFor;

QColor ColourOfLine(QTextEdit& box, int line) {
  return box.document()->findBlockByNumber(line).begin().fragment().charFormat().foreground().color();
}

TEST(PublishLogBox, LinesFromAWorkerArriveInOrderAndColourEvenByTheThousand) {
  QTextEdit box;
  PublishLog log(&box);
  constexpr int kLines = 5000;  // more than the box takes in one visit
  std::thread worker([&] {
    log.plain("old line");
    log.clear();
    for (int i = 0; i < kLines; ++i) {
      if (i % 7 == 0)
        log.red("line " + std::to_string(i));
      else
        log.plain("line " + std::to_string(i));
    }
  });
  worker.join();
  ASSERT_TRUE(WaitFor([&] { return box.document()->blockCount() == kLines; }));
  for (int i = 0; i < kLines; ++i) {
    ASSERT_EQ(box.document()->findBlockByNumber(i).text().toStdString(), "line " + std::to_string(i));
    const bool red = i % 7 == 0;
    if (red) {
      ASSERT_EQ(ColourOfLine(box, i), QColor(200, 0, 0)) << i;
    }
  }
}

TEST(PublishLogBox, OnTheWindowThreadALineShowsAtOnce) {
  QTextEdit box;
  PublishLog log(&box);
  log.green("done");
  EXPECT_EQ(box.toPlainText(), "done");
  EXPECT_EQ(ColourOfLine(box, 0), QColor(0, 128, 0));
  log.clear();
  EXPECT_EQ(box.toPlainText(), "");
}

TEST(PublishLogBox, LinesWrittenBeforeTheLogClosedStillArrive) {
  QTextEdit box;
  {
    PublishLog log(&box);
    std::thread worker([&] {
      for (int i = 0; i < 3000; ++i) log.plain("line " + std::to_string(i));
    });
    worker.join();
  }  // the log goes with its lines still on their way
  ASSERT_TRUE(WaitFor([&] { return box.document()->blockCount() == 3000; }));
  EXPECT_EQ(box.document()->lastBlock().text(), "line 2999");
}

TEST(PublishLogBox, ABoxClosedWhileLinesAreOnTheirWayTakesNoneOfThem) {
  auto box = std::make_unique<QTextEdit>();
  PublishLog log(box.get());
  std::thread worker([&] {
    for (int i = 0; i < 3000; ++i) log.plain("line " + std::to_string(i));
  });
  worker.join();
  box.reset();  // the sanitizer build fails on any use of it after this
  QTextEdit other;
  PublishLog next(&other);
  next.plain("after");
  QCoreApplication::processEvents();
  EXPECT_EQ(other.toPlainText(), "after");
}

}  // namespace
}  // namespace lark::desk
