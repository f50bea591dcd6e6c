/*
 * Makes, opens, upgrades and closes the SQLite file of a blog. db_ and path_ are set together by
 * AttachDatabase and cleared together by CloseBlogFile, and work on the tables goes through db(),
 * which throws while nothing is open. Opening runs the upgrade first and loads the options after
 * it, because the upgrade may move and rewrite option rows. Steps open their own StepTransaction,
 * often inside a caller's, so the outermost commit decides whether the file changes. options_ is a
 * copy in memory that reaches the file only through SaveOptions.
 */
#include "store/blog_db.h"
#include "store/store_handle.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <optional>
#include <system_error>

#include "base/errors.h"
#include "store/blog_options.h"
#include "store/blog_schema.h"
#include "store/contract_indexes.h"
#include "store/entries.h"
#include "store/field_codec.h"
#include "store/option_defs.h"
#include "store/step_transaction.h"
#include "store/option_row.h"

namespace lark {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBlogInUse =
    "the blog file is in use by another program, which holds it locked; try again when it has finished";

// The result points into `table`, so it is valid only as long as that definition; nullptr means
// the table has no such field.
const FieldDef* FindField(const TableDef& table, const std::string& name) {
  for (const FieldDef& f : table.fields)
    if (f.name == name) return &f;
  return nullptr;
}

const TableDef& DefByName(const std::string& name) {
  for (const TableDef* t : AllTableDefs())
    if (t->name == name) return *t;
  throw LarkError("Unknown table " + name);
}

BlogRec NewEntry(const DateTime& now, int32_t type) {
  BlogRec e;
  e.BlogDateTime = now;
  e.BlogPageType = type;
  return e;
}

}  // namespace

// The defaults are set here so that options() can be read before a blog is open. They use the
// member programFolder_, since the parameter has been moved from by then.
BlogDb::BlogDb(fs::path programFolder, PasswordVault vault)
    : programFolder_(std::move(programFolder)), vault_(std::move(vault)) {
  lark::SetDefaultOptions(options_, programFolder_);
}

BlogDb::~BlogDb() {
  // A destructor must not let an exception out, as that would end the program.
  try {
    CloseBlogFile();
  } catch (...) {
  }
}

// The way for other store code to reach the private connection. It keeps a plain pointer, so a
// handle must not be used after CloseBlogFile or a reopening, which destroy the connection; with
// no blog open, db() throws here.
StoreHandle::StoreHandle(BlogDb& blog) : db_(&blog.db()) {}

SQLite::Database& BlogDb::db() {
  if (!db_) throw LarkError("No blog is open");
  return *db_;
}

// Without OPEN_CREATE, SQLite reports a missing file and does not make an empty one. A locked file
// is waited for up to 5000 ms before a statement fails as busy. path_ is set last, so an open that
// throws leaves it unchanged.
void BlogDb::AttachDatabase(const fs::path& path, bool create) {
  int flags = SQLite::OPEN_READWRITE | (create ? SQLite::OPEN_CREATE : 0);
  db_ = std::make_unique<SQLite::Database>(path.string(), flags);
  db_->setBusyTimeout(5000);
  path_ = path;
}

// The lark:: prefix is needed in these three: the members hide the free functions of the same
// name, and an unqualified call would find only the member.
void BlogDb::SetDefaultOptions() { lark::SetDefaultOptions(options_, programFolder_); }
void BlogDb::LoadOptions() { lark::LoadOptions(db(), options_, programFolder_, vault_); }
void BlogDb::SaveOptions() { lark::SaveOptions(db(), options_, vault_); }

// A file without the version row counts as version 1, which is below every limit tested in
// UpgradeBlogFile and so takes every step.
int BlogDb::FileVersion() {
  SQLite::Statement q(db(), "SELECT OptionInteger FROM tblOptions WHERE OptionKey = ?");
  q.bind(1, kVersionRowKey);
  if (!q.executeStep()) return 1;
  return ReadInt(q.getColumn(0));
}

void BlogDb::WriteVersionRow() {
  StepTransaction tx(db());
  // FileVersion reads the integer column, so that one must carry the number; the text value
  // repeats it.
  ReplaceOptionRow(db(), kVersionRowKey, "Internal File Version",
                   {.value = std::to_string(kCurrentFileVersion), .integer = kCurrentFileVersion});
  tx.commit();
}

bool BlogDb::CreateBlogFile(const fs::path& path, Prompt& prompt, const Clock& clock) {
  CloseBlogFile();
  if (fs::exists(path)) {
    prompt.information(
        "Blog already Exists -- choose \"Open Blog\" rather than \"Start a New Blog\".\n\n" +
        path.string());
    return false;
  }
  // The tables and options are made under a temporary name and the finished file is
  // renamed into place, so that a crash never leaves a half-made blog file behind.
  fs::path building = path;
  // For travel.zdb this is travel.zdb.creating, in the same folder, so the later rename stays
  // within one file system. A leftover of that name is removed first, or its old tables and rows
  // would be taken over.
  building += ".creating";
  std::error_code ec;
  fs::remove(building, ec);
  try {
    AttachDatabase(building, true);
    {
      StepTransaction tx(db());
      for (const TableDef* t : {&BlogTableDef(), &PicturesTableDef(), &FilesTableDef(),
                                &OptionsTableDef()})
        if (!TableExists(db(), t->name)) CreateTable(db(), *t);
      // Needs tblOptions, which the loop above has just made.
      WriteVersionRow();
      for (const TableDef* t : {&CategoryTableDef(), &PagesTableDef()})
        if (!TableExists(db(), t->name)) CreateTable(db(), *t);
      SetDefaultOptions();
      LoadOptions();
      // A new blog leaves the number of connections to the run; a blog file without the
      // row (made before the choice existed) keeps the one connection it always had.
      options_.SimultaneousUploads = kAutomaticSimultaneousUploads;
      SaveOptions();
      tx.commit();
    }
    // The connection is closed before the rename, so that SQLite never works on a file whose name
    // has changed under it. The transaction's own block has ended by then, as it needs the
    // connection.
    db_.reset();
    fs::rename(building, path);
  } catch (...) {
    db_.reset();
    fs::remove(building, ec);
    path_.clear();
    throw;
  }
  // From here on the file has its final name and lies outside the cleanup above: an exception
  // during the questions leaves the blog in place with the answers committed so far.
  AttachDatabase(path, false);
  AskFirstRunQuestions(prompt, clock);
  return true;
}

// Each answer is written on its own, so stopping halfway keeps the earlier ones. Both answers to
// question 1 insert a home page and a recent entries page; a No also changes the two options and
// gives the home page a sample text. The welcome entry is added whatever was answered.
void BlogDb::AskFirstRunQuestions(Prompt& prompt, const Clock& clock) {
  auto insert = [&](BlogRec entry) {
    StepTransaction tx(db());
    InsertEntry(db(), entry);
    tx.commit();
  };

  if (prompt.confirmYesNo(
          "Question 1 of 5 \n\nWould you like to see \"Recent Entries\" on your home page?")) {
    StepTransaction tx(db());
    InsertEntry(db(), NewEntry(clock.now(), kHomePage));
    InsertEntry(db(), NewEntry(clock.now(), kRecentEntriesPage));
    tx.commit();
  } else {
    StepTransaction tx(db());
    options_.RecentEntriesOnHomePage = 0;
    options_.RecentEntriesInNavBar = 1;
    SaveOptions();
    BlogRec home = NewEntry(clock.now(), kHomePage);
    home.BlogText =
        "This is a sample home page.<p>You can change it by editing \"home page\" entry in the "
        "blog entry list.<p>Recent Entries can be found on [%linkto.index.recententries.css%]. ";
    InsertEntry(db(), home);
    InsertEntry(db(), NewEntry(clock.now(), kRecentEntriesPage));
    tx.commit();
  }

  if (prompt.confirmYesNo(
          "Question 2 of 5 \n\nWould you like to insert an \"About\" page for your Blog?")) {
    BlogRec about = NewEntry(clock.now(), kStaticPage);
    about.BlogTitle = "About Me";
    about.BlogText = "Please enter some information here...";
    about.BlogPageName = "about";
    insert(about);
  }

  if (prompt.confirmYesNo(
          "Question 3 of 5 \n\nWould you like to insert a \"Links\" page for your Blog?")) {
    BlogRec links = NewEntry(clock.now(), kStaticPage);
    links.BlogTitle = "Links";
    links.BlogText = "Please enter favorite links here...";
    links.BlogPageName = "links";
    insert(links);
  }

  if (prompt.confirmYesNo(
          "Question 4 of 5 \n\nWould you like to set basic options for your Blog?")) {
    // The dialog edits a copy, so that Cancel leaves options_ as it was; question 5 does the same.
    BlogOptionsRec copy = options_;
    if (prompt.editBasicOptions(copy)) {
      options_ = copy;
      SaveOptions();
    }
  }

  if (prompt.confirmYesNo(
          "Question 5 of 5 \n\nWould you like to choose a template for your Blog?")) {
    BlogOptionsRec copy = options_;
    if (prompt.chooseTemplate(copy)) {
      options_ = copy;
      SaveOptions();
    }
  }

  BlogRec welcome = NewEntry(clock.now(), kBlogEntry);
  welcome.BlogTitle = "Welcome to Larkpage";
  welcome.BlogText =
      "This is a sample entry.<p>You can delete it by selecting it and clicking on <i>Remove "
      "Entry</i>.";
  insert(welcome);
}

// Closes the current blog before looking at the new path, so after a failure no blog is open, not
// even the earlier one. Pass a copy of path(), as BackupBlog does, and not the reference itself:
// closing clears path_, and the argument with it.
void BlogDb::OpenBlogFile(const fs::path& path, Prompt& prompt) {
  CloseBlogFile();
  std::error_code ec;
  if (!fs::exists(path, ec))
    throw LarkError("Cannot open " + path.string() + ": the file does not exist.");
  if (!fs::is_regular_file(path, ec))
    throw LarkError("Cannot open " + path.string() + ": it is not a file.");
  try {
    AttachDatabase(path, false);
    // SQLite reads the header lazily: this first read tells a database from other files.
    db().exec("SELECT count(*) FROM sqlite_master");
  } catch (const SQLite::Exception& e) {
    // The low byte of an SQLite error code is its primary code: 261, busy during recovery, masked
    // with 0xff gives 5, SQLITE_BUSY. Extended codes therefore get the "in use" message as well.
    db_.reset();
    path_.clear();
    // Another program holding a write lock past the wait is no sign of another kind
    // of file.
    if ((e.getErrorCode() & 0xff) == SQLITE_BUSY || (e.getErrorCode() & 0xff) == SQLITE_LOCKED)
      throw LarkError("Cannot open " + path.string() + ": " + kBlogInUse + " (" + e.what() + ").");
    throw LarkError("Cannot open " + path.string() + ": it is not a Larkpage blog file (" +
                    e.what() + ").");
  }
  // Must come before the upgrade, which would otherwise add tables to a database that belongs to
  // some other program.
  if (!TableExists(db(), "tblBlog") || !TableExists(db(), "tblOptions")) {
    db_.reset();
    path_.clear();
    throw LarkError("Cannot open " + path.string() +
                    ": it is not a Larkpage blog file (it has no blog tables).");
  }
  try {
    UpgradeBlogFile(prompt);
    // CloseBlogFile leaves options_ alone, so the values of a blog opened earlier are replaced by
    // defaults before this file's rows are read.
    SetDefaultOptions();
    LoadOptions();
  } catch (...) {
    db_.reset();
    path_.clear();
    throw;
  }
  // Said once, here, so that the person knows before anything needs the password.
  std::string why;
  // This comes after the guarded part on purpose: a password that cannot be revealed is reported,
  // and the blog stays open.
  if (!options_.FtpPasswordUnreadable.empty() &&
      !vault_.Reveal(options_.FtpPasswordUnreadable, &why))
    prompt.information(UnreadablePasswordMessage(why));
}

// tblBlog and tblOptions are not listed because OpenBlogFile has already insisted on them; the
// category table is left to ReplaceCategoryTable.
void BlogDb::CreateMissingTables() {
  for (const TableDef* t : {&PicturesTableDef(), &FilesTableDef(), &PagesTableDef()})
    if (!TableExists(db(), t->name)) CreateTable(db(), *t);
}

// Fields already present are skipped, so a step can meet a table that an earlier step has rebuilt
// in full. The new columns come together or not at all, since only a full pass commits. On failure
// the text is left in lastExtendError_ and the caller chooses what to show or do.
bool BlogDb::ExtendTable(const std::string& table, const std::vector<std::string>& fields) {
  const TableDef& def = DefByName(table);
  std::vector<std::string> present = TableColumns(db(), table);
  StepTransaction tx(db());
  try {
    for (const std::string& name : fields) {
      if (std::find(present.begin(), present.end(), name) != present.end()) continue;
      const FieldDef* field = FindField(def, name);
      if (!field) throw LarkError("unknown field " + name);
      db().exec("ALTER TABLE " + table + " ADD COLUMN " + ColumnSql(*field));
    }
    tx.commit();
    return true;
  } catch (const std::exception& e) {
    lastExtendError_ = e.what();
    return false;
  }
}

// Rebuilds the table in the current layout: the old one is renamed aside, a new one made, the rows
// copied and the old one dropped, all in one transaction. A file from before version 75 passes
// here twice; the second time CategoryText exists and is copied like any other field.
void BlogDb::ReplaceCategoryTable() {
  StepTransaction tx(db());
  const TableDef& def = CategoryTableDef();
  if (!TableExists(db(), def.name)) {
    CreateTable(db(), def);
    tx.commit();
    return;
  }
  std::vector<std::string> old = TableColumns(db(), def.name);
  auto has = [&](const std::string& c) { return std::find(old.begin(), old.end(), c) != old.end(); };

  // Index names are global in SQLite: the old table's go before the new ones are made.
  {
    std::vector<std::string> indexes;
    // Indexes without SQL text are the ones SQLite makes for constraints, which cannot be dropped
    // by name. The names are collected first because SQLite refuses to drop an index while a query
    // is still reading.
    SQLite::Statement q(db(),
                        "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name=? AND "
                        "sql IS NOT NULL");
    q.bind(1, def.name);
    while (q.executeStep()) indexes.push_back(q.getColumn(0).getString());
    for (const std::string& i : indexes) db().exec("DROP INDEX \"" + i + "\"");
  }
  db().exec("ALTER TABLE tblCategory RENAME TO tblCategory_earlier");
  CreateTable(db(), def);

  // Carry the rows over field by field where the names match; the earlier text halves
  // become the one category text.
  std::vector<const FieldDef*> copied;
  for (const FieldDef& f : def.fields)
    if (has(f.name)) copied.push_back(&f);
  // The halves are merged only when the old table lacks CategoryText; otherwise that column is
  // copied and the halves are not read.
  bool mergeText = !has("CategoryText") && (has("CategoryTextPre") || has("CategoryTextPost"));
  if (!copied.empty() || mergeText) {
    std::string select = "SELECT ";
    std::string insert = "INSERT INTO tblCategory (";
    std::string values;
    for (std::size_t i = 0; i < copied.size(); ++i) {
      select += (i ? ", " : "") + copied[i]->name;
      insert += (i ? ", " : "") + copied[i]->name;
      values += i ? ",?" : "?";
    }
    // A missing half is selected as NULL, so the two halves always take the last two columns of
    // the query.
    if (mergeText) {
      select += std::string(copied.empty() ? "" : ", ") +
                (has("CategoryTextPre") ? "CategoryTextPre" : "NULL") + ", " +
                (has("CategoryTextPost") ? "CategoryTextPost" : "NULL");
      insert += std::string(copied.empty() ? "" : ", ") + "CategoryText";
      values += copied.empty() ? "?" : ",?";
    }
    SQLite::Statement q(db(), select + " FROM tblCategory_earlier");
    SQLite::Statement ins(db(), insert + ") VALUES (" + values + ")");
    while (q.executeStep()) {
      int n = 0;
      for (const FieldDef* f : copied) {
        ++n;
        const SQLite::Column c = q.getColumn(n - 1);
        switch (f->type) {
          case FieldType::Memo: BindMemo(ins, n, ReadMemo(c)); break;
          case FieldType::AutoInc:
          case FieldType::Integer:
            // An explicit null is bound because getInt would turn it into 0.
            if (c.isNull()) ins.bind(n); else ins.bind(n, c.getInt());
            break;
          default: BindNullable(ins, n, ReadText(c)); break;
        }
      }
      // Columns count from 0 and parameters from 1. With two copied fields n ends at 2: columns 2
      // and 3 hold the halves, and their joined text goes to parameter 3.
      if (mergeText) {
        std::string text = ReadMemo(q.getColumn(n)) + ReadMemo(q.getColumn(n + 1));
        BindMemo(ins, n + 1, text);
      }
      ins.exec();
      // A reset alone keeps the bound values, so they are cleared too and no row can inherit one
      // from the row before.
      ins.reset();
      ins.clearBindings();
    }
  }
  db().exec("DROP TABLE tblCategory_earlier");
  tx.commit();
}

// Runs the steps in rising order of version, each on the layout the earlier ones left. A file of
// version 79, for example, skips the steps below 75, 78 and 79 and takes those for 80, up to 80,
// 82, 83 and 85.
void BlogDb::UpgradeBlogFile(Prompt& prompt) {
  const int v = FileVersion();
  if (v == kCurrentFileVersion) {
    // A current file may still lack an index (written by a tool that copies tables
    // only, or upgraded by an earlier build): it gets them back, and nothing else.
    StepTransaction repair(db());
    const std::vector<std::string> notes = RestoreContractIndexes(db());
    repair.commit();
    for (const std::string& note : notes) prompt.information(note);
    return;
  }

  // The whole upgrade is one unit: an unexpected failure leaves the file as it was.
  StepTransaction upgrade(db());
  CreateMissingTables();
  // Before any step writes option or page rows, so that the keys are unique from here
  // on; a category table of an earlier layout waits for its replacement below.
  // What was set aside is told once the upgrade has been committed.
  std::vector<std::string> notes = RestoreContractIndexes(db(), MissingColumns::Skip);

  // Files up to version 80 kept the custom tags in OptionValue. They are read before
  // any step saves the options, since a save rewrites those rows from OptionMemo.
  std::array<std::optional<std::string>, 10> earlierTags;
  // Key 611 goes to index 0 and key 620 to index 9. A key without a row stays empty, and the
  // loaded tag is then kept when these are put back below.
  if (v <= 80) {
    SQLite::Statement q(db(),
                        "SELECT OptionKey, OptionValue FROM tblOptions WHERE OptionKey BETWEEN "
                        "611 AND 620");
    while (q.executeStep())
      earlierTags[ReadInt(q.getColumn(0)) - 611] = ReadText(q.getColumn(1));
  }

  if (v < 75) {
    // Each pair is new key, then old key: the row under 211 ends up under 241.
    static const int moves[][2] = {{241, 211}, {242, 215}, {251, 212}, {252, 216}, {261, 213},
                                   {262, 217}, {263, 218}, {265, 231}, {266, 232}};
    for (const auto& m : moves) MoveOptionKey(m[0], m[1]);
    LoadOptions();
    SaveOptions();
    ReplaceCategoryTable();
  }
  if (v < 78) {
    if (!ExtendTable("tblPages", {"PageCRCLocal"})) {
      // The page table is replaced by an empty one when it cannot be extended, unlike tblBlog and
      // tblCategory, where a failure is only reported.
      prompt.information("Error upgrading tblPages: " + lastExtendError_ + "\n\nRecreating...");
      RecreatePageTable();
    }
  }
  auto extendBlog = [&](const std::vector<std::string>& fields) {
    if (!ExtendTable("tblBlog", fields))
      prompt.information("Error upgrading tblBlogs: " + lastExtendError_);
  };
  auto extendCategory = [&](const std::vector<std::string>& fields) {
    if (!TableExists(db(), "tblCategory")) return;  // made whole below
    if (!ExtendTable("tblCategory", fields))
      prompt.information("Error upgrading tblCategory: " + lastExtendError_);
  };
  if (v < 79) {
    extendBlog({"BlogTitle1", "BlogTitle2"});
    extendCategory({"CategoryTitle1", "CategoryTitle2"});
  }
  if (v < 80) {
    extendBlog({"BlogMetaDesc"});
    extendCategory({"CategoryMetaDesc"});
  }
  if (v <= 80) {
    LoadOptions();
    options_.ArchiveByCategory = 3;
    for (std::size_t i = 0; i < earlierTags.size(); ++i)
      if (earlierTags[i]) options_.CustomTags[i] = *earlierTags[i];
    SaveOptions();
    ReplaceCategoryTable();
  }
  if (v < 82) {
    LoadOptions();
    options_.PublishingLocation = 0;
    options_.FileCopyDestination.clear();
    options_.RecentEntriesOnHomePage = 1;
    options_.RecentEntriesPageName = "recent";
    options_.RecentEntriesLinkCaption = "Recent Entries";
    options_.RecentEntriesPageTitle = "Recent Entries";
    options_.RecentEntriesInNavBar = 0;
    SaveOptions();
  }
  if (v < 83) {
    LoadOptions();
    options_.ArticleListStyle = 0;
    options_.CategoryListStyle = 0;
    SaveOptions();
  }
  if (v < 85) {
    extendBlog({"BlogCategory2", "BlogCategory3"});
    LoadOptions();
    SaveOptions();
  }
  // Every step above keeps or makes its table's indexes; this holds it for the file.
  for (std::string& note : RestoreContractIndexes(db())) notes.push_back(std::move(note));
  // The version row is written last and in the same transaction as the steps, so an upgrade that
  // throws leaves the old number, and the next opening starts again from there.
  WriteVersionRow();
  upgrade.commit();
  for (const std::string& note : notes) prompt.information(note);
}

// The rows are not carried over: the table is empty afterwards.
void BlogDb::RecreatePageTable() {
  StepTransaction tx(db());
  db().exec("DROP INDEX IF EXISTS tblPages_DisplayKey");
  DropTable(db(), "tblPages");
  CreateTable(db(), PagesTableDef());
  tx.commit();
}

// Without a row under oldKey nothing happens, and a row already under newKey is kept. Otherwise
// that row is deleted first, since the keys are unique and the update would collide with it.
void BlogDb::MoveOptionKey(int newKey, int oldKey) {
  {
    SQLite::Statement find(db(), "SELECT 1 FROM tblOptions WHERE OptionKey = ?");
    find.bind(1, oldKey);
    if (!find.executeStep()) return;
  }
  StepTransaction tx(db());
  SQLite::Statement del(db(), "DELETE FROM tblOptions WHERE OptionKey = ?");
  del.bind(1, newKey);
  del.exec();
  SQLite::Statement move(db(), "UPDATE tblOptions SET OptionKey = ? WHERE OptionKey = ?");
  move.bind(1, newKey);
  move.bind(2, oldKey);
  move.exec();
  tx.commit();
}

// Also fine when nothing is open. path() is empty afterwards, so a caller that means to reopen the
// blog must copy it first.
void BlogDb::CloseBlogFile() {
  db_.reset();
  path_.clear();
}

}  // namespace lark
