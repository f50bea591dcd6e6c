// The synthetic blogs of the benchmarks: N entries spread evenly over ten years, 20
// categories, bodies of about 2 KB, from a fixed seed (every run builds the same blog).
#pragma once
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/date_time.h"
#include "bench/synthetic_text.h"
#include "store/blog_options.h"
#include "store/blog_rec.h"
#include "store/password_vault.h"
#include "store/blog_schema.h"
#include "store/entries.h"
#include "store/option_defs.h"
#include "store/step_transaction.h"

namespace lark::bench {

inline constexpr const char* kBlogWords[] = {
    "garden", "river",  "morning", "coffee", "train",   "letter", "window", "autumn",
    "bread",  "market", "bridge",  "quiet",  "harbour", "paper",  "lantern", "orchard",
    "walk",   "evening", "stone",  "kettle", "meadow",  "pencil", "ticket", "station"};

// Returns at least the asked number of bytes, overshooting by less than one word and its
// separator. How many numbers it draws from rng depends on the words picked, so a change to the
// word list or the size shifts what is drawn afterwards.
inline std::string Body(Lcg& rng, std::size_t bytes) {
  std::string text;
  int sentence = 0;
  while (text.size() < bytes) {
    text += kBlogWords[rng.next() % (sizeof kBlogWords / sizeof kBlogWords[0])];
    // The counter counts words: each twelfth ends a sentence, and about a third of those also end
    // the paragraph.
    if (++sentence % 12 == 0)
      text += rng.next() % 3 == 0 ? ".\r\n\r\n" : ". ";
    else
      text += ' ';
  }
  return text;
}

enum class Mix { Mixed, Articles };

// Entry i of n, spread evenly over 2000-01-01 .. 2009-12-31. Both the blog and the Hugo
// site draw their posts from here with the same seed, so they hold the same posts.
inline BlogRec SyntheticEntry(Lcg& rng, int i, int n, Mix mix) {
  // Both end days count, which gives 3653 days. As i stays below n, the offset never reaches the
  // day after the last. Entry 5000 of 10000 lies 157809600 seconds in: 1826 whole days and 43200
  // seconds, so 2004-12-31 at 12:00:00.
  const long first = DateTime{2000, 1, 1}.dayNumber();
  const long days = DateTime{2009, 12, 31}.dayNumber() - first + 1;
  BlogRec e;
  long seconds = static_cast<long>((static_cast<double>(i) / n) * days * 86400.0);
  e.BlogDateTime = DateTime::fromDayNumber(first + seconds / 86400);
  e.BlogDateTime.hour = static_cast<int>(seconds % 86400 / 3600);
  e.BlogDateTime.minute = static_cast<int>(seconds % 3600 / 60);
  e.BlogDateTime.second = static_cast<int>(seconds % 60);
  e.BlogTitle = "Entry number " + std::to_string(i + 1);
  e.BlogText = Body(rng, 2000);
  // Both category numbers stay within 1 to 20, matching the twenty rows BuildBlog inserts; i = 14
  // gets 15 and 3.
  e.BlogCategory = 1 + i % 20;
  if (i % 7 == 0) e.BlogCategory2 = 1 + (i / 7) % 20;
  // Drawn even when mix already decides the type, so both mixes use up the same numbers and give
  // entry i the same text and date. In Mixed, 0 to 14 makes an article, 15 to 19 a static page,
  // and the rest keep the record's default type.
  int r = static_cast<int>(rng.next() % 100);
  if (mix == Mix::Articles || r < 15) {
    e.BlogPageType = kArticlePage;
    e.BlogPageName = "article-" + std::to_string(i + 1);
    e.BlogTeaser = "A short teaser for article " + std::to_string(i + 1) + ".";
  } else if (r < 20) {
    e.BlogPageType = kStaticPage;
    e.BlogPageName = "page-" + std::to_string(i + 1);
  }
  return e;
}

inline std::string CategoryName(int c) {
  char name[16];
  std::snprintf(name, sizeof name, "cat%02d", c);
  return name;
}

// Writes a blog file of n entries spread evenly over 2000-01-01 .. 2009-12-31.
inline void BuildBlog(const std::filesystem::path& file, int n, Mix mix, const std::filesystem::path& programFolder,
               const std::string& templateFile) {
  std::filesystem::remove(file);
  SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  // Tables, options, categories and entries all belong to one step, committed after the last
  // insert.
  StepTransaction step(db);
  for (const TableDef* t : AllTableDefs()) CreateTable(db, *t);
  db.exec(
      "INSERT INTO tblOptions (OptionKey, OptionName, OptionValue, OptionInteger) "
      "VALUES (999, 'Internal File Version', '85', 85)");
  BlogOptionsRec options;
  SetDefaultOptions(options, programFolder);
  options.BlogTitle = "Benchmark Blog";
  options.BlogUrl = "http://example.com/blog/";
  options.TemplateFile = templateFile;
  SaveOptions(db, options, PasswordVault());

  SQLite::Statement cat(db, "INSERT INTO tblCategory (CategoryTitle, CategoryName, CategoryText) "
                            "VALUES (?, ?, ?)");
  for (int c = 1; c <= 20; ++c) {
    const std::string name = CategoryName(c);
    cat.bind(1, "Category " + name);
    cat.bind(2, name);
    cat.bind(3, "Entries about " + name + ".");
    cat.exec();
    cat.reset();
  }

  // The entries share this generator, so they must be built in order of i for a run to repeat the
  // same blog.
  Lcg rng{42};
  for (int i = 0; i < n; ++i) InsertEntry(db, SyntheticEntry(rng, i, n, mix));
  step.commit();
}

}  // namespace lark::bench
