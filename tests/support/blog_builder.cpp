/*
 * Fills a new blog file through chained calls. The constructor replaces the file at the path,
 * creates the tables and loads default options into memory. Entries, categories, pictures, files
 * and pages are inserted as soon as they are named, while option changes only gather in options_
 * until build() saves them and closes the database. Rows must therefore be added before build(),
 * after which there is no connection.
 */
#include "tests/support/blog_builder.h"

#include <SQLiteCpp/Statement.h>

#include "store/blog_options.h"
#include "store/blog_schema.h"
#include "store/crc32.h"
#include "store/entries.h"
#include "store/field_codec.h"
#include "store/option_defs.h"

namespace lark::test {

// The fields belong to the BlogRec base, so they are assigned here and not in an initializer list.
// The fixed date keeps results the same from run to run.
Entry::Entry(std::string title, int32_t t) {
  BlogTitle = std::move(title);
  BlogPageType = t;
  BlogDateTime = {2008, 4, 1, 12, 0, 0};
}

Entry& Entry::at(int y, int mo, int d, int h, int mi, int s) {
  BlogDateTime = {y, mo, d, h, mi, s};
  return *this;
}

Entry& Entry::category(int32_t c1, int32_t c2, int32_t c3) {
  BlogCategory = c1;
  BlogCategory2 = c2;
  BlogCategory3 = c3;
  return *this;
}

BlogBuilder::BlogBuilder(std::filesystem::path path, std::filesystem::path programFolder)
    : path_(std::move(path)) {
  // Removing a file that does not exist is no error; one left from before would already have the
  // tables created below.
  std::filesystem::remove(path_);
  db_ = std::make_unique<SQLite::Database>(path_.string(),
                                           SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  for (const TableDef* t : AllTableDefs()) CreateTable(*db_, *t);
  // Marks the file as version 85, matching the tables just made from the current definitions.
  db_->exec(
      "INSERT INTO tblOptions (OptionKey, OptionName, OptionValue, OptionInteger) "
      "VALUES (999, 'Internal File Version', '85', 85)");
  // Reads path_ and not path, which has been moved from. Without a program folder, the blog's own
  // folder serves.
  SetDefaultOptions(options_,
                    programFolder.empty() ? path_.parent_path() : programFolder);
}

BlogBuilder::~BlogBuilder() = default;

// Valid only until build(), which releases the connection.
SQLite::Database& BlogBuilder::db() { return *db_; }

BlogBuilder& BlogBuilder::option(int key, const std::string& value) {
  const OptionDef* def = FindOptionDef(key);
  // An unknown key or a text the option does not accept throws, so a typing mistake in a test does
  // not pass unnoticed.
  if (!def || !SetOptionFromText(options_, *def, value))
    throw std::runtime_error("bad test option " + std::to_string(key));
  return *this;
}

BlogBuilder& BlogBuilder::options(const std::function<void(BlogOptionsRec&)>& edit) {
  edit(options_);
  return *this;
}

BlogBuilder& BlogBuilder::entry(const BlogRec& e) {
  entryKeys_.push_back(InsertEntry(*db_, e));
  return *this;
}

BlogBuilder& BlogBuilder::category(const std::string& title, const std::string& name,
                                   const std::string& text) {
  SQLite::Statement s(*db_,
                      "INSERT INTO tblCategory (CategoryTitle, CategoryName, CategoryText) "
                      "VALUES (?, ?, ?)");
  s.bind(1, title);
  s.bind(2, name);
  BindMemo(s, 3, text);
  s.exec();
  // The rowid is that of the last insert on this connection, so it has to be read before anything
  // else is inserted.
  categoryKeys_.push_back(static_cast<int32_t>(db_->getLastInsertRowid()));
  return *this;
}

BlogBuilder& BlogBuilder::picture(const std::string& name, const std::string& bytes, int width,
                                  int height) {
  SQLite::Statement s(*db_,
                      "INSERT INTO tblPictures (BlogPictureName, BlogPicture, BlogPictureCRC, "
                      "BlogPictureDate, BlogPictureSize, BlogPictureHeight, BlogPictureWidth, "
                      "BlogPictureType) VALUES (?, ?, ?, '2008-04-01 12:00:00', ?, ?, ?, '0')");
  s.bind(1, name);
  BindBlob(s, 2, bytes);
  s.bind(3, CalculateCRC32String(bytes));
  s.bind(4, static_cast<int>(bytes.size()));
  // Height comes before width here, following the column list in the SQL and not the order of the
  // parameters.
  s.bind(5, height);
  s.bind(6, width);
  s.exec();
  return *this;
}

BlogBuilder& BlogBuilder::file(const std::string& name, const std::string& bytes) {
  SQLite::Statement s(*db_,
                      "INSERT INTO tblFiles (BlogFileName, BlogFile, BlogFileCRC, BlogFileSize, "
                      "BlogFileDate) VALUES (?, ?, ?, ?, '2008-04-01 12:00:00')");
  s.bind(1, name);
  BindBlob(s, 2, bytes);
  s.bind(3, CalculateCRC32String(bytes));
  s.bind(4, static_cast<int>(bytes.size()));
  s.exec();
  return *this;
}

BlogBuilder& BlogBuilder::page(const std::string& key, int32_t existing, int32_t fresh,
                               int32_t local) {
  SQLite::Statement s(*db_,
                      "INSERT INTO tblPages (PageKey, PageCRCExisting, PageCRCNew, PageCRCLocal) "
                      "VALUES (?, ?, ?, ?)");
  s.bind(1, key);
  s.bind(2, existing);
  s.bind(3, fresh);
  s.bind(4, local);
  s.exec();
  return *this;
}

const std::filesystem::path& BlogBuilder::build() {
  if (db_) {
    // The options must be saved before the reset closes the connection. A second call finds db_
    // empty and just returns the path.
    SaveOptions(*db_, options_, PasswordVault());
    db_.reset();
  }
  return path_;
}

}  // namespace lark::test
