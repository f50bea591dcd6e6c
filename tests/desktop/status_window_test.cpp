// The status window written from a job's thread: a flood of messages ends with the newest
// shown, on the window it was written for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "widgets/pop_status.h"
#include "tests/desktop/desktop_fixture.h"

namespace lark::desk {
namespace {

using test::WaitFor;

TEST(StatusWindow, AFloodOfMessagesEndsWithTheNewestOnTheRightWindow) {
  DesktopStatus status;
  std::atomic<bool> floodWritten{false}, goOn{false};
  std::thread worker([&] {
    status.show("First");
    for (int i = 0; i < 10000; ++i) status.message("Marking page-" + std::to_string(i));
    floodWritten = true;
    while (!goOn) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    status.show("Second");
    status.message("On the second");
  });
  ASSERT_TRUE(WaitFor([&] { return floodWritten.load(); }));
  EXPECT_TRUE(WaitFor([&] {
    return status.current() && status.current()->windowTitle() == "First" &&
           status.current()->statusMessage() == "Marking page-9999";
  }));
  goOn = true;
  EXPECT_TRUE(WaitFor([&] {
    return status.current() && status.current()->windowTitle() == "Second" &&
           status.current()->statusMessage() == "On the second";
  }));
  worker.join();
  status.close();
  EXPECT_EQ(status.current(), nullptr);
}

// The status window belongs to the main window's context and goes with it; what a
// worker wrote just before must not reach it afterwards.
TEST(StatusWindow, CallsStillOnTheirWayAreDroppedWhenTheStatusGoes) {
  auto status = std::make_unique<DesktopStatus>();
  std::thread worker([&] {
    status->show("Late");
    status->message("Still writing");
  });
  worker.join();
  status.reset();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    EXPECT_NE(w->windowTitle(), "Late");
    if (w->windowTitle() == "Late") delete w;
  }
}

}  // namespace
}  // namespace lark::desk
