#include "widgets/mnemonics.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QVariant>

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

QString WithoutMnemonic(const QString& caption) {
  QString plain;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    plain += caption[i];
  }
  return plain;
}

namespace {

const char* const kOwnCaptions = "larkOwnCaptions";

bool TakesTypedFocus(const QWidget* w) {
  return w && (w->focusPolicy() & Qt::TabFocus) && !qobject_cast<const QAbstractButton*>(w) &&
         !qobject_cast<const QLabel*>(w);
}

// The first widget of a layout item (or of the layout it holds) that takes the focus.
QWidget* FocusTakerOf(QLayoutItem* item) {
  if (!item) return nullptr;
  if (TakesTypedFocus(item->widget())) return item->widget();
  if (QLayout* inner = item->layout())
    for (int i = 0; i < inner->count(); ++i)
      if (QWidget* w = FocusTakerOf(inner->itemAt(i))) return w;
  return nullptr;
}

// The layout that holds `w` directly, searched from the parent's layout down.
QLayout* HoldingLayout(QLayout* layout, QWidget* w, int& index) {
  if (!layout) return nullptr;
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == w) {
      index = i;
      return layout;
    }
    if (QLayout* found = HoldingLayout(item->layout(), w, index)) return found;
  }
  return nullptr;
}

bool HasMnemonic(const QString& caption) { return WithoutMnemonic(caption) != QString(caption).replace("&&", "&"); }

// A letter given by the caption's writer is taken before any is chosen, unless one shown
// with it took that letter first: that caption loses its mark and gets a free letter.
QString KeepGivenLetter(const QString& caption, QString& used) {
  if (!HasMnemonic(caption)) return caption;
  QString taken = used;
  WithMnemonic(caption, taken);
  const QChar letter = taken.back();
  if (used.contains(letter)) {
    QString plain = caption;
    for (qsizetype i = 0; i + 1 < plain.size(); ++i) {
      if (plain[i] != '&') continue;
      if (plain[i + 1] == '&') {
        ++i;
        continue;
      }
      plain.remove(i, 1);
      break;
    }
    return plain;
  }
  used = taken;
  return caption;
}

// The layout that holds the layout `inner` directly.
QLayout* HoldingLayoutOf(QLayout* layout, QLayout* inner, int& index) {
  if (!layout) return nullptr;
  for (int i = 0; i < layout->count(); ++i) {
    QLayout* item = layout->itemAt(i)->layout();
    if (!item) continue;
    if (item == inner) {
      index = i;
      return layout;
    }
    if (QLayout* found = HoldingLayoutOf(item, inner, index)) return found;
  }
  return nullptr;
}

bool HasLetter(const QString& caption) {
  for (QChar c : caption)
    if (c.isLetterOrNumber()) return true;
  return false;
}

bool PassedOver(QWidget* w, QWidget* window) {
  for (QWidget* p = w; p && p != window; p = p->parentWidget())
    if (KeepsOwnCaptions(p)) return true;
  return false;
}

// Whether `w` lies on a page of a stack of pages (a tab widget's among them) inside
// `root`: such pages are shown one at a time.
bool OnAPageBelow(QWidget* w, QWidget* root) {
  for (QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
    if (qobject_cast<QStackedWidget*>(p)) return true;
  return false;
}

// The caption with a letter even when every one of its letters is taken: the first
// letter of its first word. Alt and that letter then goes to each of the widgets that
// share it in turn (a caption repeated in several sections shares its letter).
QString MarkedAnyway(const QString& caption, QString& used) {
  QString marked = WithMnemonic(caption, used);
  if (marked != caption || HasMnemonic(caption)) return marked;
  for (qsizetype i = 0; i < caption.size(); ++i)
    if (caption[i].isLetterOrNumber()) {
      marked.insert(i, '&');
      return marked;
    }
  return caption;
}

void GiveGroup(QWidget* root, QWidget* window, QString& used) {
  // Buttons first, in the order they were made, then the captions of fields.
  std::vector<QAbstractButton*> buttons;
  for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
    if (!qobject_cast<QToolButton*>(b) && !OnAPageBelow(b, root) && !PassedOver(b, window) &&
        HasLetter(b->text()))
      buttons.push_back(b);
  for (QAbstractButton* b : buttons) b->setText(KeepGivenLetter(b->text(), used));
  for (QAbstractButton* b : buttons) b->setText(MarkedAnyway(b->text(), used));
  std::vector<QLabel*> labels;
  for (QLabel* l : root->findChildren<QLabel*>())
    if (!OnAPageBelow(l, root) && !PassedOver(l, window) && l->textFormat() != Qt::RichText &&
        !Qt::mightBeRichText(l->text()) && HasLetter(l->text()) && (l->buddy() || FieldOfLabel(l))) {
      if (!l->buddy()) l->setBuddy(FieldOfLabel(l));
      labels.push_back(l);
    }
  for (QLabel* l : labels) l->setText(KeepGivenLetter(l->text(), used));
  for (QLabel* l : labels) l->setText(MarkedAnyway(l->text(), used));
  // Each page of a stack (or of a tab widget) is shown alone: it starts from the letters
  // above.
  for (QStackedWidget* pages : root->findChildren<QStackedWidget*>()) {
    if (OnAPageBelow(pages, root) || PassedOver(pages, window)) continue;
    for (int i = 0; i < pages->count(); ++i) {
      QString pageUsed = used;
      GiveGroup(pages->widget(i), window, pageUsed);
    }
  }
}

}  // namespace

void KeepOwnCaptions(QWidget* widget) { widget->setProperty(kOwnCaptions, true); }
bool KeepsOwnCaptions(const QWidget* widget) { return widget->property(kOwnCaptions).toBool(); }

QWidget* FieldOfLabel(QLabel* label) {
  QWidget* parent = label->parentWidget();
  if (!parent) return nullptr;
  int index = -1;
  QLayout* layout = HoldingLayout(parent->layout(), label, index);
  if (!layout) return nullptr;
  if (auto* form = qobject_cast<QFormLayout*>(layout)) {
    int row = -1;
    QFormLayout::ItemRole role;
    form->getWidgetPosition(label, &row, &role);
    if (role != QFormLayout::LabelRole) return nullptr;
    return FocusTakerOf(form->itemAt(row, QFormLayout::FieldRole));
  }
  if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
    // Beside it, or else under it (a caption above its field).
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    if (QWidget* beside = FocusTakerOf(grid->itemAtPosition(row, column + columnSpan))) return beside;
    return FocusTakerOf(grid->itemAtPosition(row + rowSpan, column));
  }
  auto* box = qobject_cast<QBoxLayout*>(layout);
  if (!box) return nullptr;
  if (QWidget* next = FocusTakerOf(box->itemAt(index + 1))) return next;
  // A caption that begins a row above its field: the row is followed by the field in
  // the column that holds it.
  if (index != 0 || (box->direction() != QBoxLayout::LeftToRight && box->direction() != QBoxLayout::RightToLeft))
    return nullptr;
  int rowIndex = -1;
  auto* column = qobject_cast<QBoxLayout*>(HoldingLayoutOf(parent->layout(), box, rowIndex));
  if (!column || (column->direction() != QBoxLayout::TopToBottom)) return nullptr;
  return FocusTakerOf(column->itemAt(rowIndex + 1));
}

void GiveMnemonics(QWidget* window) {
  QString used;
  GiveGroup(window, window, used);
}

}  // namespace lark::desk
