#include "options/ui/opt_basic.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "options/maker_site.h"
#include "options/ui/opt_widgets.h"
#include "store/blog_db.h"

namespace lark::desk {

TOptBasicForm::TOptBasicForm(const OptionDialogEnv& env, QWidget* parent)
    : OptionsFrame(tr("Basic Options"), tr("Basic Options"), "OptionsBasic", env, parent) {
  setObjectName("TOptBasicForm");
  QWidget* b = body();
  auto* form = new QFormLayout();
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  bodyLayout()->addLayout(form);

  edBlogTitle = MakeText(b, "edBlogTitle");
  form->addRow(tr("Blog Title"), edBlogTitle);

  edBlogURL = MakeText(b, "edBlogURL");
  form->addRow(tr("Blog URL"), edBlogURL);
  QString example = env.exampleBlogUrl.isEmpty()
                        ? QString::fromStdString(DefaultMakerSite().exampleBlogUrl)
                        : env.exampleBlogUrl;
  auto* urlHint = new QLabel(tr("For example: %1").arg(example), b);
  urlHint->setObjectName("lblBlogURLHint");
  urlHint->setTextFormat(Qt::PlainText);
  form->addRow(QString(), urlHint);

  QStringList counts;
  for (int n = 1; n <= 25; ++n) counts << QString::number(n);
  cbBlogIndexEntries = MakeList(b, "cbBlogIndexEntries", counts);
  auto* countRow = new QHBoxLayout();
  countRow->addWidget(cbBlogIndexEntries);
  countRow->addWidget(new QLabel(tr("(1 to 25 entries)"), b));
  countRow->addStretch(1);
  form->addRow(tr("Entries to show on Blog Index"), countRow);

  cbBlogPagePer = MakeList(b, "cbBlogPagePer",
                           {"Create Monthly Pages", "Create Weekly Pages (Monday to Sunday)",
                            "Create Daily Pages"});
  form->addRow(tr("Archive by Date"), cbBlogPagePer);

  cbCategory = MakeList(b, "cbCategory",
                        {"Create Category Pages for Entries and Articles",
                         "Create Category Pages for Articles only",
                         "Create Category Pages for Entries only", "Ignore all Categories"});
  form->addRow(tr("Archive by Category"), cbCategory);

  cbBlogEntryDateFormat = MakeList(
      b, "cbBlogEntryDateFormat",
      {"Month day, year hh:mm (24 hours)", "Month day, year hh:mm am/pm (12 hours)",
       "Month day, year", "YYYY-MM-DD HH:MM (24 hours)", "YYYY-MM-DD", "DD-MM-YYYY",
       "DD-MM-YYYY HH:MM (24 hours)", "DD-MM-YYYY hh:mm am/pm (12 hours)"});
  form->addRow(tr("Entry Date Format"), cbBlogEntryDateFormat);

  bodyLayout()->addWidget(new QLabel(tr("About my Blog"), b));
  memBlogAbout = MakeMemo(b, "memBlogAbout");
  memBlogAbout->setMinimumHeight(120);
  bodyLayout()->addWidget(memBlogAbout, 1);

  bind(edBlogTitle, &BlogOptionsRec::BlogTitle);
  bind(edBlogURL, &BlogOptionsRec::BlogUrl);
  // The list holds "1" to "25" and stores the position, so 5 shows as "6".
  bind(cbBlogIndexEntries, &BlogOptionsRec::IndexEntries);
  bind(cbBlogPagePer, &BlogOptionsRec::ArchiveByDate);
  bind(cbCategory, &BlogOptionsRec::ArchiveByCategory);
  bind(cbBlogEntryDateFormat, &BlogOptionsRec::EntryDateFormat);
  bind(memBlogAbout, &BlogOptionsRec::About);
}

bool EditBasicOptions(QWidget* parent, BlogOptionsRec& options, const std::function<void()>& save,
                      const OptionDialogEnv& env) {
  return RunOptionsDialog<TOptBasicForm>(parent, options, save, env);
}

bool EditBasicOptions(QWidget* parent, BlogDb& blog, const OptionDialogEnv& env) {
  return EditBasicOptions(parent, blog.options(), [&blog] { blog.SaveOptions(); }, env);
}

bool EditBasicOptionsDialog(QWidget* parent, BlogOptionsRec& options, const OptionDialogEnv& env) {
  return EditBasicOptions(parent, options, nullptr, env);
}

}  // namespace lark::desk
