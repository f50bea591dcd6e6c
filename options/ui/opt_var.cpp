#include "options/ui/opt_var.h"
#include "widgets/mnemonics.h"

#include <QVBoxLayout>

namespace lark::desk {

namespace {

// The meta tags go into one line of every page; the option list holds 250 characters.
constexpr int kMetaTagLength = 250;

}  // namespace

TOptCustomVariables::TOptCustomVariables(const OptionDialogEnv& env, QWidget* parent)
    : OptionsFrame(tr("OptCustomVariables"), tr("Custom Variables"), "OptionsCustomVariables",
                    env, parent) {
  setObjectName("TOptCustomVariables");
  std::vector<OptionRow> rows;
  rows.push_back(TextRow(tr("Default Keywords Meta Tag"), "edDefaultKeywordsMetaTag",
                         &BlogOptionsRec::DefaultKeywords, &edDefaultKeywordsMetaTag)
                     .maxLength(kMetaTagLength));
  rows.push_back(TextRow(tr("Default Description Meta Tag"), "edDefaultDescriptionMetaTag",
                         &BlogOptionsRec::DefaultDescription, &edDefaultDescriptionMetaTag)
                     .maxLength(kMetaTagLength));
  for (int i = 0; i < 5; ++i)
    rows.push_back(TextRow(tr("Custom Tag %1").arg(i + 1), QString("edCustomTag%1").arg(i + 1),
                           TextField::CustomTag(i), &edCustomTagLine[i]));
  for (int i = 0; i < 5; ++i)
    rows.push_back(MemoRow(tr("Custom Tag %1").arg(i + 6), QString("edCustomTag%1").arg(i + 6),
                           TextField::CustomTag(i + 5), &edCustomTagMemo[i])
                       .minHeight(80));
  // Labels above their controls, so that every text spans the dialog's width.
  addRows(rows, RowLayout::LabelsAbove);
  bodyLayout()->addStretch(1);
  GiveMnemonics(this);
}

}  // namespace lark::desk
