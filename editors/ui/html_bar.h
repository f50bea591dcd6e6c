// The HTML bar under the entry text: buttons that wrap or insert HTML tags at the
// text's selection, the word-wrap pair, and the two wider buttons that insert one of
// the blog's pictures or extra files.
//
// Inserted text is built with CR LF line breaks, the form entry texts are stored in;
// the text box shows them as its own line breaks.
#pragma once
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "base/prompt.h"
#include "editors/picture_tag.h"

class QDialog;
class QPlainTextEdit;
class QPushButton;

namespace lark::desk {

// Q(NAME, value): a blank, NAME="value". U(NAME, value): the same without the quotes.
QString QAttr(const QString& name, const QString& value);
QString UAttr(const QString& name, const QString& value);

QString FontTagText(const QString& face, const QString& color, const QString& size,
                    const QString& selection);
QString HrefTagText(const QString& url, const QString& caption, bool newWindow);
QString ImageTagText(const QString& name, const QString& alt, int align, int hSpace, int vSpace,
                     const QString& selection);
QString TableTagText(int rows, int columns, int cellPadding, int cellSpacing, int border,
                     const QString& selection);

// What the picture picker hands over, with the chosen picture's stored values.
struct PicturePick {
  QString name;
  int storedHeight = -1, storedWidth = -1;
  QString altText;
  int align = 0;
  int height = -1, width = -1;  // -1 when not typed as an integer
  int hSpace = 0, vSpace = 0;
  // Measured from the picture itself, for the responsive tag; -1 when unknown.
  int ownWidth = -1, ownHeight = -1;
};
// What the picture picker's pick and the image dialog's values ask of the one tag writer.
lark::PictureTagInput TagInputOf(const PicturePick& pick, bool responsive);
QString BlogPictureTagText(const PicturePick& pick, const QString& selection);

struct FilePick {
  QString name;
  QString linkText;
};
QString BlogFileTagText(const FilePick& pick, const QString& selection);

// Puts text (CR LF line breaks) in place of the text box's selection, or at the caret.
void ReplaceSelection(QPlainTextEdit* edit, const QString& text);
// The selection with CR LF line breaks.
QString SelectedText(const QPlainTextEdit* edit);

// The ordinary way: exec().
int RunDialogModally(QDialog& dialog);

class HtmlBar : public QWidget {
  Q_OBJECT
 public:
  explicit HtmlBar(QPlainTextEdit* target, QWidget* parent = nullptr);

  // How a tag dialog is shown; tests answer it without a modal loop. Returns the
  // dialog's result.
  std::function<int(QDialog&)> runDialog = RunDialogModally;
  // The pickers; nothing when the person chose no row.
  std::function<std::optional<PicturePick>()> pickPicture;
  std::function<std::optional<FilePick>()> pickFile;
  // The blog's choice of responsive pictures, read when a picture goes in.
  std::function<lark::ResponsiveTagSettings()> responsiveTagSettings;
  // A name typed in the image dialog: the blog picture's size as shown, -1 x -1 when
  // it is not one of the blog's pictures.
  std::function<std::pair<int, int>(const QString& name)> typedPictureSize;
  // Asks before a picture goes in without Alt Text.
  lark::Prompt* prompt = nullptr;
  // Puts a blog picture's tag at the caret, as the picker's pick would (a drop).
  void insertPicture(const PicturePick& pick);
  // The window the link dialog is centred on.
  QWidget* mainWindow = nullptr;
  // The tag dialogs' "Help".
  std::function<void(const QString& topic, QWidget* parent)> openHelpTopic;

  QPushButton* button(const char* objectName) const;
  bool wordWrap() const;
  void setWordWrap(bool on);
  // A blog written in Markdown gets Markdown from the bold, italic, link, image, list
  // and table buttons; the other tags pass through Markdown as HTML.
  void setMarkdown(bool on) { markdown_ = on; }
  bool markdown() const { return markdown_; }

 protected:
  // Ctrl+B, Ctrl+I and Ctrl+K in the text act as the bold, italic and link buttons.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPushButton* addButton(const char* name, const QString& text, const QString& hint,
                         std::function<void()> action, class QLayout* row);
  void wrap(const QString& open, const QString& close);
  // The HTML tags, or the Markdown mark when the blog is written in Markdown.
  void mark(int markdownMark, const QString& open, const QString& close);
  void insertAtSelection(const std::string& text, std::size_t caret);
  void fontTag();
  void hrefTag();
  void imageTag();
  void tableTag();
  void blogPicture();
  void blogFile();

  QPlainTextEdit* target_;
  QPushButton* btnWrapOn_;
  QPushButton* btnWrapOff_;
  bool markdown_ = false;
};

}  // namespace lark::desk
