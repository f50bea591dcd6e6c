/*
 * Builds HTML or Markdown snippets and puts them in place of a text box's selection. A button's
 * action wraps the selection directly, or first collects values from a tag dialog or picker; the
 * free functions and the Markdown helpers turn these into text. SelectedText and ReplaceSelection
 * are the bar's way in and out of the text box, and convert between its line breaks and CR LF. The
 * markdown_ flag and the callbacks are consulted at the click, so the owner may set them after
 * construction. A cancelled dialog or an empty pick leaves the text untouched.
 */
#include "editors/ui/html_bar.h"

#include "widgets/mnemonics.h"

#include <QButtonGroup>
#include <tuple>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "editors/markdown_insert.h"
#include "editors/picture_tag.h"
#include "widgets/qt_text.h"
#include "widgets/text_fit.h"
#include "editors/ui/tagfont.h"
#include "editors/ui/taghref.h"
#include "editors/ui/tagimage.h"
#include "editors/ui/tagtable.h"

namespace lark::desk {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

QString QAttr(const QString& name, const QString& value) {
  return " " + name + "=\"" + value + "\"";
}

QString UAttr(const QString& name, const QString& value) { return " " + name + "=" + value; }

QString FontTagText(const QString& face, const QString& color, const QString& size,
                    const QString& selection) {
  // Blank values leave their attribute out: face "Arial", no colour and size "3" give a tag with
  // FACE and SIZE only. With all three blank the bare tag pair still goes in around the selection.
  QString tag = "<FONT";
  if (!face.trimmed().isEmpty()) tag += QAttr("FACE", face.trimmed());
  if (!color.trimmed().isEmpty()) tag += QAttr("COLOR", color.trimmed());
  if (!size.trimmed().isEmpty()) tag += QAttr("SIZE", size.trimmed());
  return tag + ">" + selection + "</FONT>";
}

// There is no selection parameter, because hrefTag offers the selection as the caption and the
// finished link replaces it.
QString HrefTagText(const QString& url, const QString& caption, bool newWindow) {
  QString tag = "<A" + QAttr("HREF", url.trimmed()) + QAttr("class", "entrylink");
  if (newWindow) tag += QAttr("TARGET", "_blank");
  return tag + ">" + caption.trimmed() + "</A>";
}

namespace {

// What the image dialog's values ask of the one tag writer.
lark::PictureTagInput TypedTagInput(const QString& name, const QString& alt, int align, int hSpace,
                                    int vSpace) {
  // Height and width are not set here, since the image dialog's callers pass none. imageTag adds
  // the picture's own size afterwards when the responsive tag needs it.
  lark::PictureTagInput in;
  in.source = lark::PictureTagSource::Typed;
  in.name = FromQ(name);
  in.alt = FromQ(alt);
  in.align = align;
  in.hSpace = hSpace;
  in.vSpace = vSpace;
  return in;
}

}  // namespace

QString ImageTagText(const QString& name, const QString& alt, int align, int hSpace, int vSpace,
                     const QString& selection) {
  // Default settings and false for Markdown ask for the plain HTML form whatever the blog uses;
  // imageTag calls the tag writer itself with the real settings.
  return ToQ(lark::PictureTagText(TypedTagInput(name, alt, align, hSpace, vSpace), {}, false,
                                  FromQ(selection)));
}

QString TableTagText(int rows, int columns, int cellPadding, int cellSpacing, int border,
                     const QString& selection) {
  QString text = kCrLf + "<TABLE" + QAttr("CELLPADDING", QString::number(cellPadding)) +
                 QAttr("CELLSPACING", QString::number(cellSpacing)) +
                 QAttr("BORDER", QString::number(border)) + ">";
  // Two rows and three columns give two TR blocks of three empty cells, each tag on a line of its
  // own. The selection is put after the closed table, not into a cell.
  for (int r = 0; r < rows; ++r) {
    text += kCrLf + "<TR>";
    for (int c = 0; c < columns; ++c) text += kCrLf + "<TD></TD>";
    text += kCrLf + "</TR>";
  }
  return text + kCrLf + "</TABLE>" + kCrLf + selection;
}

lark::PictureTagInput TagInputOf(const PicturePick& pick, bool responsive) {
  lark::PictureTagInput in;
  in.source = lark::PictureTagSource::Stored;
  in.name = FromQ(pick.name);
  in.alt = FromQ(pick.altText);
  in.align = pick.align;
  in.height = pick.height;
  in.width = pick.width;
  in.hSpace = pick.hSpace;
  in.vSpace = pick.vSpace;
  // The classic tag names the stored size; the responsive one the picture's own.
  in.ownWidth = responsive && pick.ownWidth > 0 ? pick.ownWidth : pick.storedWidth;
  // Width and height fall back separately: a measured 800 x -1 with a stored 400 x 300 gives 800 x
  // 300 for the responsive tag. The classic tag takes 400 x 300 even when both were measured.
  in.ownHeight = responsive && pick.ownHeight > 0 ? pick.ownHeight : pick.storedHeight;
  return in;
}

QString BlogPictureTagText(const PicturePick& pick, const QString& selection) {
  return ToQ(lark::PictureTagText(TagInputOf(pick, false), {}, false, FromQ(selection)));
}

QString BlogFileTagText(const FilePick& pick, const QString& selection) {
  // An empty link text shows the file's name instead. The selection is kept behind the link and
  // does not become its caption.
  return "<A" + QAttr("HREF", pick.name) + QAttr("class", "entrylink") + ">" +
         (pick.linkText.isEmpty() ? pick.name : pick.linkText) + "</A>" + selection;
}

// CR LF has to be turned into LF before single CRs are, or each pair would become two line breaks.
// insertText first deletes what the cursor has selected. textCursor() returns a copy, so it is
// handed back to leave the caret just after the inserted text, the place from which wrap and
// insertAtSelection count backwards.
void ReplaceSelection(QPlainTextEdit* edit, const QString& text) {
  QString shown = text;
  shown.replace(kCrLf, "\n");
  shown.replace('\r', '\n');
  QTextCursor cursor = edit->textCursor();
  cursor.insertText(shown);
  edit->setTextCursor(cursor);
}

QString SelectedText(const QPlainTextEdit* edit) {
  // Qt returns the paragraph separator U+2029 between blocks, and U+2028 for a line break within
  // one, instead of a newline. Both become CR LF, so that the tag builders see one form of line
  // break.
  QString s = edit->textCursor().selectedText();
  s.replace(QChar::ParagraphSeparator, kCrLf);
  s.replace(QChar::LineSeparator, kCrLf);
  return s;
}

int RunDialogModally(QDialog& dialog) { return dialog.exec(); }

HtmlBar::HtmlBar(QPlainTextEdit* target, QWidget* parent) : QWidget(parent), target_(target) {
  setObjectName("HTMLBar");
  // Its buttons have keys of their own (Ctrl+B, Ctrl+I, Ctrl+K); a letter each would
  // take most of the editor's.
  KeepOwnCaptions(this);
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(2);
  auto* first = new QHBoxLayout;
  first->setSpacing(1);
  auto* second = new QHBoxLayout;
  rows->addLayout(first);
  rows->addLayout(second);

  // The returned action keeps the two pointers until the button is clicked, so pass only string
  // literals or other text that outlives the bar.
  auto wrapWith = [this](const char* open, const char* close) {
    return [this, open, close] { wrap(open, close); };
  };
  // The mark travels as an int because the header declares mark() that way; mark() casts it back
  // to MarkdownMark.
  auto markWith = [this](MarkdownMark m, const char* open, const char* close) {
    return [this, m, open, close] { mark(static_cast<int>(m), open, close); };
  };
  addButton("btn11_font", "Font", "<FONT FACE= SIZE=> - Insert  Font Tag", [this] { fontTag(); },
            first);
  addButton("btn01_bold", "B", "<B> - Bold", markWith(MarkdownMark::Bold, "<B>", "</B>"), first);
  addButton("btn02_italics", "I", "<I> - Italics", markWith(MarkdownMark::Italic, "<I>", "</I>"), first);
  addButton("btn03_underline", "U", "<U> - Underline", wrapWith("<U>", "</U>"), first);
  addButton("btn04_center", "Center", "<CENTER> - Insert Center Tag",
            wrapWith("<CENTER>", "</CENTER>"), first);
  // With an empty closing tag, wrap puts the tag before the selection and leaves the caret at the
  // end of the inserted text.
  addButton("btn08_paragraph", "P", "<P> - Insert Paragraph Tag", wrapWith("<P>", ""), first);
  addButton("btn09_break", "BR", "<BR> - Insert  Line Feed Tag", wrapWith("<BR>", ""), first);
  addButton("btn10_hrule", "HR", "<HR> - Insert Horizontal Rule", wrapWith("<HR>", ""), first);
  addButton("btn12_href", "Link", "<A HREF=> - Insert Link", [this] { hrefTag(); }, first);
  addButton("btn13_image", "Img", "<IMG SRC=> - Insert Image Tag", [this] { imageTag(); }, first);
  addButton("btn14_table", "Table", "Insert Table Tags", [this] { tableTag(); }, first);
  addButton("btn18_orderedlist", "OL", "<OL> - Insert Numbered List",
            markWith(MarkdownMark::OrderedList, "<OL><LI>", "</OL>"), first);
  addButton("btn19_unorderedlist", "UL", "<UL> - Insert Unnumbered List",
            markWith(MarkdownMark::UnorderedList, "<UL><LI>", "</UL>"), first);
  addButton("btn20_listitem", "LI", "<LI> - Insert List Item Tag", markWith(MarkdownMark::ListItem, "<LI>", ""), first);
  btnWrapOn_ = addButton("btn21_wordwrap", "Wrap", "Word Wrap On", [this] { setWordWrap(true); },
                         first);
  btnWrapOff_ = addButton("btn22_wordwrapoff", "No Wrap", "Word Wrap Off",
                          [this] { setWordWrap(false); }, first);
  first->addStretch();
  // wordWrap() reads the checked state, and a button that is not checkable would ignore
  // setChecked.
  for (QPushButton* b : {btnWrapOn_, btnWrapOff_}) b->setCheckable(true);
  auto* pair = new QButtonGroup(this);
  pair->setExclusive(true);
  pair->addButton(btnWrapOn_);
  pair->addButton(btnWrapOff_);

  QPushButton* picture = addButton("btnInsertBlogPicture", tr("Insert Blog Picture"), {},
                                   [this] { blogPicture(); }, second);
  QPushButton* file = addButton("btnInsertBlogFile", tr("Insert Blog File"), {},
                                [this] { blogFile(); }, second);
  for (QPushButton* b : {picture, file}) b->setMinimumWidth(140);
  second->addStretch();

  // Must follow the creation of both wrap buttons, which it uses. It gives the pair its first
  // checked state and sets the text box's wrapping and scroll bars to match.
  setWordWrap(true);
  target_->installEventFilter(this);
}

// A key can arrive twice: first as ShortcutOverride, where accepting it claims the key from any
// shortcut in the window, then as KeyPress. Only the second clicks the button, so Ctrl+B inserts
// its tags once. Returning true keeps the key from the text box.
bool HtmlBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched != target_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
    return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // The comparison is exact, so Ctrl+Shift+B, for one, goes on to the text box.
  if (key->modifiers() != Qt::ControlModifier) return false;
  // These names must match the ones the constructor gives to addButton. button() looks them up by
  // object name and returns null for an unknown one, and the result is used unchecked below.
  const char* name = key->key() == Qt::Key_B   ? "btn01_bold"
                     : key->key() == Qt::Key_I ? "btn02_italics"
                     : key->key() == Qt::Key_K ? "btn12_href"
                                               : nullptr;
  if (!name) return false;
  // The text's own binding of the key (Ctrl+K deletes to the end of the line) gives way.
  event->accept();
  if (event->type() == QEvent::KeyPress) button(name)->click();
  return true;
}

QPushButton* HtmlBar::addButton(const char* name, const QString& text, const QString& hint,
                                 std::function<void()> action, QLayout* row) {
  // As narrow as the text allows, so that the row of tags fits beside the text area;
  // the width follows the font.
  auto* b = new CompactButton(text, this);
  b->setObjectName(name);
  // Inside a dialog a push button is auto-default unless told otherwise, and Enter could then
  // press it.
  b->setAutoDefault(false);
  b->setFocusPolicy(Qt::NoFocus);  // the text keeps its selection and caret
  if (!hint.isEmpty()) {
    b->setProperty("hint", hint);
    b->setStatusTip(hint);
    // The hints hold tag names that a tooltip would take for markup.
    b->setToolTip(Qt::convertFromPlainText(hint, Qt::WhiteSpacePre));
  }
  // The connection owns the action, which therefore lives as long as the button. The outer lambda
  // takes no argument and so drops the checked flag that clicked carries.
  connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
  row->addWidget(b);
  return b;
}

QPushButton* HtmlBar::button(const char* objectName) const {
  return findChild<QPushButton*>(objectName);
}

bool HtmlBar::wordWrap() const { return btnWrapOn_->isChecked(); }

void HtmlBar::setWordWrap(bool on) {
  // An exclusive group refuses to uncheck its checked button. Going from on to off, the first call
  // therefore does nothing, and checking the second button releases the first; going back, the
  // first call does it all. setChecked does not emit clicked, so the buttons' actions do not run
  // again.
  btnWrapOn_->setChecked(on);
  btnWrapOff_->setChecked(!on);
  target_->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  target_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  target_->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

void HtmlBar::wrap(const QString& open, const QString& close) {
  const QString selection = SelectedText(target_);
  ReplaceSelection(target_, open + selection + close);
  // Nothing selected: the caret waits between the tags for the text they hold.
  if (selection.isEmpty() && !close.isEmpty()) {
    // ReplaceSelection left the caret behind the closing tag. For bold that tag has four
    // characters, so four steps back put the caret between the pair. Counting characters works
    // because the closing tags contain no line breaks.
    QTextCursor cursor = target_->textCursor();
    cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, int(close.size()));
    target_->setTextCursor(cursor);
  }
}

void HtmlBar::mark(int markdownMark, const QString& open, const QString& close) {
  if (!markdown_) {
    wrap(open, close);
    return;
  }
  // The caret may stand at either end of a selection, so the start is taken explicitly to learn
  // whether the insertion begins a line. The cursor is a copy; moving it leaves the visible
  // selection in place for SelectedText and ReplaceSelection.
  QTextCursor at = target_->textCursor();
  at.setPosition(at.selectionStart());
  const Insertion i = MarkdownWrap(static_cast<MarkdownMark>(markdownMark), FromQ(SelectedText(target_)),
                                   at.positionInBlock() == 0);
  insertAtSelection(i.text, i.caret);
}

// The caret is an index into the std::string, where a character may take several bytes and a line
// break takes two, while the text box counts QChars and one per break. So the tail behind the
// caret is converted and measured instead. For "a", CR LF, "b" and caret 1, the tail shrinks to
// two positions, and two steps back from the end land right after "a".
void HtmlBar::insertAtSelection(const std::string& text, std::size_t caret) {
  ReplaceSelection(target_, ToQ(text));
  // substr throws when its start lies beyond the end. With the limit, a caret that is too large
  // gives an empty tail and stays at the end of the text.
  QString after = ToQ(text.substr(std::min(caret, text.size())));
  after.replace("\r\n", "\n");
  if (after.isEmpty()) return;
  QTextCursor cursor = target_->textCursor();
  cursor.movePosition(QTextCursor::Left, QTextCursor::MoveAnchor, int(after.size()));
  target_->setTextCursor(cursor);
}

void HtmlBar::fontTag() {
  TFontTagForm dialog(this);
  // Copied only when set, so that an unset handler does not overwrite the one the dialog already
  // has.
  if (openHelpTopic) dialog.openHelpTopic = openHelpTopic;
  if (runDialog(dialog) != QDialog::Accepted) return;
  ReplaceSelection(target_, FontTagText(dialog.fontFace, dialog.fontColor, dialog.fontSize,
                                        SelectedText(target_)));
}

void HtmlBar::hrefTag() {
  THREFTagForm dialog(this);
  if (openHelpTopic) dialog.openHelpTopic = openHelpTopic;
  dialog.centreOn(mainWindow);
  // The selected text starts as the caption and may be edited in the dialog. Passing the selection
  // to the tag builder as well would insert it twice.
  dialog.setCaptionText(SelectedText(target_));
  if (runDialog(dialog) != QDialog::Accepted) return;
  // The new-window choice goes into the HTML tag only; the Markdown link is made of address and
  // caption.
  if (markdown_)
    ReplaceSelection(target_, ToQ(MarkdownLink(FromQ(dialog.url.trimmed()), FromQ(dialog.caption.trimmed()))));
  else
    ReplaceSelection(target_, HrefTagText(dialog.url, dialog.caption, dialog.newWindow));
}

void HtmlBar::imageTag() {
  TImageTagForm dialog(this);
  if (openHelpTopic) dialog.openHelpTopic = openHelpTopic;
  dialog.prompt = prompt;
  if (runDialog(dialog) != QDialog::Accepted) return;
  const lark::ResponsiveTagSettings responsive = responsiveTagSettings ? responsiveTagSettings() : lark::ResponsiveTagSettings{};
  lark::PictureTagInput in =
      TypedTagInput(dialog.fileName, dialog.altText, dialog.align, dialog.hSpace, dialog.vSpace);
  // The size is looked up only for the responsive tag. The pair must arrive as width, then height;
  // PicturePick declares its stored and typed sizes the other way round.
  if (responsive.on && typedPictureSize)
    std::tie(in.ownWidth, in.ownHeight) = typedPictureSize(dialog.fileName.trimmed());
  ReplaceSelection(target_, ToQ(lark::PictureTagText(in, responsive, markdown_, FromQ(SelectedText(target_)))));
}

void HtmlBar::tableTag() {
  TTableTagForm dialog(this);
  if (openHelpTopic) dialog.openHelpTopic = openHelpTopic;
  if (runDialog(dialog) != QDialog::Accepted) return;
  // Cell padding, spacing and border are used by the HTML table only; the Markdown one takes the
  // rows, the columns and the selection.
  if (markdown_)
    ReplaceSelection(target_, ToQ(MarkdownTable(dialog.rows, dialog.columns, FromQ(SelectedText(target_)))));
  else
    ReplaceSelection(target_, TableTagText(dialog.rows, dialog.columns, dialog.cellPadding,
                                           dialog.cellSpacing, dialog.border, SelectedText(target_)));
}

void HtmlBar::blogPicture() {
  // Without a picker set by the owner the button does nothing.
  if (!pickPicture) return;
  std::optional<PicturePick> pick = pickPicture();
  if (!pick) return;
  insertPicture(*pick);
}

// Picker and drop both end here. The same responsive.on decides which size TagInputOf supplies and
// reaches the tag writer within the settings, so the size and the kind of tag agree.
void HtmlBar::insertPicture(const PicturePick& pick) {
  const lark::ResponsiveTagSettings responsive = responsiveTagSettings ? responsiveTagSettings() : lark::ResponsiveTagSettings{};
  ReplaceSelection(target_, ToQ(lark::PictureTagText(TagInputOf(pick, responsive.on), responsive,
                                                     markdown_, FromQ(SelectedText(target_)))));
}

void HtmlBar::blogFile() {
  if (!pickFile) return;
  std::optional<FilePick> pick = pickFile();
  if (!pick) return;
  // Both branches add the selection again behind the link, since ReplaceSelection deletes it from
  // the text box.
  if (markdown_)
    ReplaceSelection(target_, ToQ(MarkdownLink(FromQ(pick->name), FromQ(pick->linkText)) +
                                  FromQ(SelectedText(target_))));
  else
    ReplaceSelection(target_, BlogFileTagText(*pick, SelectedText(target_)));
}

}  // namespace lark::desk
