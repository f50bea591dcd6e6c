/*
 * Builds a blog of entries, categories, pictures and files in a temporary folder, then changes it
 * between runs so that pages have to be made and published again. Options are edited through
 * BlogDb, while entries are written straight to the SQLite file by save(), which keeps entries_
 * equal to the stored rows. The first edit of an entry puts its earlier state in original_, where
 * it stays until undoEntryEdits() writes it back. The editing methods draw their choices from the
 * caller's generator and return a sentence saying what changed.
 */
#include "tests/faults/fault_site.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <unistd.h>

#include <algorithm>

#include "store/output_folder.h"
#include "store/blog_db.h"
#include "store/entries.h"
#include "templates/builtin_package.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"

namespace lark::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTitle = "Fault Blog";
constexpr const char* kOtherTitle = "Fault Blog, renamed";

const char* const kWords[] = {"harbour", "lantern", "meadow", "kettle", "orchard", "ticket",
                              "pencil",  "station", "bridge", "autumn", "window",  "letter"};

// The blog's own words do not depend on the seed: every campaign starts from one site.
std::string Words(std::minstd_rand& rng, std::size_t bytes) {
  // Whole words are added until the size is reached, so the text can run past it by part of a word
  // and its separator. Every tenth word ends a paragraph.
  std::string text;
  for (int n = 1; text.size() < bytes; ++n) {
    text += kWords[rng() % std::size(kWords)];
    text += n % 10 == 0 ? ".\r\n\r\n" : " ";
  }
  return text;
}

template <typename T>
std::vector<T> Pick(std::mt19937& rng, std::vector<T> from, int count) {
  // The list was passed by value, so shuffling leaves the caller's order alone, and cutting it
  // afterwards gives distinct picks.
  std::shuffle(from.begin(), from.end(), rng);
  // Without the minimum, a count above the list's size would make resize() append zero keys that
  // belong to no entry.
  from.resize(std::min<std::size_t>(from.size(), static_cast<std::size_t>(count)));
  return from;
}

// A kill tests the process, not the disk: on a memory file system, the commit that
// publishing makes for every file costs no disk sync, and a campaign many more kills.
fs::path SiteParent() {
  // With an error code, a missing folder gives false instead of an exception.
  std::error_code ec;
  const fs::path shm = "/dev/shm";
  if (fs::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0) return shm;
  return {};
}

}  // namespace

FaultSite::FaultSite(int entries)
    : dir_(SiteParent()),
      home_(dir_ / "prog"),
      blog_(home_ / "faults.zdb"),
      destination_(dir_ / "www") {
  fs::create_directories(home_);
  fs::create_directories(destination_);
  if (!EnsureDefaultTemplateFile(home_)) throw std::runtime_error("cannot write @default.tem");
  BlogBuilder b(blog_, home_);
  b.options([&](BlogOptionsRec& o) {
    o.BlogTitle = kTitle;
    o.BlogUrl = "http://example.com/blog/";
  });
  // Every text and page type follows from this one sequence, so an added or removed draw changes
  // all that comes after it.
  std::minstd_rand rng(7);
  {
    SQLite::Transaction t(b.db());
    for (int c = 1; c <= 12; ++c)
      b.category("Category " + std::to_string(c), "cat" + std::to_string(c),
                 "About " + Words(rng, 40));
    // Entries are spread evenly over 3650 days from 1 January 2000: of 300, the second falls on
    // day 12 and the last on day 3637.
    const long first = DateTime{2000, 1, 1}.dayNumber();
    for (int i = 0; i < entries; ++i) {
      Entry e("Entry " + std::to_string(i + 1));
      e.BlogDateTime = DateTime::fromDayNumber(first + i * 3650L / entries);
      e.BlogDateTime.hour = i % 24;
      e.BlogDateTime.minute = i % 60;
      e.text(Words(rng, 300 + rng() % 900));
      e.category(b.categoryKeys()[i % 12]);
      // Of 20 values, 0 to 2 make an article and 3 a static page; the rest keep the default type.
      int kind = static_cast<int>(rng() % 20);
      if (kind < 3) {
        e.type(kArticlePage).page("article-" + std::to_string(i + 1));
        e.teaser("Teaser of article " + std::to_string(i + 1));
      } else if (kind == 3) {
        e.type(kStaticPage).page("page-" + std::to_string(i + 1));
      }
      b.entry(e);
      // The key exists only once the builder has stored the entry, so it is filled in afterwards;
      // later edits find the row by it.
      BlogRec stored = e;
      stored.BlogKey = b.entryKeys().back();
      entries_.emplace(stored.BlogKey, stored);
      if (e.BlogPageType == kArticlePage) articles_.push_back(stored.BlogKey);
    }
    // Pictures and extra files go through the same tracking as pages.
    for (int i = 1; i <= 6; ++i)
      b.picture("photo" + std::to_string(i) + ".png",
                std::string("\x89PNG\r\n\x1a\n", 8) + Words(rng, 2000 * i), 64 * i, 48 * i);
    for (int i = 1; i <= 3; ++i) b.file("notes" + std::to_string(i) + ".txt", Words(rng, 5000 * i));
    t.commit();
  }
  b.build();
}

fs::path FaultSite::output() const { return OutputFolder(home_, blog_); }

namespace {

// The edit must come between opening and saving. The blog is closed again before returning, so the
// next run does not meet it held open here.
void EditOptions(const fs::path& home, const fs::path& blog,
                 const std::function<void(BlogOptionsRec&)>& edit) {
  ScriptedPrompt prompt;
  BlogDb db(home);
  db.OpenBlogFile(blog, prompt);
  edit(db.options());
  db.SaveOptions();
  db.CloseBlogFile();
}

}  // namespace

void FaultSite::publishByFileCopy() {
  EditOptions(home_, blog_, [&](BlogOptionsRec& o) {
    o.PublishingLocation = 1;
    o.FileCopyDestination = destination_.string();
  });
}

// PublishingLocation chooses the way: 0 is FTP, 1 is file copy. Calling either method switches the
// blog over and leaves the other's settings in place.
void FaultSite::publishByFtp(int port) {
  EditOptions(home_, blog_, [&](BlogOptionsRec& o) {
    o.PublishingLocation = 0;
    o.FtpSite = "127.0.0.1";
    o.FtpPort = std::to_string(port);
    o.FtpPassiveMode = 1;
    o.ShowFtpConversation = 0;
  });
}

void FaultSite::saveTitle(const std::string& title) {
  EditOptions(home_, blog_, [&](BlogOptionsRec& o) { o.BlogTitle = title; });
}

void FaultSite::save(const BlogRec& entry) {
  SQLite::Database db(blog_.string(), SQLite::OPEN_READWRITE);
  UpdateEntry(db, entry);
  // Updated only after the write, so a write that throws leaves the copy as it was.
  entries_[entry.BlogKey] = entry;
}

std::string FaultSite::toggleTitle() {
  renamedTitle_ = !renamedTitle_;
  saveTitle(renamedTitle_ ? kOtherTitle : kTitle);
  return std::string("blog title set to \"") + (renamedTitle_ ? kOtherTitle : kTitle) + "\"";
}

std::string FaultSite::editTexts(std::mt19937& rng, int count) {
  std::vector<int32_t> keys;
  for (const auto& [key, e] : entries_) keys.push_back(key);
  std::string said = "new text for entries";
  for (int32_t key : Pick(rng, keys, count)) {
    BlogRec e = entries_.at(key);
    original_.emplace(key, e);  // the first original is the one kept
    // The running number makes each text new even when an entry is picked again. Keeping 200
    // characters of the old text stops it growing with each edit.
    e.BlogText = "Draft " + std::to_string(++edits_) + ": " + e.BlogText.substr(0, 200);
    save(e);
    said += " " + std::to_string(key);
  }
  return said;
}

std::string FaultSite::renameArticles(std::mt19937& rng, int count) {
  std::string said = "new page names for articles";
  for (int32_t key : Pick(rng, articles_, count)) {
    BlogRec e = entries_.at(key);
    // Must come before original_.at(key) below, which throws for a key not yet kept. A second
    // rename then gives "moved-8-article-5", not "moved-8-moved-3-article-5".
    original_.emplace(key, e);
    // From the name as built, so that names do not grow past the column with each edit.
    e.BlogPageName = "moved-" + std::to_string(++edits_) + "-" + original_.at(key).BlogPageName;
    save(e);
    said += " " + std::to_string(key);
  }
  return said;
}

std::string FaultSite::undoEntryEdits() {
  std::string said = "edits undone for entries";
  for (const auto& [key, e] : original_) {
    save(e);
    said += " " + std::to_string(key);
  }
  // Emptied only after all are restored, so the next edit keeps a fresh original. edits_ runs on,
  // so later drafts and names do not repeat earlier ones.
  original_.clear();
  return said;
}

}  // namespace lark::test
