#include "widgets/mnemonics.h"

#include <QAbstractButton>

namespace lark::desk {

QString WithMnemonic(const QString& caption, QString& used) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    used += caption[i + 1].toLower();
    return caption;
  }
  auto freeAt = [&](qsizetype i) { return caption[i].isLetterOrNumber() && !used.contains(caption[i].toLower()); };
  qsizetype pick = -1;
  for (qsizetype i = 0; i < caption.size() && pick < 0; ++i)
    if ((i == 0 || caption[i - 1].isSpace()) && freeAt(i)) pick = i;
  for (qsizetype i = 0; i < caption.size() && pick < 0; ++i)
    if (freeAt(i)) pick = i;
  if (pick < 0) return caption;
  used += caption[pick].toLower();
  QString marked = caption;
  marked.insert(pick, '&');
  return marked;
}

void AssignMnemonics(const std::vector<QAbstractButton*>& buttons, QString& used) {
  for (QAbstractButton* b : buttons) b->setText(WithMnemonic(b->text(), used));
}

}  // namespace lark::desk
