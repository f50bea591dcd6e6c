// "Larkpage Options": the background list limits, the font Change and Reset buttons,
// and what the main window takes over after Save.
#include <gtest/gtest.h>
#include <QTest>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QTimer>

#include "widgets/desk_context.h"
#include "options/ui/opt_extra.h"
#include "widgets/font_chooser.h"
#include "widgets/text_scaled_style.h"
#include <QCheckBox>
#include <QFontComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include "tests/desktop/desktop_fixture.h"

namespace lark::desk {
namespace {

// Exercises the options dialog alone and from the main window, then the font chooser and the style
// that sizes check boxes. The dialog is used in a fixed order: setters fill it, a button ends it,
// and the getters are read together with OptionsResult(). The chooseFont hook replaces the font
// picker, and the main window's modal dialog is answered by a timer queued before the click that
// opens it.
QPushButton* Button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(name); }

// An index outside the list is moved to the nearest end: 5 becomes 2 and -3 becomes 0. What the
// dialog returns is therefore in range, unlike the main window's own index, which keeps an
// unlisted number.
TEST(OptExtraForm, BackgroundIndexIsLimitedToTheThreeSchemes) {
  struct Case {
    int in;
    const char* shown;
    int out;
  };
  for (const Case& c : {Case{5, "Brown", 2}, Case{-3, "Grey", 0}, Case{1, "Green", 1}}) {
    TOptExtraForm d;
    d.setOptionsBack(c.in);
    EXPECT_EQ(d.findChild<QComboBox*>("cbColorScheme")->currentText(), c.shown) << c.in;
    EXPECT_EQ(d.OptionsBack(), c.out) << c.in;
  }
}

TEST(OptExtraForm, UntouchedDescriptionsComeBackUnchangedAndShowOnTheSamples) {
  TOptExtraForm d;
  auto* sample = d.findChild<QLabel*>("lblSampleLists");
  const QFont designed = sample->font();
  d.setOptionsFontForm(FontDescription::Parse(",,,,"));
  d.setOptionsFontLists(FontDescription::Parse("DejaVu Serif,0,255,14,1"));
  d.setOptionFontEntryText(FontDescription::Parse(",,,,"));
  EXPECT_EQ(sample->font().family(), "DejaVu Serif");
  EXPECT_EQ(sample->font().pointSize(), 14);
  EXPECT_TRUE(sample->font().bold());
  EXPECT_EQ(d.findChild<QLabel*>("lblSampleCaptionButtons")->font(), designed);
  Button(&d, "btnSave")->click();
  EXPECT_EQ(d.OptionsResult(), DialogResult::Accepted);
  EXPECT_EQ(d.OptionsFontForm().text(), ",,,,");
  EXPECT_EQ(d.OptionsFontLists().text(), "DejaVu Serif,0,255,14,1");
  EXPECT_EQ(d.OptionFontEntryText().text(), ",,,,");
}

TEST(OptExtraForm, EnterSavesAndNeverOpensHelp) {
  DeskContext desk;
  std::vector<QString> topics;
  // Records the topics instead of showing help, so an empty list proves that Return did not open
  // any.
  desk.setHelpViewer([&](const QString& topic, QWidget*) { topics.push_back(topic); });
  TOptExtraForm d(nullptr, &desk);
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  QTest::keyClick(&d, Qt::Key_Return);
  EXPECT_TRUE(topics.empty());
  EXPECT_EQ(d.OptionsResult(), DialogResult::Accepted);
  EXPECT_FALSE(d.isVisible());
}

TEST(OptExtraForm, ChangeAndResetSetTheDescriptions) {
  DeskContext desk;
  desk.startFont = FontDescription::Parse("StartFace,1,-16777208,8,0");
  TOptExtraForm d(nullptr, &desk);
  d.setOptionsFontForm(FontDescription::Parse("Arial,,,12,"));
  d.setOptionsFontLists(FontDescription::Parse(",,,,"));
  d.setOptionFontEntryText(FontDescription::Parse("Courier,0,0,10,0"));
  d.chooseFont = [](QFont& font, QWidget*) {
    font = QFont("DejaVu Sans Mono", 11);
    font.setItalic(true);
    return true;
  };
  // Change takes the family and size from the hook, and Reset puts the start font in place of
  // Arial. The hook is swapped before the third click, so each button's answer depends on this
  // order.
  Button(&d, "btnFontLists")->click();
  Button(&d, "btnResetFontCaptionsButtons")->click();
  d.chooseFont = [](QFont&, QWidget*) { return false; };  // cancelled: nothing changes
  Button(&d, "btnFontEntryTextArea")->click();
  Button(&d, "btnCancel")->click();

  // Cancel does not roll the getters back: they still give the edited fonts, so a caller must look
  // at this result before taking them over.
  EXPECT_EQ(d.OptionsResult(), DialogResult::Cancelled);
  EXPECT_EQ(d.OptionsFontForm().text(), "StartFace,1,-16777208,8,0");
  // The fourth field is the size, 11, and the last is the style, 2 for italic where bold is 1.
  EXPECT_EQ(d.OptionsFontLists().text(), "DejaVu Sans Mono,1,-16777208,11,2");
  EXPECT_EQ(d.OptionFontEntryText().text(), "Courier,0,0,10,0");
  EXPECT_EQ(d.findChild<QLabel*>("lblSampleLists")->font().family(), "DejaVu Sans Mono");
}

// Answers the dialog the main window shows, once it is up.
void AnswerExtraOptions(std::function<void(TOptExtraForm&)> answer) {
  // A zero timer fires once the event loop runs, here the dialog's own, so it must be set before
  // the click that shows the dialog.
  QTimer::singleShot(0, [answer] {
    auto* d = qobject_cast<TOptExtraForm*>(QApplication::activeModalWidget());
    ASSERT_TRUE(d);
    answer(*d);
  });
}

TEST(OptExtraForm, AfterSaveTheMainWindowTakesOverWhatChanged) {
  test::DesktopFixture f;
  TtheMainForm& w = f.make();
  const QFont windowFont = w.font();
  AnswerExtraOptions([](TOptExtraForm& d) {
    d.findChild<QComboBox*>("cbColorScheme")->setCurrentIndex(2);
    d.chooseFont = [](QFont& font, QWidget*) {
      font = QFont("DejaVu Serif", 16);
      return true;
    };
    Button(&d, "btnFontLists")->click();
    Button(&d, "btnFontEntryTextArea")->click();
    Button(&d, "btnSave")->click();
  });
  f.button("btnExtraOptions")->click();

  EXPECT_EQ(w.desk().backgroundIndex(), 2);
  EXPECT_EQ(w.settings().back, 2);
  EXPECT_TRUE(w.settings().fontLists.text().startsWith("DejaVu Serif,"));
  EXPECT_EQ(w.findChild<QTableView*>("lbEntries")->font().pointSize(), 16);
  EXPECT_EQ(w.font(), windowFont);  // the form font was applied again, unchanged
  EXPECT_EQ(w.settings().fontForm.text(), ",,,,");
  EXPECT_TRUE(w.settings().fontEntryText.text().startsWith("DejaVu Serif,"));

  // Cancel changes nothing.
  AnswerExtraOptions([](TOptExtraForm& d) {
    d.findChild<QComboBox*>("cbColorScheme")->setCurrentIndex(0);
    Button(&d, "btnCancel")->click();
  });
  f.button("btnExtraOptions")->click();
  EXPECT_EQ(w.desk().backgroundIndex(), 2);
}

TEST(FontChooser, OffersOnlyTheSizesTheProgramApplies) {
  struct Case {
    double asked;
    int shown;
  };
  for (const Case& c : {Case{72, 20}, Case{3, 6}, Case{11, 11}, Case{20, 20}}) {
    SCOPED_TRACE(c.asked);
    QFont font = QApplication::font();
    font.setPointSizeF(c.asked);
    TFontChooser d(font);
    // One row for each whole size from 6 to 20: 20 - 6 + 1 = 15. A size outside moves to the
    // nearer end, so 72 shows 20 and 3 shows 6.
    ASSERT_EQ(d.size->count(), 15);
    EXPECT_EQ(d.size->itemText(0), "6");
    EXPECT_EQ(d.size->itemText(d.size->count() - 1), "20");
    EXPECT_EQ(d.size->currentText(), QString::number(c.shown));
    EXPECT_EQ(d.chosenFont().pointSize(), c.shown);
  }
  // What is picked comes back; what the dialog does not show is kept.
  QFont font = QApplication::font();
  font.setPointSize(9);
  font.setStrikeOut(true);
  TFontChooser d(font);
  d.size->setCurrentIndex(d.size->findText("14"));
  // Aims 4 pixels in from the left edge, halfway down, instead of at the widget's middle, where
  // QTest clicks by default.
  QTest::mouseClick(d.bold, Qt::LeftButton, {}, QPoint(4, d.bold->height() / 2));
  const QFont chosen = d.chosenFont();
  EXPECT_EQ(chosen.pointSize(), 14);
  EXPECT_TRUE(chosen.bold());
  EXPECT_TRUE(chosen.strikeOut());
  EXPECT_EQ(d.sample->font(), chosen);
}

TEST(FontChooser, StaysOnTheScreenAtTheLargestSize) {
  QFont large = QApplication::font();
  large.setPointSize(20);
  TFontChooser d(large);
  // The dialog's own text is set to the largest size too, since its labels and buttons take up
  // room as well as the sample.
  d.setFont(large);
  d.adjustSize();
  const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
  EXPECT_LE(d.sizeHint().width(), screen.width());
  EXPECT_LE(d.sizeHint().height(), screen.height());
  // Trying sizes does not grow it.
  const QSize before = d.sizeHint();
  d.size->setCurrentIndex(d.size->count() - 1);
  EXPECT_EQ(d.sizeHint().height(), before.height());
}

TEST(TextScaledStyle, CheckBoxesGrowWithTheirText) {
  InstallTextScaledStyle(*qApp);
  QCheckBox usual("Usual"), large("Large");
  QFont f = usual.font();
  f.setPointSize(20);
  large.setFont(f);
  // The widget is passed in because the style takes the size from that widget's font.
  const int usualBox = usual.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &usual);
  const int largeBox = large.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &large);
  EXPECT_GT(largeBox, usualBox);
  // At least four fifths of the text height, in whole numbers: a height of 33 gives 132 / 5 = 26.
  EXPECT_GE(largeBox, large.fontMetrics().height() * 4 / 5);
  EXPECT_GT(large.sizeHint().height(), usual.sizeHint().height());
}

}  // namespace
}  // namespace lark::desk
