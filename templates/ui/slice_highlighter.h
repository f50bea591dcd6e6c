// Colours the template language in a slice editor: variables, commands, HTML tags, and
// names no pass knows (underlined in red), so that a typo shows before the preview.
#pragma once
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace lark::desk {

class SliceHighlighter : public QSyntaxHighlighter {
  Q_OBJECT
 public:
  explicit SliceHighlighter(QTextDocument* document);

  // The formats, for the window's tests.
  static QTextCharFormat variableFormat();
  static QTextCharFormat commandFormat();
  static QTextCharFormat unknownFormat();
  static QTextCharFormat tagFormat();

 protected:
  void highlightBlock(const QString& text) override;
};

}  // namespace lark::desk
