// "Import" on the first page: the window gathers the request, the import runs as a job
// and its report reaches the publish log and a box at the end.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "import/ui/import_blog_form.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/support/blog_builder.h"
#include "widgets/blog_tables.h"
#include "widgets/qt_text.h"

namespace lark::desk {
namespace {

namespace fs = std::filesystem;
using lark::test::BlogBuilder;
using test::DesktopFixture;
using test::WaitFor;

// Two items differ in what matters here: p1 is published and p2 is a draft. With drafts not asked
// for, one comes in and one is left out, which gives the "1 entry" and "1 item" of the report
// tested below. Neither names a category or an attachment, so the other counts stay 0.
constexpr const char* kWxr =
    "<rss version=\"2.0\" xmlns:wp=\"http://wordpress.org/export/1.2/\" "
    "xmlns:content=\"http://purl.org/rss/1.0/modules/content/\"><channel>"
    "<wp:wxr_version>1.2</wp:wxr_version>"
    "<item><title>Imported post</title><guid>p1</guid><wp:post_id>1</wp:post_id><wp:post_type>post</wp:post_type>"
    "<wp:status>publish</wp:status><wp:post_date>2020-01-01 10:00:00</wp:post_date>"
    "<content:encoded>text</content:encoded></item>"
    "<item><title>Later</title><guid>p2</guid><wp:post_id>2</wp:post_id><wp:post_type>post</wp:post_type>"
    "<wp:status>draft</wp:status></item></channel></rss>";

// Both choosers are lambdas that return a fixed path at once, so no file dialog opens. Each also
// stores the title it was given, which lets the end of the test check which chooser ran and in
// what order.
TEST(ImportWindow, ChoosersFillTheRequestByKind) {
  std::vector<QString> asked;
  TImportBlogForm::Choosers choosers;
  choosers.file = [&](const QString& title, const QString&) {
    asked.push_back(title);
    return QString("/data/export.xml");
  };
  choosers.folder = [&](const QString& title, const QString&) {
    asked.push_back(title);
    return QString("/data/folder");
  };
  TImportBlogForm form(choosers);
  // No source has been chosen yet, and Import stays disabled until there is one.
  EXPECT_FALSE(form.importButton()->isEnabled());
  form.findChild<QPushButton*>("btnSource")->click();
  form.findChild<QPushButton*>("btnMedia")->click();
  form.drafts()->setChecked(true);
  lark::ImportRequest r = form.request();
  EXPECT_EQ(r.format, lark::ImportFormat::Wxr);
  EXPECT_EQ(r.source, "/data/export.xml");
  EXPECT_EQ(r.mediaFolder, "/data/folder");
  EXPECT_TRUE(r.includeDrafts);
  EXPECT_TRUE(form.importButton()->isEnabled());

  // A feed has no uploads folder and no drafts; a Markdown source is a folder.
  form.sourceKind()->setCurrentIndex(1);
  // The uploads folder and the drafts tick were both set above. Finding them empty and false in
  // the next request shows that the change of kind keeps them out, not that they were never given.
  EXPECT_FALSE(form.media()->isEnabled());
  r = form.request();
  EXPECT_EQ(r.format, lark::ImportFormat::Feed);
  EXPECT_TRUE(r.mediaFolder.empty());
  EXPECT_FALSE(r.includeDrafts);
  form.sourceKind()->setCurrentIndex(2);
  // The same button now has to call the folder chooser, so the source changes from
  // "/data/export.xml" to "/data/folder".
  form.findChild<QPushButton*>("btnSource")->click();
  EXPECT_EQ(form.request().source, "/data/folder");
  // Three clicks give exactly three titles, so changing the kind must not open a chooser by
  // itself.
  EXPECT_EQ(asked, (std::vector<QString>{"Please choose a WordPress Export File",
                                         "Please choose the Copy of the Uploads Folder",
                                         "Please choose the Folder of Markdown Files"}));
}

TEST(ImportWindow, RunsAsAJobAndReportsWhatWasLeftOut) {
  DesktopFixture f;
  const fs::path blogFile = f.dir / "blog.zdb";
  BlogBuilder(blogFile).entry(lark::test::Entry("Mine")).build();
  lark::test::WriteFileBytes(f.dir / "export.xml", kWxr);
  TtheMainForm& w = f.make();
  EXPECT_FALSE(f.enabled("btnImport"));  // there is no blog to import into yet
  ASSERT_TRUE(w.openBlogFile(blogFile));
  ASSERT_TRUE(f.enabled("btnImport"));
  int shown = 0;
  // Stands in for the modal window: it fills in the source as a person would, and returning true
  // accepts the request. It stays installed for the second import below.
  w.runImportDialog = [&](TImportBlogForm& form) {
    ++shown;
    form.source()->setText(PathToQ(f.dir / "export.xml"));
    return true;
  };
  f.button("btnImport")->click();
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(f.prompt.errors.empty());
  // "Mine" from the builder plus "Imported post" make 2; the draft adds no row.
  EXPECT_EQ(w.tables().entries()->rowCount(), 2);
  ASSERT_FALSE(f.prompt.informations.empty());
  EXPECT_EQ(f.prompt.informations.back(),
            "Imported 1 entry, 0 new categories, 0 pictures and 0 files.\n"
            "1 item was left out; the publish log lists them.");
  const QString log = w.memPublish()->toPlainText();
  EXPECT_TRUE(log.contains("\"Later\" (draft; import drafts to bring it in)")) << log.toStdString();

  // A refused source is the standard error box, and nothing was added.
  lark::test::WriteFileBytes(f.dir / "export.xml", "<rss><channel>");
  f.button("btnImport")->click();
  ASSERT_TRUE(WaitFor([&] { return !w.busy(); }));
  // The first import left the error list empty, so the single entry belongs to this run.
  ASSERT_EQ(f.prompt.errors.size(), 1u);
  EXPECT_NE(f.prompt.errors[0].find("export.xml"), std::string::npos);
  EXPECT_EQ(w.tables().entries()->rowCount(), 2);

  // Cancel in the window starts nothing.
  w.runImportDialog = [&](TImportBlogForm&) { return false; };
  f.button("btnImport")->click();
  EXPECT_FALSE(w.busy());
}

}  // namespace
}  // namespace lark::desk
