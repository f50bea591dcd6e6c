/*
 * Builds the main window with default settings, shows it, and checks caption and minimum width.
 */
#include <gtest/gtest.h>

#include "app/ui/mainform.h"

namespace lark {
namespace {

TEST(MainWindowSmoke, OpensWithItsCaption) {
  desk::TtheMainForm window;
  window.show();
  EXPECT_EQ(window.windowTitle(), "Larkpage");
  EXPECT_GE(window.minimumWidth(), 640);
}

}  // namespace
}  // namespace lark
