// Opening a file with the desktop's opener: an opener that cannot start, one that ends
// with an error (no browser), and one that succeeds.
#include <gtest/gtest.h>

#include <QUrl>
#include <optional>
#include <vector>

#include "tests/desktop/desktop_fixture.h"
#include "tests/support/temp_dir.h"
#include "widgets/shell_open.h"

namespace lark::desk {
namespace {

TEST(OpenWithDesktop, SaysWhyWhenNoProgramShowsTheFile) {
  lark::test::TempDir dir;
  const QUrl page = QUrl::fromLocalFile(QString::fromStdString((dir / "index.html").string()));
  std::optional<QString> reason;
  auto note = [&](const QString& r) { reason = r; };

  EXPECT_FALSE(OpenWithDesktop(page, note, QString::fromStdString((dir / "no-such-opener").string())));

  ASSERT_TRUE(OpenWithDesktop(page, note, "false"));
  ASSERT_TRUE(test::WaitFor([&] { return reason.has_value(); }));
  EXPECT_EQ(*reason, "false ended with exit status 1");

  // An opener that speaks gives its words as the reason; the file is its argument.
  const auto script = dir / "opener.sh";
  lark::test::WriteFileBytes(script, "#!/bin/sh\necho \"no method available for opening '$1'\"\nexit 3\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  reason.reset();
  ASSERT_TRUE(OpenWithDesktop(page, note, QString::fromStdString(script.string())));
  ASSERT_TRUE(test::WaitFor([&] { return reason.has_value(); }));
  EXPECT_EQ(*reason, QString::fromStdString(script.string() + " ended with exit status 3: no method available for opening '" +
                                            (dir / "index.html").string() + "'"));

  // A good end says nothing: started before a failing one, only the failure is told.
  std::vector<QString> reasons;
  ASSERT_TRUE(OpenWithDesktop(page, [&](const QString& r) { reasons.push_back(r); }, "true"));
  ASSERT_TRUE(OpenWithDesktop(page, [&](const QString& r) { reasons.push_back(r); }, "false"));
  ASSERT_TRUE(test::WaitFor([&] { return !reasons.empty(); }));
  EXPECT_EQ(reasons, std::vector<QString>{"false ended with exit status 1"});
}

}  // namespace
}  // namespace lark::desk
