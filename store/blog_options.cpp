/*
 * Moves the option record between memory and tblOptions, driven by the option definitions. Loading
 * begins with the defaults and lets stored rows overwrite them, so an option without a row keeps
 * its default. Saving writes one row for each definition inside a transaction. The definition
 * names the column and holds the member pointer to the record field, so both directions agree on
 * where a value lives; the password, key 505, passes through the vault on its way.
 */
#include "store/blog_options.h"

#include <SQLiteCpp/Statement.h>
#include "store/step_transaction.h"

#include <optional>
#include <unordered_map>

#include "store/blog_schema.h"
#include "store/field_codec.h"
#include "store/option_defs.h"
#include "base/text.h"

namespace lark {

namespace {
// Matches the size of OptionValue in the table definition. The column itself is plain TEXT, so
// SQLite would not enforce the limit.
constexpr std::size_t kValueSize = 250;

// A password that this account cannot open is kept as it was stored, never dropped:
// the next save must not write an empty password over it.
void ReadPassword(const std::string& stored, const PasswordVault& vault,
                  BlogOptionsRec& options) {
  // Each branch writes both fields, so an opened password and a kept stored form never stand side
  // by side.
  if (std::optional<std::string> plain = vault.Reveal(stored)) {
    options.FtpPassword = std::move(*plain);
    options.FtpPasswordUnreadable.clear();
  } else {
    options.FtpPassword.clear();
    options.FtpPasswordUnreadable = stored;
  }
}
}  // namespace

void SetDefaultOptions(BlogOptionsRec& options, const std::filesystem::path& programFolder) {
  // The fresh record also empties the custom tags, which the loop skips, and a stored password
  // form kept from an earlier load.
  options = BlogOptionsRec{};
  for (const OptionDef& def : OptionDefsInSaveOrder()) {
    if (def.customTag) continue;  // empty already
    if (def.number)
      options.*def.number = def.numberDefault;
    else
      options.*def.text = def.textDefault;
  }
  // "/blogs/mine/" becomes "/blogs/mine", while the root "/" stays because the last character is
  // never removed.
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
        // Tags count from 1 and 0 marks an ordinary memo, so tag 3 goes to index 2.
        if (def->customTag)
          options.CustomTags[def->customTag - 1] = memo;
        else if (def->key == 505)
          ReadPassword(memo, vault, options);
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
    // The old row must go first: the unique index on OptionKey would reject a second row of the
    // same key.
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
        // This is only the caption for the option list; loading takes the number from
        // OptionInteger.
        BindNullable(ins, 3, NumberOptionDisplayText(def.key, options.*def.number));
        ins.bind(4, options.*def.number);
        ins.bind(5);
        break;
      case OptionColumn::Memo: {
        const std::string& text =
            def.customTag ? options.CustomTags[def.customTag - 1] : options.*def.text;
        if (def.key == 505) {
          // A typed password replaces a kept one; without one, the kept one stays.
          bool keep = text.empty() && !options.FtpPasswordUnreadable.empty();
          // The readable column tells that a password exists, typed or kept, but never shows it.
          BindNullable(ins, 3, text.empty() && !keep ? std::string() : std::string("(entered)"));
          ins.bind(4);
          BindNullable(ins, 5, keep ? options.FtpPasswordUnreadable : vault.Protect(text));
        } else {
          // Only the preview is cut. The full text goes to OptionMemo, which is where loading
          // reads it.
          BindNullable(ins, 3, CutToChars(LongTextPreview(text), kValueSize));
          ins.bind(4);
          BindMemo(ins, 5, text);
        }
        break;
      }
    }
    ins.exec();
    ins.reset();
    // A reset alone keeps the bound values; clearing them starts the next row from NULL.
    ins.clearBindings();
  }
  tx.commit();
}

}  // namespace lark
