// The life of a blog file: creation with its first-run questions, opening, upgrading
// of files written by earlier versions, and closing. One BlogDb holds the open blog's
// connection and its options for the whole run of a program.
//
// Invariants: every write of one step is one transaction, so a crash leaves a file
// that opens; a file that does not exist is never created by opening it; a file that
// is not a blog file is left untouched.
#pragma once
#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/prompt.h"
#include "store/blog_options_rec.h"
#include "store/password_vault.h"

namespace lark {

class BlogDb {
 public:
  explicit BlogDb(std::filesystem::path programFolder, PasswordVault vault = PasswordVault());
  ~BlogDb();
  BlogDb(const BlogDb&) = delete;
  BlogDb& operator=(const BlogDb&) = delete;

  // Returns true when the blog was created and is open.
  bool CreateBlogFile(const std::filesystem::path& path, Prompt& prompt, const Clock& clock);
  // Throws LarkError with a readable message when the file is missing, not a database
  // or not a blog file; nothing is then open.
  void OpenBlogFile(const std::filesystem::path& path, Prompt& prompt);
  void UpgradeBlogFile(Prompt& prompt);
  void CloseBlogFile();
  void RecreatePageTable();
  void MoveOptionKey(int newKey, int oldKey);

  void SetDefaultOptions();
  void LoadOptions();
  void SaveOptions();

  bool isOpen() const { return db_ != nullptr; }
  BlogOptionsRec& options() { return options_; }
  const BlogOptionsRec& options() const { return options_; }
  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& programFolder() const { return programFolder_; }
  const PasswordVault& vault() const { return vault_; }
  // The file version of the open blog: the version row's number, 1 without it.
  int FileVersion();

 private:
  friend class StoreHandle;
  SQLite::Database& db();
  void AttachDatabase(const std::filesystem::path& path, bool create);
  void CreateMissingTables();
  void WriteVersionRow();
  void AskFirstRunQuestions(Prompt& prompt, const Clock& clock);
  void ReplaceCategoryTable();
  // Adds the given fields to a table that lacks them. On failure shows the message
  // prefix with SQLite's text and returns false; the table keeps its layout.
  bool ExtendTable(const std::string& table, const std::vector<std::string>& fields);

  std::string lastExtendError_;
  std::filesystem::path programFolder_;
  PasswordVault vault_;
  std::filesystem::path path_;
  std::unique_ptr<SQLite::Database> db_;
  BlogOptionsRec options_;
};

}  // namespace lark
