/*
 * Lets the person pick the template package of the blog, read its description and add further
 * packages. The constructor looks up the packages once into catalog_, and the list mirrors it,
 * each entry carrying its catalog number as item data. That number leads from a list position back
 * to the description and, on Save, to the name written into TemplateFile. Adding a package changes
 * the catalog at once, before any Save, and then appends the entry to the list.
 */
#include "options/ui/opt_template.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include "base/status.h"
#include "widgets/desktop_prompt.h"
#include "widgets/qt_text.h"
#include "options/maker_site.h"
#include "options/ui/opt_widgets.h"
#include "widgets/mnemonics.h"

namespace lark::desk {

namespace {

const char kTemplateFilter[] = "Larkpage Templates|*.tem|All Files|*.*";

}  // namespace

TOptTemplateForm::TOptTemplateForm(const OptionDialogEnv& env, QWidget* parent)
    : OptionsFrame(tr("Template Options"), tr("Template Options"), "OptionsTemplate", env,
                    parent) {
  setObjectName("TOptTemplateForm");
  if (env.prompt) {
    prompt_ = env.prompt;
  } else {
    ownPrompt_ = std::make_unique<DesktopPrompt>(this);
    prompt_ = ownPrompt_.get();
  }

  QWidget* b = body();
  auto* form = new QFormLayout();
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  bodyLayout()->addLayout(form);

  edCurrentTemplate = new QLineEdit(b);
  edCurrentTemplate->setObjectName("edCurrentTemplate");
  edCurrentTemplate->setReadOnly(true);
  form->addRow(tr("Current Template"), edCurrentTemplate);

  cbTemplateList = new QComboBox(b);
  cbTemplateList->setObjectName("cbTemplateList");
  form->addRow(tr("Select a different Template"), cbTemplateList);

  bodyLayout()->addWidget(new QLabel(tr("Description"), b));
  memTemplateDesc = new QPlainTextEdit(b);
  memTemplateDesc->setObjectName("memTemplateDesc");
  memTemplateDesc->setReadOnly(true);
  memTemplateDesc->setMinimumHeight(140);
  bodyLayout()->addWidget(memTemplateDesc, 1);

  auto* buttons = new QHBoxLayout();
  btnAddNewTemplates = new QPushButton(tr("Add New Templates"), b);
  btnAddNewTemplates->setObjectName("btnAddNewTemplates");
  btnMoreTemplates =
      new QPushButton(tr("Find more Templates on the Larkpage web site"), b);
  btnMoreTemplates->setObjectName("btnMoreTemplates");
  for (QPushButton* button : {btnAddNewTemplates, btnMoreTemplates}) {
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  bodyLayout()->addLayout(buttons);

  connect(cbTemplateList, &QComboBox::currentIndexChanged, this,
          &TOptTemplateForm::showDescription);
  connect(btnAddNewTemplates, &QPushButton::clicked, this, &TOptTemplateForm::addNewTemplates);
  connect(btnMoreTemplates, &QPushButton::clicked, this, &TOptTemplateForm::openTemplatePage);

  // prompt_ has to be set by now, since the search gets it for its messages. The cast gives both
  // branches of the conditional the same type.
  catalog_ = FindTemplatePackages(
      env.programFolder, env.status ? *env.status : static_cast<Status&>(desk().status()), *prompt_);
  // The first entry added to an empty combo box becomes the current one and would trigger
  // showDescription. Signals stay blocked to the end of the constructor, and the index is put back
  // to -1 below.
  QSignalBlocker quiet(cbTemplateList);
  for (const TemplateCatalog::Item& item : catalog_.items()) listItem(item);
  cbTemplateList->setCurrentIndex(-1);

  bind(
      [this](const BlogOptionsRec& o) {
        edCurrentTemplate->setText(ToQ(o.TemplateFile));
        // With signals blocked the description is set once, by the direct call below, which also
        // covers a position that did not change and so would emit nothing.
        QSignalBlocker quiet(cbTemplateList);
        int position = catalog_.positionOf(o.TemplateFile);
        cbTemplateList->setCurrentIndex(position);
        showDescription(position);
      },
      [this](BlogOptionsRec& o) {
        int position = cbTemplateList->currentIndex();
        if (position < 0) return;  // nothing chosen: the blog keeps its package
        // Catalog numbers start at 1 and the items vector at 0: an entry with number 3 is
        // items()[2].
        int number = cbTemplateList->itemData(position).toInt();
        // The catalog holds the name as the folder spelled it, byte for byte.
        o.TemplateFile = catalog_.items()[static_cast<size_t>(number - 1)].name;
      });
  GiveMnemonics(this);
}

TOptTemplateForm::~TOptTemplateForm() = default;

void TOptTemplateForm::listItem(const TemplateCatalog::Item& item) {
  cbTemplateList->addItem(ToQ(item.name), item.number);
}

void TOptTemplateForm::showDescription(int position) {
  // Clearing first leaves the description empty when nothing is selected (-1).
  memTemplateDesc->clear();
  if (position < 0) return;
  int number = cbTemplateList->itemData(position).toInt();
  memTemplateDesc->setPlainText(ToQ(catalog_.description(number)));
}

void TOptTemplateForm::addNewTemplates() {
  QString caption = tr("Add New Templates");
  QString start = QDir::homePath();
  QString chosen = env().chooseOpenFile
                       ? env().chooseOpenFile(this, caption, start, kTemplateFilter)
                       : QFileDialog::getOpenFileName(this, caption, start,
                                                      QtFileFilter(kTemplateFilter));
  if (chosen.isEmpty()) return;
  // A successful call need not add an item, so the size is compared as well. With 5 items before
  // and 6 after, the sixth is listed; with 5 after, listing the last one would show it twice.
  size_t before = catalog_.items().size();
  if (AddNewTemplate(QToPath(chosen), env().programFolder, catalog_, *prompt_) &&
      catalog_.items().size() > before) {
    QSignalBlocker quiet(cbTemplateList);  // the new package is listed, not chosen
    listItem(catalog_.items().back());
  }
}

void TOptTemplateForm::openTemplatePage() {
  QString url = env().templatePageUrl.isEmpty()
                    ? QString::fromStdString(DefaultMakerSite().templatePageUrl)
                    : env().templatePageUrl;
  // The address goes to the caller's function when one is set, so the desktop's browser is not
  // started then.
  if (env().openUrl)
    env().openUrl(url);
  else
    QDesktopServices::openUrl(QUrl(url));
}

}  // namespace lark::desk
