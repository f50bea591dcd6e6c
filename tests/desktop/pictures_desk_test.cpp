// Pictures at the desk: thumbnails made off the window's thread (held to the one-thread
// maker, hostile pictures shown as placeholders), the picker's preview and list, the
// tag the image dialog and the picker write with responsive pictures off and on and in
// Markdown, the question about an empty Alt Text, and picture files dropped onto the
// entry's text and onto the main window's Pictures page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTableView>
#include <QUrl>
#include <fstream>

#include "editors/picture_tag.h"
#include "editors/ui/entry_form.h"
#include "editors/ui/entry_pictures.h"
#include "editors/ui/get_pict.h"
#include "editors/ui/html_bar.h"
#include "editors/ui/tagimage.h"
#include "store/stored_files.h"
#include "tests/desktop/desktop_fixture.h"
#include "tests/desktop/editor_fixture.h"
#include "tests/support/raw_db.h"
#include "widgets/thumbnail_cache.h"
#include "widgets/thumbnail_maker.h"

namespace lark::desk {
namespace {

namespace fs = std::filesystem;
using test::WaitFor;

const QColor kFill(10, 120, 200);

std::string Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return bytes.toStdString();
}

// A picture of one colour with a white band across its top.
std::string Picture(int width, int height, const char* format = "PNG") {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(kFill);
  QPainter(&image).fillRect(0, 0, width, height / 8, Qt::white);
  return Encoded(image, format);
}

// A JPEG whose frame header claims 30,000 x 30,000 pixels.
std::string HugeJpeg() {
  std::string bytes = Picture(64, 64, "JPEG");
  const std::size_t sof = bytes.find("\xFF\xC0");
  EXPECT_NE(sof, std::string::npos);
  for (std::size_t at : {sof + 5, sof + 7}) {
    bytes[at] = char(30000 >> 8);
    bytes[at + 1] = char(30000 & 0xFF);
  }
  return bytes;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

struct Hostile {
  const char* name;
  std::string bytes;
  bool preview;   // a real thumbnail is made
  QSize ownSize;  // invalid: unreadable
};

std::vector<Hostile> PicturesOfEveryKind() {
  const std::string png = Picture(300, 150);
  return {
      {"fine.png", png, true, {300, 150}},
      {"fine.jpg", Picture(200, 400, "JPEG"), true, {200, 400}},
      {"png-named.jpg", png, true, {300, 150}},  // the content decides, not the name
      {"photo.webp", Picture(120, 80, "WEBP"), true, {120, 80}},
      {"truncated.png", png.substr(0, png.size() / 3), false, {300, 150}},
      {"huge.jpg", HugeJpeg(), false, {30000, 30000}},
      {"words.png", "these are words, not a picture", false, {}},
      {"empty.gif", "", false, {}},
  };
}

// Whether a row of a list shows a thumbnail of one of the test's pictures (their body
// is of one colour) at the left of its first cell.
bool DrawsThePictureAtTheLeft(QTableView* list, int row, int edge) {
  const QRect cell = list->visualRect(list->model()->index(row, 0));
  const QImage shot = list->viewport()->grab().toImage();
  for (int x = cell.left(); x < cell.left() + edge + 8; ++x) {
    const QColor c = shot.pixelColor(x, cell.center().y() + edge / 8);
    if (std::abs(c.red() - kFill.red()) < 8 && std::abs(c.blue() - kFill.blue()) < 8) return true;
  }
  return false;
}

class PicturesDeskTest : public test::EditorFixture {
 protected:
  std::optional<ThumbnailCache::Entry> WaitForThumbnail(ThumbnailCache& cache, qint64 key, int edge) {
    std::optional<ThumbnailCache::Entry> e;
    EXPECT_TRUE(WaitFor([&] { return (e = cache.find(blog.path(), key, edge)).has_value(); }));
    return e;
  }
  qint64 KeyOf(const std::string& name) {
    for (const PictureRow& row : ReadPictureList(RawDb(blog)))
      if (row.name == name) return row.key;
    ADD_FAILURE() << "no picture " << name;
    return -1;
  }
};

TEST_F(PicturesDeskTest, ThumbnailsFromThreadsMatchTheMakerAndHostilePicturesGivePlaceholders) {
  const std::vector<Hostile> pictures = PicturesOfEveryKind();
  for (const Hostile& p : pictures) builder.picture(p.name, p.bytes);
  Open();
  ThumbnailCache cache(nullptr, 3);
  for (const Hostile& p : pictures) {
    SCOPED_TRACE(p.name);
    std::optional<ThumbnailCache::Entry> e = WaitForThumbnail(cache, KeyOf(p.name), 48);
    ASSERT_TRUE(e);
    // The one-thread maker is the reference.
    const Thumbnail reference = MakeThumbnail(QByteArray::fromStdString(p.bytes), 48);
    EXPECT_EQ(e->image, reference.image);
    EXPECT_EQ(e->image.isNull(), !p.preview);
    EXPECT_EQ(e->ownSize, p.ownSize);
    if (p.preview) {
      EXPECT_LE(std::max(e->image.width(), e->image.height()), 48);
      EXPECT_EQ(std::max(e->image.width(), e->image.height()), 48);
      // Proportions kept, never enlarged, the picture's own colours.
      EXPECT_NEAR(double(e->image.width()) / e->image.height(),
                  double(p.ownSize.width()) / p.ownSize.height(), 0.05);
      const QColor middle = e->image.pixelColor(e->image.width() / 2, e->image.height() * 3 / 4);
      EXPECT_NEAR(middle.blue(), kFill.blue(), 12);
      EXPECT_NEAR(middle.red(), kFill.red(), 12);
    }
  }
  EXPECT_TRUE(WaitFor([&] { return cache.pending() == 0; }));
}

TEST_F(PicturesDeskTest, ScrollingPastManyPicturesQueuesOnlyTheLatest) {
  for (int i = 0; i < 300; ++i) builder.picture("p" + std::to_string(1000 + i) + ".png", Picture(64, 64));
  Open();
  ThumbnailCache cache(nullptr, 1);
  std::vector<qint64> keys;
  for (const PictureRow& row : ReadPictureList(RawDb(blog))) keys.push_back(row.key);
  ASSERT_EQ(keys.size(), 300u);
  // Every row asked for once, as a fast scroll paints them.
  for (qint64 key : keys) {
    cache.find(blog.path(), key, 32);
    EXPECT_LE(cache.pending(), ThumbnailCache::kMostWaiting + 1);
  }
  // The rows in view at the end are made.
  EXPECT_TRUE(WaitForThumbnail(cache, keys.back(), 32).has_value());
  EXPECT_TRUE(WaitFor([&] { return cache.pending() == 0; }));
}

TEST_F(PicturesDeskTest, APictureTurnedByItsExifIsShownTurned) {
  // A JPEG of 80 x 40 whose EXIF says it is shown turned a quarter.
  QImage image(80, 40, QImage::Format_RGB32);
  image.fill(kFill);
  std::string jpeg = Encoded(image, "JPEG");
  // APP1 Exif, little-endian TIFF, one entry: Orientation (0x0112) = 6.
  const std::string tiff = std::string("II*\0\x08\0\0\0", 8) + std::string("\x01\0", 2) +
                           std::string("\x12\x01\x03\0\x01\0\0\0\x06\0\0\0", 12) +
                           std::string("\0\0\0\0", 4);
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  const std::size_t length = payload.size() + 2;
  const std::string app1 = std::string("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
  jpeg.insert(2, app1);
  EXPECT_EQ(OrientedPictureSize(QByteArray::fromStdString(jpeg)), QSize(40, 80));
  const Thumbnail t = MakeThumbnail(QByteArray::fromStdString(jpeg), 20);
  EXPECT_EQ(t.image.size(), QSize(10, 20));
}

TEST_F(PicturesDeskTest, ThePickerShowsThumbnailsInItsListAndAPreviewOfTheCurrentPicture) {
  builder.picture("a-wide.png", Picture(400, 200)).picture("b-words.png", "no picture here");
  Open();
  TSelectBlogPicture picker(env);
  picker.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
  tables.selection(BlogTable::Pictures).setCurrentKey(KeyOf("a-wide.png"));
  EXPECT_TRUE(WaitFor([&] { return picker.lblPreviewSize->text() == "400 x 200 pixels"; }));
  const QPixmap preview = picker.imgPreview->pixmap();
  EXPECT_EQ(preview.size(), QSize(TSelectBlogPicture::kPreviewEdge, TSelectBlogPicture::kPreviewEdge / 2));

  tables.selection(BlogTable::Pictures).setCurrentKey(KeyOf("b-words.png"));
  EXPECT_TRUE(WaitFor([&] { return picker.lblPreviewSize->text() == "No preview: the picture cannot be read"; }));

  // The list's first row draws the picture's colour at its left once it is made.
  QTableView* list = picker.list();
  EXPECT_TRUE(WaitFor([&] { return DrawsThePictureAtTheLeft(list, 0, TSelectBlogPicture::kListEdge); }));
  EXPECT_GE(list->visualRect(list->model()->index(0, 0)).height(), TSelectBlogPicture::kListEdge);
}

// The image dialog and the picker through the entry editor's bar: the tag for each
// choice of responsive pictures and formatting.
TEST_F(PicturesDeskTest, TheTagsOfTheImageDialogAndThePicker) {
  builder.picture("wide.png", Picture(2000, 1000), -1, -1).picture("small.png", Picture(300, 200), 300, 200);
  Open();
  TBlogEntryForm form(env);
  BlogRec rec;
  form.setMyBlogRec(rec);
  HtmlBar* bar = form.htmlBar();
  bool responsive = false;
  bar->responsiveTagSettings = [&] { return ResponsiveTagSettings{responsive, {480, 960, 1600}}; };

  const struct Case {
    const char* button;
    const char* name;
    const char* alt;
    bool responsive, markdown;
    const char* expected;
  } cases[] = {
      {"btn13_image", " wide.png ", "Wide", false, false, "<IMG SRC=\"wide.png\" ALT=\"Wide\">"},
      {"btn13_image", "wide.png", "Wide", true, false,
       "<img src=\"wide.png\" srcset=\"wide-480w.webp 480w, wide-960w.webp 960w, wide-1600w.webp 1600w, "
       "wide.png 2000w\" sizes=\"(max-width: 2000px) 100vw, 2000px\" width=\"2000\" height=\"1000\" "
       "alt=\"Wide\" loading=\"lazy\" decoding=\"async\">"},
      {"btn13_image", "elsewhere.png", "Far", true, false,
       "<img src=\"elsewhere.png\" alt=\"Far\" loading=\"lazy\" decoding=\"async\">"},
      {"btn13_image", "wide.png", "Wide", false, true, "![Wide](wide.png)"},
      {"btnInsertBlogPicture", "small.png", "Small", false, false,
       "<IMG SRC=\"small.png\" ALT=\"Small\" HEIGHT=200 WIDTH=300>"},
      // The stored size is unknown: the picture itself is measured.
      {"btnInsertBlogPicture", "wide.png", "Wide", true, true,
       "<img src=\"wide.png\" srcset=\"wide-480w.webp 480w, wide-960w.webp 960w, wide-1600w.webp 1600w, "
       "wide.png 2000w\" sizes=\"(max-width: 2000px) 100vw, 2000px\" width=\"2000\" height=\"1000\" "
       "alt=\"Wide\" loading=\"lazy\" decoding=\"async\">"},
      {"btnInsertBlogPicture", "small.png", "Small", false, true, "![Small](small.png)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    responsive = c.responsive;
    bar->setMarkdown(c.markdown);
    form.edText->clear();
    const std::string name = c.name;
    const QString alt = c.alt;
    if (std::string(c.button) == "btn13_image") {
      Then([name, alt](QDialog& d) {
        d.findChild<QLineEdit*>("edFileName")->setText(QString::fromStdString(name));
        d.findChild<QLineEdit*>("edAltText")->setText(alt);
        Click(d, "btnOK");
      });
    } else {
      const qint64 key = KeyOf(name);
      Then([this, key, alt](QDialog& d) {
        tables.selection(BlogTable::Pictures).setCurrentKey(key);
        d.findChild<QLineEdit*>("edAltText")->setText(alt);
        Click(d, "btnInsert");
      });
    }
    QTest::mouseClick(bar->button(c.button), Qt::LeftButton);
    EXPECT_EQ(form.edText->toPlainText().toStdString(), c.expected);
  }
  EXPECT_TRUE(prompt.questions.empty());
}

TEST_F(PicturesDeskTest, AnEmptyAltTextIsAskedAboutAndMayBePassed) {
  builder.picture("small.png", Picture(300, 200), 300, 200);
  Open();
  const std::string question(kNoAltTextQuestion);
  for (const char* button : {"btn13_image", "btnInsertBlogPicture"}) {
    SCOPED_TRACE(button);
    TBlogEntryForm form(env);
    form.setMyBlogRec(BlogRec());
    form.htmlBar()->responsiveTagSettings = [] { return ResponsiveTagSettings{true, {480}}; };
    const bool dialog = std::string(button) == "btn13_image";
    const char* ok = dialog ? "btnOK" : "btnInsert";
    prompt.questions.clear();
    // No: the dialog stays open on its Alt Text; then Yes lets it go in without one.
    prompt.no().yes();
    Then([&, ok, dialog](QDialog& d) {
      if (dialog) d.findChild<QLineEdit*>("edFileName")->setText("small.png");
      Click(d, ok);
      EXPECT_NE(d.result(), QDialog::Accepted);
      EXPECT_EQ(form.edText->toPlainText(), "");
      Click(d, ok);
    });
    QTest::mouseClick(form.htmlBar()->button(button), Qt::LeftButton);
    EXPECT_EQ(prompt.questions, (std::vector<std::string>{question, question}));
    EXPECT_EQ(form.edText->toPlainText().toStdString(),
              "<img src=\"small.png\" width=\"300\" height=\"200\" alt=\"\" loading=\"lazy\" decoding=\"async\">");
  }
}

// A drag from the file manager: enter, move and drop at a point of the widget.
void DropFiles(QWidget* target, QPoint at, const QStringList& files) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& f : files) urls << QUrl::fromLocalFile(f);
  data.setUrls(urls);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  EXPECT_TRUE(drop.isAccepted());
}

TEST_F(PicturesDeskTest, PicturesDroppedOntoTheTextAreStoredAndTaggedWhereTheyFell) {
  builder.picture("old.png", Picture(50, 50), 50, 50);
  Open();
  WriteFile(dir / "one.png", Picture(120, 60));
  WriteFile(dir / "two.jpg", Picture(90, 30, "JPEG"));
  WriteFile(dir / "notes.txt", "words");
  WriteFile(dir / "fake.png", "not a picture either");

  TBlogEntryForm form(env);
  BlogRec rec;
  rec.BlogText = "ab <IMG SRC=\"old.png\"> cd";
  form.setMyBlogRec(rec);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  ASSERT_EQ(form.pnlEntryPictures->pictures().size(), 1u);

  // Dropped just before " cd".
  QTextCursor at = form.edText->textCursor();
  at.setPosition(int(QString("ab <IMG SRC=\"old.png\">").size()));
  const QPoint point = form.edText->cursorRect(at).center() + QPoint(1, 0);
  DropFiles(form.edText->viewport(), point,
            {Q(dir / "one.png"), Q(dir / "notes.txt"), Q(dir / "two.jpg"), Q(dir / "fake.png")});

  EXPECT_EQ(form.edText->toPlainText().toStdString(),
            "ab <IMG SRC=\"old.png\"><IMG SRC=\"one.png\" HEIGHT=60 WIDTH=120>\n"
            "<IMG SRC=\"two.jpg\" HEIGHT=30 WIDTH=90> cd");
  std::vector<std::string> stored;
  for (const PictureRow& row : ReadPictureList(RawDb(blog))) stored.push_back(row.name);
  EXPECT_EQ(stored, (std::vector<std::string>{"old.png", "one.png", "two.jpg"}));
  EXPECT_EQ(ReadPictureBytes(RawDb(blog), int32_t(KeyOf("one.png"))), Picture(120, 60));
  ASSERT_EQ(prompt.errors.size(), 1u);
  EXPECT_NE(prompt.errors[0].find("not pictures"), std::string::npos);
  EXPECT_NE(prompt.errors[0].find("notes.txt"), std::string::npos);
  EXPECT_NE(prompt.errors[0].find("fake.png"), std::string::npos);
  EXPECT_EQ(prompt.errors[0].find("one.png"), std::string::npos);

  // The strip follows: the three pictures in the order the text shows them.
  ASSERT_EQ(form.pnlEntryPictures->pictures().size(), 3u);
  EXPECT_EQ(form.pnlEntryPictures->pictures()[1].name, "one.png");
  EXPECT_EQ(form.pnlEntryPictures->pictures()[1].key, KeyOf("one.png"));
  // A click on one selects its name in the text.
  QListWidget* strip = form.pnlEntryPictures->list();
  QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->visualItemRect(strip->item(2)).center());
  EXPECT_EQ(form.edText->textCursor().selectedText(), "two.jpg");
  // A drop of nothing but other files changes nothing but says so.
  prompt.errors.clear();
  const QString before = form.edText->toPlainText();
  DropFiles(form.edText->viewport(), point, {Q(dir / "notes.txt")});
  EXPECT_EQ(form.edText->toPlainText(), before);
  EXPECT_EQ(prompt.errors.size(), 1u);
}

TEST_F(PicturesDeskTest, ADroppedPictureThatWouldReplaceOneIsAskedAbout) {
  builder.picture("same.png", Picture(10, 10), 10, 10);
  Open();
  WriteFile(dir / "same.png", Picture(40, 20));
  TBlogEntryForm form(env);
  form.setMyBlogRec(BlogRec());
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QPoint point = form.edText->cursorRect().center();
  // Cancel keeps the stored picture and writes no tag.
  prompt.cancel();
  DropFiles(form.edText->viewport(), point, {Q(dir / "same.png")});
  ASSERT_EQ(prompt.questions.size(), 1u);
  EXPECT_EQ(prompt.questions[0].rfind("Replace Blog Picture?", 0), 0u);
  EXPECT_EQ(form.edText->toPlainText(), "");
  EXPECT_EQ(ReadPictureBytes(RawDb(blog), int32_t(KeyOf("same.png"))), Picture(10, 10));
  EXPECT_TRUE(prompt.errors.empty());
  // OK replaces it, and the tag names the new picture's size.
  prompt.ok();
  DropFiles(form.edText->viewport(), point, {Q(dir / "same.png")});
  EXPECT_EQ(form.edText->toPlainText().toStdString(), "<IMG SRC=\"same.png\" HEIGHT=20 WIDTH=40>");
  EXPECT_EQ(ReadPictureBytes(RawDb(blog), int32_t(KeyOf("same.png"))), Picture(40, 20));
}

TEST_F(PicturesDeskTest, TheStripMarksNamesThatAreNoPictureOfTheBlog) {
  builder.picture("here.png", Picture(40, 40));
  Open();
  TBlogEntryForm form(env);
  BlogRec rec;
  rec.BlogText = "<img src=\"here.png\"> <img src=\"typo.png\"> <img src=\"https://elsewhere.org/x.png\">";
  form.setMyBlogRec(rec);
  const std::vector<StripPicture>& shown = form.pnlEntryPictures->pictures();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[0].key.has_value());
  EXPECT_EQ(shown[1].name, "typo.png");
  EXPECT_FALSE(shown[1].key.has_value());
  EXPECT_NE(form.pnlEntryPictures->list()->item(1)->toolTip().indexOf("not among"), -1);
  // Typing follows, a moment after the typing stops.
  form.edText->setPlainText("![x](HERE.PNG)");
  EXPECT_TRUE(WaitFor([&] { return form.pnlEntryPictures->pictures().size() == 1; }));
  EXPECT_EQ(form.pnlEntryPictures->pictures()[0].name, "here.png");
}

TEST(PicturesPage, PictureFilesDroppedOntoTheListAreStored) {
  test::DesktopFixture f;
  lark::test::BlogBuilder b(f.dir / "blog.zdb");
  b.build();
  TtheMainForm& w = f.make();
  f.fileAnswers.push_back(Q(f.dir / "blog.zdb"));
  f.button("btnOpenBlog")->click();
  ASSERT_TRUE(w.blogOpen());
  WriteFile(f.dir / "sea.png", Picture(64, 32));
  WriteFile(f.dir / "sky.jpg", Picture(10, 10, "JPEG"));
  WriteFile(f.dir / "list.csv", "a,b");
  // AVIF is a picture of the web even where Qt has no reader for it.
  WriteFile(f.dir / "clip.avif", std::string("\0\0\0\x1c" "ftypavif\0\0\0\0", 16) + std::string(40, 'x'));
  auto* list = w.findChild<QTableView*>("lbPictures");
  ASSERT_NE(list, nullptr);
  DropFiles(list->viewport(), QPoint(10, 10),
            {Q(f.dir / "sea.png"), Q(f.dir / "list.csv"), Q(f.dir / "sky.jpg"), Q(f.dir / "clip.avif")});
  EXPECT_EQ(list->model()->rowCount(), 3);
  std::vector<std::string> stored;
  for (const PictureRow& row : ReadPictureList(RawDb(w.blog()))) stored.push_back(row.name);
  EXPECT_EQ(stored, (std::vector<std::string>{"clip.avif", "sea.png", "sky.jpg"}));
  ASSERT_EQ(f.prompt.errors.size(), 1u);
  EXPECT_NE(f.prompt.errors[0].find("list.csv"), std::string::npos);
  // The page shows a thumbnail beside each name ("sea.png" is the second row).
  w.showPage(TtheMainForm::kPagePictures);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_TRUE(WaitFor([&] { return DrawsThePictureAtTheLeft(list, 1, 32); }));
}

}  // namespace
}  // namespace lark::desk
