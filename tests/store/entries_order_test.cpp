// All entries of a large blog come in the display order SQLite gives them ("ORDER BY
// BlogDateTime DESC, BlogKey DESC"), whichever way they are read: such a blog is read by
// several connections at once and put in order afterwards; the window's list agrees.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "store/blog_db.h"
#include "store/entries.h"
#include "store/field_codec.h"
#include "store/list_queries.h"
#include "store/store_handle.h"
#include "tests/support/blog_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/raw_db.h"
#include "tests/support/temp_dir.h"

namespace lark {
namespace {

TEST(EntriesOrder, ALargeBlogComesInTheDisplayOrderWithItsPackedTexts) {
  test::TempDir dir;
  const auto file = dir.path() / "large.zdb";
  {
    test::BlogBuilder b(file);
    b.build();
  }
  {
    // Dates that tie, that are missing, that are stored as numbers or bytes, and keys with
    // gaps, so that the ranges read apart are uneven.
    SQLite::Database raw(file.string(), SQLite::OPEN_READWRITE);
    SQLite::Transaction t(raw);
    SQLite::Statement insert(raw,
                             "INSERT INTO tblBlog (BlogKey, BlogDateTime, BlogTitle, BlogText, "
                             "BlogPageType) VALUES (?, ?, ?, ?, 1)");
    std::mt19937 rng(20270101);
    auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
    int64_t key = 1;
    for (int i = 0; i < 12000; ++i) {
      key += 1 + (pick(10) == 0 ? pick(50) : 0);
      insert.bind(1, key);
      const unsigned kind = pick(40);
      if (kind == 0) {
        insert.bind(2);  // NULL
      } else if (kind == 1) {
        insert.bind(2, static_cast<int64_t>(pick(5)));
      } else if (kind == 2) {
        const std::string bytes = "2008-\xff";
        insert.bind(2, bytes.data(), static_cast<int>(bytes.size()));
      } else {
        char date[32];
        std::snprintf(date, sizeof date, "20%02u-%02u-%02u %02u:00:00", 5 + pick(3),
                      1 + pick(12), 1 + pick(3), pick(2));
        insert.bind(2, std::string(date));
      }
      insert.bind(3, "entry " + std::to_string(key));
      if (pick(2)) {
        const std::string packed =
            ZlibCompress(std::string(500 + pick(500), 'a') + std::to_string(key));
        insert.bind(4, packed.data(), static_cast<int>(packed.size()));
      } else {
        insert.bind(4, "typed " + std::to_string(key));
      }
      insert.exec();
      insert.reset();
    }
    t.commit();
  }

  std::vector<int64_t> expectedKeys;
  std::vector<std::string> expectedTexts;
  {
    SQLite::Database raw(file.string());
    SQLite::Statement q(raw,
                        "SELECT BlogKey, BlogText, typeof(BlogText) FROM tblBlog "
                        "ORDER BY BlogDateTime DESC, BlogKey DESC");
    while (q.executeStep()) {
      expectedKeys.push_back(q.getColumn(0).getInt64());
      const bool packed = q.getColumn(2).getString() == "blob";
      expectedTexts.push_back(packed ? UnpackText(std::string(static_cast<const char*>(
                                                                  q.getColumn(1).getBlob()),
                                                              static_cast<std::size_t>(
                                                                  q.getColumn(1).getBytes())))
                                     : q.getColumn(1).getString());
    }
  }
  ASSERT_EQ(expectedKeys.size(), 12000u);

  BlogDb blog(dir.path());
  test::ScriptedPrompt prompt;
  blog.OpenBlogFile(file, prompt);
  for (bool leavePacked : {false, true}) {
    SCOPED_TRACE(leavePacked ? "texts left packed" : "texts unpacked");
    std::vector<std::string> packed;
    const std::vector<BlogRec> all = ReadAllEntries(RawDb(blog), leavePacked ? &packed : nullptr);
    ASSERT_EQ(all.size(), expectedKeys.size());
    if (leavePacked) {
      ASSERT_EQ(packed.size(), all.size());
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
      ASSERT_EQ(all[i].BlogKey, expectedKeys[i]) << "at " << i;
      EXPECT_EQ(all[i].BlogTitle, "entry " + std::to_string(expectedKeys[i]));
      const std::string text =
          leavePacked && !packed[i].empty() ? UnpackText(packed[i]) : all[i].BlogText;
      ASSERT_EQ(text, expectedTexts[i]) << "at " << i;
    }
  }
  // The window's entry list reads as the site does, entries of one moment included.
  EXPECT_EQ(ReadListKeys(StoreHandle(blog), ListedTable::Entries), expectedKeys);
}

}  // namespace
}  // namespace lark
