// The HTML bar: what every button puts in place of the selection, the hints, the four
// tag dialogs' fields and values, and the word-wrap pair.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTextDocument>
#include <cstring>
#include <deque>

#include "editors/ui/html_bar.h"
#include "editors/ui/tagfont.h"
#include "editors/ui/taghref.h"
#include "editors/ui/tagimage.h"
#include "editors/ui/tagtable.h"
#include "tests/desktop/modal_driver.h"

namespace lark::desk {
namespace {

// A text box with "ab XY cd", "XY" selected (or the caret before it), and its bar;
// dialogs are answered by the steps queued in answers.
class HtmlBarTest : public ::testing::Test {
 protected:
  HtmlBarTest() : bar(&edit) {
    // Stands in for the modal run of a dialog: the front step of the queue gets the dialog, drives
    // its widgets and presses a button, and the result that press left is handed back to the bar.
    // A step that presses neither button leaves QDialog's initial result, which equals Rejected.
    bar.runDialog = [this](QDialog& d) {
      shownCaptions.push_back(d.windowTitle());
      // A dialog no test step expects is reported and rejected at once, so the run goes on instead
      // of waiting for a user.
      if (answers.empty()) {
        ADD_FAILURE() << "no answer for " << d.windowTitle().toStdString();
        return int(QDialog::Rejected);
      }
      // The step is copied out and removed before it runs, so the queue has already moved on while
      // the dialog is being answered.
      auto step = answers.front();
      answers.pop_front();
      step(d);
      return d.result();
    };
  }
  // Positions count the gaps between characters: 3 lies before X and 5 after Y, so KeepAnchor
  // selects exactly "XY". The whole text is replaced, which lets one test call this again for a
  // fresh start; queued answers and noted captions are left alone.
  void Start(bool select) {
    edit.setPlainText("ab XY cd");
    QTextCursor c = edit.textCursor();
    c.setPosition(3);
    if (select) c.setPosition(5, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
  }
  // Returns void because ASSERT_NE needs that; a missing button ends this helper, not the test
  // that called it.
  void Click(const char* name) {
    QPushButton* b = bar.button(name);
    ASSERT_NE(b, nullptr) << name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // Uses EXPECT_NE since the ASSERT macros cannot be used in a function that returns a value.
  static QLineEdit* Field(QDialog& d, const char* name) {
    auto* e = d.findChild<QLineEdit*>(name);
    EXPECT_NE(e, nullptr) << name;
    return e;
  }
  // Presses the dialog's own button instead of calling accept(), so the form's handling of OK,
  // such as copying its fields into members, is under test too.
  static void Ok(QDialog& d) { QTest::mouseClick(d.findChild<QPushButton*>("btnOK"), Qt::LeftButton); }
  static void Cancel(QDialog& d) {
    QTest::mouseClick(d.findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
  }

  // Declared before bar, which receives its address on construction; members are destroyed in
  // reverse order, so the text box also outlives the bar.
  QPlainTextEdit edit;
  HtmlBar bar;
  // One step per dialog, taken from the front; queue it before the click that opens the dialog,
  // because the click runs it before returning.
  std::deque<std::function<void(QDialog&)>> answers;
  // Grows through the whole test and is filled before the answer is looked up, so cancelled
  // dialogs are counted as well.
  std::vector<QString> shownCaptions;
};

TEST_F(HtmlBarTest, SimpleButtonsOnASelectionAndAtTheCaret) {
  struct Case {
    const char* button;
    const char* hint;
    const char* onSelection;
    const char* atCaret;  // '|' marks where the caret is left
  };
  // A tag pair put in at the caret leaves it between the tags, where the text goes.
  const Case cases[] = {
      {"btn01_bold", "<B> - Bold", "ab <B>XY</B> cd", "ab <B>|</B>XY cd"},
      {"btn02_italics", "<I> - Italics", "ab <I>XY</I> cd", "ab <I>|</I>XY cd"},
      {"btn03_underline", "<U> - Underline", "ab <U>XY</U> cd", "ab <U>|</U>XY cd"},
      {"btn04_center", "<CENTER> - Insert Center Tag", "ab <CENTER>XY</CENTER> cd",
       "ab <CENTER>|</CENTER>XY cd"},
      {"btn08_paragraph", "<P> - Insert Paragraph Tag", "ab <P>XY cd", "ab <P>|XY cd"},
      {"btn09_break", "<BR> - Insert  Line Feed Tag", "ab <BR>XY cd", "ab <BR>|XY cd"},
      {"btn10_hrule", "<HR> - Insert Horizontal Rule", "ab <HR>XY cd", "ab <HR>|XY cd"},
      {"btn18_orderedlist", "<OL> - Insert Numbered List", "ab <OL><LI>XY</OL> cd",
       "ab <OL><LI>|</OL>XY cd"},
      {"btn19_unorderedlist", "<UL> - Insert Unnumbered List", "ab <UL><LI>XY</UL> cd",
       "ab <UL><LI>|</UL>XY cd"},
      {"btn20_listitem", "<LI> - Insert List Item Tag", "ab <LI>XY cd", "ab <LI>|XY cd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Start(true);
    Click(c.button);
    EXPECT_EQ(edit.toPlainText().toStdString(), c.onSelection);
    EXPECT_FALSE(edit.textCursor().hasSelection());
    // The caret ends right after what was put in ("ab " + replacement).
    EXPECT_EQ(edit.textCursor().position(), int(std::strlen(c.onSelection)) - 3);
    Start(false);
    Click(c.button);
    const QString marked = c.atCaret;
    EXPECT_EQ(edit.toPlainText(), QString(marked).remove('|'));
    EXPECT_EQ(edit.textCursor().position(), marked.indexOf('|'));
    EXPECT_EQ(bar.button(c.button)->property("hint").toString().toStdString(), c.hint);
  }
}

TEST_F(HtmlBarTest, EveryButtonShowsItsHintAsWritten) {
  const std::pair<const char*, const char*> hints[] = {
      {"btn11_font", "<FONT FACE= SIZE=> - Insert  Font Tag"},
      {"btn01_bold", "<B> - Bold"},
      {"btn02_italics", "<I> - Italics"},
      {"btn03_underline", "<U> - Underline"},
      {"btn04_center", "<CENTER> - Insert Center Tag"},
      {"btn08_paragraph", "<P> - Insert Paragraph Tag"},
      {"btn09_break", "<BR> - Insert  Line Feed Tag"},
      {"btn10_hrule", "<HR> - Insert Horizontal Rule"},
      {"btn12_href", "<A HREF=> - Insert Link"},
      {"btn13_image", "<IMG SRC=> - Insert Image Tag"},
      {"btn14_table", "Insert Table Tags"},
      {"btn18_orderedlist", "<OL> - Insert Numbered List"},
      {"btn19_unorderedlist", "<UL> - Insert Unnumbered List"},
      {"btn20_listitem", "<LI> - Insert List Item Tag"},
      {"btn21_wordwrap", "Word Wrap On"},
      {"btn22_wordwrapoff", "Word Wrap Off"},
  };
  for (const auto& [name, hint] : hints) {
    SCOPED_TRACE(name);
    QPushButton* b = bar.button(name);
    // Ends the test at the first missing button, since the pointer is used right below.
    ASSERT_NE(b, nullptr);
    // The tooltip is markup; what it shows must be the hint, tags and double blanks kept.
    QTextDocument shown;
    // Renders the tooltip as rich text. An unescaped "<B>" would be swallowed as a tag and two
    // plain blanks would shrink to one, so either slip makes the comparison fail; toPlainText
    // gives non-breaking spaces back as ordinary ones.
    shown.setHtml(b->toolTip());
    EXPECT_EQ(shown.toPlainText().toStdString(), hint);
  }
  // These two are checked by their visible caption instead of a hint.
  EXPECT_EQ(bar.button("btnInsertBlogPicture")->text(), "Insert Blog Picture");
  EXPECT_EQ(bar.button("btnInsertBlogFile")->text(), "Insert Blog File");
}

// Covers what the dialog passes on, what Cancel leaves alone, and then the tag function by itself
// with empty arguments.
TEST_F(HtmlBarTest, FontDialog) {
  Start(true);
  answers.push_back([](QDialog& d) {
    EXPECT_EQ(Field(d, "edFontFace")->text(), "");
    EXPECT_EQ(Field(d, "edFontColor")->text(), "");
    EXPECT_EQ(Field(d, "edFontSize")->text(), "");
    QTest::keyClicks(Field(d, "edFontFace"), " Arial ");
    // Blanks alone count as no value: the expected tag has no COLOR attribute at all, not an empty
    // one.
    QTest::keyClicks(Field(d, "edFontColor"), "   ");
    QTest::keyClicks(Field(d, "edFontSize"), "3");
    Ok(d);
    // The cast holds because runDialog receives the very form the font button created. Its members
    // are read after OK, while the form still exists inside this step.
    auto& f = static_cast<TFontTagForm&>(d);
    EXPECT_EQ(f.fontFace, " Arial ");  // as typed; the tag trims
  });
  Click("btn11_font");
  EXPECT_EQ(edit.toPlainText(), "ab <FONT FACE=\"Arial\" SIZE=\"3\">XY</FONT> cd");
  EXPECT_EQ(shownCaptions, std::vector<QString>{"Insert Font Tag"});

  answers.push_back([](QDialog& d) {
    QTest::keyClicks(Field(d, "edFontFace"), "Courier");
    Cancel(d);
  });
  // The first click has changed the text, so it is set back before the cancelled round.
  Start(true);
  Click("btn11_font");
  // The typed face must leave no trace once the dialog is cancelled.
  EXPECT_EQ(edit.toPlainText(), "ab XY cd");
  // With every attribute empty the bare pair still encloses the text given as the last argument.
  EXPECT_EQ(FontTagText("", "", "", "s"), "<FONT>s</FONT>");
  EXPECT_EQ(FontTagText("a", "red", "", ""), "<FONT FACE=\"a\" COLOR=\"red\"></FONT>");
}

TEST_F(HtmlBarTest, LinkDialogTakesTheSelectionAsCaption) {
  Start(true);
  answers.push_back([](QDialog& d) {
    EXPECT_EQ(Field(d, "edCaption")->text(), "XY");
    EXPECT_EQ(Field(d, "edURL")->text(), "");
    // Ticked from the start, which is why the first expected link carries TARGET="_blank" without
    // the step touching the box.
    EXPECT_TRUE(d.findChild<QCheckBox*>("cbNewWindow")->isChecked());
    // The blanks around the address are typed on purpose: they must not reach the HREF value.
    QTest::keyClicks(Field(d, "edURL"), " http://example.com/ ");
    Ok(d);
  });
  Click("btn12_href");
  EXPECT_EQ(edit.toPlainText(),
            "ab <A HREF=\"http://example.com/\" class=\"entrylink\" TARGET=\"_blank\">XY</A> cd");

  Start(true);
  answers.push_back([](QDialog& d) {
    QTest::keyClicks(Field(d, "edURL"), "x.html");
    // setText replaces the caption taken over from the selection, where keyClicks would add to it.
    // The blanks around "Other" are trimmed in the link.
    Field(d, "edCaption")->setText(" Other ");
    // One click clears the box that was ticked by default, so the expected tag has no TARGET.
    QTest::mouseClick(d.findChild<QCheckBox*>("cbNewWindow"), Qt::LeftButton);
    Ok(d);
  });
  Click("btn12_href");
  EXPECT_EQ(edit.toPlainText(), "ab <A HREF=\"x.html\" class=\"entrylink\">Other</A> cd");

  // With nothing selected there is no text to offer, so the caption field starts empty.
  Start(false);
  answers.push_back([](QDialog& d) {
    EXPECT_EQ(Field(d, "edCaption")->text(), "");
    Cancel(d);
  });
  Click("btn12_href");
  EXPECT_EQ(edit.toPlainText(), "ab XY cd");
  EXPECT_EQ(shownCaptions.back(), "Insert HREF Tag");
}

// The image tag goes in front of the selected "XY", which stays in the text.
TEST_F(HtmlBarTest, ImageDialog) {
  struct Case {
    const char* name;
    const char* alt;
    int align;
    const char* h;
    const char* v;
    const char* expected;
  };
  // An attribute appears when its field holds something usable. Blank ALT text, alignment 0 and a
  // spacing of "0", "" or "x" are left out, while "-5" is a valid number and is kept as
  // HSPACE="-5".
  const Case cases[] = {
      {" a.png ", "", 0, "0", "0", "ab <IMG SRC=\"a.png\">XY cd"},
      {"a.png", "  ", 0, "0", "0", "ab <IMG SRC=\"a.png\">XY cd"},
      {"a.png", " A cat ", 0, "0", "0", "ab <IMG SRC=\"a.png\" ALT=\"A cat\">XY cd"},
      {"a.png", "", 2, "-5", "x", "ab <IMG SRC=\"a.png\" ALIGN=\"RIGHT\" HSPACE=\"-5\">XY cd"},
      {"a.png", "", 5, "", "7", "ab <IMG SRC=\"a.png\" ALIGN=\"BOTTOM\" VSPACE=\"7\">XY cd"},
      {"a.png", "", 1, "2", "3",
       "ab <IMG SRC=\"a.png\" ALIGN=\"LEFT\" HSPACE=\"2\" VSPACE=\"3\">XY cd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Start(true);
    // Capturing the row by reference is enough, as the step runs inside the Click of the same loop
    // pass.
    answers.push_back([&c](QDialog& d) {
      EXPECT_EQ(Field(d, "edHSpace")->text(), "0");
      EXPECT_EQ(Field(d, "edVSpace")->text(), "0");
      EXPECT_TRUE(d.findChild<QRadioButton*>("rbAlign0")->isChecked());
      QTest::keyClicks(Field(d, "edFileName"), c.name);
      QTest::keyClicks(Field(d, "edAltText"), c.alt);
      // The row's number completes the object name: 2 picks rbAlign2, which must yield
      // ALIGN="RIGHT". For 0 the click lands on the button already checked and changes nothing.
      d.findChild<QRadioButton*>(QString("rbAlign%1").arg(c.align))->click();
      // Set rather than typed, because both spacing fields already hold "0" and keystrokes would
      // be added to it.
      Field(d, "edHSpace")->setText(c.h);
      Field(d, "edVSpace")->setText(c.v);
      Ok(d);
    });
    Click("btn13_image");
    EXPECT_EQ(edit.toPlainText().toStdString(), c.expected);
  }
  EXPECT_EQ(shownCaptions.back(), "Insert Image Tag");
}

TEST_F(HtmlBarTest, TableDialogDefaultsRangesAndLines) {
  Start(true);
  answers.push_back([](QDialog& d) {
    // Each triple is minimum, maximum and the value shown when the dialog opens.
    const std::pair<const char*, std::array<int, 3>> spins[] = {
        {"seRows", {1, 20, 2}},       {"seColumns", {1, 20, 2}}, {"seCellPadding", {0, 12, 4}},
        {"seCellSpacing", {0, 12, 4}}, {"seBorder", {0, 4, 0}},
    };
    for (const auto& [name, v] : spins) {
      auto* spin = d.findChild<QSpinBox*>(name);
      // Inside the lambda this leaves the step alone; OK is then never pressed and the dialog
      // counts as rejected.
      ASSERT_NE(spin, nullptr) << name;
      EXPECT_EQ(spin->minimum(), v[0]) << name;
      EXPECT_EQ(spin->maximum(), v[1]) << name;
      EXPECT_EQ(spin->value(), v[2]) << name;
    }
    auto* columns = d.findChild<QSpinBox*>("seColumns");
    // Selecting first makes the 3 replace the preset 2 instead of standing beside it.
    columns->selectAll();
    QTest::keyClicks(columns, "3");
    Ok(d);
  });
  Click("btn14_table");
  // Rows stay at the preset 2 and columns become 3. The table sits on lines of its own, with the
  // selected text after it and not in a cell.
  const QString expected =
      "ab \n<TABLE CELLPADDING=\"4\" CELLSPACING=\"4\" BORDER=\"0\">"
      "\n<TR>\n<TD></TD>\n<TD></TD>\n<TD></TD>\n</TR>"
      "\n<TR>\n<TD></TD>\n<TD></TD>\n<TD></TD>\n</TR>"
      "\n</TABLE>\nXY cd";
  EXPECT_EQ(edit.toPlainText(), expected);
  // Two rows of three columns: ten lines between the table's first and last line.
  QStringList lines = edit.toPlainText().split('\n');
  // Each row takes five lines, TR, three TD and the closing TR, so two rows give ten. In the list
  // "<TABLE" is at 1 and "</TABLE>" at 12, and 12 - 1 - 1 = 10. The opening line is found by
  // filter because it carries attributes.
  EXPECT_EQ(lines.indexOf("</TABLE>") - lines.indexOf(lines.filter("<TABLE").first()) - 1, 10);
  EXPECT_EQ(shownCaptions.back(), "Insert Table Tag");
  // Stored with CR LF, the form entry texts use.
  EXPECT_TRUE(TableTagText(1, 1, 0, 0, 0, "").startsWith("\r\n<TABLE"));
}

// Works on the form directly, without the bar or exec(): OK has to pull whatever stands in a field
// into its range and still accept the dialog.
TEST_F(HtmlBarTest, TableFieldsAreBroughtIntoRangeWhenRead) {
  struct Case {
    const char* typed;
    int expected;
  };
  // Too large gives the maximum, 25 to 20; too small, not a number or empty gives the minimum 1; 7
  // passes unchanged.
  const Case cases[] = {{"25", 20}, {"abc", 1}, {"0", 1}, {"-3", 1}, {"7", 7}, {"", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TTableTagForm form;
    auto* rows = form.findChild<QSpinBox*>("seRows");
    rows->selectAll();
    // Empties the field before typing. For the "" row no key follows, so OK meets a field that is
    // really empty.
    QTest::keyClick(rows, Qt::Key_Delete);
    QTest::keyClicks(rows, c.typed);
    QTest::mouseClick(form.okButton(), Qt::LeftButton);
    EXPECT_EQ(form.rows, c.expected);
    EXPECT_EQ(form.result(), QDialog::Accepted);
  }
  // Border has another range, 0 to 4, so 9 must come back as 4.
  TTableTagForm border;
  auto* spin = border.findChild<QSpinBox*>("seBorder");
  spin->selectAll();
  QTest::keyClicks(spin, "9");
  QTest::mouseClick(border.okButton(), Qt::LeftButton);
  EXPECT_EQ(border.border, 4);
}

// Wrapping is on at the start. The two buttons, the text box's wrap mode and its horizontal scroll
// bar must change together.
TEST_F(HtmlBarTest, WordWrapPair) {
  EXPECT_TRUE(bar.wordWrap());
  EXPECT_TRUE(bar.button("btn21_wordwrap")->isChecked());
  EXPECT_EQ(edit.lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(edit.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  Click("btn22_wordwrapoff");
  EXPECT_FALSE(bar.button("btn21_wordwrap")->isChecked());
  EXPECT_TRUE(bar.button("btn22_wordwrapoff")->isChecked());
  EXPECT_EQ(edit.lineWrapMode(), QPlainTextEdit::NoWrap);
  // Any policy but AlwaysOff will do here: unwrapped lines can be wider than the box and need a
  // way to be scrolled.
  EXPECT_NE(edit.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  Click("btn22_wordwrapoff");  // the pair keeps one button down
  EXPECT_TRUE(bar.button("btn22_wordwrapoff")->isChecked());
  Click("btn21_wordwrap");
  EXPECT_EQ(edit.lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

TEST_F(HtmlBarTest, BlogPictureAndFileFromThePickers) {
  std::optional<PicturePick> picture;
  std::optional<FilePick> file;
  // Both pickers capture by reference, so assigning picture or file later changes what the next
  // click receives; an empty optional means that nothing was chosen.
  bar.pickPicture = [&] { return picture; };
  bar.pickFile = [&] { return file; };

  Start(true);
  Click("btnInsertBlogPicture");  // nothing chosen: nothing changes
  Click("btnInsertBlogFile");
  EXPECT_EQ(edit.toPlainText(), "ab XY cd");

  // No new Start is needed, as the two clicks without a choice left "XY" selected. The tag goes
  // before it, with the stored 480 as HEIGHT and 640 as WIDTH because both chosen sizes are -1.
  picture = PicturePick{"cat.jpg", 480, 640, "", 0, -1, -1, 0, 0};
  Click("btnInsertBlogPicture");
  EXPECT_EQ(edit.toPlainText(), "ab <IMG SRC=\"cat.jpg\" HEIGHT=480 WIDTH=640>XY cd");

  Start(false);
  // With an empty caption the file name serves as the link text as well.
  file = FilePick{"notes.zip", ""};
  Click("btnInsertBlogFile");
  EXPECT_EQ(edit.toPlainText(), "ab <A HREF=\"notes.zip\" class=\"entrylink\">notes.zip</A>XY cd");
  // A caption that is given wins over the file name, and the second argument follows the closed
  // link instead of becoming part of it.
  EXPECT_EQ(BlogFileTagText({"notes.zip", "my notes"}, "S"),
            "<A HREF=\"notes.zip\" class=\"entrylink\">my notes</A>S");
}

TEST_F(HtmlBarTest, MarkdownBlogsGetMarkdownFromTheBar) {
  bar.setMarkdown(true);
  bar.pickPicture = [] { return std::optional<PicturePick>(PicturePick{"cat.jpg", 480, 640, "A cat", 1, -1, -1, 0, 0}); };
  bar.pickFile = [] { return std::optional<FilePick>(FilePick{"notes.zip", ""}); };
  auto typeUrl = [](QDialog& d) {
    QTest::keyClicks(Field(d, "edURL"), "x.html");
    Ok(d);
  };
  auto typeImage = [](QDialog& d) {
    QTest::keyClicks(Field(d, "edFileName"), "dog.png");
    QTest::keyClicks(Field(d, "edAltText"), "A dog");
    Ok(d);
  };
  struct Case {
    const char* button;
    std::function<void(QDialog&)> answer;
    const char* onSelection;
    const char* atCaret;  // '|' marks the caret
  };
  const Case cases[] = {
      {"btn01_bold", {}, "ab **XY** cd", "ab **|**XY cd"},
      {"btn02_italics", {}, "ab *XY* cd", "ab *|*XY cd"},
      {"btn18_orderedlist", {}, "ab \n1. XY cd", "ab \n1. |XY cd"},
      {"btn19_unorderedlist", {}, "ab \n- XY cd", "ab \n- |XY cd"},
      {"btn12_href", typeUrl, "ab [XY](x.html) cd", "ab [x.html](x.html)|XY cd"},
      {"btn13_image", typeImage, "ab ![A dog](dog.png)XY cd", "ab ![A dog](dog.png)|XY cd"},
      {"btnInsertBlogPicture", {}, "ab ![A cat](cat.jpg)XY cd", "ab ![A cat](cat.jpg)|XY cd"},
      {"btnInsertBlogFile", {}, "ab [notes.zip](notes.zip)XY cd", "ab [notes.zip](notes.zip)|XY cd"},
      // Tags Markdown has no mark for stay HTML, which Markdown passes through.
      {"btn03_underline", {}, "ab <U>XY</U> cd", "ab <U>|</U>XY cd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    for (bool select : {true, false}) {
      Start(select);
      if (c.answer) answers.push_back(c.answer);
      Click(c.button);
      const QString marked = c.atCaret;
      EXPECT_EQ(edit.toPlainText(), select ? QString(c.onSelection) : QString(marked).remove('|'));
      if (!select) EXPECT_EQ(edit.textCursor().position(), marked.indexOf('|'));
    }
  }
  // A selection of several lines becomes one item per line.
  edit.setPlainText("one\ntwo");
  edit.selectAll();
  Click("btn18_orderedlist");
  EXPECT_EQ(edit.toPlainText(), "1. one\n2. two");
  Start(true);
  answers.push_back([](QDialog& d) { Ok(d); });
  Click("btn14_table");
  EXPECT_EQ(edit.toPlainText(), "ab \n\n|    |    |\n| --- | --- |\n|    |    |\n\nXY cd");
}

TEST_F(HtmlBarTest, ControlKeysInTheTextActAsTheirButtons) {
  Start(true);
  QTest::keyClick(&edit, Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(edit.toPlainText(), "ab <B>XY</B> cd");
  Start(false);
  QTest::keyClick(&edit, Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(edit.toPlainText(), "ab <I></I>XY cd");
  // Ctrl+K is the link, not the text's own "delete to the end of the line".
  Start(true);
  answers.push_back([](QDialog& d) {
    QTest::keyClicks(Field(d, "edURL"), "x.html");
    Ok(d);
  });
  QTest::keyClick(&edit, Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(edit.toPlainText(), "ab <A HREF=\"x.html\" class=\"entrylink\" TARGET=\"_blank\">XY</A> cd");
  EXPECT_EQ(shownCaptions, (std::vector<QString>{"Insert HREF Tag"}));
}

// Shown for real: what is typed as the dialog opens lands in its first field.
TEST(TagDialogs, OpenWithTheFocusOnTheirFirstField) {
  struct Case {
    const char* button;
    const char* firstField;
  };
  const Case cases[] = {{"btn12_href", "edURL"}, {"btn14_table", "seRows"}, {"btn13_image", "edFileName"},
                        {"btn11_font", "edFontFace"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    QPlainTextEdit edit;
    HtmlBar bar(&edit);
    QString focused;
    lark::test::WhenModalShows([&](QWidget* dialog) {
      QWidget* focus = QApplication::focusWidget();
      while (focus && focus->objectName().isEmpty()) focus = focus->parentWidget();  // a spin box's line edit
      focused = focus ? focus->objectName() : QString();
      QTest::keyClicks(QApplication::focusWidget(), "7");
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::mouseClick(bar.button(c.button), Qt::LeftButton);
    EXPECT_EQ(focused, c.firstField);
  }
  // The typed digit replaced the table's two rows.
  QPlainTextEdit edit;
  HtmlBar bar(&edit);
  lark::test::WhenModalShows([](QWidget* dialog) {
    QTest::keyClicks(QApplication::focusWidget(), "3");
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnOK"), Qt::LeftButton);
  });
  QTest::mouseClick(bar.button("btn14_table"), Qt::LeftButton);
  EXPECT_EQ(edit.toPlainText().count("<TR>"), 3);
}

// Calls the tag function alone, so no bar or text box is set up.
TEST(BlogPictureTag, SizesFallBackToTheStoredOnes) {
  struct Case {
    PicturePick pick;
    const char* expected;
  };
  // After the name come stored height and width, ALT text, alignment, chosen height and width, and
  // the two spacings. Height and width are settled separately: a chosen 0 or -1 falls back to the
  // stored size, and a stored 0 or -1 drops the attribute. So 100 and -1 over 480 by 640 give
  // HEIGHT=100 WIDTH=640. ALT keeps its blanks here.
  const Case cases[] = {
      {{"p.jpg", 480, 640, "", 0, -1, -1, 0, 0}, "<IMG SRC=\"p.jpg\" HEIGHT=480 WIDTH=640>"},
      {{"p.jpg", 480, 640, "", 0, 0, 0, 0, 0}, "<IMG SRC=\"p.jpg\" HEIGHT=480 WIDTH=640>"},
      {{"p.jpg", 480, 640, "", 0, 100, -1, 0, 0}, "<IMG SRC=\"p.jpg\" HEIGHT=100 WIDTH=640>"},
      {{"p.bmp", -1, -1, "", 0, -1, -1, 0, 0}, "<IMG SRC=\"p.bmp\">"},
      {{"p.gif", 0, 0, "", 0, -1, 50, 0, 0}, "<IMG SRC=\"p.gif\" WIDTH=50>"},
      {{"p.jpg", -1, -1, " a cat ", 3, -1, -1, 4, -2},
       "<IMG SRC=\"p.jpg\" ALT=\" a cat \" ALIGN=TOP HSPACE=\"4\" VSPACE=\"-2\">"},
      {{"p.jpg", -1, -1, "", 4, -1, -1, 0, 0}, "<IMG SRC=\"p.jpg\" ALIGN=MIDDLE>"},
  };
  for (const Case& c : cases) EXPECT_EQ(BlogPictureTagText(c.pick, "").toStdString(), c.expected);
}

}  // namespace
}  // namespace lark::desk
