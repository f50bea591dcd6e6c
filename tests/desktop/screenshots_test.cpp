// Pictures of the windows a new user meets first (and of those whose Alt letters are to be
// looked over), at the designed font and at the
// largest form font, for a person to look over. Runs only when LARK_SCREENSHOT_DIR names
// the folder to write them to (scripts/screenshots sets it and runs this under Xvfb);
// otherwise it is skipped.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/ui/mainform.h"
#include "editors/ui/entry_form.h"
#include "editors/ui/get_cat.h"
#include "editors/ui/taghref.h"
#include "editors/ui/tagtable.h"
#include "import/ui/import_blog_form.h"
#include "store/ui/get_back.h"
#include "editors/ui/get_pict.h"
#include "widgets/thumbnail_cache.h"
#include <QBuffer>
#include <QPainter>
#include "help/ui/helpform.h"
#include "export/ui/exportdb2.h"
#include "templates/builtin_package.h"
#include "templates/package_editor.h"
#include "templates/ui/ed_template.h"
#include "widgets/job_runner.h"
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include "options/ui/option_dialogs.h"
#include "store/blog_options.h"
#include "store/records.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/desktop/editor_fixture.h"
#include "tests/support/blog_builder.h"

namespace lark::desk {
namespace {

using test::DesktopFixture;

class Screenshots : public test::EditorFixture {
 protected:
  // Shows the window, lets it settle and writes it as <name>.png; the picture must
  // hold the whole window.
  void Take(QWidget& window, const QString& name) {
    window.show();
    test::WaitFor([&] { return window.isVisible(); });
    QCoreApplication::processEvents();
    const QString file = QDir(folder).filePath(name + ".png");
    const QPixmap picture = window.grab();
    ASSERT_TRUE(picture.save(file)) << file.toStdString();
    const QImage back(file);
    EXPECT_EQ(back.size(), window.size() * picture.devicePixelRatio()) << name.toStdString();
  }
  OptionDialogEnv OptionEnv() {
    OptionDialogEnv e;
    e.desk = env.desk.get();
    e.programFolder = dir.path();
    return e;
  }
  BlogOptionsRec DefaultOptions() const {
    BlogOptionsRec o;
    SetDefaultOptions(o, dir.path().string());
    return o;
  }
  // An option dialog showing the default options.
  template <class Form>
  void TakeOptionDialog(const QString& name) {
    Form form(OptionEnv());
    form.setOptionsRec(DefaultOptions());
    Take(form, name);
  }
  // Runs `take` with a main window whose "Captions and Buttons" font is the designed one,
  // then the largest, naming the pictures' suffix.
  static void AtBothFonts(const std::function<void(const QString& suffix)>& take) {
    const std::pair<const char*, const char*> sizes[] = {{"default", ",,,,"}, {"largest", ",,,72,"}};
    for (const auto& [suffix, description] : sizes) {
      SCOPED_TRACE(suffix);
      DesktopFixture main;
      TtheMainForm& w = main.make();
      w.desk().settings().fontForm = FontDescription::Parse(description);
      w.applyFonts();
      take(suffix);
    }
  }
  QString folder = QString::fromLocal8Bit(std::getenv("LARK_SCREENSHOT_DIR"));
};

TEST_F(Screenshots, MainWindowEntryEditorAdvancedOptionsAndPublishPage) {
  if (folder.isEmpty()) GTEST_SKIP() << "LARK_SCREENSHOT_DIR is not set";
  builder.category("Birds", "birds").entry(lark::test::Entry("Blackbirds at dawn"));
  Open();
  struct Size {
    const char* suffix;
    const char* description;  // the stored "Captions and Buttons" font
  };
  const Size sizes[] = {{"default", ",,,,"}, {"largest", ",,,72,"}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.suffix);
    DesktopFixture main;
    TtheMainForm& w = main.make();
    w.desk().settings().fontForm = FontDescription::Parse(size.description);
    w.applyFonts();
    main.fileAnswers.push_back(QString::fromStdString((dir / "blog.zdb").string()));
    main.button("btnOpenBlog")->click();
    ASSERT_TRUE(w.blogOpen());
    // As a first start opens it: every column of the entry list in view.
    w.resize(std::max(900, w.widthForEntryColumns()), 640);
    Take(w, QString("main-window-%1").arg(size.suffix));
    w.showPage(TtheMainForm::kPagePublish);
    Take(w, QString("publish-page-%1").arg(size.suffix));

    // The main window gives its editors a preview; the picture shows its button.
    env.previewEntry = [](const BlogRec&) {};
    TBlogEntryForm editor(env);
    editor.setMyBlogFunction(kEntryMode);
    BlogRec rec = NewEntryRec(clock.now());
    rec.BlogTitle = "Blackbirds at dawn";
    rec.BlogText = "The first song came at five.\r\n\r\nA <B>bold</B> line and a <A HREF=\"x.html\">link</A>.";
    rec.BlogCategory = builder.categoryKeys().front();
    editor.setMyBlogRec(rec);
    Take(editor, QString("entry-editor-%1").arg(size.suffix));

    TakeOptionDialog<TOptAdvancedForm>(QString("advanced-options-%1").arg(size.suffix));

    TOptFTPForm publishing(OptionEnv());
    BlogOptionsRec o = DefaultOptions();
    o.ConnectionSecurity = 1;
    o.FtpSite = "ftp.example.com";
    publishing.setOptionsRec(o);
    Take(publishing, QString("publishing-options-%1").arg(size.suffix));
  }
}

TEST_F(Screenshots, HelpViewerWithThreeTopics) {
  if (folder.isEmpty()) GTEST_SKIP() << "LARK_SCREENSHOT_DIR is not set";
  QWidget owner;
  InstallHelpViewer(*env.desk, &owner);
  for (const char* topic : {"WelcomeFull", "OptionsFTP", "PackageTemplates"}) {
    SCOPED_TRACE(topic);
    env.desk->openHelpTopic(topic);
    TTheHelpForm* viewer = OpenHelpViewer(*env.desk);
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(viewer->shownText(), "Topic Unavailable");
    Take(*viewer, QString("help-%1").arg(topic));
  }
  delete OpenHelpViewer(*env.desk);
}

// The windows of a first hour's writing: the editor in both formats (the HTML one
// offering another formatting for its run-together paragraphs), the export window after
// an export, and the packager's style sheet page.
TEST_F(Screenshots, EditorInBothFormatsExportResultAndStyleSheet) {
  if (folder.isEmpty()) GTEST_SKIP() << "LARK_SCREENSHOT_DIR is not set";
  builder.category("Birds", "birds").entry(lark::test::Entry("Blackbirds at dawn"));
  Open();
  lark::test::RecordingLog log;
  JobRunner jobs(log, status, prompt);
  prompt.setDefault(lark::Answer::No);
  EnsureDefaultTemplateFile(dir.path());
  AtBothFonts([&](const QString& suffix) {
    for (int format : {0, 2}) {
      blog.options().HtmlFormatting = format;
      blog.SaveOptions();
      TBlogEntryForm editor(env);
      editor.setMyBlogFunction(kEntryMode);
      BlogRec rec = NewEntryRec(clock.now());
      rec.BlogTitle = "Blackbirds at dawn";
      rec.BlogPageType = kArticlePage;
      rec.BlogPageName = "blackbirds-at-dawn";
      rec.BlogText = format == 2 ? "The first song came at **five**.\r\n\r\n- a [link](x.html)\r\n- ![a bird](bird.jpg)"
                                 : "The first song came at five.\r\n\r\nThe second an hour later.";
      editor.setMyBlogRec(rec);
      Take(editor, QString("entry-editor-%1-%2").arg(format == 2 ? "markdown" : "html", suffix));
    }
    blog.options().HtmlFormatting = 0;
    blog.SaveOptions();

    ExportWindowEnv exportEnv;
    exportEnv.jobs = &jobs;
    exportEnv.programFolder = dir.path();
    exportEnv.clock = &clock;
    exportEnv.prompt = &prompt;
    TExportBlogForm1 exporter(dir / "blog.zdb", std::move(exportEnv));
    exporter.exportFolder()->setText(QString::fromStdString((dir / "exports").string()));
    exporter.show();
    exporter.exportButton()->click();
    ASSERT_TRUE(test::WaitFor([&] { return !exporter.exporting(); }));
    ASSERT_FALSE(exporter.result()->text().isEmpty());
    Take(exporter, QString("export-result-%1").arg(suffix));

    TTemplatePackagerForm packager(dir.path(), prompt, env.desk.get());
    packager.openPackage(dir / "@default.tem");
    packager.btnStyleSheet->click();
    ASSERT_GT(packager.cbStyleSheet->count(), 0);
    Take(packager, QString("packager-style-sheet-%1").arg(suffix));
  });
}

// The windows whose buttons and field captions carry Alt letters, at both fonts.
TEST_F(Screenshots, WindowsWithTheirAltLetters) {
  if (folder.isEmpty()) GTEST_SKIP() << "LARK_SCREENSHOT_DIR is not set";
  builder.category("Birds", "birds").entry(lark::test::Entry("Blackbirds at dawn"));
  Open();
  AtBothFonts([&](const QString& suffix) {
    const QString tail = "-" + suffix;

    TImportBlogForm import(TImportBlogForm::Choosers{});
    Take(import, "import" + tail);
    BackupDialogEnv backupEnv;
    backupEnv.desk = env.desk.get();
    backupEnv.programFolder = dir.path();
    TBackupBlogForm backup(backupEnv);
    Take(backup, "backup" + tail);
    THREFTagForm link;
    Take(link, "link-tag" + tail);
    TTableTagForm table;
    Take(table, "table-tag" + tail);
    TSelectBlogCategory categories(env);
    Take(categories, "category-picker" + tail);
    TakeOptionDialog<TOptBasicForm>("basic-options" + tail);
  });
}

// The picture picker with its thumbnails and preview, and the entry editor's strip of
// the entry's pictures, over pictures of a few shapes (and one that cannot be read).
TEST_F(Screenshots, PicturePickerAndEntryPictures) {
  if (folder.isEmpty()) GTEST_SKIP() << "LARK_SCREENSHOT_DIR is not set";
  auto picture = [](int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setBrush(colour.lighter(160));
    painter.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes.toStdString();
  };
  builder.picture("harbour.jpg", picture(1600, 900, QColor(30, 90, 160)))
      .picture("lighthouse.jpg", picture(600, 1200, QColor(180, 60, 40)))
      .picture("meadow.jpg", picture(1200, 1200, QColor(60, 140, 60)))
      .picture("broken.png", "not a picture at all");
  Open();
  TSelectBlogPicture picker(env);
  picker.show();
  tables.selection(BlogTable::Pictures).setCurrentKey(tables.pictures()->keyAt(1));
  test::WaitFor([&] { return picker.lblPreviewSize->text().contains("pixels") && env.thumbnails().pending() == 0; });
  Take(picker, "picture-picker");

  TBlogEntryForm editor(env);
  BlogRec rec;
  rec.BlogTitle = "A walk along the coast";
  rec.BlogText = "<p>The harbour at dawn:</p>\r\n<IMG SRC=\"harbour.jpg\" ALT=\"Harbour\">\r\n"
                 "<p>Then up to the light.</p>\r\n<IMG SRC=\"lighthouse.jpg\" ALT=\"Lighthouse\">\r\n"
                 "<IMG SRC=\"missing.jpg\">";
  editor.setMyBlogRec(rec);
  editor.show();
  test::WaitFor([&] { return env.thumbnails().pending() == 0; });
  QCoreApplication::processEvents();
  Take(editor, "entry-editor-pictures");
}

}  // namespace
}  // namespace lark::desk
