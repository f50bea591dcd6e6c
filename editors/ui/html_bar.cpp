/*
 * Builds HTML tags as text and puts them at the caret or over the selection of one plain text box.
 * A click leads to a private method, which asks a dialog or picker for values where the tag needs
 * them, has a free function build the text and hands it to ReplaceSelection. Between those steps
 * line breaks are CR LF; SelectedText and ReplaceSelection convert from and to the box's own
 * breaks. A cancelled dialog or an empty pick leaves the text as it was.
 */
#include "editors/ui/html_bar.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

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

// Blank attributes are left out: face Arial, a blank color and size 2 give a tag with FACE and
// SIZE only. The selection goes in unchanged between the opening and closing tags.
QString FontTagText(const QString& face, const QString& color, const QString& size,
                    const QString& selection) {
  QString tag = "<FONT";
  if (!face.trimmed().isEmpty()) tag += QAttr("FACE", face.trimmed());
  if (!color.trimmed().isEmpty()) tag += QAttr("COLOR", color.trimmed());
  if (!size.trimmed().isEmpty()) tag += QAttr("SIZE", size.trimmed());
  return tag + ">" + selection + "</FONT>";
}

// There is no selection parameter because the caption takes its place: hrefTag loads the dialog's
// caption with the selected text, and whatever the caption holds on acceptance replaces that text.
QString HrefTagText(const QString& url, const QString& caption, bool newWindow) {
  QString tag = "<A" + QAttr("HREF", url.trimmed()) + QAttr("class", "entrylink");
  if (newWindow) tag += QAttr("TARGET", "_blank");
  return tag + ">" + caption.trimmed() + "</A>";
}

// An image tag has no closing tag, so the selection is kept by placing it after the tag. Without
// that, inserting an image over selected text would delete the text.
QString ImageTagText(const QString& name, const QString& alt, int align, int hSpace, int vSpace,
                     const QString& selection) {
  QString tag = "<IMG" + QAttr("SRC", name.trimmed());
  if (!alt.trimmed().isEmpty()) tag += QAttr("ALT", alt.trimmed());
  if (!AlignWord(align).isEmpty()) tag += QAttr("ALIGN", AlignWord(align));
  if (hSpace != 0) tag += QAttr("HSPACE", QString::number(hSpace));
  if (vSpace != 0) tag += QAttr("VSPACE", QString::number(vSpace));
  return tag + ">" + selection;
}

// Each tag gets a line of its own: 2 rows of 3 columns give 12 lines, two for the table and five
// for each row. The selection follows the finished table and isn't put into a cell.
QString TableTagText(int rows, int columns, int cellPadding, int cellSpacing, int border,
                     const QString& selection) {
  QString text = kCrLf + "<TABLE" + QAttr("CELLPADDING", QString::number(cellPadding)) +
                 QAttr("CELLSPACING", QString::number(cellSpacing)) +
                 QAttr("BORDER", QString::number(border)) + ">";
  for (int r = 0; r < rows; ++r) {
    text += kCrLf + "<TR>";
    for (int c = 0; c < columns; ++c) text += kCrLf + "<TD></TD>";
    text += kCrLf + "</TR>";
  }
  return text + kCrLf + "</TABLE>" + kCrLf + selection;
}

QString BlogPictureTagText(const PicturePick& pick, const QString& selection) {
  QString tag = "<IMG" + QAttr("SRC", pick.name);
  if (!pick.altText.isEmpty()) tag += QAttr("ALT", pick.altText);
  if (!AlignWord(pick.align).isEmpty()) tag += UAttr("ALIGN", AlignWord(pick.align));
  // A size typed in the picker wins; else the stored one, when it is known.
  int height = pick.height > 0 ? pick.height : pick.storedHeight;
  // Height and width are settled separately: if only a height of 100 is typed and the stored size
  // is 300 high and 400 wide, the tag gets height 100 and width 400.
  int width = pick.width > 0 ? pick.width : pick.storedWidth;
  // A value that is still zero or negative, such as the -1 of an unknown stored size, leaves the
  // attribute out.
  if (height > 0) tag += UAttr("HEIGHT", QString::number(height));
  if (width > 0) tag += UAttr("WIDTH", QString::number(width));
  if (pick.hSpace != 0) tag += QAttr("HSPACE", QString::number(pick.hSpace));
  if (pick.vSpace != 0) tag += QAttr("VSPACE", QString::number(pick.vSpace));
  return tag + ">" + selection;
}

QString BlogFileTagText(const FilePick& pick, const QString& selection) {
  return "<A" + QAttr("HREF", pick.name) + QAttr("class", "entrylink") + ">" +
         (pick.linkText.isEmpty() ? pick.name : pick.linkText) + "</A>" + selection;
}

void ReplaceSelection(QPlainTextEdit* edit, const QString& text) {
  QString shown = text;
  // The pairs must go first. If single CRs were replaced before them, each CR LF would turn into
  // two line breaks.
  shown.replace(kCrLf, "\n");
  shown.replace('\r', '\n');
  QTextCursor cursor = edit->textCursor();
  cursor.insertText(shown);
  // textCursor returns a copy, so the box's own caret moves behind the inserted text only when the
  // cursor is set back.
  edit->setTextCursor(cursor);
}

QString SelectedText(const QPlainTextEdit* edit) {
  QString s = edit->textCursor().selectedText();
  // Qt's selectedText marks breaks between paragraphs with U+2029 and breaks within one with
  // U+2028, not with newlines. Both become CR LF here, the form the tag functions work with.
  s.replace(QChar::ParagraphSeparator, kCrLf);
  s.replace(QChar::LineSeparator, kCrLf);
  return s;
}

int RunDialogModally(QDialog& dialog) { return dialog.exec(); }

HtmlBar::HtmlBar(QPlainTextEdit* target, QWidget* parent) : QWidget(parent), target_(target) {
  setObjectName("HTMLBar");
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(2);
  auto* first = new QHBoxLayout;
  first->setSpacing(1);
  auto* second = new QHBoxLayout;
  rows->addLayout(first);
  rows->addLayout(second);

  // The lambda keeps only the two pointers, which are read at each click. They must therefore
  // point to text that lives as long as the bar, as the string literals below do.
  auto wrapWith = [this](const char* open, const char* close) {
    return [this, open, close] { wrap(open, close); };
  };
  addButton("btn11_font", "Font", "<FONT FACE= SIZE=> - Insert  Font Tag", [this] { fontTag(); },
            first);
  addButton("btn01_bold", "B", "<B> - Bold", wrapWith("<B>", "</B>"), first);
  addButton("btn02_italics", "I", "<I> - Italics", wrapWith("<I>", "</I>"), first);
  addButton("btn03_underline", "U", "<U> - Underline", wrapWith("<U>", "</U>"), first);
  addButton("btn04_center", "Center", "<CENTER> - Insert Center Tag",
            wrapWith("<CENTER>", "</CENTER>"), first);
  // An empty closing part puts the tag in front of the selection and leaves the selected text
  // after it.
  addButton("btn08_paragraph", "P", "<P> - Insert Paragraph Tag", wrapWith("<P>", ""), first);
  addButton("btn09_break", "BR", "<BR> - Insert  Line Feed Tag", wrapWith("<BR>", ""), first);
  addButton("btn10_hrule", "HR", "<HR> - Insert Horizontal Rule", wrapWith("<HR>", ""), first);
  addButton("btn12_href", "Link", "<A HREF=> - Insert Link", [this] { hrefTag(); }, first);
  addButton("btn13_image", "Img", "<IMG SRC=> - Insert Image Tag", [this] { imageTag(); }, first);
  addButton("btn14_table", "Table", "Insert Table Tags", [this] { tableTag(); }, first);
  addButton("btn18_orderedlist", "OL", "<OL> - Insert Numbered List",
            wrapWith("<OL><LI>", "</OL>"), first);
  addButton("btn19_unorderedlist", "UL", "<UL> - Insert Unnumbered List",
            wrapWith("<UL><LI>", "</UL>"), first);
  addButton("btn20_listitem", "LI", "<LI> - Insert List Item Tag", wrapWith("<LI>", ""), first);
  btnWrapOn_ = addButton("btn21_wordwrap", "Wrap", "Word Wrap On", [this] { setWordWrap(true); },
                         first);
  btnWrapOff_ = addButton("btn22_wordwrapoff", "No Wrap", "Word Wrap Off",
                          [this] { setWordWrap(false); }, first);
  first->addStretch();
  for (QPushButton* b : {btnWrapOn_, btnWrapOff_}) b->setCheckable(true);
  // The exclusive group keeps one of the two buttons pressed; a click on the pressed one doesn't
  // release it.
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

  // This has to follow the creation of both wrap buttons, since it checks them through their
  // fields as well as setting up the text box.
  setWordWrap(true);
}

QPushButton* HtmlBar::addButton(const char* name, const QString& text, const QString& hint,
                                 std::function<void()> action, QLayout* row) {
  // As narrow as the text allows, so that the row of tags fits beside the text area;
  // the width follows the font.
  auto* b = new CompactButton(text, this);
  b->setObjectName(name);
  // Within a dialog, a push button is otherwise an auto-default button and could be triggered by
  // Enter.
  b->setAutoDefault(false);
  b->setFocusPolicy(Qt::NoFocus);  // the text keeps its selection and caret
  if (!hint.isEmpty()) {
    b->setProperty("hint", hint);
    b->setStatusTip(hint);
    // The hints hold tag names that a tooltip would take for markup.
    b->setToolTip(Qt::convertFromPlainText(hint, Qt::WhiteSpacePre));
  }
  connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
  row->addWidget(b);
  return b;
}

// The name is the one given to addButton; a name that no button has gives null.
QPushButton* HtmlBar::button(const char* objectName) const {
  return findChild<QPushButton*>(objectName);
}

bool HtmlBar::wordWrap() const { return btnWrapOn_->isChecked(); }

// The buttons call this on clicked, which setChecked doesn't emit, so setting their state here
// can't call the method again.
void HtmlBar::setWordWrap(bool on) {
  btnWrapOn_->setChecked(on);
  btnWrapOff_->setChecked(!on);
  target_->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  target_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  target_->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

// With nothing selected, the opening and closing parts are inserted together at the caret, which
// ends up behind both.
void HtmlBar::wrap(const QString& open, const QString& close) {
  ReplaceSelection(target_, open + SelectedText(target_) + close);
}

void HtmlBar::fontTag() {
  TFontTagForm dialog(this);
  // The dialog's own help handler is replaced only when the bar has been given one.
  if (openHelpTopic) dialog.openHelpTopic = openHelpTopic;
  if (runDialog(dialog) != QDialog::Accepted) return;
  ReplaceSelection(target_, FontTagText(dialog.fontFace, dialog.fontColor, dialog.fontSize,
                                        SelectedText(target_)));
}

void HtmlBar::hrefTag() {
  THREFTagForm dialog(this);
  if (openHelpTopic) dialog.openHelpTopic = openHelpTopic;
  dialog.centreOn(mainWindow);
  // The caption must be set before the dialog runs, because the selection isn't read again
  // afterwards.
  dialog.setCaptionText(SelectedText(target_));
  if (runDialog(dialog) != QDialog::Accepted) return;
  ReplaceSelection(target_, HrefTagText(dialog.url, dialog.caption, dialog.newWindow));
}

void HtmlBar::imageTag() {
  TImageTagForm dialog(this);
  if (openHelpTopic) dialog.openHelpTopic = openHelpTopic;
  if (runDialog(dialog) != QDialog::Accepted) return;
  ReplaceSelection(target_, ImageTagText(dialog.fileName, dialog.altText, dialog.align,
                                         dialog.hSpace, dialog.vSpace, SelectedText(target_)));
}

void HtmlBar::tableTag() {
  TTableTagForm dialog(this);
  if (openHelpTopic) dialog.openHelpTopic = openHelpTopic;
  if (runDialog(dialog) != QDialog::Accepted) return;
  ReplaceSelection(target_, TableTagText(dialog.rows, dialog.columns, dialog.cellPadding,
                                         dialog.cellSpacing, dialog.border, SelectedText(target_)));
}

void HtmlBar::blogPicture() {
  // The pickers are optional: until the owner of the bar sets this function, the button does
  // nothing.
  if (!pickPicture) return;
  std::optional<PicturePick> pick = pickPicture();
  if (!pick) return;
  ReplaceSelection(target_, BlogPictureTagText(*pick, SelectedText(target_)));
}

void HtmlBar::blogFile() {
  if (!pickFile) return;
  std::optional<FilePick> pick = pickFile();
  if (!pick) return;
  ReplaceSelection(target_, BlogFileTagText(*pick, SelectedText(target_)));
}

}  // namespace lark::desk
