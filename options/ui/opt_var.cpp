#include "options/ui/opt_var.h"

#include <QLabel>
#include <QVBoxLayout>

#include "options/ui/opt_widgets.h"
#include "store/blog_db.h"

namespace lark::desk {

namespace {

// The meta tags go into one line of every page; the option list holds 250 characters.
constexpr int kMetaTagLength = 250;

}  // namespace

TOptCustomVariables::TOptCustomVariables(const OptionDialogEnv& env, QWidget* parent)
    : OptionsFrame(tr("OptCustomVariables"), tr("Custom Variables"), "OptionsCustomVariables",
                    env, parent) {
  setObjectName("TOptCustomVariables");
  QWidget* b = body();
  QVBoxLayout* column = bodyLayout();
  // Labels above their controls, so that every text spans the dialog's width.
  auto addLabelled = [&](const QString& caption, QWidget* control) {
    column->addWidget(new QLabel(caption, b));
    column->addWidget(control);
  };

  edDefaultKeywordsMetaTag = MakeText(b, "edDefaultKeywordsMetaTag");
  edDefaultKeywordsMetaTag->setMaxLength(kMetaTagLength);
  addLabelled(tr("Default Keywords Meta Tag"), edDefaultKeywordsMetaTag);
  edDefaultDescriptionMetaTag = MakeText(b, "edDefaultDescriptionMetaTag");
  edDefaultDescriptionMetaTag->setMaxLength(kMetaTagLength);
  addLabelled(tr("Default Description Meta Tag"), edDefaultDescriptionMetaTag);

  for (int i = 0; i < 5; ++i) {
    QByteArray name = "edCustomTag" + QByteArray::number(i + 1);
    edCustomTagLine[i] = MakeText(b, name.constData());
    addLabelled(tr("Custom Tag %1").arg(i + 1), edCustomTagLine[i]);
  }
  for (int i = 0; i < 5; ++i) {
    QByteArray name = "edCustomTag" + QByteArray::number(i + 6);
    edCustomTagMemo[i] = MakeMemo(b, name.constData());
    edCustomTagMemo[i]->setMinimumHeight(80);
    addLabelled(tr("Custom Tag %1").arg(i + 6), edCustomTagMemo[i]);
  }
  column->addStretch(1);

  bind(edDefaultKeywordsMetaTag, &BlogOptionsRec::DefaultKeywords);
  bind(edDefaultDescriptionMetaTag, &BlogOptionsRec::DefaultDescription);
  for (int i = 0; i < 5; ++i) {
    bind([this, i](const BlogOptionsRec& o) { edCustomTagLine[i]->setStored(o.CustomTags[i]); },
         [this, i](BlogOptionsRec& o) { o.CustomTags[i] = edCustomTagLine[i]->stored(); });
    bind([this, i](const BlogOptionsRec& o) { edCustomTagMemo[i]->setStored(o.CustomTags[i + 5]); },
         [this, i](BlogOptionsRec& o) { o.CustomTags[i + 5] = edCustomTagMemo[i]->stored(); });
  }
}

bool EditCustomVariables(QWidget* parent, BlogOptionsRec& options,
                         const std::function<void()>& save, const OptionDialogEnv& env) {
  return RunOptionsDialog<TOptCustomVariables>(parent, options, save, env);
}

bool EditCustomVariables(QWidget* parent, BlogDb& blog, const OptionDialogEnv& env) {
  return EditCustomVariables(parent, blog.options(), [&blog] { blog.SaveOptions(); }, env);
}

}  // namespace lark::desk
