// Loading and saving the blog's options: one row of tblOptions per option, with a
// caption and a display text so that the rows double as the option list.
#pragma once
#include <SQLiteCpp/Database.h>

#include <filesystem>

#include "store/blog_options_rec.h"
#include "store/password_vault.h"

namespace lark {

void SetDefaultOptions(BlogOptionsRec& options, const std::filesystem::path& programFolder);
// Defaults, then every row whose key is an option. Rows of other keys are passed over.
void LoadOptions(SQLite::Database& db, BlogOptionsRec& options,
                 const std::filesystem::path& programFolder, const PasswordVault& vault);
// Replaces every option row from the record, in one transaction. Other rows stay.
void SaveOptions(SQLite::Database& db, const BlogOptionsRec& options, const PasswordVault& vault);

}  // namespace lark
