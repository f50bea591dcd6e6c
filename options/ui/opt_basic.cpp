/*
 * Builds the basic options dialog as one table of rows, which OptionsFrame turns into controls,
 * fills from a BlogOptionsRec and reads back on Save. The only values worked out here are the
 * sample address in the hint and the numbers offered for the entry count.
 */
#include "options/ui/opt_basic.h"

#include "options/maker_site.h"
#include "widgets/mnemonics.h"

namespace lark::desk {

TOptBasicForm::TOptBasicForm(const OptionDialogEnv& env, QWidget* parent)
    : OptionsFrame(tr("Basic Options"), tr("Basic Options"), "OptionsBasic", env, parent) {
  setObjectName("TOptBasicForm");
  // An address given by the caller wins; the default site's is used only when that one is empty.
  const QString example = env.exampleBlogUrl.isEmpty()
                              ? QString::fromStdString(DefaultMakerSite().exampleBlogUrl)
                              : env.exampleBlogUrl;
  QStringList counts;
  for (int n = 1; n <= 25; ++n) counts << QString::number(n);
  using O = BlogOptionsRec;
  // The lists store positions, so the order of their items is part of the saved data: "Create
  // Daily Pages" is kept as 2.
  addRows({
      TextRow(tr("Blog Title"), "edBlogTitle", &O::BlogTitle, &edBlogTitle),
      TextRow(tr("Blog URL"), "edBlogURL", &O::BlogUrl, &edBlogURL),
      NoteRow("lblBlogURLHint", tr("For example: %1").arg(example)),
      // The list holds "1" to "25" and stores the position, so 5 shows as "6".
      ListRow(tr("Entries to show on Blog Index"), "cbBlogIndexEntries", &O::IndexEntries, counts,
              &cbBlogIndexEntries)
          .note(tr("(1 to 25 entries)")),
      ListRow(tr("Archive by Date"), "cbBlogPagePer", &O::ArchiveByDate,
              {"Create Monthly Pages", "Create Weekly Pages (Monday to Sunday)",
               "Create Daily Pages"},
              &cbBlogPagePer),
      ListRow(tr("Archive by Category"), "cbCategory", &O::ArchiveByCategory,
              {"Create Category Pages for Entries and Articles",
               "Create Category Pages for Articles only",
               "Create Category Pages for Entries only", "Ignore all Categories"},
              &cbCategory),
      ListRow(tr("Entry Date Format"), "cbBlogEntryDateFormat", &O::EntryDateFormat,
              {"Month day, year hh:mm (24 hours)", "Month day, year hh:mm am/pm (12 hours)",
               "Month day, year", "YYYY-MM-DD HH:MM (24 hours)", "YYYY-MM-DD", "DD-MM-YYYY",
               "DD-MM-YYYY HH:MM (24 hours)", "DD-MM-YYYY hh:mm am/pm (12 hours)"},
              &cbBlogEntryDateFormat),
      MemoRow(tr("About my Blog"), "memBlogAbout", &O::About, &memBlogAbout).minHeight(120),
  });
  // No stretch is added before this, since the memo in the last row already takes the height left
  // over.
  GiveMnemonics(this);
}

}  // namespace lark::desk
