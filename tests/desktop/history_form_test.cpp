// The editor's History: the versions an entry's saves kept, each compared with the text
// being edited, and Restore handing one back to the editor without storing it.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBrowser>

#include "editors/ui/entry_form.h"
#include "editors/ui/history_form.h"
#include "store/entries.h"
#include "store/entry_versions.h"
#include "tests/desktop/editor_fixture.h"
#include "tests/store/scripted_editor.h"
#include "tests/support/raw_db.h"

namespace lark::desk {
namespace {

class HistoryFormTest : public test::EditorFixture {
 protected:
  // An entry saved twice: its versions hold the two texts before the last.
  int32_t EntryWithHistory() {
    builder.entry(lark::test::Entry("Walk").at(2008, 4, 1).text("We walked to the old mill."));
    Open();
    const int32_t key = builder.entryKeys()[0];
    for (const char* text : {"We walked to the new mill.", "We ran to the new mill today."}) {
      lark::test::ScriptedEditor editor;
      editor.edit = [text](BlogRec& r, RecoveryCopy*) {
        r.BlogText = text;
        return true;
      };
      EXPECT_TRUE(EditEntry(records, editor, key));
    }
    return key;
  }
};

TEST_F(HistoryFormTest, ShowsTheVersionsNewestFirstWithTheWordsThatChangedMarked) {
  const int32_t key = EntryWithHistory();
  THistoryForm form(ListEntryVersions(blog, key), "We ran to the new mill today.");
  ASSERT_EQ(form.lbVersions->count(), 2);
  EXPECT_TRUE(form.lbVersions->item(0)->text().endsWith("Walk"));
  EXPECT_EQ(form.lbVersions->currentRow(), 0);
  // Newest version against the text: "walked" went, "ran" and "today." came.
  const QString version = form.memVersion->toHtml(), current = form.memCurrent->toHtml();
  EXPECT_TRUE(version.contains("line-through")) << version.toStdString();
  EXPECT_TRUE(form.memVersion->toPlainText().contains("walked"));
  EXPECT_FALSE(form.memVersion->toPlainText().contains("today"));
  EXPECT_TRUE(form.memCurrent->toPlainText().contains("today."));
  EXPECT_FALSE(form.memCurrent->toPlainText().contains("walked"));
  form.lbVersions->setCurrentRow(1);
  EXPECT_TRUE(form.memVersion->toPlainText().contains("old mill"));
  form.btnRestore->click();
  ASSERT_TRUE(form.chosen());
  EXPECT_EQ(form.chosen()->entry.BlogText, "We walked to the old mill.");
}

TEST_F(HistoryFormTest, RestorePutsTheVersionIntoTheEditorAndOnlySaveStoresIt) {
  const int32_t key = EntryWithHistory();
  auto form = std::make_unique<TBlogEntryForm>(env);
  form->setMyBlogFunction(kEntryMode);
  form->setMyBlogRec(*ReadEntry(blog, key));
  ASSERT_TRUE(form->btnHistory->isEnabled());
  Then([](QDialog& d) {
    auto& h = static_cast<THistoryForm&>(d);
    h.lbVersions->setCurrentRow(1);
    Click(d, "btnRestore");
  });
  form->btnHistory->click();
  EXPECT_EQ(shown.back(), "Entry History");
  EXPECT_EQ(form->edText->toPlainText(), "We walked to the old mill.");
  // Nothing stored yet; leaving now asks, since the text differs from what was opened.
  EXPECT_EQ(ReadEntry(blog, key)->BlogText, "We ran to the new mill today.");
  prompt.no();
  static_cast<QDialog*>(form.get())->reject();
  EXPECT_EQ(prompt.questions.back(), "Discard the changes to this entry?");

  // A new entry has no history to show.
  auto fresh = std::make_unique<TBlogEntryForm>(env);
  fresh->setMyBlogFunction(kEntryMode);
  fresh->setMyBlogRec(NewEntryRec(clock.now()));
  EXPECT_FALSE(fresh->btnHistory->isEnabled());
}

}  // namespace
}  // namespace lark::desk
