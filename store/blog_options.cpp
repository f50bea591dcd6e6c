#include "store/blog_options.h"

#include <SQLiteCpp/Statement.h>
#include "store/step_transaction.h"

#include <unordered_map>

#include "store/blog_schema.h"
#include "store/field_codec.h"
#include "store/option_defs.h"
#include "base/text.h"

namespace lark {

namespace {
constexpr std::size_t kValueSize = 250;
}

void SetDefaultOptions(BlogOptionsRec& options, const std::filesystem::path& programFolder) {
  options = BlogOptionsRec{};
  for (const OptionDef& def : OptionDefsInSaveOrder()) {
    if (def.customTag) continue;  // empty already
    if (def.number)
      options.*def.number = def.numberDefault;
    else
      options.*def.text = def.textDefault;
  }
  std::string folder = programFolder.string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  options.BackupLocation = folder;
}

void LoadOptions(SQLite::Database& db, BlogOptionsRec& options,
                 const std::filesystem::path& programFolder, const PasswordVault& vault) {
  SetDefaultOptions(options, programFolder);
  SQLite::Statement q(db,
                      "SELECT OptionKey, OptionValue, OptionInteger, OptionMemo FROM tblOptions "
                      "ORDER BY OptionKey");
  while (q.executeStep()) {
    const OptionDef* def = FindOptionDef(ReadInt(q.getColumn(0)));
    if (!def) continue;
    switch (def->column) {
      case OptionColumn::Value: options.*def->text = ReadText(q.getColumn(1)); break;
      case OptionColumn::Integer: options.*def->number = ReadInt(q.getColumn(2)); break;
      case OptionColumn::Memo: {
        std::string memo = ReadMemo(q.getColumn(3));
        if (def->customTag)
          options.CustomTags[def->customTag - 1] = memo;
        else if (def->key == 505)
          options.FtpPassword = vault.Reveal(memo).value_or(std::string());
        else
          options.*def->text = memo;
        break;
      }
    }
  }
}

void SaveOptions(SQLite::Database& db, const BlogOptionsRec& options, const PasswordVault& vault) {
  StepTransaction tx(db);
  SQLite::Statement del(db, "DELETE FROM tblOptions WHERE OptionKey = ?");
  SQLite::Statement ins(db,
                        "INSERT INTO tblOptions (OptionKey, OptionName, OptionValue, "
                        "OptionInteger, OptionMemo) VALUES (?, ?, ?, ?, ?)");
  for (const OptionDef& def : OptionDefsInSaveOrder()) {
    del.bind(1, def.key);
    del.exec();
    del.reset();

    ins.bind(1, def.key);
    ins.bind(2, def.name);
    switch (def.column) {
      case OptionColumn::Value:
        BindNullable(ins, 3, CutToChars(options.*def.text, kValueSize));
        ins.bind(4);
        ins.bind(5);
        break;
      case OptionColumn::Integer:
        BindNullable(ins, 3, NumberOptionDisplayText(def.key, options.*def.number));
        ins.bind(4, options.*def.number);
        ins.bind(5);
        break;
      case OptionColumn::Memo: {
        const std::string& text =
            def.customTag ? options.CustomTags[def.customTag - 1] : options.*def.text;
        if (def.key == 505) {
          BindNullable(ins, 3, text.empty() ? std::string() : std::string("(entered)"));
          ins.bind(4);
          BindNullable(ins, 5, vault.Protect(text));
        } else {
          BindNullable(ins, 3, CutToChars(LongTextPreview(text), kValueSize));
          ins.bind(4);
          BindMemo(ins, 5, text);
        }
        break;
      }
    }
    ins.exec();
    ins.reset();
    ins.clearBindings();
  }
  tx.commit();
}

}  // namespace lark
