#include "templates/ui/slice_highlighter.h"

#include "templates/template_names.h"
#include "widgets/qt_text.h"

namespace lark::desk {

SliceHighlighter::SliceHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

QTextCharFormat SliceHighlighter::variableFormat() {
  QTextCharFormat f;
  f.setForeground(QColor(0, 0, 192));
  return f;
}

QTextCharFormat SliceHighlighter::commandFormat() {
  QTextCharFormat f;
  f.setForeground(QColor(128, 0, 128));
  f.setFontWeight(QFont::Bold);
  return f;
}

QTextCharFormat SliceHighlighter::unknownFormat() {
  QTextCharFormat f;
  f.setForeground(QColor(192, 0, 0));
  f.setUnderlineStyle(QTextCharFormat::WaveUnderline);
  f.setUnderlineColor(QColor(192, 0, 0));
  return f;
}

QTextCharFormat SliceHighlighter::tagFormat() {
  QTextCharFormat f;
  f.setForeground(QColor(0, 112, 0));
  return f;
}

void SliceHighlighter::highlightBlock(const QString& text) {
  // HTML tags first, so that a template name inside a tag's attribute shows as a name.
  for (qsizetype at = text.indexOf('<'); at >= 0; at = text.indexOf('<', at + 1)) {
    const qsizetype end = text.indexOf('>', at);
    const qsizetype stop = end < 0 ? text.size() : end + 1;
    setFormat(static_cast<int>(at), static_cast<int>(stop - at), tagFormat());
    if (end < 0) break;
  }
  // Each "[%" with its name or keyword, up to "~~", "%]", the next "[%" or the line's
  // end; a name that runs to the line's end is unknown (it swallows the page).
  for (qsizetype at = text.indexOf("[%"); at >= 0; at = text.indexOf("[%", at + 2)) {
    const qsizetype from = at + 2;
    qsizetype end = text.size();
    for (const char* stop : {"~~", "%]", "[%"}) {
      const qsizetype s = text.indexOf(stop, from);
      if (s >= 0 && s < end) end = s;
    }
    const bool closed = text.mid(end, 2) == "%]";
    const bool argument = text.mid(end, 2) == "~~";
    const QString name = text.mid(from, end - from);
    TemplateNameKind kind = (closed || argument)
                                ? ClassifyTemplateName(FromQ(name), argument)
                                : TemplateNameKind::Unknown;
    const QTextCharFormat f = kind == TemplateNameKind::Variable  ? variableFormat()
                              : kind == TemplateNameKind::Command ? commandFormat()
                                                                  : unknownFormat();
    setFormat(static_cast<int>(at), static_cast<int>(end - at + (closed ? 2 : 0)), f);
  }
}

}  // namespace lark::desk
