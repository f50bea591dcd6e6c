/*
 * Collects the parts of an image tag and turns the typed fields into plain values on OK. Before
 * that, readyToStore() may ask about a missing alternative text. The alignment travels as an
 * index: the button's id in the group becomes align, and AlignWord() turns such an index into its
 * word.
 */
#include "editors/ui/tagimage.h"
#include "widgets/mnemonics.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "base/prompt.h"
#include "editors/picture_tag.h"

namespace lark::desk {

// The group belongs to the box, so the returned pointer lives only as long as the box does.
QButtonGroup* MakeAlignGroup(QWidget* parent, QGridLayout* into, int row, int column) {
  auto* box = new QGroupBox(QObject::tr("Align"), parent);
  box->setObjectName("rgAlign");
  auto* grid = new QGridLayout(box);
  auto* group = new QButtonGroup(box);
  const char* labels[] = {"None", "Left", "Right", "Top", "Middle", "Bottom"};
  for (int i = 0; i < 6; ++i) {
    auto* button = new QRadioButton(QObject::tr(labels[i]), box);
    button->setObjectName(QString("rbAlign%1").arg(i));
    // The id is the index that AlignWord() takes, so labels here and words there must keep the
    // same order.
    group->addButton(button, i);
    // Three to a row: index 4, "Middle", lands in row 1, column 1.
    grid->addWidget(button, i / 3, i % 3);
  }
  group->button(0)->setChecked(true);
  into->addWidget(box, row, column, 1, 2);
  return group;
}

QString AlignWord(int index) {
  static const char* words[] = {"", "LEFT", "RIGHT", "TOP", "MIDDLE", "BOTTOM"};
  return index >= 1 && index <= 5 ? words[index] : "";
}

TImageTagForm::TImageTagForm(QWidget* parent) : TagDialog(tr("Insert Image Tag"), parent) {
  auto line = [this](const char* name, const QString& text) {
    auto* edit = new QLineEdit(text, this);
    edit->setObjectName(name);
    return edit;
  };
  edFileName = line("edFileName", {});
  edAltText = line("edAltText", {});
  edHSpace = line("edHSpace", "0");
  edVSpace = line("edVSpace", "0");
  fields()->addWidget(new QLabel(tr("Image File Name"), this), 0, 0);
  fields()->addWidget(edFileName, 0, 1);
  fields()->addWidget(new QLabel(tr("Alt Text"), this), 1, 0);
  fields()->addWidget(edAltText, 1, 1);
  rgAlign = MakeAlignGroup(this, fields(), 2, 0);
  fields()->addWidget(new QLabel(tr("HSpace"), this), 3, 0);
  fields()->addWidget(edHSpace, 3, 1);
  fields()->addWidget(new QLabel(tr("VSpace"), this), 4, 0);
  fields()->addWidget(edVSpace, 4, 1);
  resize(400, sizeHint().height());
  GiveMnemonics(this);
}

// Text of blanks alone counts as missing. A "no" puts the focus in the Alt Text field and keeps
// the dialog open.
bool TImageTagForm::readyToStore() {
  if (!prompt || !edAltText->text().trimmed().isEmpty()) return true;
  if (prompt->confirmYesNo(std::string(kNoAltTextQuestion))) return true;
  edAltText->setFocus();
  return false;
}

void TImageTagForm::storeValues() {
  fileName = edFileName->text();
  altText = edAltText->text();
  // checkedId() is -1 when no button is checked, which is stored as "None".
  align = rgAlign->checkedId() < 0 ? 0 : rgAlign->checkedId();
  bool ok = false;
  // Blanks around the number are allowed: " 8 " gives 8, while "12.5" is no integer and gives 0.
  hSpace = edHSpace->text().trimmed().toInt(&ok);
  if (!ok) hSpace = 0;
  vSpace = edVSpace->text().trimmed().toInt(&ok);
  if (!ok) vSpace = 0;
}

}  // namespace lark::desk
